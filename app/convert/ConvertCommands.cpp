/*
 * Runs the conversion commands and registers them with the command map. Add ties each handler to a
 * function that enables it. Handlers that know both ways of working look at the focus first: with
 * the explorer focused they convert files on disk and collect one result set per file for a
 * report, otherwise they work on the active document's text. CSV input is read from files in
 * either case, and its output opens as a document or, when large, is saved to a chosen file. The
 * settings for XML to JSON and JSON to CSV are members, so one run starts with those of the last.
 */
#include "app/convert/ConvertCommands.h"

#include <wx/utils.h>

#include <ctime>

#include "app/convert/ConvertCommandRules.h"
#include "app/convert/ConvertCommandsHost.h"
#include "app/convert/LQuorriCSV2JSONDlg.h"
#include "app/convert/LQuorriJSON2CSVDlg.h"
#include "app/convert/LQuorriXML2JSONConvertDlg.h"
#include "commands/CommandIds.h"
#include "commands/LCommandMap.h"
#include "convert/ConversionSpillFile.h"
#include "convert/ConversionTaskResults.h"
#include "convert/ConvertJSONToCSV.h"
#include "convert/ConvertedFileWriter.h"
#include "convert/LCSVReader.h"
#include "convert/LJSON2CSVConvertTask.h"
#include "convert/LJSON2XMLConvertTask.h"
#include "convert/LXML2JSONConvertTask.h"
#include "convert/LXML2JSON_SAXDocumentHandler.h"
#include "convert/LXML2PrettyPrintConvertTask.h"
#include "convert/XMLConvertCommands.h"
#include "dialogs/LCancelTaskDlg.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/DocumentLoader.h"
#include "foundation/LAppOptions.h"
#include "foundation/LLargeTextFile.h"
#include "foundation/LStringInputSource.h"
#include "foundation/LValidateResults.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFile.h"
#include "foundation/TextFormat.h"
#include "frame/CMainFrame.h"
#include "frame/LUserQuestions.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "frame/UIRoutines.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONNode.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "xml/commands/FormatXMLDocument.h"
#include "xml/java/LXSLEngine.h"
#include "xml/validators/LXercesValidateResults.h"

namespace {

// Size limits of the document loader, in units of 1,000,000 bytes.
constexpr int kPatchFileLimitMB = 50;
// A target may be ten times the size of the patch: 500,000,000 bytes against 50,000,000.
constexpr int kPatchTargetLimitMB = 500;

// A results record of a JSON Patch run.
std::unique_ptr<LValidateResults> NewPatchResults(std::u16string_view path) {
  auto results = std::make_unique<LValidateResults>();
  results->status = kValidateStatusJSONPatch;
  results->path = std::u16string(path);
  results->time = static_cast<std::int64_t>(std::time(nullptr));
  return results;
}

// The set of a task that has run, frozen: shared read-only without a copy,
// the task kept alive with it (a task holds its set). Nothing runs the task
// again.
template <class Task>
std::shared_ptr<const LValidateResults> FrozenTaskResults(std::shared_ptr<Task> task,
                                                          const LValidateResults& results) {
  // This is the aliasing constructor of shared_ptr: the pointer shows the result set while the
  // ownership counted is that of the task. `results` must therefore be the set inside this very
  // task, or it could end before its last reader.
  return std::shared_ptr<const LValidateResults>(std::move(task), &results);
}

// Progress of an XML to JSON run: every 200000 converted elements the
// running dialog shows the count and the waiting messages run, so the
// windows stay painted (the others take no input meanwhile).
class XMLProgress : public LXML2JSONCallbacks {
public:
  explicit XMLProgress(LCancelTaskDlg* dialog) : dialog_(dialog), work_(dialog) {}
  void OnXML2JSONProgress(LXML2JSON_SAXDocumentHandler& /*handler*/) override {
    // The count goes up before the dialog is tested, so it is right with or without one. The first
    // message comes at element 200000, the next at 400000.
    if (++elements_ % 200000 != 0 || !dialog_) return;
    const std::u16string text =
        FormatText(u"Number of XML elements converted: %d", static_cast<long long>(elements_));
    // A dialog that is not shown gets no new text, but the waiting messages run all the same.
    if (dialog_->IsShown()) dialog_->SetMessage(u"Converting XML to JSON...\n" + text);
    work_.Pump();
  }
  // One progress object serves a whole run over several files, so the count has to start again for
  // each of them.
  void Reset() { elements_ = 0; }

private:
  LCancelTaskDlg* dialog_;
  LPumpingWork work_;
  std::int64_t elements_ = 0;
};

// The progress of a JSON to CSV run over one explorer file: every 10000
// lines in the status bar, and the windows painted every 20000.
class CSVFileProgress : public LCSVOutputFromJSONCallbackInterface {
public:
  CSVFileProgress(CMainFrame* frame, LPumpingWork& work) : frame_(frame), work_(work) {}
  void OnRowWritten(std::int32_t rowsBefore) override {
    // The callback gets the number of rows already written. With 9999 rows before it, the current
    // line is 10000 and the status text is set.
    const std::int32_t line = rowsBefore + 1;
    if (frame_ && line % 10000 == 0)
      frame_->SetStatusText16(FormatText(u"Generating CSV output at line: %d", line));
    // Each multiple of 20000 is also one of 10000, so the status text has been set just before the
    // windows are painted.
    if (frame_ && line % 20000 == 0) work_.Pump();
  }
  // The task moves the text into the file itself.
  void OnOutputGrown(LMemChunkBuffer&) override {}

private:
  CMainFrame* frame_;
  LPumpingWork& work_;
};

// Reading a CSV file for its line index: the analysed kilobytes in the
// status line, the windows kept painted.
class CSVAnalysis : public LLargeTextFileProgress {
public:
  explicit CSVAnalysis(CMainFrame* frame) : frame_(frame) {}
  void OnBytesRead(std::uint64_t bytes) override {
    // The calls give the size of single reads, so the total is summed here. A total of 1,048,576
    // bytes is shown as 1024 kBytes.
    analysed_ += bytes;
    if (!frame_) return;
    frame_->SetStatusText16(
        FormatText(u"Analyzing CSV input: %d kBytes", static_cast<long long>(analysed_ / 1024)));
    work_.Pump();
  }

private:
  CMainFrame* frame_;
  LPumpingWork work_;
  std::uint64_t analysed_ = 0;
};

// One CSV conversion: output above the large-file size moves into the
// spill file beside the input; every 10000 records the windows are painted.
class CSVOutputRun : public LCSV2OutputBaseCallbackInterface {
public:
  CSVOutputRun(LConversionSpillFile& spill, CMainFrame* frame) : spill_(spill), frame_(frame) {}
  void OnRecordRead(std::int32_t recordsBefore) override {
    // 0 is a multiple of 10000 too, so the test for more than 0 keeps the first record from
    // pumping. Without a frame or a current work nothing is pumped.
    if (frame_ && work_ && recordsBefore > 0 && recordsBefore % 10000 == 0) work_->Pump();
  }
  void OnOutputGrown(LMemChunkBuffer& output) override { spill_.SpillIfLarger(output); }
  // The work that pumps while the records are converted; none outside it.
  void SetWork(LPumpingWork* work) { work_ = work; }

private:
  LConversionSpillFile& spill_;
  CMainFrame* frame_;
  // Points to a local object of the caller, so it is set just for the duration of a conversion and
  // is null before and after.
  LPumpingWork* work_ = nullptr;
};

int ViewKindOf(const LQuorriDocument* document) {
  // Maps a missing document to kViewNone, so that the functions that enable the commands can
  // compare kinds without a test for null.
  return document ? document->ViewKind() : kViewNone;
}

}  // namespace

