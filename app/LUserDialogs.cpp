// GCC 12 at -O2 takes the string copies of this file, once it inlines
// them, for overflows (-Warray-bounds, -Wrestrict, -Wstringop-overflow,
// -Wstringop-overread): false positives in the library's string templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "app/LUserDialogs.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/QuorriCreateXMLFromSchemaDlg.h"
#include "app/QuorriValidateSelectSchemaDlg.h"
#include "app/options/LQuorriAppSettings.h"
#include "app/quickbatch/QuorriQuickBatchDlg.h"
#include "app/sign/LCertificateSelectDlg.h"
#include "dialogs/LLargeFileViewInfoDlg.h"
#include "dialogs/LQuorriFeedbackDlg.h"
#include "dialogs/LQuorriGotoLineDlg.h"
#include "dialogs/LQuorriSimpleTextOutput.h"
#include "dialogs/LSampleFilesDlg.h"
#include "foundation/LFontSetting.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "frame/QuorriMirrowaxReportDlg.h"

namespace {

// Goes through UTF-8, so the result depends neither on the locale nor on the width of wchar_t,
// which differs between platforms.
wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

std::u16string FromWx(const wxString& text) {
  return Utf8ToUtf16(text.utf8_string());
}

}  // namespace

// Builds the style from one button set and one icon, then maps the button's id back to an answer.
// Whatever is not Yes, No or Ok comes back as Cancel, even for a box without that button, so
// callers should test for the answer they need.
LAnswer LToolkitDialogs::Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) {
  long style = 0;
  switch (buttons) {
    case LQuestion::YesNoCancel:
      style = wxYES_NO | wxCANCEL;
      break;
    case LQuestion::YesNo:
      style = wxYES_NO;
      break;
    case LQuestion::Ok:
      style = wxOK;
      break;
  }
  switch (icon) {
    case LMessageIcon::Information:
      style |= wxICON_INFORMATION;
      break;
    case LMessageIcon::Warning:
      style |= wxICON_WARNING;
      break;
    case LMessageIcon::Error:
      style |= wxICON_ERROR;
      break;
    case LMessageIcon::Question:
      style |= wxICON_QUESTION;
      break;
  }
  // Both the function pointer and the window it returns may be null. It is called for each dialog,
  // so the parent is the window of that moment.
  wxMessageDialog dialog(parent_ ? parent_() : nullptr, Wx(text), "Tesloom", style);
  switch (dialog.ShowModal()) {
    case wxID_YES:
      return LAnswer::Yes;
    case wxID_NO:
      return LAnswer::No;
    case wxID_OK:
      return LAnswer::Ok;
    default:
      return LAnswer::Cancel;
  }
}

