#include "jsonschema/model/RDFClassCatalog.h"

#include <utility>

#include "json/JSONNode.h"
#include "json/JSONParser.h"

namespace {

// The value text of a member that is a JSON value; empty otherwise.
std::u16string MemberValueText(const LJSONNode* node, std::u16string_view name) {
  const LJSONNode* member = node->FindChildByName(name);
  if (!member || member->kind != kJSONNodeKindValue) return {};
  return static_cast<const LJSONNodeValue*>(member)->valueText;
}

}  // namespace

LRDFClassCatalogEntry::~LRDFClassCatalogEntry() {
  classes.clear();
}

void LRDFClassCatalogEntry::LoadFromJSON(std::unique_ptr<LJSONNode> tree) {
  // The map points into the old document: empty it before that goes.
  classes.clear();
  schemaNamespace.clear();
  document = std::move(tree);
  if (!document) return;
  if (document->kind == kJSONNodeKindDocument && document->GetChildCount() == 1)
    CollectRDFClasses(*this, document->GetChild(0), classes);
  // The pointer "/@context/schema" from the top value.
  const LJSONNode* top = document->kind == kJSONNodeKindDocument && document->GetChildCount() == 1
                             ? document->GetChild(0)
                             : nullptr;
  const LJSONNode* context = top ? top->FindChildByName(u"@context") : nullptr;
  const LJSONNode* schema = context ? context->FindChildByName(u"schema") : nullptr;
  if (schema && schema->kind == kJSONNodeKindValue)
    schemaNamespace = static_cast<const LJSONNodeValue*>(schema)->valueText;
}

void CollectRDFClasses(LRDFClassCatalogEntry& /*entry*/, const LJSONNode* node,
                       LRDFClassCatalogEntry::ClassMap& map) {
  // Class trees can be deep: walk them with an explicit stack, children in
  // index order as a recursive walk would visit them.
  std::vector<const LJSONNode*> pending;
  if (node) pending.push_back(node);
  while (!pending.empty()) {
    const LJSONNode* current = pending.back();
    pending.pop_back();
    if (MemberValueText(current, u"@type") == u"rdfs:Class") {
      std::u16string name = MemberValueText(current, u"name");
      if (!name.empty()) map.emplace(std::move(name), current);
    }
    const LJSONNode* children = current->FindChildByName(u"children");
    if (!children) continue;
    for (size_t i = children->GetChildCount(); i > 0; --i)
      pending.push_back(children->GetChild(i - 1));
  }
}

LRDFClassCatalog::~LRDFClassCatalog() = default;

LRDFClassCatalogEntry* LRDFClassCatalog::AddFromJSONText(const char16_t* text) {
  if (!text) return nullptr;
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, true, wellFormed);
  if (!tree || !wellFormed) return nullptr;
  auto entry = std::make_unique<LRDFClassCatalogEntry>();
  entry->LoadFromJSON(std::move(tree));
  entries.push_back(std::move(entry));
  return entries.back().get();
}