LQuorriDocument* LConvertCommands::ActiveDocument() const {
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  CMainFrame* frame = host_.MainFrame();
  // A document that is open behind another tab of the frame does not count as active, so no
  // command changes a text whose tab is not in front.
  if (!editor || !frame || !frame->IsEditorTabActive()) return nullptr;
  return editor->GetActiveDocument();
}

std::vector<std::u16string> LConvertCommands::ExplorerFiles(const char16_t* fallbackTitle) {
  std::vector<std::u16string> files = host_.ExplorerSelectedPaths(true);
  // The file dialog is a fallback for an explorer without any selection. A selection that yields
  // no files gives an empty list without a question, and a null title turns the question off.
  if (files.empty() && fallbackTitle && !host_.ExplorerHasSelection()) {
    std::u16string chosen;
    if (host_.Questions().AskOpenPath(chosen, fallbackTitle, {{u"All files (*.*)", u"*.*"}}) &&
        !chosen.empty())
      files.push_back(chosen);
  }
  return files;
}

bool LConvertCommands::ExplorerSearchesSubfolders() const {
  LQuorriFileExplorerParentWnd* explorer = host_.FileExplorer();
  // Without an explorer window or its check box the answer is false, so the report is then shown
  // for single files.
  return explorer && explorer->FlatListBox() && explorer->FlatListBox()->GetValue();
}

void LConvertCommands::ShowReport(std::vector<std::shared_ptr<const LValidateResults>> results,
                                  const std::u16string& title, bool multiFile) {
  // A cancelled file dialog or an empty selection leaves no results, and then no empty report
  // appears.
  if (results.empty()) return;
  QuorriMirrowaxReportDlg dialog(std::move(results), host_.MainFrame(), title,
                                 host_.ReportDialogHost());
  dialog.SetMultiFileMode(multiFile);
  dialog.ShowModal();
}

void LConvertCommands::FocusExplorer() {
  if (LQuorriFileExplorerParentWnd* explorer = host_.FileExplorer()) explorer->List()->SetFocus();
}

LQuorriDocument* LConvertCommands::OpenConvertedDocument(const std::u16string& title,
                                                         const std::u16string& text, int format) {
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  if (!editor) return nullptr;
  // Loaded with a title but an empty path, because the text does not belong to a file yet.
  LQuorriDocument* document = editor->LoadDocument(u"", title, &text, format, nullptr, kViewNone);
  if (!document) return nullptr;
  // The text exists only in the editor, so it counts as modified from the start. The tab title is
  // updated after this, so that it can reflect the state.
  document->MarkModified();
  editor->UpdateTabTitle(document);
  // The editor tab comes to the front first; ActiveDocument would not report the new document
  // while another tab is active.
  if (CMainFrame* frame = host_.MainFrame(); frame && frame->EditorTabCtrl())
    frame->EditorTabCtrl()->SetSelection(0);
  editor->ActivateDocument(document, true);
  return document;
}

