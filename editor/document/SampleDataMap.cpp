/*
 * Generates a sample value from a JSON Schema and links the nodes of the schema tree with the
 * nodes of the sample tree in both directions. BuildSchemaSampleData parses the schema, generates
 * and serializes the sample, then has MapSchemaNodesToSampleData walk it and look up the schema
 * node for each value. FindSampleNodeForSchemaPointer later reads the finished map. All three
 * share LJSONDocumentState, whose maps hold plain pointers into its two trees, so the maps must be
 * rebuilt whenever a tree is replaced.
 */
#include "editor/document/SampleDataMap.h"

#include <string>
#include <utility>
#include <vector>

#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"
#include "json/JSONParser.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/model/SampleValues.h"
#include "jsonschema/model/SchemaInstanceLookup.h"
#include "jsonschema/validator/SampleInstanceGeneration.h"

namespace {

// Where the walk of instance paths starts: the one schema below a document root.
LJSONSchemaNode* SchemaStart(LJSONSchemaNode* root) {
  // Any other shape, null included, is returned as it is, so callers still have to check for null.
  if (root != nullptr && root->IsDocumentRoot() && root->GetChildCount() == 1)
    return root->GetChildren()[0];
  return root;
}

}  // namespace

void BuildSchemaSampleData(std::u16string_view schemaText, std::u16string_view schemaPath,
                           LDocumentLoader* loader, int indentCount, LJSONDocumentState& state) {
  const std::u16string text(schemaText);
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, false, wellFormed);
  // A tree can come back together with wellFormed false, so both are checked before anything in
  // `state` is touched.
  if (!tree || !wellFormed) return;
  LJSONSchemaReferenceSets sets;
  std::shared_ptr<LJSONSchemaNode> schema =
      CreateSchemaFromJSONDocument(tree.get(), schemaPath, false, sets);
  state.schemaTree = schema;
  if (!schema) return;
  std::unique_ptr<LJSONNode> sample;
  std::vector<LValidationFixOperation> applied;
  LSampleRandom random;
  GenerateSampleInstance(schema.get(), sets, sample, applied, false, loader, kSampleTimeLimitMs,
                         random);
  if (!sample) return;
  // 2 gives two blanks, 0 gives an empty indent, and a negative count such as -1 gives a tab.
  const std::u16string indent = indentCount >= 0
                                    ? std::u16string(static_cast<std::size_t>(indentCount), u' ')
                                    : std::u16string(u"\t");
  state.text.clear();
  // The preview marks a sample value by the range its node noted.
  SerializeJSONNode(sample.get(), state.text, 0, indent, true);
  state.documentTree = std::move(sample);
  // Comes last because the mapping reads both trees from `state` and stores the addresses of their
  // nodes.
  MapSchemaNodesToSampleData(state, loader);
}

void MapSchemaNodesToSampleData(LJSONDocumentState& state, LDocumentLoader* loader) {
  // Cleared before the early returns, so that without a tree no pointers from an earlier mapping
  // remain.
  state.schemaToDataNodes.clear();
  state.dataToSchemaNodes.clear();
  LJSONSchemaNode* start = SchemaStart(state.schemaTree.get());
  LJSONNode* sample = state.documentTree.get();
  if (start == nullptr || sample == nullptr) return;
  // The walk starts at the value itself; a document node would add a level that instance paths do
  // not have.
  if (sample->kind == kJSONNodeKindDocument) sample = sample->GetChild(0);
  if (sample == nullptr) return;

  // emplace does not replace an entry. If one schema node governs items 0 and 1 of an array, it
  // stays mapped to item 0, while both items map to it.
  auto record = [&state](const LJSONSchemaNode* schema, const LJSONNode* value) {
    state.schemaToDataNodes.emplace(schema, value);
    state.dataToSchemaNodes.emplace(value, schema);
  };
  // The top value has an empty path and belongs to the start schema, so it is recorded here and
  // skipped by the lookup in the loop.
  record(start, sample);
  // Depth first in document order, without recursion: each entry is a node
  // with the instance path of its segments.
  std::vector<std::pair<const LJSONNode*, std::vector<std::u16string>>> pending;
  pending.emplace_back(sample, std::vector<std::u16string>());
  while (!pending.empty()) {
    // Moved out before pop_back, since the entry is destroyed there and the children pushed below
    // may reuse its place.
    auto [node, path] = std::move(pending.back());
    pending.pop_back();
    if (!path.empty()) {
      LJSONSchemaInstanceLookup lookup;
      lookup.loader = loader;
      lookup.searchNamesBelow = false;
      FindSchemaNodesForInstancePath(start, path, LJSONInstanceValueInfo(), lookup, false);
      // Counts as a match only when the whole path was followed; with segments left over, the node
      // found would belong to an ancestor of the value. The last node of the first result is the
      // one at the end of the path.
      if (lookup.remainingSegments.empty() && !lookup.results.empty() &&
          !lookup.results.front().empty())
        if (const LJSONSchemaNode* schema = lookup.results.front().back().schemaNode)
          record(schema, node);
    }
    // Pushed from last to first because the stack gives back the newest entry: children 0, 1, 2 go
    // in as 2, 1, 0 and come out in document order, which decides the value a schema node is
    // mapped to.
    for (std::size_t i = node->GetChildCount(); i-- > 0;) {
      const LJSONNode* child = node->GetChild(i);
      std::vector<std::u16string> childPath = path;
      // Array items get a bare index and members a quoted name, so item 0 (0) and a member named 0
      // ("0") remain different segments.
      if (node->kind == kJSONNodeKindArray)
        childPath.push_back(IntToText(static_cast<std::int64_t>(i)));
      else
        childPath.push_back(u"\"" + child->name.str() + u"\"");
      pending.emplace_back(child, std::move(childPath));
    }
  }
}

const LJSONNode* FindSampleNodeForSchemaPointer(const LJSONDocumentState& state,
                                                std::u16string_view schemaPointer) {
  LJSONSchemaNode* start = SchemaStart(state.schemaTree.get());
  if (start == nullptr) return nullptr;
  std::u16string pointer(schemaPointer);
  // Cuts one segment per pass until a node is found: "/properties/a/type" becomes "/properties/a"
  // if the former is no node. The loop ends because the empty pointer always gives the start node.
  for (;;) {
    LJSONSchemaNode* node = pointer.empty() ? start : FindSchemaNodeByPointer(start, pointer);
    if (node != nullptr) {
      // The first node found decides. If it has no sample value the answer is null, and the search
      // does not climb on to a parent schema.
      auto found = state.schemaToDataNodes.find(node);
      return found == state.schemaToDataNodes.end() ? nullptr : found->second;
    }
    // A keyword of a schema is no node of its own: its schema stands for it.
    const std::size_t slash = pointer.rfind(u'/');
    if (slash == std::u16string::npos) return nullptr;
    pointer.erase(slash);
  }
}
