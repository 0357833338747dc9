/*
 * Answers the documents' requests by passing them on: settings, loaders and panes come from the
 * application object, open-document lookups from its editor window, and questions go to the
 * dialogs object. Text loading works out an encoding from the kind of file first and then reads
 * with it. The history database is the one resource opened here: both file association calls reach
 * it through HistoryDatabase(), which keeps the open database or remembers a lasting refusal.
 * Editor window, main frame and database can each be absent, and the calls that need them then
 * answer null or false, or do nothing.
 */
#include "app/LAppDocumentHost.h"

#include <chrono>
#include <cwctype>

#include "app/AppValidationServices.h"
#include "app/QuorriAppApp.h"
#include "batch/LQuorriDB.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/DocumentRecords.h"
#include "foundation/EditableText.h"
#include "foundation/HttpRequest.h"
#include "foundation/LAppOptions.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFile.h"
#include "frame/CMainFrame.h"
#include "frame/LFrameJobMailbox.h"
#include "frame/panes/LQuorriPreviewPane.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

// The format of an extension without a table entry.
constexpr int kNoEntryFormat = 5;
// These numbers are compared with the Format values of the extension table and passed on to
// LoadEditableTextFile, so the three must keep agreeing.
constexpr int kFormatXML = 0;
constexpr int kFormatJSON = 1;

// Looked up afresh at each call. The cast gives null when there is no application object or it is
// of another class, and a dialog then opens without this parent.
wxWindow* MainWindow() {
  auto* app = dynamic_cast<QuorriAppApp*>(wxTheApp);
  return app ? app->MainFrame() : nullptr;
}

// Compares without regard to case, so "XML" in the table matches "xml" in the path. The first
// matching entry wins, which makes the table's order matter if an extension occurs twice.
int ExtensionFormat(std::u16string_view path, const LFileExtensionTable& extensions) {
  std::u16string extension;
  SplitFileExtension(path, extension);
  auto lower = [](std::u16string text) {
    for (char16_t& c : text) c = static_cast<char16_t>(std::towlower(c));
    return text;
  };
  for (const LFileExtensionEntry& entry : extensions.Entries)
    if (lower(entry.Extension) == lower(extension)) return entry.Format;
  return kNoEntryFormat;
}

}  // namespace

// `loaded.encoding` is input as well as output: what the caller set there stands unless an XML
// declaration overrides it. The two flags are cleared first, so nothing of an earlier load remains
// in them.
bool LoadDocumentTextFor(std::u16string_view path, const LAppOptions& options,
                         const LFileExtensionTable& extensions, LLoadedText& loaded,
                         int sizeLimitMB) {
  loaded.byteOrderMark = false;
  loaded.notLittleEndian = false;
  // A URL skips the choice of encoding below, and its size limit is passed on as given, without
  // the setting as a substitute.
  if (PathIsURL(path)) {
    return LoadURLContent(path, loaded.text, loaded.errorText, loaded.failureCode,
                          loaded.byteOrderMark, loaded.notLittleEndian, sizeLimitMB);
  }
  const int format = ExtensionFormat(path, extensions);
  // A file of unlisted extension is looked at as XML too, since it may carry a declaration.
  if (format == kFormatXML || format == kNoEntryFormat) {
    LXMLInfo info;
    ReadXMLInfo(nullptr, path, info, nullptr, true);
    if (!info.xmlEncoding.empty()) {
      const TextEncoding declared = EncodingNameToEncoding(info.xmlEncoding);
      // An encoding name that is not recognised leaves the caller's choice in place instead of
      // erasing it.
      if (declared != kEncodingNotSet) loaded.encoding = declared;
    }
  } else if (format != kFormatJSON) {
    // The default only fills a gap: an encoding chosen by the caller wins, and a setting of 0
    // means no default. JSON files take neither this default nor a declared encoding.
    if (loaded.encoding == kEncodingNotSet && options.NoDetectionDefaultEncoding > 0)
      loaded.encoding = CodePageToEncoding(static_cast<int>(options.NoDetectionDefaultEncoding));
  }
  // Megabytes are decimal here: a limit of 3 allows 3 * 1000000 = 3000000 bytes, while 0 or -1
  // takes the setting.
  const std::uint32_t megabytes =
      sizeLimitMB >= 1 ? static_cast<std::uint32_t>(sizeLimitMB) : options.LargeFileViewSize;
  // A document is edited and saved again: a file whose bytes do not all
  // decode is refused, so that a save never rewrites what was not read.
  const bool ok = LoadEditableTextFile(path, loaded.text, loaded.errorText, loaded.failureCode,
                                       format, loaded.encoding, loaded.byteOrderMark,
                                       loaded.notLittleEndian, megabytes * 1000000u);
  // The window's message names the path already.
  if (!ok && loaded.failureCode == kLoadResultDoesNotExist)
    loaded.errorText = u"File does not exist.";
  return ok;
}

// The dialogs get the function, not its result, so the host can be made before the main frame
// exists.
LAppDocumentHost::LAppDocumentHost(QuorriAppApp& app)
    : app_(app), dialogs_(std::make_unique<LToolkitDialogs>(&MainWindow)) {}

// Defined here because the header only declares LQuorriDB, and the unique_ptr needs the complete
// type to delete it.
LAppDocumentHost::~LAppDocumentHost() = default;