// XML pretty-print -----------------------------------------------------------------

void LConvertCommands::OnPrettyPrintXML() {
  if (host_.ExplorerHasFocus()) {
    // Each selected file into "<name> pretty-print.xml" beside it, through
    // the SAX printer, which reads files of any size; an existing output is
    // not replaced (the task reports it).
    const std::vector<std::u16string> files = ExplorerFiles(u"Select XML file for pretty-print");
    const bool multiFile = ExplorerSearchesSubfolders();
    std::vector<std::shared_ptr<const LValidateResults>> results;
    {
      // Each file gets a task of its own, since the task stays alive behind its results. A failure
      // ends up in that file's result set and the loop goes on with the next one.
      for (const std::u16string& input : files) {
        wxBusyCursor wait;
        if (CMainFrame* frame = host_.MainFrame())
          frame->SetStatusText16(u"Pretty-printing " + input);
        auto task = std::make_shared<LXML2PrettyPrintConvertTask>();
        task->inputPath = input;
        task->outputPath = ConvertedFileName(input, u" pretty-print.xml");
        task->Run();
        results.push_back(FrozenTaskResults(task, task->GetResults()));
      }
    }
    if (CMainFrame* frame = host_.MainFrame()) frame->ShowIdleStatusText();
    ShowReport(std::move(results), u"XML pretty-print results", multiFile);
    FocusExplorer();
    return;
  }
  LQuorriDocument* document = ActiveDocument();
  // The command is enabled for the text view only; the same condition is tested again here because
  // the text is replaced below.
  if (!document || ViewKindOf(document) != kViewText) return;
  wxBusyCursor wait;
  std::u16string text, formatted, errorText;
  document->GetText(text);
  std::unique_ptr<LXercesValidateResults> findings = FormatXMLDocument(text, formatted, errorText);
  // Null means that there is no result set at all, so the error text is all that can be shown. A
  // set with errors is handled separately below.
  if (!findings) {
    host_.ShowFileError(errorText.empty() ? std::u16string(u"Error during parsing.\n") : errorText);
    return;
  }
  if (findings->GetErrorCount() != 0) {
    // Not well-formed, or the formatted text would not hold the same
    // content: the text stays as it is and the findings say why.
    findings->path = document->Path();
    document->lastCheckResults = std::move(findings);
    host_.UpdateResultsPane(true);
    host_.ShowFileError(
        u"The XML document was not pretty-printed.\nPlease take a look at the Results window "
        u"for error information.");
    return;
  }
  // A text that is already formatted is not set again, so the document is not marked as modified
  // without a change.
  if (formatted == text) return;
  document->SetText(formatted, false, false);
  document->MarkModified();
}

// XML to JSON ----------------------------------------------------------------------

