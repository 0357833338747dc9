// The application's side of the Quick Associations pane: it shows the active
// document's associations, applies what the user changes there to the
// document, and handles the pane's buttons (choosing and opening the
// stylesheet and the root schema, removing the pool). Also the pool entries
// that follow an edited schema document.

#include <wx/utils.h>

#include <iterator>

#include "app/AppValidationServices.h"
#include "app/LAppDocumentHost.h"
#include "app/QuorriAppApp.h"
#include "app/schematools/AppSchemaTesting.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/PathUtils.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LQuorriQuickAssocPane.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"

LQuorriQuickAssocPane* QuorriAppApp::QuickAssocPane() const {
  return mainFrame_ ? mainFrame_->QuickAssocPane() : nullptr;
}

void QuorriAppApp::UpdateQuickAssocPane() {
  LQuorriQuickAssocPane* pane = QuickAssocPane();
  LQuorriDocument* document = ActiveEditorDocument();
  if (pane && document) pane->SetAssociation(document->Associations(), false);
}

void QuorriAppApp::OnQuickAssocChanged() {
  LQuorriQuickAssocPane* pane = QuickAssocPane();
  LQuorriDocument* document = ActiveEditorDocument();
  if (!pane || !document) return;
  // The pane does not show the Schematron path, nor a pool that the pools
  // file no longer lists: starting from the document's record keeps them.
  LDocumentAssociations associations = document->Associations();
  pane->GetAssociation(associations);
  document->SetAssociations(associations);
  document->UpdateSchemaAssociation();
  document->StartBackgroundParse();
  UpdateSchemaInfoPane();
  UpdateElementsPane();
}

void QuorriAppApp::FillPoolLists() {
  LQuorriQuickAssocPane* pane = QuickAssocPane();
  if (!pane) return;
  // A document names its pool by the pool's title, so the list keeps titles.
  std::vector<std::u16string> names;
  for (const LJSONSchemaPool& pool : validation_->SchemaPools().pools) names.push_back(pool.title);
  pane->SetPools(names);
  testing_->FillPoolList();
  UpdateQuickAssocPane();
}

bool QuorriAppApp::ChooseQuickAssocPath(bool stylesheet) {
  LQuorriQuickAssocPane* pane = QuickAssocPane();
  if (!pane) return false;
  std::vector<LFileFilter> filters;
  if (stylesheet)
    filters.push_back({u"Stylesheet files (*.xsl; *.xslt)", u"*.xsl;*.xslt"});
  else
    filters.push_back({u"JSON schema (*.json)", u"*.json"});
  filters.push_back({u"All Files (*.*)", u"*.*"});
  std::u16string path;
  if (!documentHost_->Dialogs().AskOpenPath(
          path, stylesheet ? u"Select stylesheet" : u"Select JSON schema", filters))
    return false;
  LDocumentAssociations associations;
  if (LQuorriDocument* document = ActiveEditorDocument()) associations = document->Associations();
  pane->GetAssociation(associations);
  (stylesheet ? associations.stylesheetPath : associations.jsonSchemaPath) = path;
  // With notification: the active document takes the new association.
  pane->SetAssociation(associations, true);
  return true;
}

void QuorriAppApp::OnSelectJSONSchema() {
  ChooseQuickAssocPath(false);
}

LQuorriDocument* QuorriAppApp::OpenAssociatedFile(std::u16string_view path) {
  if (path.empty()) return nullptr;
  std::u16string resolved(path);
  if (IsRelativePath(path))
    if (LQuorriDocument* active = ActiveEditorDocument(); active && !active->Path().empty()) {
      std::u16string folder;
      SplitPathFileAndFolder(active->Path(), folder);
      resolved = ResolveRelativePath(folder, path);
    }
  return OpenDocument(resolved, nullptr, -1, kFormatUndetermined);
}

