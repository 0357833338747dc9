// Values of the fixes: placeholders, and samples built for the schema node a
// fix has to satisfy, at the end of its chain of references.

#include "jsonschema/validator/SampleValueText.h"

#include <set>

#include "json/JSONNode.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SampleValues.h"
#include "jsonschema/model/SchemaKeywordContext.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

// The first flag in table order wins, so a node allowing both object and null gets {}. On false,
// for a null node or one without a listed type, `text` is left as it was.
bool PlaceholderValueText(const LJSONSchemaNode* schemaNode, std::u16string& text) {
  if (!schemaNode) return false;
  static const struct {
    uint32_t flag;
    const char16_t* text;
  } kPlaceholders[] = {{kSchemaTypeObject, u"{}"},    {kSchemaTypeArray, u"[]"},
                       {kSchemaTypeBoolean, u"true"}, {kSchemaTypeInteger, u"42"},
                       {kSchemaTypeNumber, u"42.1"},  {kSchemaTypeString, u"\"\""},
                       {kSchemaTypeNull, u"null"}};
  const uint32_t flags = schemaNode->GetTypeFlags();
  for (const auto& placeholder : kPlaceholders) {
    if (flags & placeholder.flag) {
      text = placeholder.text;
      return true;
    }
  }
  return false;
}

// Has two modes: without sampleValues it gives the fixed placeholders, otherwise empty containers
// or a scalar drawn with `random` under the keywords in `context`. False tells
// BuildSampleValueText to look further.
bool LJSONSchemaValidatorDraft4::BuildTypedSampleText(const LJSONSchemaNode* schemaNode,
                                                      std::u16string& text,
                                                      const LJSONSchemaWalkContext& context,
                                                      const LValidationFixList& fixList,
                                                      LSampleRandom& random) {
  if (!fixList.sampleValues) return PlaceholderValueText(schemaNode, text);
  if (!schemaNode) return false;
  const uint32_t flags = schemaNode->GetTypeFlags();
  if (flags & kSchemaTypeAny) {
    text = u"\"\"";
    return true;
  }
  if (flags & kSchemaTypeObject) {
    text = u"{ }";
    return true;
  }
  if (flags & kSchemaTypeArray) {
    text = u"[ ]";
    return true;
  }
  // The order differs from that of the placeholders: for a node allowing string and boolean, this
  // table picks the string, while PlaceholderValueText gives true.
  static const struct {
    uint32_t flag;
    int32_t kind;
  } kScalars[] = {{kSchemaTypeString, kSampleString},
                  {kSchemaTypeInteger, kSampleInteger},
                  {kSchemaTypeNumber, kSampleNumber},
                  {kSchemaTypeBoolean, kSampleBoolean},
                  {kSchemaTypeNull, kSampleNull}};
  for (const auto& scalar : kScalars) {
    if (flags & scalar.flag) {
      LJSONNodeValue value;
      SetSampleValueForType(schemaNode, value, scalar.kind, context, random);
      // Cleared so that nothing the caller left in `text` mixes with the serialized value.
      text.clear();
      SerializeJSONNode(&value, text, 0, u"");
      return true;
    }
  }
  return false;
}

// Follows $ref from node to node, taking targets from the run's cache where it has them and
// resolving the others here. Returns null only for a null start.
LJSONSchemaNode* LJSONSchemaValidatorDraft4::ResolveReferenceChain(LJSONSchemaNode* schemaNode,
                                                                   LJSONSchemaValidationRun& run) {
  // Targets met so far: reaching one again is a cycle, which ends the chain.
  std::set<const LJSONSchemaNode*> reached;
  LJSONSchemaNode* current = schemaNode;
  while (current && current->HasKeyword(u"$ref")) {
    LJSONSchemaNode* target = nullptr;
    auto cached = run.referenceTargets.find(current);
    if (cached != run.referenceTargets.end()) {
      target = cached->second.target;
    } else {
      LJSONSchemaReferenceSets sets = registry;
      // Stands in when the run has no loaded documents, since the call needs a list in either
      // case.
      LJSONSchemaLoadedDocuments none;
      LJSONSchemaReferenceResolution resolution;
      if (ResolveSchemaReferenceUri(current, u"$ref", ScopePath(), schemaPool,
                                    run.loadedDocuments ? *run.loadedDocuments : none, run.loader,
                                    sets, resolution))
        target = ApplyReferenceFragment(resolution);
    }
    // A reference that cannot be resolved ends the chain at the node holding it, so the caller can
    // still use that node's own type.
    if (!target) return current;
    // If A refers to B and B back to A, the targets are B, A and B again; the second B cannot be
    // inserted and is returned.
    if (!reached.insert(target).second) return target;
    current = target;
  }
  return current;
}

// Tries the end of the $ref chain first, then, from draft 2019-09 on, the target of its recursive
// or dynamic reference, and last a fixed text, so `text` is set on every path. Needs run.random to
// be set.
void LJSONSchemaValidatorDraft4::BuildSampleValueText(LJSONSchemaNode* schemaNode,
                                                      std::u16string& text,
                                                      LJSONSchemaValidationRun& run) {
  LJSONSchemaNode* source = ResolveReferenceChain(schemaNode, run);
  const LValidationFixList empty;
  const LValidationFixList& fixList = run.fixList ? *run.fixList : empty;
  LJSONSchemaWalkContext context;
  context.draft = draft;
  // Without a source the context holds only the draft, and the call below returns false for the
  // null node.
  if (source) FillSchemaKeywordContext(source, context, ScopePath(), false);
  if (BuildTypedSampleText(source, text, context, fixList, *run.random)) return;
  if (draft >= kSchemaDraft2019 && source &&
      (source->HasKeyword(u"$recursiveRef") || source->HasKeyword(u"$dynamicRef"))) {
    // Done before resolving, because the lookup reads run.dynamicAnchors.
    RefreshDynamicAnchors(run);
    LJSONSchemaReferenceSets sets = registry;
    LJSONSchemaNode* target = nullptr;
    std::vector<LJSONSchemaDynamicScopeRecord> records;
    if (ResolveRecursiveOrDynamicRef(source, ScopePath(), target, draft, run.dynamicAnchors, sets,
                                     schemaPool, records) &&
        target) {
      // The target gets a context of its own, so the sample follows the target's keywords and not
      // those of the node that refers to it.
      LJSONSchemaWalkContext targetContext;
      targetContext.draft = draft;
      FillSchemaKeywordContext(target, targetContext, ScopePath(), false);
      if (BuildTypedSampleText(target, text, targetContext, fixList, *run.random)) return;
    }
  }
  text = kUnresolvedSampleText;
}
