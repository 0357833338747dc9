// "Apply stylesheet to JSON...": the stylesheet associated with the active
// JSON document on the Quick Associations pane applied to the document's XML
// form; the output opens as a new document, failures become findings.

#include <wx/utils.h>

#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "convert/JSONStylesheet.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/DocumentRecords.h"
#include "foundation/PathUtils.h"

// The state callback alone keeps the command away from the large-file view; the handler tests for
// a document and an editor window, not for the kind of view.
void QuorriAppApp::AddStylesheetCommands() {
  commands_.Add(
      kCmdApplyStylesheetToJSON, [this] { OnApplyStylesheetToJSON(); },
      [this](LCommandState& state) {
        const LQuorriDocument* document = ActiveEditorDocument();
        state.Enabled = document != nullptr && document->ViewKind() != kViewLargeFile;
      });
}

// The outcome is decided in a fixed order: a JSON parse error ends the run first, then success
// opens the output, then a failure without messages gets a general text, and what is left becomes
// findings.
void QuorriAppApp::OnApplyStylesheetToJSON() {
  LQuorriDocument* document = ActiveEditorDocument();
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (!document || !editor) return;
  LUserDialogs& dialogs = DocumentHost().Dialogs();
  // This is a copy, so resolving it below leaves the association as it was entered.
  std::u16string stylesheetPath = document->Associations().stylesheetPath;
  if (stylesheetPath.empty()) {
    dialogs.Ask(u"Please assign a stylesheet to this document on the \"Quick Associations\" pane.",
                LQuestion::Ok, LMessageIcon::Information);
    return;
  }
  if (!xslEngine_) return;
  wxBusyCursor wait;
  std::u16string jsonText;
  document->GetText(jsonText);
  const std::u16string jsonPath = document->Path();
  if (IsRelativePath(stylesheetPath)) {
    std::u16string folder;
    SplitPathFileAndFolder(jsonPath, folder);
    // The association is relative to the JSON document's folder: for a document in C:\data,
    // "style.xsl" is looked up from C:\data, not from the process's working directory.
    if (!folder.empty()) {
      stylesheetPath = ResolveRelativePath(folder, stylesheetPath);
    } else {
      dialogs.Ask(u"Unable to resolve relative path to stylesheet if the document is not saved.",
                  LQuestion::Ok, LMessageIcon::Information);
    }
  }
  // An open stylesheet is used with its edits.
  LQuorriDocument* stylesheet = editor->FindDocumentByPath(stylesheetPath);
  std::u16string stylesheetText;
  if (stylesheet) stylesheet->GetText(stylesheetText);
  LJSONStylesheetRun run;
  // The pointer tells an open but empty stylesheet from one that is not open; null leaves just
  // stylesheetPath to go by.
  const bool transformed = ApplyStylesheetToJSONText(
      *xslEngine_, jsonText, jsonPath, stylesheetPath, stylesheet ? &stylesheetText : nullptr, run);
  if (run.jsonError) {
    dialogs.Ask(u"Parser error on converting JSON to XML.", LQuestion::Ok, LMessageIcon::Error);
    return;
  }
  if (transformed) {
    // Findings of an earlier failed run would otherwise stay on the stylesheet after it has
    // worked.
    if (stylesheet) stylesheet->lastCheckResults.reset();
    std::u16string displayName;
    document->GetDisplayName(displayName);
    LQuorriDocument* output =
        editor->LoadDocument(u"", StylesheetOutputTitle(displayName), &run.output,
                             kFormatUndetermined, nullptr, kViewNone);
    if (!output) return;
    // Marked before the tab title is updated, so that the title is made from the modified state.
    output->MarkModified();
    editor->UpdateTabTitle(output);
    editor->ActivateDocument(output, true);
    output->UpdateSchemaAssociation();
    return;
  }
  if (run.messages.empty()) {
    dialogs.Ask(
        u"Transformation of the input JSON failed!\nPlease check if the stylesheet is well-formed "
        u"and accessible.",
        LQuestion::Ok, LMessageIcon::Information);
    return;
  }
  // Set by StylesheetFailureFindings; it decides whether the JSON document or the stylesheet gets
  // the findings.
  bool stylesheetConcerned = false;
  const std::shared_ptr<const LValidateResults> findings = StylesheetFailureFindings(
      run.messages, jsonPath, stylesheetPath, stylesheet != nullptr, stylesheetConcerned);
  if (!stylesheetConcerned) {
    document->lastCheckResults = findings;
  } else if (stylesheet) {
    stylesheet->lastCheckResults = findings;
    editor->ActivateDocument(stylesheet, true);
  } else {
    // There is no open document to store the findings on, so they travel with the request to open
    // the stylesheet.
    OpenDocument(stylesheetPath, findings, -1, kFormatUndetermined);
  }
  UpdateResultsPane(false);
  dialogs.Ask(
      u"Transformation of the input JSON failed!\nPlease take a look at the Results window for "
      u"more error information.",
      LQuestion::Ok, LMessageIcon::Information);
}