void QuorriAppApp::OpenRootSchemaOfPane() {
  LQuorriQuickAssocPane* pane = QuickAssocPane();
  if (!pane) return;
  LDocumentAssociations shown;
  pane->GetAssociation(shown);
  LQuorriDocument* schema = OpenAssociatedFile(shown.jsonSchemaPath);
  if (!schema) return;
  LDocumentAssociations associations = schema->Associations();
  associations.isJSONSchema = true;
  schema->SetAssociations(associations);
  schema->UpdateSchemaAssociation();
  UpdateQuickAssocPane();
}

void QuorriAppApp::RemoveSchemaPoolOfActiveDocument() {
  LQuorriDocument* document = ActiveEditorDocument();
  if (!document) return;
  LDocumentAssociations associations = document->Associations();
  associations.schemaPoolName.clear();
  document->SetAssociations(associations);
  UpdateQuickAssocPane();
  document->UpdateSchemaAssociation();
}

void QuorriAppApp::RefreshPoolsFromEditedSchema(LQuorriDocument& document) {
  if (document.Path().empty()) return;
  bool parsed = false;
  std::unique_ptr<LJSONNodeDoc> tree;
  for (LJSONSchemaPool& pool : validation_->SchemaPools().pools) {
    LJSONSchemaPool::EntryList::const_iterator found;
    if (!FindPoolEntryByPath(pool, document.Path(), found)) continue;
    if (!parsed) {
      // The text is read and parsed once, and only for a schema a pool names.
      parsed = true;
      std::u16string text;
      document.GetText(text);
      bool wellFormed = false;
      tree = ParseJSONTextToTree(text, kLenientNumbers, wellFormed);
      if (!wellFormed) tree.reset();
    }
    if (!tree) break;
    LJSONSchemaReferenceSets sets;
    std::unique_ptr<LJSONSchemaNode> root =
        CreateSchemaFromJSONDocument(tree.get(), document.Path(), true, sets);
    if (!root) break;
    // The entry's path stays as the pools file wrote it.
    auto entry = pool.entries.begin();
    std::advance(entry, std::distance(pool.entries.cbegin(), found));
    entry->SetSchema(std::move(root), sets, entry->path);
  }
  if (!document.IsJSONSchema()) return;
  if (LQuorriEditorParentWnd* editor = EditorWindow())
    for (const auto& other : editor->Documents())
      if (other.get() != &document && other->Format() == kFormatJSON && !other->IsJSONSchema() &&
          other->schemaSource.HasSchema())
        other->UpdateSchemaAssociation();
}

void QuorriAppApp::AddQuickAssocCommands() {
  // The pane's commands need a document in the editor tab; then the pane
  // decides from what its fields show.
  auto paneRule = [this](int command) {
    return [this, command](LCommandState& state) {
      LQuorriQuickAssocPane* pane = QuickAssocPane();
      state.Enabled = pane && ActiveEditorDocument() && pane->UpdateCommandUI(command);
    };
  };
  commands_.Add(
      kCmdSelectStylesheet, [this] { ChooseQuickAssocPath(true); }, paneRule(kCmdSelectStylesheet));
  commands_.Add(
      kCmdSelectJSONSchema, [this] { OnSelectJSONSchema(); }, paneRule(kCmdSelectJSONSchema));
  commands_.Add(
      kCmdToggleDocumentIsJSONSchema,
      [this] {
        if (LQuorriQuickAssocPane* pane = QuickAssocPane()) pane->ToggleDocumentIsJSONSchema();
      },
      paneRule(kCmdToggleDocumentIsJSONSchema));
  commands_.Add(
      kCmdOpenRootSchema, [this] { OpenRootSchemaOfPane(); }, paneRule(kCmdOpenRootSchema));
  commands_.Add(
      kCmdOpenStylesheet,
      [this] {
        LQuorriQuickAssocPane* pane = QuickAssocPane();
        if (!pane) return;
        LDocumentAssociations shown;
        pane->GetAssociation(shown);
        OpenAssociatedFile(shown.stylesheetPath);
      },
      paneRule(kCmdOpenStylesheet));
  commands_.Add(kCmdRemoveSchemaPool, [this] { RemoveSchemaPoolOfActiveDocument(); });
}