void LConvertCommands::OnConvertXMLToJSON() {
  // Asked once and kept, because the dialog below takes the focus away from the explorer and a
  // later question could get another answer.
  const bool explorerMode = host_.ExplorerHasFocus();
  std::vector<std::u16string> files;
  if (explorerMode) files = ExplorerFiles(u"Select XML file for conversion");
  const bool multiFile = explorerMode && ExplorerSearchesSubfolders();
  // The editor's indentation, as it is now.
  xml2json_.Indentation = host_.Options().TextViewUseTabForIndent
                              ? -1
                              : static_cast<std::int32_t>(host_.Options().TextViewTabWidth);
  {
    LQuorriXML2JSONConvertDlg dialog(host_.MainFrame(), host_.Questions(), xml2json_);
    if (!host_.RunCommandDialog(dialog)) return;
    // Taken over only when the dialog was confirmed. After a cancel the settings stay as they
    // were, apart from the indentation set above.
    xml2json_ = dialog.Settings();
  }
  if (explorerMode) {
    std::vector<std::shared_ptr<const LValidateResults>> results;
    {
      // Created with new and ended with Destroy, as wxWidgets expects for top-level windows.
      // `progress` holds the same pointer until the end of the block.
      LCancelTaskDlg* running = new LCancelTaskDlg(host_.MainFrame());
      running->SetMessage(u"Converting XML to JSON...");
      running->ClearCancelled();
      // The loop below does not ask whether the user cancelled, so the button is hidden while it
      // runs and shown again before the dialog goes.
      running->ShowCancelButton(false);
      running->CentreOnParent();
      running->Show();
      XMLProgress progress(running);
      for (const std::u16string& input : files) {
        wxBusyCursor wait;
        progress.Reset();
        auto task = std::make_shared<LXML2JSONConvertTask>();
        task->inputPath = input;
        task->outputPath = ConvertedFileName(input, u".json");
        task->callbacks = &progress;
        task->SetXSLEngine(host_.XSLEngine());
        task->settings = xml2json_;
        // Changes the task's own copy of the settings; the choice remembered in `xml2json_` for
        // the next dialog stays as it is.
        task->settings.WellFormedCheckOutput = false;
        task->Run();
        // The task lives on inside the frozen results, while `progress` ends with this block, so
        // the pointer must not stay in the task.
        task->callbacks = nullptr;
        results.push_back(FrozenTaskResults(task, task->GetResults()));
      }
      running->ShowCancelButton(true);
      running->Destroy();
    }
    ShowReport(std::move(results), u"XML to JSON conversion results", multiFile);
    FocusExplorer();
    return;
  }
  LQuorriDocument* document = ActiveDocument();
  if (!document) return;
  wxBusyCursor wait;
  std::u16string text;
  document->GetText(text);
  bool transformed = false;
  LXSLEngine* engine = host_.XSLEngine();
  // The transformation needs three things: an engine, the setting and a stylesheet path. If one is
  // missing, the document's text is converted directly.
  if (engine && xml2json_.TransformFirst && !xml2json_.StylesheetPath.empty()) {
    std::u16string stylesheet = xml2json_.StylesheetPath;
    if (IsRelativePath(stylesheet)) {
      std::u16string folder;
      // A relative stylesheet path starts at the folder of the XML document: with the document
      // C:\work\in.xml, the path xsl\a.xsl becomes C:\work\xsl\a.xsl.
      SplitPathFileAndFolder(document->Path(), folder);
      if (!document->Path().empty() && !folder.empty())
        stylesheet = ResolveRelativePath(folder, stylesheet);
      else
        host_.Questions().Ask(
            u"Unable to resolve relative path to stylesheet if the document is not saved.",
            LQuestion::Ok, LMessageIcon::Information);
    }
    LQuorriEditorParentWnd* editor = host_.EditorWindow();
    // A stylesheet that is open in the editor is used with its current text, unsaved changes
    // included. Otherwise the engine gets just the path.
    LQuorriDocument* stylesheetDocument = editor ? editor->FindDocumentByPath(stylesheet) : nullptr;
    LXSLMessageList messages;
    std::u16string output;
    bool ran = false;
    if (stylesheetDocument) {
      std::u16string stylesheetText;
      stylesheetDocument->GetText(stylesheetText);
      ran = engine->TransformTextToTextWithXSLText(stylesheetText, stylesheet.c_str(), text,
                                                   document->Path().c_str(), output, messages);
    } else {
      ran = engine->TransformTextToText(stylesheet.c_str(), text, document->Path().c_str(), output,
                                        messages);
    }
    if (!ran) {
      auto findings = std::make_unique<LValidateResults>();
      findings->path = document->Path();
      // Becomes true as soon as one error lies in the stylesheet. The whole set then goes to the
      // stylesheet, since a result set belongs to a single document.
      bool inStylesheet = false;
      for (const LXSLMessage& message : messages) {
        if (!message.IsError()) continue;
        // Line and column are signed in the message but unsigned in the finding, so a negative
        // value becomes 0 instead of a huge number.
        AddTaskResult(*findings, kTaskError, EscapeHTMLText(message.text),
                      static_cast<std::uint32_t>(std::max(0, message.line)),
                      static_cast<std::uint32_t>(std::max(0, message.column)));
        inStylesheet = inStylesheet || message.stylesheet;
      }
      if (findings->GetCount() != 0) {
        // The findings go where the errors are: to the XML document, to the stylesheet's open
        // document, or along with the stylesheet when it has to be opened first. The Results pane
        // is updated after that, for the document then active.
        if (!inStylesheet) {
          document->lastCheckResults = std::move(findings);
        } else if (stylesheetDocument) {
          findings->path = stylesheetDocument->Path();
          stylesheetDocument->lastCheckResults = std::move(findings);
          editor->ActivateDocument(stylesheetDocument, true);
        } else {
          findings->path = stylesheet;
          // The set is moved into the call, so the document opens with its findings already
          // attached.
          host_.OpenDocument(stylesheet, std::move(findings), -1, kFormatXML);
        }
        host_.UpdateResultsPane(true);
      }
      host_.Questions().Ask(
          u"XSL transformation of the input XML failed!\nPlease take a look at the Results "
          u"window for error information.",
          LQuestion::Ok, LMessageIcon::Error);
      return;
    }
    // From here on the transformed text is the input of the conversion. The document in the editor
    // keeps its own text.
    text = std::move(output);
    transformed = true;
  }
  LMemChunkBuffer buffer;
  std::unique_ptr<LXercesValidateResults> findings;
  LStringInputSource source(text);
  const bool converted = ConvertXMLToJSON(&source, u"", buffer, findings, xml2json_, nullptr);
  if (!converted) {
    host_.Questions().Ask(u"Parser error(s) on converting XML to JSON.", LQuestion::Ok,
                          LMessageIcon::Warning);
    // The findings refer to positions in the transformed text, which no window shows yet. It is
    // opened as a document of its own and gets them: for order.xml the title is order.output.
    // Without a transformation the findings belong to the input document.
    if (transformed) {
      std::u16string ignored;
      const std::u16string name =
          SplitFileExtension(SplitPathFileAndFolder(document->Path(), ignored), ignored);
      LQuorriDocument* output = OpenConvertedDocument(name + u".output", text, kFormatUndetermined);
      if (output && findings) output->lastCheckResults = std::move(findings);
    } else if (findings) {
      document->lastCheckResults = std::move(findings);
    }
    host_.UpdateResultsPane(true);
  }
  // The parser goes on after errors: partial JSON opens as well.
  std::u16string json;
  // Reached after a failed conversion too; with an empty buffer no document opens.
  if (buffer.GetTotalSize() != 0 && buffer.ReadWholeString(json))
    OpenConvertedDocument(ConvertedDocumentTitle(document->DisplayName(), u".json"), json,
                          kFormatJSON);
}

