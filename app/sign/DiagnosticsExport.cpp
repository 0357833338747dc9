// Command 33143: the findings of a signature verification shown in the
// Results pane written as an HTML, JSON or XML expert report.

#include "app/sign/DiagnosticsExport.h"

#include "app/sign/SignCommands.h"
#include "app/sign/SignCommandsHost.h"
#include "dsig/DiagnosticsReport.h"
#include "editor/document/LQuorriDocument.h"
#include "foundation/LValidateResults.h"
#include "foundation/PathUtils.h"
#include "foundation/TextCase.h"
#include "frame/CMainFrame.h"
#include "frame/LUserQuestions.h"
#include "frame/panes/LQuorriResultsPane.h"

namespace {

// Works on a copy, as the normalization changes its argument.
std::u16string NormalizedPath(std::u16string_view path) {
  std::u16string normalized(path);
  NormalizeFolderPath(normalized, true);
  return normalized;
}

bool SameFlags(const LValidateResults& a, const LValidateResults& b) {
  return a.schemaDtdRef == b.schemaDtdRef && a.externalSchema == b.externalSchema &&
         a.isSchema == b.isSchema && a.ruleBased == b.ruleBased &&
         a.wellFormedMode == b.wellFormedMode && a.done == b.done && a.wellFormed == b.wellFormed &&
         a.valid == b.valid;
}

// The exported set is the document's own verification.
bool BelongsToDocument(const LValidateResults& exported, const LValidateResults& document,
                       std::u16string_view documentPath, std::u16string_view displayName) {
  // With both paths known, equality after normalization settles it; a mismatch still falls through
  // to the last test.
  if (!exported.path.empty() && !document.path.empty() &&
      NormalizedPath(exported.path) == NormalizedPath(document.path))
    return true;
  // Without any path, the number of findings and the flags stand in for identity.
  if (exported.path.empty() && document.path.empty() &&
      exported.GetCount() == document.GetCount() && SameFlags(exported, document))
    return true;
  // Reached also when only the document's results lack a path: the exported path may then equal
  // the document's path or its display name, ignoring case.
  return !exported.path.empty() &&
         (EqualsNoCase(exported.path, documentPath) || EqualsNoCase(exported.path, displayName));
}

}  // namespace

// Picks the name to propose: the document's display name if the findings are its own, else the
// path in the findings, else a fixed word. A document shown as "invoice.xml" gives
// "invoice-dsig-diagnostics.html".
std::u16string DiagnosticsReportDefaultName(const LValidateResults& exported,
                                            const LValidateResults* documentResults,
                                            std::u16string_view documentPath,
                                            std::u16string_view documentDisplayName) {
  std::u16string name;
  // The document's last check may have been of another kind, and then its name says nothing about
  // these findings.
  if (documentResults && documentResults->GetStatus() == kValidateStatusSignatureVerification &&
      BelongsToDocument(exported, *documentResults, documentPath, documentDisplayName))
    name = documentDisplayName;
  // Also covers a matching document whose display name is empty.
  if (name.empty()) name = exported.path;
  if (!name.empty()) {
    std::u16string extension;
    std::u16string base = SplitFileExtension(name, extension);
    // When the split yields no base, the part after the last slash or backslash is used whole. A
    // name ending in a separator leaves nothing here and gets the fixed word below.
    if (base.empty()) {
      const std::size_t slash = name.find_last_of(u"\\/");
      base = slash == std::u16string::npos ? name : name.substr(slash + 1);
    }
    name = base;
  }
  if (name.empty()) name = u"signature-diagnostics";
  return name + u"-dsig-diagnostics.html";
}

// Exports what the Results pane holds, not what the active document last produced; the document
// only helps to name the file. Each early return leaves without writing a report.
void LSignCommands::ExportDiagnostics() {
  LUserQuestions& dialogs = host_.Questions();
  CMainFrame* frame = host_.MainFrame();
  LQuorriResultsPane* pane = frame ? frame->ResultsPane() : nullptr;
  const LValidateResults* results = pane ? pane->Presenter().sourceResults.get() : nullptr;
  // The pane can hold findings of other checks, so the status is tested as well as the pointer.
  if (!results || results->GetStatus() != kValidateStatusSignatureVerification) {
    dialogs.Ask(
        u"No XML Digital Signature verification results are currently available for export.",
        LQuestion::Ok, LMessageIcon::Information);
    return;
  }
  // Null is fine here: the proposed name then comes from the findings alone.
  const LQuorriDocument* document = host_.ActiveEditorDocument();
  std::u16string displayName;
  if (document) document->GetDisplayName(displayName);
  // Serves as the dialog's proposal and afterwards holds the path the report is written to.
  std::u16string path =
      DiagnosticsReportDefaultName(*results, document ? document->lastCheckResults.get() : nullptr,
                                   document ? document->Path() : std::u16string(), displayName);
  if (!dialogs.AskSaveFilePath(path, u"Export XML Signature diagnostics",
                               {{u"HTML report (*.html)", u"*.html"},
                                {u"JSON report (*.json)", u"*.json"},
                                {u"XML report (*.xml)", u"*.xml"}}))
    return;
  int format = kDiagnosticsReportHTML;
  // The format follows the extension of the final path, not the filter picked in the dialog. An
  // extension that gives no format ends the command, and the user has to start the export again.
  if (!DiagnosticsReportFormatFromPath(path, format)) {
    dialogs.Ask(u"Please use a report file extension of .html, .json, or .xml.", LQuestion::Ok,
                LMessageIcon::Warning);
    return;
  }
  // Filled by the writer on failure and appended to the warning as the reason.
  std::u16string error;
  if (!WriteDSIGDiagnosticsReport(results, path, format, error))
    dialogs.Ask(u"Unable to save the XML Signature expert report.\n\n" + error, LQuestion::Ok,
                LMessageIcon::Warning);
}
