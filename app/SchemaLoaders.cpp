// The loaders that fill the application's schema stores: the schema pools,
// read by a worker at start-up and again on "Reload", which refresh the
// documents that take their schema from a pool; the downloaded schema
// catalog; the custom formats of the JSON Schema validator; and the commands
// that open their configuration files.

#include "app/AppDocumentLoader.h"
#include "app/AppValidationServices.h"
#include "app/QuorriAppApp.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "frame/CMainFrame.h"
#include "frame/messages/FrameMessages.h"
#include "jsonschema/validator/JSONSchemaValidatorFormat.h"
#include "jsonschema/validator/sources/JSONSchemaCatalog.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"

namespace {

constexpr std::size_t kSchemaLoaderStackBytes = 16000;
constexpr char16_t kNoSchemaPoolsPathMessage[] =
    u"Unable to form the path of the JSON schema pools configuration file.";

// What the pools worker hands to the user-interface thread (message 32777).
struct LSchemaPoolsJob : LWorkerRecord {
  std::u16string path;
  LJSONSchemaPoolsContainer pools;
};

}  // namespace

std::u16string QuorriAppApp::SchemaPoolsPath() const {
  return ResolveSchemaPoolsPath(options_.JSONSchemaPoolsConfigPath);
}

bool QuorriAppApp::LoadSchemaPoolsAsync() {
  if (mainFrame_ == nullptr) return false;
  auto job = std::make_shared<LSchemaPoolsJob>();
  job->path = SchemaPoolsPath();
  std::shared_ptr<LMessageTarget> frame = mainFrame_->MessageTarget();
  // A load that still runs is cancelled and joined first; it may wait in the
  // loader for this thread, which its cancel flag releases.
  return poolsJob_.Start(
      [job, frame](const std::atomic<bool>& cancel) {
        // Open documents answer first: an edited pools file counts as it shows.
        LAppDocumentLoader loader(frame, &cancel);
        std::u16string text, error;
        if (loader.LoadDocument(job->path, text, error, kOpenDocumentsOnly, kNoSizeLimit))
          job->pools.LoadFromText(text, job->path, &loader);
        else
          job->pools.LoadFromFile(job->path, &loader);
        if (cancel.load()) return;
        auto record = std::make_unique<LSchemaPoolsJob>(std::move(*job));
        frame->Post(kMsgSchemaPoolsLoaded, std::move(record));
      },
      kSchemaLoaderStackBytes);
}

void QuorriAppApp::OnSchemaPoolsLoaded(const LJSONSchemaPoolsContainer& pools) {
  if (&pools != &validation_->SchemaPools()) validation_->SchemaPools() = pools;
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (editor == nullptr) return;
  // Only documents whose schema comes from a pool are associated again; the
  // others keep what they have. A document that names a pool the earlier
  // list lacked (one opened before the first load arrived) counts too.
  for (const auto& document : editor->Documents())
    if (document->schemaSource.kind == kSchemaSourcePool ||
        !document->Associations().schemaPoolName.empty())
      document->UpdateSchemaAssociation();
  // The pane's list, and with it the active document's pool row.
  FillPoolLists();
}

void QuorriAppApp::StartSchemaCatalogDownload() {
  const std::u16string address = options_.SchemastoreOrgUrl;
  if (address.empty()) return;
  LJSONSchemaCatalog* catalog = &validation_->SchemaCatalog();
  // The catalog publishes whole lists, so readers never see one half filled.
  catalogJob_.Start(
      [catalog, address](const std::atomic<bool>& cancel) {
        DownloadSchemaCatalog(*catalog, address, &cancel);
      },
      kSchemaLoaderStackBytes);
}

void QuorriAppApp::StopSchemaLoaders() {
  poolsJob_.Cancel();
  catalogJob_.Cancel();
  poolsJob_.Stop();
  catalogJob_.Stop();
}

void QuorriAppApp::ReloadCustomFormats() {
  GetJSONSchemaValidatorFormat().LoadFormatDefinitions(
      ResolveCustomFormatsPath(options_.JSONValidatorCustomFormatsPath));
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (editor == nullptr) return;
  for (const auto& document : editor->Documents())
    if (document->Format() == kFormatJSON)
      document->StartBackgroundJSONValidation(kValidateQuietly, kGenerateFixes);
}

void QuorriAppApp::AddSchemaLoaderCommands() {
  commands_.Add(kCmdReloadCustomFormats, [this] { ReloadCustomFormats(); });
  commands_.Add(kCmdOpenCustomFormats, [this] {
    const std::u16string path = ResolveCustomFormatsPath(options_.JSONValidatorCustomFormatsPath);
    if (!path.empty()) OpenDocument(path, nullptr, -1, kFormatUndetermined);
  });
  commands_.Add(kCmdReloadSchemaPools, [this] { LoadSchemaPoolsAsync(); });
  commands_.Add(kCmdOpenSchemaPoolsConfig, [this] {
    const std::u16string path = SchemaPoolsPath();
    if (path.empty())
      documentHost_->Ask(kNoSchemaPoolsPathMessage, LQuestion::Ok, LMessageIcon::Warning);
    else
      OpenDocument(path, nullptr, -1, kFormatUndetermined);
  });
}

void QuorriAppApp::AddSchemaLoaderMessages(CMainFrame& frame) {
  frame.SetMessageHandler(kMsgDocumentTextRequest, [this](LWorkerMessageEvent& event) {
    return AnswerDocumentTextRequest(*this, event.Record());
  });
  frame.SetMessageHandler(kMsgSchemaPoolsLoaded, [this](LWorkerMessageEvent& event) {
    if (const auto* job = dynamic_cast<const LSchemaPoolsJob*>(event.Record()))
      OnSchemaPoolsLoaded(job->pools);
    return std::unique_ptr<LWorkerRecord>();
  });
}