// `path` proposes the name and is overwritten only after OK; a cancelled dialog leaves it as it
// was. The toolkit itself asks before an existing file is chosen.
bool LToolkitDialogs::AskSavePath(std::u16string& path, std::u16string_view folder,
                                  std::u16string_view defaultExtension) {
  std::u16string wildcard = u"All files (*.*)|*";
  if (!defaultExtension.empty()) {
    std::u16string extension(defaultExtension);
    // The extension comes without its dot: "json" gives "*.json|*.json|All files (*.*)|*". Its
    // filter stands first because the dialog starts with the first one.
    wildcard = u"*." + extension + u"|*." + extension + u"|" + wildcard;
  }
  wxFileDialog dialog(parent_ ? parent_() : nullptr, "Save as", Wx(folder), Wx(path), Wx(wildcard),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = FromWx(dialog.GetPath());
  return true;
}

// Joins label and patterns in pairs, as the toolkit expects. The filters "JSON files (*.json)"
// with "*.json" and "All files (*.*)" with "*.*" become "JSON files (*.json)|*.json|All files
// (*.*)|*".
std::u16string FileDialogWildcard(const std::vector<LFileFilter>& filters) {
  if (filters.empty()) return u"All files (*.*)|*";
  std::u16string wildcard;
  for (const LFileFilter& filter : filters) {
    // Works on a copy of the patterns, so the caller's filter is unchanged and the label still
    // reads "*.*". After each replacement the search goes on behind the new "*": "*.*;*.txt"
    // becomes "*;*.txt".
    std::u16string patterns = filter.patterns;
    for (std::size_t at = patterns.find(u"*.*"); at != std::u16string::npos;
         at = patterns.find(u"*.*", at + 1))
      patterns.replace(at, 3, u"*");
    if (!wildcard.empty()) wildcard += u'|';
    wildcard += filter.text + u'|' + patterns;
  }
  return wildcard;
}

// `path` is output only: what it holds on entry is not proposed to the user, and it changes only
// after OK.
bool LToolkitDialogs::AskOpenPath(std::u16string& path, std::u16string_view title,
                                  const std::vector<LFileFilter>& filters) {
  wxFileDialog dialog(parent_ ? parent_() : nullptr, Wx(title), "", "",
                      Wx(FileDialogWildcard(filters)), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = FromWx(dialog.GetPath());
  return true;
}

// Unlike the open dialog, this one starts from the incoming `path`, split at its last slash:
// "/tmp/a/out.xml" opens folder "/tmp/a" with the name "out.xml". Without a slash the whole text
// is the name and the folder is left to the toolkit.
bool LToolkitDialogs::AskSaveFilePath(std::u16string& path, std::u16string_view title,
                                      const std::vector<LFileFilter>& filters) {
  std::u16string folder;
  std::u16string name = path;
  if (const std::size_t slash = path.find_last_of(u'/'); slash != std::u16string::npos) {
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  wxFileDialog dialog(parent_ ? parent_() : nullptr, Wx(title), Wx(folder), Wx(name),
                      Wx(FileDialogWildcard(filters)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = FromWx(dialog.GetPath());
  return true;
}

// `folder` is both the starting point and the result, and keeps its value on cancel.
bool LToolkitDialogs::AskFolder(std::u16string& folder) {
  wxDirDialog dialog(parent_ ? parent_() : nullptr, "Choose a folder", Wx(folder),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  folder = FromWx(dialog.GetPath());
  return true;
}

// Only the recent schemas of `choice` go into the dialog, but after OK the whole structure is
// replaced, so nothing else the caller put there is kept unless the dialog returns it.
bool LToolkitDialogs::ChooseXMLSchemaRoot(LCreateXMLChoice& choice, LXMLCatalog* catalog,
                                          LDocumentLoader* loader) {
  QuorriCreateXMLFromSchemaDlg dialog(parent_ ? parent_() : nullptr, catalog, loader, *this,
                                      choice.recentSchemas);
  if (dialog.ShowModal() != wxID_OK) return false;
  choice = dialog.Choice();
  return true;
}

// Path and recent list are assigned together, and only after OK.
bool LToolkitDialogs::ChooseValidationSchema(std::u16string& path,
                                             std::vector<std::u16string>& recent) {
  QuorriValidateSelectSchemaDlg dialog(parent_ ? parent_() : nullptr, *this, recent);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.SchemaPath();
  recent = dialog.RecentSchemas();
  return true;
}

bool LToolkitDialogs::ChooseSampleFiles(LSampleFilesChoice& choice) {
  LSampleFilesDlg dialog(parent_ ? parent_() : nullptr, choice);
  if (dialog.ShowModal() != wxID_OK) return false;
  choice = dialog.Values();
  return true;
}

// The result of ShowModal() is ignored on purpose of the tick box: the tick counts however the
// notice is closed.
bool LToolkitDialogs::ShowLargeFileNotice() {
  LLargeFileViewInfoDlg dialog(parent_ ? parent_() : nullptr);
  dialog.ShowModal();
  return dialog.DontShowAgain();
}

// Takes its parent as an argument, so it can be used without a dialogs object. The font is applied
// before the modal loop starts, which returns only when the dialog closes.
void ShowTextOutputDialog(wxWindow* parent, const std::u16string& heading,
                          const std::u16string& text, const LFontSetting& font) {
  LQuorriSimpleTextOutput dialog(parent, heading, text);
  dialog.ApplyEditorFont(font.Name, font.Size);
  dialog.ShowModal();
}

void LToolkitDialogs::ShowTextOutput(const std::u16string& heading, const std::u16string& text,
                                     const LFontSetting& font) {
  ShowTextOutputDialog(parent_ ? parent_() : nullptr, heading, text, font);
}

// This and the following Run functions are defaults of the base class. The caller builds and owns
// the dialog, which outlives the modal loop, so its values can still be read after the return.
bool LUserDialogs::RunOptionsSheet(LQuorriAppSettings& sheet) {
  return sheet.ShowModal() == wxID_OK;
}

bool LUserDialogs::RunCertificateSelection(LCertificateSelectDlg& dialog) {
  return dialog.ShowModal() == wxID_OK;
}

// The base class has no parent function, so the report opens over the application's top window, or
// over none when there is no application object. The shared pointers keep the result sets alive
// while it is shown.
void LUserDialogs::ShowResultsReport(std::vector<std::shared_ptr<const LValidateResults>> results,
                                     const std::u16string& title,
                                     LQuorriMirrowaxReportDlgInterface* host) {
  QuorriMirrowaxReportDlg dialog(std::move(results), wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                                 title, host);
  dialog.ShowModal();
}

bool LUserDialogs::RunGotoLine(LQuorriGotoLineDlg& dialog) {
  return dialog.ShowModal() == wxID_OK;
}

bool LUserDialogs::RunQuickBatch(QuorriQuickBatchDlg& dialog) {
  return dialog.ShowModal() == wxID_OK;
}

// Takes the toolkit's base type, so one function serves different dialogs; each must end with
// wxID_OK for its run to count as confirmed.
bool LUserDialogs::RunConversionDialog(wxDialog& dialog) {
  return dialog.ShowModal() == wxID_OK;
}

// The closing button is not reported; a caller that wants the outcome has to ask the dialog object
// itself.
void LUserDialogs::RunFeedbackDialog(LQuorriFeedbackDlg& dialog) {
  dialog.ShowModal();
}
