/*
 * Runs the convert commands on one of two sources: the files selected in the File Explorer when it
 * has the focus, else the document of the editor tab. Files are converted one by one into new
 * files, with a results record for each that ShowReport lists at the end; a document's conversion
 * opens as a new document, or replaces its text for a patch. Add ties the handlers to their
 * command ids together with the rules that enable them.
 */
#include "app/ConvertCommands.h"

#include <wx/utils.h>

#include <ctime>

#include "app/ConvertCommandRules.h"
#include "app/ExplorerCommandStates.h"
#include "app/LAppDocumentHost.h"
#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "convert/ConversionTaskResults.h"
#include "convert/LJSON2XMLConvertTask.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/DocumentLoader.h"
#include "foundation/LValidateResults.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFile.h"
#include "frame/CMainFrame.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONNode.h"

namespace {

// Size limits of the document loader, in units of 1,000,000 bytes.
constexpr int kPatchFileLimitMB = 50;
constexpr int kPatchTargetLimitMB = 500;

// A results record of a JSON Patch run.
std::unique_ptr<LValidateResults> NewPatchResults(std::u16string_view path) {
  auto results = std::make_unique<LValidateResults>();
  results->status = kValidateStatusJSONPatch;
  results->path = std::u16string(path);
  results->time = static_cast<std::int64_t>(std::time(nullptr));
  return results;
}

// A missing document counts as kViewNone, so the state rules below need no null test of their own.
int ViewKindOf(const LQuorriDocument* document) {
  return document ? document->ViewKind() : kViewNone;
}

}  // namespace

// Null also when a document is open but another main tab is in front, so the commands do not
// change a document the user can't see.
LQuorriDocument* LConvertCommands::ActiveDocument() const {
  LQuorriEditorParentWnd* editor = app_.EditorWindow();
  CMainFrame* frame = app_.MainFrame();
  if (!editor || !frame || !frame->IsEditorTabActive()) return nullptr;
  return editor->GetActiveDocument();
}

// Gives the selected files, or one chosen in a dialog. The dialog comes up only if a title is
// given and nothing at all is selected; a selection that yields no files gives an empty list
// instead. Cancelling gives an empty list too.
std::vector<std::u16string> LConvertCommands::ExplorerFiles(const char16_t* fallbackTitle) {
  std::vector<std::u16string> files = app_.ExplorerSelectedPaths(true);
  if (files.empty() && fallbackTitle && app_.ExplorerSelection().count == 0) {
    std::u16string chosen;
    if (app_.DocumentHost().Dialogs().AskOpenPath(chosen, fallbackTitle,
                                                  {{u"All files (*.*)", u"*.*"}}) &&
        !chosen.empty())
      files.push_back(chosen);
  }
  return files;
}

// False when the explorer or its check box does not exist.
bool LConvertCommands::ExplorerSearchesSubfolders() const {
  LQuorriFileExplorerParentWnd* explorer = app_.FileExplorer();
  return explorer && explorer->FlatListBox() && explorer->FlatListBox()->GetValue();
}

void LConvertCommands::ShowReport(const std::vector<std::unique_ptr<LValidateResults>>& results,
                                  const std::u16string& title, bool multiFile) {
  if (results.empty()) return;
  // The dialog gets plain pointers into `results`. That works because ShowModal returns only after
  // it is closed, while the caller still owns the records.
  std::vector<const LValidateResults*> sets;
  for (const auto& set : results) sets.push_back(set.get());
  QuorriMirrowaxReportDlg dialog(sets, app_.MainFrame(), title, &app_);
  dialog.SetMultiFileMode(multiFile);
  dialog.ShowModal();
}

void LConvertCommands::FocusExplorer() {
  if (LQuorriFileExplorerParentWnd* explorer = app_.FileExplorer()) explorer->List()->SetFocus();
}

LQuorriDocument* LConvertCommands::OpenConvertedDocument(const std::u16string& title,
                                                         const std::u16string& text, int format) {
  LQuorriEditorParentWnd* editor = app_.EditorWindow();
  if (!editor) return nullptr;
  // The empty path marks a document without a file; the title gives its name and `text` its
  // contents.
  LQuorriDocument* document = editor->LoadDocument(u"", title, &text, format, nullptr, kViewNone);
  if (!document) return nullptr;
  // The text is in no file yet, so the document counts as modified. The tab title is updated after
  // that, to go with the new state.
  document->MarkModified();
  editor->UpdateTabTitle(document);
  if (CMainFrame* frame = app_.MainFrame(); frame && frame->EditorTabCtrl())
    frame->EditorTabCtrl()->SetSelection(0);
  // The editor tab is selected first, as the command may have been started from elsewhere.
  editor->ActivateDocument(document, true);
  return document;
}

