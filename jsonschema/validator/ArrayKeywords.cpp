// The array keywords: "minItems", "maxItems", "prefixItems", "items",
// "additionalItems", "uniqueItems", "contains", "minContains", "maxContains".

#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONValueEquality.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/SchemaNodeText.h"
#include "jsonschema/validator/ValidatorMessages.h"

// For callers without a plan at hand: looks up the schema's plan and passes everything on to the
// overload below.
void LJSONSchemaValidatorDraft4::ValidateArrayKeywords(
    const LJSONNode* array, LJSONSchemaNode* schema, const LJSONSchemaWalkContext& context,
    LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  ValidateArrayKeywords(array, schema, PlanOf(schema, run), context, run, output, fixGeneration);
}

// Checks the length, then the items against their schemas, then uniqueness, then "contains". A
// stop request or a decided branch returns from the whole method, so the later keywords go
// unchecked. A null array gives no finding.
void LJSONSchemaValidatorDraft4::ValidateArrayKeywords(
    const LJSONNode* array, LJSONSchemaNode* schema, const LJSONSchemaNodePlan& plan,
    const LJSONSchemaWalkContext& context, LJSONSchemaValidationRun& run,
    LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  if (!array) return;
  const int64_t count = static_cast<int64_t>(array->GetChildCount());

  // A minimum of 0 or less cannot fail and is skipped. For the maximum below, 0 is a real limit
  // and only a negative value means none: with "maxItems" 0, a single item is already too many.
  if (context.minItems > 0 && count < context.minItems)
    ReportFinding(false, kSubSchemaMessageError,
                  FormatText(validator_messages::kMinItems, count, context.minItems), array, schema,
                  nullptr, output, u"minItems");
  if (context.maxItems >= 0 && count > context.maxItems)
    ReportFinding(false, kSubSchemaMessageError,
                  FormatText(validator_messages::kMaxItems, count, context.maxItems), array, schema,
                  nullptr, output, u"maxItems");

  LJSONSchemaNode* items = plan.Group(kSchemaGroupItems);
  bool singleItemsSchema = false;
  // `index` is not checked here, so each loop below has to keep it under the number of children.
  auto validateItem = [&](size_t index, LJSONSchemaNode* itemSchema) {
    ValidateChild(array, array->children[index], itemSchema, kSchemaGroupUnevaluatedItems, run,
                  output, fixGeneration);
  };

  if (draft >= kSchemaDraft2020) {
    // Index of the first item that "prefixItems" does not cover, where "items" takes over. With 2
    // prefix schemas and 5 items, the prefix handles 0 and 1 and "items" handles 2 to 4; with 1
    // item, `covered` ends at 1 and nothing is left.
    size_t covered = 0;
    LJSONSchemaNode* prefix = plan.Group(kSchemaGroupPrefixItems);
    if (prefix && prefix->GetJSONKind() == kJSONNodeKindArray) {
      for (; covered < array->children.size() && covered < prefix->GetChildCount(); ++covered) {
        if (IsStopRequested() || IsBranchDecided(run)) return;
        validateItem(covered, prefix->GetChildren()[covered]);
      }
    }
    // From this draft on the array form of "items" has no meaning, so only an object or a boolean
    // schema is applied.
    if (items && (items->GetJSONKind() == kJSONNodeKindObject || IsBooleanSchema(items))) {
      singleItemsSchema = true;
      for (size_t i = covered; i < array->children.size(); ++i) {
        if (IsStopRequested() || IsBranchDecided(run)) return;
        validateItem(i, items);
      }
    }
  } else if (items) {
    // Draft 04 knows no boolean schemas; there a boolean "items" matches neither branch and checks
    // nothing.
    if (items->GetJSONKind() == kJSONNodeKindObject ||
        (IsBooleanSchema(items) && draft != kSchemaDraft04)) {
      singleItemsSchema = true;
      for (size_t i = 0; i < array->children.size(); ++i) {
        if (IsStopRequested() || IsBranchDecided(run)) return;
        validateItem(i, items);
      }
    } else if (items->GetJSONKind() == kJSONNodeKindArray) {
      // After this loop `i` is the first item without a schema at its own position, and
      // "additionalItems" applies from there. It has no effect with the single-schema form, which
      // covers all items.
      size_t i = 0;
      for (; i < array->children.size() && i < items->GetChildCount(); ++i) {
        if (IsStopRequested() || IsBranchDecided(run)) return;
        validateItem(i, items->GetChildren()[i]);
      }
      LJSONSchemaNode* additional = plan.Group(kSchemaGroupAdditionalItems);
      // "additionalItems" is either a plain value, judged here without validating any item, or a
      // schema applied further down. A value already read into the context takes precedence over
      // the text of the node.
      const bool literal = context.additionalItemsSet ||
                           (additional && additional->GetJSONKind() == kJSONNodeKindValue);
      const bool literalTrue =
          context.additionalItemsSet
              ? context.additionalItems
              : (additional && additional->GetValueText().size() == 4 &&
                 (additional->GetValueText() == u"true" || additional->GetValueText() == u"TRUE" ||
                  additional->GetValueText() == u"True"));
      if (literal) {
        if (literalTrue) {
          // The remaining items are allowed as they are, but they must be noted as evaluated, or a
          // later "unevaluatedItems" would still take them for unchecked.
          if (IsRecordingEvaluations())
            for (size_t j = i; j < array->children.size(); ++j)
              evaluatedMap[array].emplace(array->children[j], additional ? additional : schema);
        } else if (i < array->children.size()) {
          // One finding on the first surplus item stands for all of them: with 2 schemas and 4
          // items it is placed on item 2, and item 3 gets none.
          ReportFinding(false, kSubSchemaMessageError, validator_messages::kAdditionalItems,
                        array->children[i], additional ? additional : schema, nullptr, output);
        }
      } else if (additional && additional->GetJSONKind() == kJSONNodeKindObject) {
        for (; i < array->children.size(); ++i) {
          if (IsStopRequested() || IsBranchDecided(run)) return;
          validateItem(i, additional);
        }
      }
    }
  }

  // Offers to add an item to an empty array when optional content is wanted. This does not depend
  // on "minItems", and the positional form of "items" gets no such offer.
  if (singleItemsSchema && fixGeneration && run.fixList && run.fixList->addOptional && count == 0)
    AddFixOperation(kFixAppendItem, array, context, {}, run);

  // The indexes are meaningful only when the search returns true. A single pair is reported even
  // if more items are equal: [4, 7, 4] yields the zero-based positions 0 and 2.
  size_t first = 0, second = 0;
  if (context.uniqueItemsSet && context.uniqueItems && FindFirstEqualItems(array, first, second))
    ReportFinding(false, kSubSchemaMessageError,
                  FormatText(validator_messages::kUniqueItems, static_cast<int64_t>(first),
                             static_cast<int64_t>(second)),
                  array->children[first], schema, nullptr, output);

  LJSONSchemaNode* contains = draft >= kSchemaDraft06 ? plan.Group(kSchemaGroupContains) : nullptr;
  if (!contains) return;
  const bool bounds = draft >= kSchemaDraft2019;
  // The failures of the items are counted, never reported.
  ++hidingScopes;
  // Lowers the counter again on every way out, including the early returns in the loops below, so
  // it cannot stay raised for the caller.
  struct LeaveHiding {
    int32_t& scopes;
    ~LeaveHiding() { --scopes; }
  } leaveHiding{hidingScopes};
  // Before draft 2019-09 "contains" has no bounds, so both are set to -1, which the tests below
  // read as absent.
  const int32_t minContains = bounds ? context.minContains : -1;
  const int32_t maxContains = bounds ? context.maxContains : -1;
  if (bounds && minContains == 0 && maxContains < 0) {
    // Satisfied whatever matches; the matching items still count as
    // evaluated for "unevaluatedItems".
    if (IsRecordingEvaluations())
      for (const LJSONNode* item : array->children) {
        // The outcome is thrown away: the call is made only for the evaluations it records, hence
        // also without fixes.
        LJSONSchemaSubSchemaResultList local;
        ValidateChild(array, item, contains, kSchemaGroupUnevaluatedItems, run, local, false);
      }
    return;
  }
  int64_t matches = 0;
  for (const LJSONNode* item : array->children) {
    if (IsStopRequested() || IsBranchDecided(run)) return;
    // A fresh list per item keeps the errors of one item from spoiling the verdict on the next. It
    // is never merged into `output`.
    LJSONSchemaSubSchemaResultList local;
    ValidateChild(array, item, contains, kSchemaGroupUnevaluatedItems, run, local, fixGeneration);
    if (!HasErrorResult(local)) {
      ++matches;
      // Without bounds one match settles the keyword. With them the count must be complete, so
      // every item is tried.
      if (!bounds) break;
    }
  }
  // At least one match is needed unless "minContains" is 0. An absent bound is -1 and so still
  // demands a match, which an empty array cannot give.
  if (matches == 0 && (!bounds || minContains != 0))
    ReportFinding(false, kSubSchemaMessageError, validator_messages::kNoContainsMatch, array,
                  contains, nullptr, output);
  if (bounds && (minContains >= 0 || maxContains >= 0)) {
    // Comes on top of the finding above: with "minContains" 2 and no match, both are reported,
    // with one match only this one.
    if (minContains >= 0 && matches < minContains)
      ReportFinding(false, kSubSchemaMessageError,
                    FormatText(validator_messages::kMinContains, matches, minContains), array,
                    contains, nullptr, output);
    // A maximum of 0 counts as a bound, so a single match already exceeds it.
    if (maxContains >= 0 && matches > maxContains)
      ReportFinding(false, kSubSchemaMessageError,
                    FormatText(validator_messages::kMaxContains, matches, maxContains), array,
                    contains, nullptr, output);
  }
}