// The former dialogs object is destroyed here, so a reference obtained earlier from Dialogs() must
// not be used afterwards. `dialogs_` itself is never left null.
void LAppDocumentHost::SetDialogs(std::unique_ptr<LUserDialogs> dialogs) {
  dialogs_ = dialogs ? std::move(dialogs) : std::make_unique<LToolkitDialogs>(&MainWindow);
}

LAppOptions& LAppDocumentHost::Options() {
  return app_.Options();
}

const LFileExtensionTable& LAppDocumentHost::FileExtensions() const {
  return app_.FileExtensions();
}

// Makes a new mailbox at each call, all of them over the main frame's message target. Callers must
// expect null while there is no frame.
std::shared_ptr<LJobMailbox> LAppDocumentHost::JobMailbox() {
  if (app_.MainFrame() == nullptr) return nullptr;
  return std::make_shared<LFrameJobMailbox>(app_.MainFrame()->MessageTarget());
}

bool LAppDocumentHost::IsDocumentOpen(const LQuorriDocument* document) const {
  LQuorriEditorParentWnd* editor = app_.EditorWindow();
  return editor != nullptr && editor->IsDocumentOpen(document);
}

LDocumentLoader* LAppDocumentHost::DocumentLoader() {
  // Before start-up made the application's loader, files and URLs only.
  if (LDocumentLoader* loader = app_.DocumentLoader()) return loader;
  return &app_.Validation().Loader();
}

LDocumentValidationServices* LAppDocumentHost::ValidationServices() {
  return &app_.Validation();
}

LDocumentContextPanes* LAppDocumentHost::ContextPanes() {
  return app_.ContextPanes();
}

LDocumentPreviewPane* LAppDocumentHost::PreviewPane() {
  return app_.PreviewPane();
}

LXSLEngine* LAppDocumentHost::XSLEngine() {
  return app_.XSLEngine();
}

const LFontSetting* LAppDocumentHost::ViewFont() const {
  return &app_.EditorFont();
}

LQuorriDocument* LAppDocumentHost::ActiveDocument() const {
  LQuorriEditorParentWnd* editor = app_.EditorWindow();
  return editor != nullptr ? editor->GetActiveDocument() : nullptr;
}

// Three states are kept in two members: open (`database_` set), refused for the session
// (`databaseRefused_` set), and not settled (neither), in which case the call tries to open it.
LQuorriDB* LAppDocumentHost::HistoryDatabase() {
  if (database_ || databaseRefused_) return database_.get();
  // Without a settings folder the refusal is final as well: a folder set later is not noticed.
  if (app_.SettingsFolder().empty()) {
    databaseRefused_ = true;
    return nullptr;
  }
  auto database = std::make_unique<LQuorriDB>();
  // The member is set only after a successful open, so a non-null `database_` is one that opened.
  if (database->Open(app_.SettingsFolder())) {
    database_ = std::move(database);
    return database_.get();
  }
  // The other program holding its lock is no fault of the file: the next use
  // tries again. Any other failure stands for the session; a damaged file is
  // worth telling the user about, once.
  const LQuorriDB::OpenFailure failure = database->LastOpenFailure();
  if (failure == LQuorriDB::OpenFailure::Busy) return nullptr;
  // Set before the message below: the modal box dispatches events, and a nested call then gets
  // null instead of opening the damaged file and asking again.
  databaseRefused_ = true;
  if (failure == LQuorriDB::OpenFailure::Damaged)
    dialogs_->Ask(database->ErrorText(), LQuestion::Ok, LMessageIcon::Warning);
  return nullptr;
}

// An empty path, as of a document never saved, does not even open the database. On that early
// false the output arguments are left untouched.
bool LAppDocumentHost::GetFileAssociation(std::u16string_view path,
                                          LDocumentAssociations& associations,
                                          std::u16string& jsonEntry) {
  LQuorriDB* database = path.empty() ? nullptr : HistoryDatabase();
  if (database == nullptr) return false;
  return database->GetFileAssociation(path, associations.schematronPath,
                                      associations.stylesheetPath, jsonEntry,
                                      associations.isJSONSchema);
}

void LAppDocumentHost::SetFileAssociation(std::u16string_view path,
                                          const LDocumentAssociations& associations,
                                          std::u16string_view jsonEntry) {
  LQuorriDB* database = path.empty() ? nullptr : HistoryDatabase();
  if (database == nullptr) return;
  database->SetFileAssociation(path, associations.schematronPath, associations.stylesheetPath,
                               jsonEntry, associations.isJSONSchema);
}

bool LAppDocumentHost::LoadDocumentText(std::u16string_view path, LLoadedText& loaded,
                                        int sizeLimitMB) {
  return LoadDocumentTextFor(path, app_.Options(), app_.FileExtensions(), loaded, sizeLimitMB);
}

bool LAppDocumentHost::AskSavePath(std::u16string& path, std::u16string_view folder,
                                   std::u16string_view defaultExtension) {
  return dialogs_->AskSavePath(path, folder, defaultExtension);
}

void LAppDocumentHost::RefreshPoolsFromEditedSchema(LQuorriDocument& document) {
  app_.RefreshPoolsFromEditedSchema(document);
}

void LAppDocumentHost::OnDocumentFileWritten(LQuorriDocument& document) {
  app_.OnDocumentFileWritten(document);
}

LAnswer LAppDocumentHost::Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) {
  return dialogs_->Ask(text, buttons, icon);
}

// Cut to 32 bits, the count wraps after 4294967296 ms, about 49.7 days. Use only unsigned
// differences: from 4294967290 to 10 gives 16 ms, although the later value is smaller.
std::uint32_t LAppDocumentHost::TickCount() const {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
