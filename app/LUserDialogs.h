#pragma once
// The questions and file dialogs the application puts to the user about
// documents. The program shows the toolkit's modal boxes; tests put answers
// of their own in their place, so that no run waits for a click.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/LQuorriDocumentHost.h"
#include "frame/LUserQuestions.h"

class LDocumentLoader;
class LCertificateSelectDlg;
class QuorriQuickBatchDlg;
class LQuorriFeedbackDlg;
class LQuorriGotoLineDlg;
class LQuorriMirrowaxReportDlgInterface;
class LValidateResults;
class LQuorriAppSettings;
struct LFontSetting;
class LXMLCatalog;
class wxDialog;
class wxWindow;
struct LCreateXMLChoice;
struct LSampleFilesChoice;

class LUserDialogs : public LUserQuestions {
public:
  // The save dialog; `path` in: the proposed name. False when cancelled.
  virtual bool AskSavePath(std::u16string& path, std::u16string_view folder,
                           std::u16string_view defaultExtension) = 0;
  // "Create XML from Schema" over `choice.recentSchemas`; false when cancelled.
  virtual bool ChooseXMLSchemaRoot(LCreateXMLChoice& choice, LXMLCatalog* catalog,
                                   LDocumentLoader* loader) = 0;
  // "Validate against W3C (XSD) or RelaxNG schema" over `recent`, which
  // becomes the list as the user left it; false when cancelled.
  virtual bool ChooseValidationSchema(std::u16string& path,
                                      std::vector<std::u16string>& recent) = 0;
  // "Example files" starting from `choice`, which takes the check boxes
  // after OK; false when cancelled.
  virtual bool ChooseSampleFiles(LSampleFilesChoice& choice) = 0;
  // The notice "Working with large files"; whether "Don't show this dialog
  // again" was ticked.
  virtual bool ShowLargeFileNotice() = 0;
  // Runs the Options sheet; true after OK. Tests drive the sheet themselves.
  virtual bool RunOptionsSheet(LQuorriAppSettings& sheet);
  // Runs the certificate chooser; true after OK.
  virtual bool RunCertificateSelection(LCertificateSelectDlg& dialog);
  // Runs the quick batch dialog; true after "Run batch". Tests drive the
  // dialog themselves.
  virtual bool RunQuickBatch(QuorriQuickBatchDlg& dialog);
  // The modal report of frozen result sets, which it shares, titled `title`.
  virtual void ShowResultsReport(std::vector<std::shared_ptr<const LValidateResults>> results,
                                 const std::u16string& title,
                                 LQuorriMirrowaxReportDlgInterface* host);
  // Runs "Go to line"; true after "Go to". Tests drive the dialog themselves.
  virtual bool RunGotoLine(LQuorriGotoLineDlg& dialog);
  // Runs the feedback dialog until the user leaves it.
  virtual void RunFeedbackDialog(LQuorriFeedbackDlg& dialog);
  // Runs a conversion's options dialog; true after "Convert". Tests drive
  // the dialogs themselves.
  virtual bool RunConversionDialog(wxDialog& dialog);
  // The read-only "Output" dialog: the heading, then the text in the editor
  // font; returns when the user closes it.
  virtual void ShowTextOutput(const std::u16string& /*heading*/, const std::u16string& /*text*/,
                              const LFontSetting& /*font*/) {}
};

// The toolkit's message box and file dialogs, owned by `parent` (may be null).
class LToolkitDialogs : public LUserDialogs {
public:
  explicit LToolkitDialogs(wxWindow* (*parent)()) : parent_(parent) {}
  LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) override;
  bool AskSavePath(std::u16string& path, std::u16string_view folder,
                   std::u16string_view defaultExtension) override;
  bool AskOpenPath(std::u16string& path, std::u16string_view title,
                   const std::vector<LFileFilter>& filters) override;
  bool AskSaveFilePath(std::u16string& path, std::u16string_view title,
                       const std::vector<LFileFilter>& filters) override;
  bool ChooseXMLSchemaRoot(LCreateXMLChoice& choice, LXMLCatalog* catalog,
                           LDocumentLoader* loader) override;
  bool ChooseValidationSchema(std::u16string& path, std::vector<std::u16string>& recent) override;
  bool ChooseSampleFiles(LSampleFilesChoice& choice) override;
  bool ShowLargeFileNotice() override;
  bool AskFolder(std::u16string& folder) override;
  void ShowTextOutput(const std::u16string& heading, const std::u16string& text,
                      const LFontSetting& font) override;

private:
  wxWindow* (*parent_)();
};

// Shows the "Output" dialog modally over `parent`.
void ShowTextOutputDialog(wxWindow* parent, const std::u16string& heading,
                          const std::u16string& text, const LFontSetting& font);

// The toolkit's wildcard text of `filters`; "*.*" becomes "*", which matches
// names without a dot as well.
std::u16string FileDialogWildcard(const std::vector<LFileFilter>& filters);