// JSON to XML ----------------------------------------------------------------------

void LConvertCommands::OnConvertJSONToXML() {
  if (app_.ExplorerHasFocus()) {
    const std::vector<std::u16string> files = ExplorerFiles(u"Select JSON file for conversion");
    const bool multiFile = ExplorerSearchesSubfolders();
    std::vector<std::unique_ptr<LValidateResults>> results;
    {
      // The block ends the busy cursor before the report dialog opens.
      wxBusyCursor wait;
      for (const std::u16string& input : files) {
        // A new task for each file keeps its results apart from those of the file before.
        LJSON2XMLConvertTask task;
        task.inputPath = input;
        task.outputPath = ConvertedFileName(input, u".xml");
        task.Run();
        // The task ends with this round, so its results are copied out. Failed files are added
        // too, so the report covers each input.
        results.push_back(task.GetResults().Clone(-1));
      }
    }
    ShowReport(results, u"JSON to XML conversion results", multiFile);
    // The report dialog took the focus; giving it back lets the next command work on the
    // explorer's selection again.
    FocusExplorer();
    return;
  }
  LQuorriDocument* document = ActiveDocument();
  if (!document) return;
  wxBusyCursor wait;
  std::u16string text;
  document->GetText(text);
  LMemChunkBuffer output;
  std::u16string xml;
  // A failed conversion and an output that can't be read back are treated alike: no document is
  // opened, and the JSON check is run before the message is shown.
  if (!ConvertJSONToXML(text, u"", &output) || !output.ReadWholeString(xml)) {
    app_.ValidateJSONCommand(false);
    app_.ShowFileError(u"Parser error(s) on converting JSON to XML.");
    return;
  }
  OpenConvertedDocument(ConvertedDocumentTitle(document->DisplayName(), u".xml"), xml, kFormatXML);
}

// Apply JSON Patch -----------------------------------------------------------------

void LConvertCommands::OnApplyJSONPatch() {
  std::vector<std::unique_ptr<LValidateResults>> results;
  // Holds failures of the patch file itself, which belong to no target. It joins the report only
  // if it has an entry, so cancelling the dialog leaves the results empty and no report appears.
  std::unique_ptr<LValidateResults> summary = NewPatchResults(u"");
  bool multiFile = false;
  std::u16string patchPath;
  if (app_.DocumentHost().Dialogs().AskOpenPath(
          patchPath, u"Select JSONPatch file to apply",
          {{u"JSON files (*.json)", u"*.json"}, {u"All files (*.*)", u"*.*"}})) {
    std::u16string patchText, error;
    LDocumentLoader* loader = app_.DocumentLoader();
    // The patch is loaded and parsed before a target is touched, so a bad patch file changes
    // nothing.
    if (!loader ||
        !loader->LoadDocument(patchPath, patchText, error, kAnyDocument, kPatchFileLimitMB)) {
      AddTaskResult(*summary, kTaskError,
                    u"The JSONPatch file can't be loaded.\n" + EscapeHTMLText(error));
    } else if (LParsedJSONPatch patch = ParseJSONPatchText(patchText); !patch.operations) {
      // `patch` is declared in the condition above and lives through the remaining branches, which
      // keeps the tree that its operations point into.
      AddTaskResult(*summary, kTaskError,
                    u"The JSONPatch document can't be parsed successfully.\nMaybe the JSON is "
                    u"not well-formed or there is no top-level array.");
    } else if (app_.ExplorerHasFocus()) {
      multiFile = ExplorerSearchesSubfolders();
      // Null as title means no file dialog here: with nothing selected the list is empty and no
      // file is patched.
      const std::vector<std::u16string> files = ExplorerFiles(nullptr);
      wxBusyCursor wait;
      for (const std::u16string& input : files) {
        // Each file has its own record, and a failure in one does not stop the files after it.
        std::unique_ptr<LValidateResults> target = NewPatchResults(input);
        std::u16string text, patched;
        if (!loader->LoadDocument(input, text, error, kAnyDocument, kPatchTargetLimitMB)) {
          AddTaskResult(*target, kTaskError,
                        u"The JSON data file can't be loaded.\n" + EscapeHTMLText(error));
        } else if (ApplyJSONPatchToText(*patch.operations, text, app_.GetIndentString(), patched,
                                        *target)) {
          // The result is written beside the input under a new name, orders-patched.json for
          // orders.json, as UTF-8.
          const std::u16string output = PatchedFileName(input);
          if (WriteTextFileWithEncoding(patched, nullptr, kEncodingUtf8, false, output, error,
                                        false, false))
            target->done = true;
          else
            AddTaskResult(*target, kTaskError,
                          u"Error on saving JSON output:\n" + EscapeHTMLText(output) + u"\n\n" +
                              EscapeHTMLText(error));
        }
        // Added on success and failure alike, so the report shows what became of each file.
        results.push_back(std::move(target));
      }
      FocusExplorer();
    } else if (LQuorriDocument* document = ActiveDocument()) {
      std::unique_ptr<LValidateResults> target = NewPatchResults(document->Path());
      wxBusyCursor wait;
      std::u16string text, patched;
      document->GetText(text);
      // The document's text is replaced only when the whole patch applied; after a failure it is
      // as it was, and the report gives the reason.
      if (ApplyJSONPatchToText(*patch.operations, text, app_.GetIndentString(), patched, *target)) {
        target->done = true;
        document->SetText(patched, false, false);
        // The document is marked after its text is set, so the user is asked to save a change that
        // is not yet in the file.
        document->MarkModified();
      }
      results.push_back(std::move(target));
    }
  }
  if (summary->GetCount() != 0) results.push_back(std::move(summary));
  ShowReport(results, u"Apply JSONPatch results", multiFile);
}