// JSON to XML ----------------------------------------------------------------------

void LConvertCommands::OnConvertJSONToXML() {
  if (host_.ExplorerHasFocus()) {
    const std::vector<std::u16string> files = ExplorerFiles(u"Select JSON file for conversion");
    const bool multiFile = ExplorerSearchesSubfolders();
    std::vector<std::shared_ptr<const LValidateResults>> results;
    {
      wxBusyCursor wait;
      for (const std::u16string& input : files) {
        auto task = std::make_shared<LJSON2XMLConvertTask>();
        task->inputPath = input;
        task->outputPath = ConvertedFileName(input, u".xml");
        task->Run();
        results.push_back(FrozenTaskResults(task, task->GetResults()));
      }
    }
    ShowReport(std::move(results), u"JSON to XML conversion results", multiFile);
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
  // A failed conversion and a buffer that can't be read back end the same way, and no document is
  // opened.
  if (!ConvertJSONToXML(text, u"", &output) || !output.ReadWholeString(xml)) {
    // The converter's answer is just true or false, so the JSON validation is run to show where
    // the text is wrong.
    host_.ValidateJSONCommand(false);
    host_.ShowFileError(u"Parser error(s) on converting JSON to XML.");
    return;
  }
  OpenConvertedDocument(ConvertedDocumentTitle(document->DisplayName(), u".xml"), xml, kFormatXML);
}

// Apply JSON Patch -----------------------------------------------------------------

void LConvertCommands::OnApplyJSONPatch() {
  std::vector<std::shared_ptr<const LValidateResults>> results;
  // Holds what goes wrong with the patch file itself. Each target has a result set of its own, so
  // the two kinds of errors stay apart in the report.
  std::unique_ptr<LValidateResults> summary = NewPatchResults(u"");
  bool multiFile = false;
  std::u16string patchPath;
  if (host_.Questions().AskOpenPath(
          patchPath, u"Select JSONPatch file to apply",
          {{u"JSON files (*.json)", u"*.json"}, {u"All files (*.*)", u"*.*"}})) {
    std::u16string patchText, error;
    LDocumentLoader* loader = host_.DocumentLoader();
    // The patch is loaded and parsed once, before any target is touched, so an unusable patch file
    // changes nothing.
    if (!loader ||
        !loader->LoadDocument(patchPath, patchText, error, kAnyDocument, kPatchFileLimitMB)) {
      AddTaskResult(*summary, kTaskError,
                    u"The JSONPatch file can't be loaded.\n" + EscapeHTMLText(error));
    } else if (LParsedJSONPatch patch = ParseJSONPatchText(patchText); !patch.operations) {
      AddTaskResult(*summary, kTaskError,
                    u"The JSONPatch document can't be parsed successfully.\nMaybe the JSON is "
                    u"not well-formed or there is no top-level array.");
    } else if (host_.ExplorerHasFocus()) {
      multiFile = ExplorerSearchesSubfolders();
      // Null as title means that no file dialog follows: the patch file has just been chosen, and
      // an empty selection simply patches no file.
      const std::vector<std::u16string> files = ExplorerFiles(nullptr);
      wxBusyCursor wait;
      for (const std::u16string& input : files) {
        // Each target begins with a fresh result set. A file that fails does not stop the others,
        // and files already written stay as they are.
        std::unique_ptr<LValidateResults> target = NewPatchResults(input);
        std::u16string text, patched;
        if (!loader->LoadDocument(input, text, error, kAnyDocument, kPatchTargetLimitMB)) {
          AddTaskResult(*target, kTaskError,
                        u"The JSON data file can't be loaded.\n" + EscapeHTMLText(error));
        } else if (ApplyJSONPatchToText(*patch.operations, text, host_.GetIndentString(), patched,
                                        *target)) {
          // For data.json the output is data-patched.json beside it; the input file itself is not
          // written to.
          const std::u16string output = PatchedFileName(input);
          if (WriteTextFileWithEncoding(patched, nullptr, kEncodingUtf8, false, output, error,
                                        false, false))
            target->done = true;
          else
            AddTaskResult(*target, kTaskError,
                          u"Error on saving JSON output:\n" + EscapeHTMLText(output) + u"\n\n" +
                              EscapeHTMLText(error));
        }
        results.push_back(std::move(target));
      }
      FocusExplorer();
    } else if (LQuorriDocument* document = ActiveDocument()) {
      std::unique_ptr<LValidateResults> target = NewPatchResults(document->Path());
      wxBusyCursor wait;
      std::u16string text, patched;
      document->GetText(text);
      // The document's text is replaced after the whole patch has been applied. When an operation
      // fails, the editor keeps the old text and the report names the operation.
      if (ApplyJSONPatchToText(*patch.operations, text, host_.GetIndentString(), patched,
                               *target)) {
        target->done = true;
        document->SetText(patched, false, false);
        document->MarkModified();
      }
      results.push_back(std::move(target));
    }
  }
  // Added only when it has findings. If the patch dialog was cancelled, the list stays empty and
  // ShowReport shows nothing.
  if (summary->GetCount() != 0) results.push_back(std::move(summary));
  ShowReport(std::move(results), u"Apply JSONPatch results", multiFile);
}

// CSV conversion -------------------------------------------------------------------

void LConvertCommands::OnConvertCSV() {
  const bool explorerMode = host_.ExplorerHasFocus();
  CMainFrame* frame = host_.MainFrame();
  std::vector<std::u16string> files;
  if (explorerMode) files = host_.ExplorerSelectedPaths(true);
  // Unlike ExplorerFiles, this asks for a file whenever the list is empty, also when something
  // without files is selected or the explorer lacks the focus.
  if (files.empty()) {
    std::u16string chosen;
    if (host_.Questions().AskOpenPath(chosen, u"Select CSV file for conversion",
                                      {{u"All files (*.*)", u"*.*"}}) &&
        !chosen.empty())
      files.push_back(chosen);
  }
  if (files.empty()) {
    if (frame) frame->ShowIdleStatusText();
    return;
  }
  // One reader serves the dialog and all the files: Convert is given no input, so the loop opens
  // each file in this same reader before calling it. It is declared before `output` and therefore
  // destroyed after it.
  LCSVReader reader;
  std::unique_ptr<LCSV2OutputBase> output;
  std::uint32_t codePage = 0;
  {
    bool opened = false;
    {
      wxBusyCursor wait;
      CSVAnalysis analysis(frame);
      // The first file stands for the whole selection: the dialog shows it, and the output set up
      // there is then used for each file.
      opened = reader.Open(files.front(), nullptr, &analysis);
    }
    if (frame) frame->ShowIdleStatusText();
    if (!opened) {
      host_.ShowFileError(u"The CSV file can't be opened:\n" + files.front() + u"\n\n" +
                          reader.GetMessage());
      if (explorerMode) FocusExplorer();
      return;
    }
    // A starting value for the dialog, which works on this reader. The code page is read back
    // afterwards and applied to each file that is converted.
    reader.GetFile().SetCodePage(static_cast<std::uint32_t>(EncodingToCodePage(kEncodingAscii)));
    LQuorriCSV2JSONDlg dialog(frame, reader, host_.Colors(),
                              static_cast<int>(host_.Options().ActiveUIMode));
    if (host_.RunCommandDialog(dialog)) output = dialog.TakeOutput();
    codePage = reader.GetFile().GetCodePage();
  }
  // The option counts in units of 1,000,000 bytes, so 10 gives 10,000,000. The cast comes before
  // the multiplication, which is thereby done in 64 bits.
  const std::uint64_t largeSize =
      static_cast<std::uint64_t>(host_.Options().LargeFileViewSize) * 1000000u;
  for (const std::u16string& input : files) {
    // A cancelled dialog leaves no output. Leaving the loop instead of returning still resets the
    // status text and the focus below.
    if (!output) break;
    wxBusyCursor wait;
    if (!reader.Open(input, nullptr, nullptr)) continue;
    if (frame) frame->SetStatusText16(u"Generate output for " + input);
    // Set after Open, because it belongs to the file that the reader now holds.
    reader.GetFile().SetCodePage(codePage);
    // The spill file and the callbacks are made anew for each input, while the output object lasts
    // for the whole loop.
    LConversionSpillFile spill(input, largeSize);
    CSVOutputRun run(spill, frame);
    output->SetCallbacks(&run);
    LMemChunkBuffer buffer;
    bool converted = false;
    {
      LPumpingWork work;
      // The callback may pump during Convert alone. The pointer is taken back before `work` is
      // destroyed at the end of this block.
      run.SetWork(&work);
      converted = output->Convert(-1, buffer);
      run.SetWork(nullptr);
    }
    // `run` ends with this pass of the loop, so the output must not keep pointing to it. This
    // comes before the first continue that follows the conversion.
    output->SetCallbacks(nullptr);
    // After a spill the buffer may be empty although there is output, so an empty buffer means no
    // output only if nothing was spilled.
    if (!converted || (buffer.GetTotalSize() == 0 && !spill.Spilled())) continue;
    const bool xml = output->GetOutputKind() == kCSVOutputXML;
    std::u16string folder;
    const std::u16string name =
        ConvertedFileName(SplitPathFileAndFolder(input, folder), xml ? u".xml" : u".json");
    // With a limit of 10,000,000 bytes, an output of 12,000,000 is saved to a file and one of
    // 3,000,000 opens in the editor. The limit is checked again for a buffer that has grown past
    // it without being spilled.
    if (spill.Spilled() || buffer.GetTotalSize() > largeSize) {
      // Suggests a place beside the input; `folder` was filled by the split above. Cancelling the
      // question drops this output and goes on with the next file.
      std::u16string target = folder + name;
      if (!host_.Questions().AskSaveFilePath(
              target, u"Save output for CSV input " + SplitPathFileAndFolder(input, folder),
              {xml ? LFileFilter{u"XML Files (*.xml)", u"*.xml"}
                   : LFileFilter{u"JSON Files (*.json)", u"*.json"},
               {u"All Files (*.*)", u"*.*"}}))
        continue;
      std::u16string error;
      // Gets the buffer as well, because the last part of the output may still be in memory and
      // not in the spill file.
      if (!spill.Finish(target, buffer, error))
        host_.ShowFileError(u"Error on saving output:\n" + target + u"\n\n" + error);
      continue;
    }
    std::u16string text;
    if (!buffer.ReadWholeString(text)) continue;
    if (frame) frame->SetStatusText16(u"Open new document " + name);
    OpenConvertedDocument(name, text, xml ? kFormatXML : kFormatJSON);
  }
  if (frame) frame->ShowIdleStatusText();
  if (explorerMode) FocusExplorer();
}

// JSON to CSV ----------------------------------------------------------------------

bool LConvertCommands::RunJSON2CSVDialog(LJSON2CSVDialogInput input) {
  // Set here so that both callers offer it. The dialog can open a text as a new JSON document
  // without knowing the host.
  input.openDocument = [this](const std::u16string& name, const std::u16string& text) {
    if (LQuorriDocument* document = host_.NewDocumentWithText(name, text, kFormatJSON, kViewNone))
      document->MarkModified();
  };
  LQuorriJSON2CSVDlg dialog(host_.MainFrame(), json2csv_, host_.Questions(), std::move(input));
  return host_.RunCommandDialog(dialog);
}

std::shared_ptr<const LValidateResults> LConvertCommands::ConvertJSONFileToCSV(
    const std::u16string& input, LPumpingWork& work) {
  // Beside the input, replacing an older output without asking.
  auto task = std::make_shared<LJSON2CSVConvertTask>();
  task->inputPath = input;
  task->outputPath = ConvertedFileName(input, u".csv");
  task->settings = json2csv_;
  task->overwrite = true;
  task->streamOutput = true;
  CSVFileProgress progress(host_.MainFrame(), work);
  // `progress` is a local object, so the pointer is cleared again after Run; the task itself lives
  // on with the returned results.
  task->callbacks = &progress;
  task->Run();
  task->callbacks = nullptr;
  return FrozenTaskResults(task, task->GetResults());
}

void LConvertCommands::OnConvertJSONToCSV() {
  if (host_.ExplorerHasFocus()) {
    std::vector<std::u16string> files = host_.ExplorerSelectedPaths(false);
    // The first selected entry counts as a file if the list taken with true begins with the same
    // path as the one taken with false. Otherwise the user is asked for a file to show in the
    // dialog.
    const bool firstIsFile = !files.empty() && !host_.ExplorerSelectedPaths(true).empty() &&
                             host_.ExplorerSelectedPaths(true).front() == files.front();
    LJSON2CSVDialogInput input;
    std::u16string chosen;
    if (firstIsFile) {
      input.path = files.front();
    } else if (host_.Questions().AskOpenPath(chosen, u"Select JSON file for conversion",
                                             {{u"All files (*.*)", u"*.*"}})) {
      input.path = chosen;
    }
    const bool confirmed = RunJSON2CSVDialog(input);
    if (confirmed) {
      const bool multiFile = ExplorerSearchesSubfolders();
      // The second look: the selection as it is now, then the chosen file.
      files = host_.ExplorerSelectedPaths(true);
      if (!chosen.empty()) files.push_back(chosen);
      std::vector<std::shared_ptr<const LValidateResults>> results;
      {
        wxBusyCursor wait;
        // One work object spans all the files, so that each conversion can pump through it.
        LPumpingWork work;
        for (const std::u16string& file : files)
          results.push_back(ConvertJSONFileToCSV(file, work));
      }
      if (host_.MainFrame()) host_.MainFrame()->ShowIdleStatusText();
      ShowReport(std::move(results), u"JSON to CSV conversion results", multiFile);
    }
    FocusExplorer();
    return;
  }
  LQuorriDocument* document = ActiveDocument();
  if (!document) return;
  std::u16string text;
  document->GetText(text);
  {
    wxBusyCursor wait;
    // Checked before the dialog opens, so that nobody chooses settings for a text that can't be
    // converted. A document without a path is named by its displayed title in the findings.
    std::unique_ptr<LJSONValidatorResults> check = CheckJSONTextWellFormed(
        text, document->Path().empty() ? document->DisplayName() : document->Path(), false,
        nullptr);
    if (check && !check->wellFormed) {
      document->lastCheckResults = std::move(check);
      host_.Questions().Ask(u"Error on converting JSON to CSV. The JSON input must be well-formed.",
                            LQuestion::Ok, LMessageIcon::Error);
      host_.UpdateResultsPane(true);
      return;
    }
  }
  LJSON2CSVDialogInput input;
  // Points to the local text. The dialog is run and closed inside this method, so the text
  // outlives it.
  input.text = &text;
  input.documentPath = document->Path();
  // A function instead of a value, so that the location is computed when the dialog asks for it.
  input.pointerAtCaret = [document] { return document->CurrentLocation().pointer; };
  if (!RunJSON2CSVDialog(input)) return;
  wxBusyCursor wait;
  // Shared from the start, because the document may keep the set as its last check while this
  // method goes on reading it.
  const auto results = std::make_shared<LValidateResults>();
  LMemChunkBuffer output;
  ConvertJSONToCSV(text, u"", json2csv_, output, *results, nullptr);
  // With errors the partial CSV still opens, but the input document stays in front, where the
  // Results pane has its findings. Findings without errors leave the new document active.
  bool activate = true;
  if (results->GetCount() != 0) {
    document->lastCheckResults = results;
    host_.UpdateResultsPane(true);
    if (results->GetErrorCount() > 0) {
      host_.Questions().Ask(
          u"Error on converting JSON to CSV. More error information is available on the Results "
          u"window of the JSON input document.",
          LQuestion::Ok, LMessageIcon::Error);
      activate = false;
    }
  }
  std::u16string csv;
  if (output.GetTotalSize() == 0 || !output.ReadWholeString(csv)) {
    host_.Questions().Ask(u"Error on converting JSON to CSV. The generated CSV output is empty.",
                          LQuestion::Ok, LMessageIcon::Error);
    return;
  }
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  if (!editor) return;
  // Does not go through OpenConvertedDocument, which would always activate the new document and
  // does not set an encoding.
  LQuorriDocument* converted =
      editor->LoadDocument(u"", ConvertedDocumentTitle(document->DisplayName(), u".csv"), &csv,
                           kFormatUndetermined, nullptr, kViewNone);
  if (!converted) return;
  converted->MarkModified();
  // The encoding chosen for the CSV has to be given to the document, since its text was passed in
  // memory and not read from a file.
  converted->SetEncoding(json2csv_.encoding);
  editor->UpdateTabTitle(converted);
  if (activate)
    editor->ActivateDocument(converted, true);
  else
    editor->ActivateDocument(document, true);
}

// Pointer/value pairs --------------------------------------------------------------

void LConvertCommands::OnConvertJSONToPointerValues() {
  // This command has no form for files, so it does nothing while the explorer has the focus.
  if (host_.ExplorerHasFocus()) return;
  LQuorriDocument* document = ActiveDocument();
  if (!document) return;
  wxBusyCursor wait;
  std::u16string text, table;
  document->GetText(text);
  // On a text that is not well-formed or holds no value there is no table, and no document is
  // opened.
  if (!JSONPointerValueTable(text, table)) return;
  // For data.json the title becomes data-pointer-values.csv.
  host_.NewDocumentWithText(ConvertedDocumentTitle(document->DisplayName(), u"-pointer-values.csv"),
                            table, kFormatUndetermined, kViewNone);
}

void LConvertCommands::OnConvertSubschemaToRef() {
  LQuorriDocument* document = ActiveDocument();
  if (document) document->ConvertSubschemaToRef();
}

// Registration ---------------------------------------------------------------------

void LConvertCommands::Add() {
  // The functions registered below capture `this`, so this object has to exist for as long as the
  // map can call them.
  LCommandMap& commands = host_.Commands();
  // Any view but the large-file view, with a document.
  const auto notLargeFile = [this](LCommandState& state) {
    const int kind = ViewKindOf(ActiveDocument());
    state.Enabled = kind != kViewNone && kind != kViewLargeFile;
  };
  // The text view's editing commands.
  const auto textEditing = [this](LCommandState& state) {
    const int kind = ViewKindOf(ActiveDocument());
    state.Enabled = kind == kViewText;
  };
  commands.Add(
      kCmdPrettyPrintXML, [this] { OnPrettyPrintXML(); }, textEditing);
  commands.Add(
      kCmdConvertXMLToJSON, [this] { OnConvertXMLToJSON(); }, notLargeFile);
  commands.Add(
      kCmdConvertJSONToCSV, [this] { OnConvertJSONToCSV(); }, notLargeFile);
  commands.Add(
      kCmdConvertCSV, [this] { OnConvertCSV(); },
      [this](LCommandState& state) {
        // kViewNone is allowed here, unlike for the other conversions: the CSV input comes from a
        // file, so no document has to be open.
        state.Enabled = ViewKindOf(ActiveDocument()) != kViewLargeFile;
      });
  commands.Add(
      kCmdConvertJSONToXML, [this] { OnConvertJSONToXML(); }, notLargeFile);
  commands.Add(
      kCmdApplyJSONPatch, [this] { OnApplyJSONPatch(); }, notLargeFile);
  commands.Add(
      kCmdConvertJSONToPointerValuePairs, [this] { OnConvertJSONToPointerValues(); }, notLargeFile);
  commands.Add(
      kCmdUnescapeJSONText,
      [this] {
        // Asked again when the command runs, since the active document may have changed after the
        // state was computed.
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
        // Leaves out the grid view in addition to what `notLargeFile` excludes.
        state.Enabled = kind != kViewNone && kind != kViewLargeFile && kind != kViewGrid;
      });
}