// Pointer/value pairs --------------------------------------------------------------

void LConvertCommands::OnConvertJSONToPointerValues() {
  // Works on the editor's document only; with the focus in the explorer it does nothing.
  if (app_.ExplorerHasFocus()) return;
  LQuorriDocument* document = ActiveDocument();
  if (!document) return;
  wxBusyCursor wait;
  std::u16string text, table;
  document->GetText(text);
  // Empty or malformed text, or text without entries, opens no document and gives no message.
  if (!JSONPointerValueTable(text, table)) return;
  // For data.json the new document is named data-pointer-values.csv, though its columns are
  // separated by tabs.
  app_.NewDocumentWithText(ConvertedDocumentTitle(document->DisplayName(), u"-pointer-values.csv"),
                           table, kFormatUndetermined, kViewNone);
}

void LConvertCommands::OnConvertSubschemaToRef() {
  LQuorriDocument* document = ActiveDocument();
  if (document) document->ConvertSubschemaToRef();
}

// Registration ---------------------------------------------------------------------

void LConvertCommands::Add() {
  // The handlers and state rules registered here hold `this`, so this object has to live as long
  // as the command map can call them.
  LCommandMap& commands = app_.Commands();
  // Any view but the large-file view, with a document.
  const auto notLargeFile = [this](LCommandState& state) {
    // The kind is read at each state query, so the command follows changes of document, view and
    // main tab. With no active document it is disabled.
    const int kind = ViewKindOf(ActiveDocument());
    state.Enabled = kind != kViewNone && kind != kViewLargeFile;
  };
  // The text view's editing commands.
  const auto textEditing = [this](LCommandState& state) {
    const int kind = ViewKindOf(ActiveDocument());
    // These commands need the text view, so grid and large-file views are left out along with the
    // case of no document.
    state.Enabled = kind == kViewText;
  };
  commands.Add(
      kCmdConvertJSONToXML, [this] { OnConvertJSONToXML(); }, notLargeFile);
  commands.Add(
      kCmdApplyJSONPatch, [this] { OnApplyJSONPatch(); }, notLargeFile);
  commands.Add(
      kCmdConvertJSONToPointerValuePairs, [this] { OnConvertJSONToPointerValues(); }, notLargeFile);
  commands.Add(
      kCmdUnescapeJSONText,
      [this] {
        // The document is looked up again when the command runs, since the state was worked out
        // earlier and the document may be gone by then.
        if (LQuorriDocument* document = ActiveDocument()) {
          wxBusyCursor wait;
          document->UnescapeJSONText();
        }
      },
      textEditing);
  commands.Add(
      kCmdSurroundJSONWithArray,
      [this] {
        if (LQuorriDocument* document = ActiveDocument()) {
          wxBusyCursor wait;
          document->SurroundWithArray();
        }
      },
      textEditing);
  commands.Add(
      kCmdConvertSubschemaToRef, [this] { OnConvertSubschemaToRef(); },
      [this](LCommandState& state) {
        const int kind = ViewKindOf(ActiveDocument());
        // Stricter than the shared rule above: the grid view is left out as well.
        state.Enabled = kind != kViewNone && kind != kViewLargeFile && kind != kViewGrid;
      });
}
