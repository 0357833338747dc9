// Entering, feeding and closing the schema contexts of a streaming run.

#include "jsonschema/validator/StreamingContexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

#include "foundation/JSONEscape.h"
#include "foundation/MarkupEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"
#include "json/JSONValueEquality.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaKeywordContext.h"
#include "jsonschema/model/SchemaPatternSearch.h"
#include "jsonschema/validator/JSONSchemaValidatorFormat.h"
#include "jsonschema/validator/SchemaNodeText.h"
#include "jsonschema/validator/SchemaRegexCache.h"
#include "jsonschema/validator/ValidatorMessages.h"
#include "platform/WorkerThread.h"

namespace {

using Value = LJSONSchemaStreamingValidation::Value;

// Whether `outer` is `value` or one of the values that enclose it.
bool Encloses(const LJSONStreamPathSegment& outer, const LJSONStreamPathSegment& value) {
  // Segments are compared by address: two members at the same depth are different segments even
  // when their names are equal.
  return outer.depth <= value.depth && value.AncestorAt(outer.depth) == &outer;
}

// The canonical entry of a value below (or at) the value at `base`.
std::u16string CanonicalEntry(const LJSONStreamPathSegment& base, const Value& value) {
  // The walk goes from the value up to the base, so the steps are collected innermost first and
  // read back in reverse. With the base at "/a" and the value at "/a/b/0" the tokens are "b" and
  // "0"; the base itself gives an empty pointer. Names are decoded, so that two spellings of one
  // name give the same entry.
  std::vector<const LJSONStreamPathSegment*> below;
  for (const LJSONStreamPathSegment* at = value.path.get(); at && at != &base;
       at = at->parent.get())
    below.push_back(at);
  std::u16string pointer;
  for (auto it = below.rbegin(); it != below.rend(); ++it)
    AppendCanonicalPointerToken(pointer, (*it)->index >= 0 ? FormatText(u"%d", (*it)->index)
                                                           : DecodeJSONStringText((*it)->name));
  std::u16string entry;
  AppendCanonicalJSONEntry(entry, pointer, value.kind, value.text);
  return entry;
}

// The canonical entries of a JSON value given in the schema.
void FlattenSchemaValue(const LJSONSchemaNode* node, const std::u16string& pointer,
                        std::set<std::u16string>& entries) {
  // Each node gives one entry, containers included, with an empty text for those. {"a":[1]} gives
  // three: the object at the empty pointer, the array below "a" and the number below its index 0.
  // MatchCandidates strikes such entries off as the streamed values arrive, so both sides must
  // build them alike.
  int kind = kJSONValueNotSet;
  std::u16string text;
  if (node->GetJSONKind() == kJSONNodeKindObject) {
    kind = kJSONValueObject;
  } else if (node->GetJSONKind() == kJSONNodeKindArray) {
    kind = kJSONValueArray;
  } else {
    kind = node->GetValueSubtype();
    text = node->GetValueText();
  }
  std::u16string entry;
  AppendCanonicalJSONEntry(entry, pointer, kind, text);
  entries.insert(std::move(entry));
  int64_t index = 0;
  for (const LJSONSchemaNode* child : node->GetChildren()) {
    std::u16string below = pointer;
    AppendCanonicalPointerToken(below, kind == kJSONValueArray
                                           ? FormatText(u"%d", index)
                                           : DecodeJSONStringText(child->GetName()));
    FlattenSchemaValue(child, below, entries);
    ++index;
  }
}

// Results of a value checked outside any tree point at the run's root: they
// are moved to the value's pointer.
void Rebase(LJSONSchemaSubSchemaResult& result, const std::u16string& pointer) {
  // The value's pointer goes in right behind the "#": with "/a/0", the pointer "#/b" becomes
  // "#/a/0/b" and "#" becomes "#/a/0". It must run once per result, because a second run would
  // insert the prefix again.
  if (!result.instancePointer.empty() && result.instancePointer[0] == u'#')
    result.instancePointer.insert(1, pointer);
  for (LJSONSchemaSubSchemaResult& nested : result.nested) Rebase(nested, pointer);
}

// Zero is kept for "no place", which is what Place tests for, so negative positions fold into it.
// Positions beyond 32 bits stay at the largest value instead of wrapping round to a small one.
uint32_t ClampPlace(int64_t value) {
  return value <= 0 ? 0 : value >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

// Gives a result and those nested in it that name no place `place`.
void Place(LJSONSchemaSubSchemaResult& result, const LJSONStreamPlace& place) {
  // A line of 0 marks a result without a place; a result that has one keeps it. The nested results
  // are visited either way, since they may lack a place where the outer one has it.
  if (result.instanceLine == 0) {
    result.instanceLine = ClampPlace(place.line);
    result.instanceColumn = ClampPlace(place.column);
    result.instanceLength = place.length;
  }
  for (LJSONSchemaSubSchemaResult& nested : result.nested) Place(nested, place);
}

// The streaming mode names the value in its "enum" message.
void NameEnumValue(LJSONSchemaSubSchemaResult& result, const std::u16string& valueText) {
  // The message is recognised by its exact text, so a change of the wording where the tree walk
  // writes it must be made here as well. A value of more than 100 characters is shown as an empty
  // string.
  for (auto& [kind, text] : result.messages)
    if (text == u"Value not found in enum array")
      text = FormatText(u"Value \"%s\" not found in enum array.",
                        valueText.size() <= 100 ? EscapeHTMLText(valueText) : std::u16string());
  for (LJSONSchemaSubSchemaResult& nested : result.nested) NameEnumValue(nested, valueText);
}

bool IsBranchGroup(int32_t group) {
  return group == kSchemaGroupOneOf || group == kSchemaGroupAnyOf || group == kSchemaGroupAllOf;
}

// Whether a stream that may stop at its first failure has one.
bool IsDecided(LJSONSchemaValidationPathStreamEntry& stream) {
  // `resultsSeen` remembers how far the list was searched, so passing results are looked at once
  // over the life of the stream. On a failure it stays at the failing result, and the next call
  // answers from there at once.
  if (!stream.stopsAtFirstFailure) return false;
  for (; stream.resultsSeen < stream.results.size(); ++stream.resultsSeen)
    if (!stream.results[stream.resultsSeen].valid) return true;
  return false;
}

// The nearest double of a JSON number text; false for a text that is not
// one or lies beyond the doubles.
bool ReadNumberText(std::u16string_view text, double& value) {
  char ascii[64];
  if (text.empty() || text.size() > sizeof ascii) return false;
  // std::from_chars would also read words such as "inf" and "nan", so the first character has to
  // be a sign or a digit. "-inf" gets past this test and is refused by the check for a finite
  // value at the end.
  if (text[0] != u'-' && (text[0] < u'0' || text[0] > u'9')) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 0x7F) return false;
    ascii[i] = static_cast<char>(text[i]);
  }
  const char* end = ascii + text.size();
  // The whole text must be consumed: "12x" stops early and is refused. A number out of the range
  // of a double, such as 1e999, comes back with an error.
  const auto [stop, error] = std::from_chars(ascii, end, value);
  return error == std::errc() && stop == end && std::isfinite(value);
}

bool IsNumericKeyword(const LJSONSchemaNode* node, const char16_t* keyword) {
  auto it = node->GetKeywords().find(keyword);
  return it != node->GetKeywords().end() &&
         (it->second.kind == kJSONValueInteger || it->second.kind == kJSONValueDouble);
}

// Whether the schema document of `node` holds "$recursiveRef" or
// "$dynamicRef" anywhere.
bool HoldsDynamicReference(const LJSONSchemaNode* node) {
  while (node && node->GetParent()) node = node->GetParent();
  // The search starts at the top of the document, whichever node was given, and keeps its own list
  // of nodes to visit, so a deeply nested schema uses no call stack.
  std::vector<const LJSONSchemaNode*> pending;
  if (node) pending.push_back(node);
  while (!pending.empty()) {
    const LJSONSchemaNode* current = pending.back();
    pending.pop_back();
    if (current->HasKeyword(u"$recursiveRef") || current->HasKeyword(u"$dynamicRef")) return true;
    for (const LJSONSchemaNode* child : current->GetChildren()) pending.push_back(child);
  }
  return false;
}

// What one node of a copied value counts against the copies' budget: the
// node and its texts.
size_t CopiedNodeBytes(const Value& value) {
  // This is an estimate, not the exact heap use. Attach charges it and the copy remembers the sum,
  // so that Drop gives back the same amount.
  const size_t node = value.IsContainer() ? sizeof(LJSONNodeObject) : sizeof(LJSONNodeValue);
  return node + 2 * sizeof(void*) +
         sizeof(char16_t) * (value.text.size() + value.path->name.size());
}

// Node evaluations one streamed container context counts for.
constexpr uint64_t kStreamedContainerWeight = 16;

}  // namespace

std::u16string LJSONStreamPathSegment::Pointer() const {
  return PointerBelow(nullptr);
}

std::u16string LJSONStreamPathSegment::PointerBelow(const LJSONStreamPathSegment* base) const {
  std::vector<const LJSONStreamPathSegment*> steps;
  // The root segment has no parent and adds no step, so the root's pointer is the empty text. With
  // a base, the walk stops there: "/a/b/0" below "/a" gives "/b/0".
  for (const LJSONStreamPathSegment* at = this; at && at != base && at->parent;
       at = at->parent.get())
    steps.push_back(at);
  std::u16string pointer;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    pointer.push_back(u'/');
    if ((*it)->index >= 0)
      pointer += IntToText((*it)->index);
    else
      AppendEscapedJSONPointerToken(pointer, (*it)->name);
  }
  return pointer;
}

bool LJSONStreamSubtreeBuffer::Start(const Value& value, size_t& budgetUsed, size_t budget) {
  return Attach(value, nullptr, budgetUsed, budget);
}

bool LJSONStreamSubtreeBuffer::Add(const Value& value, size_t& budgetUsed, size_t budget) {
  if (!root) return false;
  // `open` is the chain of copied containers around the latest value. Values come in document
  // order, so a container at the back that is not this value's parent has ended. If the chain runs
  // empty, the value lies outside the copy, and the answer is still true, because false makes the
  // caller drop the copy.
  const LJSONStreamPathSegment* parent = value.Parent();
  while (!open.empty() && open.back().first != parent) open.pop_back();
  if (open.empty()) return true;  // not below the copy's value
  return Attach(value, open.back().second, budgetUsed, budget);
}

bool LJSONStreamSubtreeBuffer::Attach(const Value& value, LJSONNode* parent, size_t& budgetUsed,
                                      size_t budget) {
  // The cost is checked before anything is made, so a refusal leaves the tree and the budget as
  // they were. The counter belongs to the run and is shared by the copies open at the same time.
  const size_t cost = CopiedNodeBytes(value);
  if (budgetUsed + cost > budget) return false;
  std::unique_ptr<LJSONNode> node;
  if (value.kind == kJSONValueObject) {
    node = CreateJSONNode(kJSONNodeKindObject);
  } else if (value.kind == kJSONValueArray) {
    node = CreateJSONNode(kJSONNodeKindArray);
  } else {
    auto scalar = CreateJSONValueNode(value.kind, nullptr);
    scalar->valueText = value.text;
    node = std::move(scalar);
  }
  if (!node) return false;
  budgetUsed += cost;
  bytes += cost;
  LJSONNode* made = node.get();
  if (parent) {
    // An index below zero marks an object member; an array item gets no name.
    if (value.path->index < 0) made->name = value.path->name;
    // The parent takes ownership of the node, while `made` remains as a plain pointer for the
    // place and for the `open` chain.
    made->parent = parent;
    parent->AddChild(node.release());
    // The number of containers around the value: a member of the copy's root counts 1, a member of
    // a container in it 2. CloseBuffered reads the maximum to decide which thread may walk the
    // copy.
    depth = std::max<uint32_t>(depth, static_cast<uint32_t>(open.size()));
    // The walk's findings stand at the copied values' places; those of the
    // root, which stands alone in the copy, get the value's place after it.
    made->textLine = ClampPlace(value.path->place.line);
    made->textColumn = ClampPlace(value.path->place.column);
  } else {
    root = std::move(node);
  }
  if (value.IsContainer()) open.emplace_back(value.path.get(), made);
  return true;
}

void LJSONStreamSubtreeBuffer::Drop(size_t& budgetUsed) {
  // Without a root nothing is charged: either Attach refused the first node before charging it, or
  // an earlier call has given the bytes back. The flag alone tells Process to add no more and
  // CloseBuffered that the copy is missing.
  if (!root) {
    dropped = true;
    return;
  }
  // The counter is unsigned, so the subtraction is capped to keep it from wrapping below zero.
  budgetUsed -= std::min(budgetUsed, bytes);
  bytes = 0;
  root.reset();
  open.clear();
  dropped = true;
}

// Contexts are used again for other values, so each field has to return here to the state a new
// context starts with. A field that is left out would carry what one value found over to the next
// value that gets this context.
void LJSONSchemaStreamContext::Reset() {
  schema = nullptr;
  keywords = nullptr;
  path.reset();
  kind = kJSONValueNotSet;
  referenceOnly = false;
  typeFailed = false;
  judgesEnum = false;
  judgesConst = false;
  propertyCount = 0;
  namesSeen.clear();
  members = nullptr;
  requiredFound.clear();
  requiredLeft = 0;
  additionalFound = false;
  lastItemIndex = -1;
  firstExtraItem = -1;
  firstExtraItemPlace = LJSONStreamPlace();
  subStreams.clear();
  scope = nullptr;
  buffer.reset();
  hidden = false;
  byReference = false;
  countsContains = false;
  containsItem.reset();
  containsMatches = 0;
  checksUnique = false;
  uniqueDecided = false;
  uniqueItemIndex = -1;
  uniqueItemPlace = LJSONStreamPlace();
  uniqueItem.reset();
  uniqueDigests.clear();
  enumCandidates.clear();
  constExpectation = Candidate();
}

const LJSONStreamPathSegment* LJSONStreamPathSegment::AncestorAt(uint32_t at) const {
  // A segment whose depth is not above the requested one is returned itself, so a caller that
  // needs a true ancestor has to compare the result, as Encloses does.
  const LJSONStreamPathSegment* segment = this;
  while (segment && segment->depth > at) segment = segment->parent.get();
  return segment;
}

LJSONSchemaStreamingValidation::Impl::Impl(LJSONSchemaValidatorDraft4& owner, Stream& rootStream,
                                           LJSONSchemaNode* schema, LDocumentLoader* loader)
    : validator(owner), root(rootStream), rootSchema(schema) {
  run.loader = loader;
  // The documents loaded for references are kept in a member, so they live as long as the
  // streaming run and not just for one walk.
  run.loadedDocuments = &loadedDocuments;
  run.evaluationLimit = owner.GetEvaluationBase();
  bufferBound = owner.GetStreamingCopyBound();
  // Lending the surrounding schemas to each tree walk costs time, so it is done just where a
  // dynamic reference or a schema pool can make a difference. NeedsDynamicScope may turn the flag
  // on later.
  dynamicScope = owner.schemaPool != nullptr || HoldsDynamicReference(schema);
}

void LJSONSchemaStreamingValidation::Impl::ProcessEntry(const LJSONStreamPath& path, int32_t kind,
                                                        const std::u16string& text,
                                                        int64_t longStringCodePoints) {
  // Each value of the instance widens the bound on node evaluations.
  run.evaluationLimit += validator.GetEvaluationsPerValue();
  Value value(path, text);
  value.kind = kind;
  if (kind == kJSONValueString) value.longStringCodePoints = longStringCodePoints;
  // Depth 0 is the document's own value, which is entered into the root schema with no schema
  // around it. Deeper values find their schemas through the contexts that are open by then.
  if (path->depth == 0) {
    if (!root.contexts.empty()) return;  // a second root value: a parse error
    EnterValue(root, rootSchema, value, nullptr);
    return;
  }
  Process(root, value);
}

// The arrival of a value is what ends the ones before it. When "/b" arrives after "/a/1", the
// contexts on "/a" are closed, innermost first, and those of the root stay. The back of the list
// is the innermost context, so the loop can stop at the first one that still encloses the path.
void LJSONSchemaStreamingValidation::Impl::Align(Stream& stream,
                                                 const LJSONStreamPathSegment& path) {
  while (!stream.contexts.empty() && !Encloses(*stream.contexts.back()->path, path)) Close(stream);
}

void LJSONSchemaStreamingValidation::Impl::Process(Stream& stream, const Value& value) {
  Align(stream, *value.path);
  // Only the contexts that were open before this value see it below them;
  // those it opens were entered with it.
  const size_t open = stream.contexts.size();
  // The first pass feeds the value to whatever follows the whole subtree: the enum and const
  // candidates, the unique items, the copies and the sub-streams. The second pass enters it into
  // the schemas of its direct parent.
  for (size_t i = 0; i < open; ++i) {
    Context& context = *stream.contexts[i];
    if (!context.enumCandidates.empty() || context.judgesConst) MatchCandidates(context, value);
    if (context.checksUnique) CollectUniqueItem(stream, context, value);
    // Once a copy no longer fits, it is dropped as a whole, which gives its room back to the other
    // copies. CloseBuffered reports the keyword as not checked.
    if (context.buffer && !context.buffer->dropped &&
        !context.buffer->Add(value, bufferedBytes, bufferBound))
      context.buffer->Drop(bufferedBytes);
    // A sub-stream that already holds the failure that decides it gets no more values; its
    // contexts simply wait for CloseAll.
    for (auto& sub : context.subStreams)
      if (!IsDecided(*sub)) Process(*sub, value);
    // A direct item is left to EnterItem, which ends the stream of the item before it and starts a
    // new one. Fed here, the item would reach the stream of its predecessor.
    if (context.containsItem && value.Parent() != context.path.get())
      Process(*context.containsItem, value);
  }
  // EnterMember and EnterItem append to this list while the loop runs. The loop therefore goes by
  // index up to the earlier size, and the reference stays good because each context is a heap
  // object of its own. Several contexts can belong to the same parent, for example when
  // "properties" and a pattern both matched it, so the loop does not stop at the first.
  for (size_t i = 0; i < open; ++i) {
    Context& context = *stream.contexts[i];
    if (context.path.get() != value.Parent()) continue;
    if (context.kind == kJSONValueObject)
      EnterMember(stream, context, value);
    else
      EnterItem(stream, context, value);
  }
}

const LJSONSchemaWalkContext& LJSONSchemaStreamingValidation::Impl::KeywordsOf(
    LJSONSchemaNode* schema) {
  // Contexts and scalar plans keep the address of the entry returned here, so the entries must not
  // move when the map grows and must not be removed during the run.
  auto it = run.walkContexts.find(schema);
  if (it == run.walkContexts.end()) {
    it = run.walkContexts.emplace(schema, LJSONSchemaWalkContext()).first;
    FillSchemaKeywordContext(schema, it->second, validator.validationPath, false);
  }
  return it->second;
}

void LJSONSchemaStreamingValidation::Impl::Add(Stream& stream, LJSONSchemaSubSchemaResult result,
                                               const LJSONStreamPlace& place) {
  // The place is filled in first, while the result is still at hand, and then the validator puts
  // it on the stream's list.
  Place(result, place);
  validator.AddSubSchemaResult(std::move(result), stream.results);
}

void LJSONSchemaStreamingValidation::Impl::Report(Stream& stream, const std::u16string& text,
                                                  const LJSONSchemaNode* schema,
                                                  const std::u16string& pointer,
                                                  const LJSONStreamPlace& place,
                                                  const std::u16string& keyword,
                                                  const LJSONSchemaSubSchemaResultList* nested) {
  // Callers pass the pointer without "#", which is added here. The place is then given to the last
  // result of the list, so ReportFinding has to append the finding before it returns.
  validator.ReportFinding(false, kSubSchemaMessageError, text, nullptr, schema, nested,
                          stream.results, keyword, u"#" + pointer);
  Place(stream.results.back(), place);
}

const LJSONSchemaStreamingValidation::Impl::ScalarPlan&
LJSONSchemaStreamingValidation::Impl::ScalarPlanOf(LJSONSchemaNode* schema) {
  // The entry is in the map from here on. Each early return below leaves `decides` unset, so a
  // schema that does not qualify is examined once and its values then go to the tree evaluator. A
  // plan may be partly filled at such a return; PassesAlone reads `decides` before it looks at the
  // rest.
  auto [it, added] = scalarPlans.try_emplace(schema);
  ScalarPlan& plan = it->second;
  if (!added) return plan;
  const int32_t draft = validator.draft;
  // Literal and boolean schemas, references, "not", the combinators, "enum",
  // "const" and "if" stay with the tree evaluator, as do the history runs.
  if ((validator.optionFlags & kValidatorOptionHistory) ||
      schema->GetJSONKind() != kJSONNodeKindObject ||
      schema->GetValueSubtype() == kJSONValueBoolean || schema->HasKeyword(u"$ref") ||
      schema->HasKeyword(u"$recursiveRef") || schema->HasKeyword(u"$dynamicRef") ||
      schema->GetNotGroup() || schema->FindGroup(kSchemaGroupOneOf) ||
      schema->FindGroup(kSchemaGroupAnyOf) || schema->FindGroup(kSchemaGroupAllOf) ||
      schema->GetEnumGroup() || schema->GetConstGroup() || schema->FindGroup(kSchemaGroupIf))
    return plan;
  const LJSONSchemaWalkContext& keywords = KeywordsOf(schema);
  // A divisor of 0 is ignored by the keyword check as well, so it does not keep the schema from
  // having a plan.
  if (keywords.multipleOfSet && keywords.multipleOf != 0) return plan;
  // The stored threshold is the neighbouring double on the passing side of the limit, and
  // PassesAlone asks for a number strictly beyond it. For a minimum of 5, the number 5 and the
  // next double above it do not pass here but go to the tree evaluator, which compares the decimal
  // texts. So rounding in reading the two texts cannot turn a failure into a pass, and inclusive
  // and exclusive limits can share one form.
  auto bound = [&](const std::u16string& limitText, bool lower) {
    double limit = 0;
    if (!ReadNumberText(limitText, limit)) return false;
    const double beyond = std::nextafter(limit, lower ? std::numeric_limits<double>::infinity()
                                                      : -std::numeric_limits<double>::infinity());
    if (!std::isfinite(beyond)) return false;
    plan.bounds.push_back({lower, beyond});
    return true;
  };
  if (draft >= kSchemaDraft06 && keywords.exclusiveMinimumSet &&
      IsNumericKeyword(schema, u"exclusiveMinimum") && !bound(keywords.exclusiveMinimumText, true))
    return plan;
  if (draft >= kSchemaDraft06 && keywords.exclusiveMaximumSet &&
      IsNumericKeyword(schema, u"exclusiveMaximum") && !bound(keywords.exclusiveMaximumText, false))
    return plan;
  if (keywords.minimumSet && !bound(keywords.minimumText, true)) return plan;
  if (keywords.maximumSet && !bound(keywords.maximumText, false)) return plan;
  plan.checksLength = keywords.minLength >= 0 || keywords.maxLength >= 0;
  if (keywords.patternSet) {
    const LSchemaPatternSearch& regex = run.regexCache->GetEscaped(keywords.pattern);
    // An expression that does not compile is a finding, and findings are made by the tree
    // evaluator.
    if (!regex.IsValid()) return plan;
    plan.pattern = &regex;
  }
  auto format = schema->GetKeywords().find(u"format");
  if (format != schema->GetKeywords().end()) {
    plan.formatText = &format->second.text;
    // The check CheckFormatValue makes: a custom format of that name first,
    // else the built-in expression of the format's code, for strings.
    if (!run.customFormats) run.customFormats = GetJSONSchemaValidatorFormat().GetTable();
    if (run.customFormats->find(*plan.formatText) == run.customFormats->end()) {
      plan.builtInFormat = true;
      const std::u16string_view expression = BuiltInFormatExpression(keywords.formatCode);
      // Where the format's code has no built-in expression, the pointer stays null and the format
      // lets any string through.
      if (!expression.empty())
        plan.formatExpression = &run.formatCache.Get(std::u16string(expression));
    }
  }
  // Set last, when nothing above has sent the schema back to the tree evaluator.
  plan.keywords = &keywords;
  plan.decides = true;
  return plan;
}

// Answers one question: does the value pass without a finding of any kind? False does not mean
// that the value fails, just that ValidateScalar has to build a node and let the tree evaluator
// decide and word its findings. In doubt each step below may therefore return false, but must not
// return true.
bool LJSONSchemaStreamingValidation::Impl::PassesAlone(LJSONSchemaNode* schema,
                                                       const Value& value) {
  const ScalarPlan& plan = ScalarPlanOf(schema);
  if (!plan.decides) return false;
  const LJSONSchemaWalkContext& keywords = *plan.keywords;
  // "type", as CheckNodeType matches it.
  const uint32_t flags = keywords.typeSet;
  uint32_t detected = 0;
  if (value.kind == kJSONValueDouble && (flags & (kSchemaTypeAny | kSchemaTypeNumber))) {
    // Whether the number is whole decides nothing here: both types pass,
    // and the keywords below treat them alike.
    detected = kSchemaTypeNumber;
  } else {
    // One node is filled again for each value, so finding the type needs no new node.
    typedValue.valueSubtype = value.kind;
    typedValue.valueText = value.text;
    detected = LJSONSchemaValidatorDraft4::DetectNodeType(&typedValue);
  }
  // An integer also satisfies "number", so 3 passes {"type":"number"}. A value whose type was not
  // recognised is left to the tree evaluator.
  if (!(flags & kSchemaTypeAny) &&
      (detected == 0 || detected == kSchemaTypeAny ||
       !((flags & detected) || (detected == kSchemaTypeInteger && (flags & kSchemaTypeNumber)))))
    return false;
  const bool isString = detected == kSchemaTypeString;
  if (!plan.bounds.empty()) {
    // A bound on a string or another type that is not a number gives a note in the tree evaluator,
    // and the note would be lost if the value passed here. The length and pattern steps return
    // false for values that are not strings for the same reason.
    if (detected != kSchemaTypeInteger && detected != kSchemaTypeNumber) return false;
    double number = 0;
    // Beyond 2^53 the tree evaluator compares saturated integers in places.
    if (!ReadNumberText(value.text, number) || std::fabs(number) >= 9007199254740992.0)
      return false;
    // The comparison is negated, so a number equal to the threshold does not pass.
    for (const ScalarPlan::Bound& bound : plan.bounds)
      if (bound.lower ? !(number > bound.threshold) : !(number < bound.threshold)) return false;
  }
  std::u16string_view text = value.text;
  // Decoding is skipped when no later step reads the characters. `text` then points into the
  // `decodedText` scratch buffer, which must stay untouched until this method returns.
  if (isString && text.find(u'\\') != std::u16string_view::npos &&
      (plan.checksLength || plan.pattern || plan.formatText)) {
    decodedText.assign(text);
    int count = 0;
    UnescapeJSONString(decodedText, count);
    text = decodedText;
  }
  if (plan.checksLength) {
    if (!isString) return false;
    // A count of zero or more that came with the value takes precedence over counting the text.
    // The pattern and format steps below do not judge such a value at all.
    const int64_t length = value.longStringCodePoints >= 0
                               ? value.longStringCodePoints
                               : static_cast<int64_t>(CountCodePoints(text));
    if ((keywords.minLength >= 0 && length < keywords.minLength) ||
        (keywords.maxLength >= 0 && length > keywords.maxLength))
      return false;
  }
  if (plan.pattern) {
    if (!isString || value.longStringCodePoints >= 0) return false;
    // "Too complex" and "failed" count like "not found" here; the tree evaluator then gives each
    // its own message.
    if (SearchSchemaRegex(*plan.pattern, text) != LRegexOutcome::Found) return false;
  }
  if (plan.builtInFormat) {
    if (value.longStringCodePoints >= 0) return false;
    size_t start = 0, length = 0;
    if (isString && plan.formatExpression &&
        plan.formatExpression->Find(text, true, start, length) != LPatternSearchResult::Found)
      return false;
  } else if (plan.formatText) {
    if (value.longStringCodePoints >= 0) return false;
    if (!run.customFormats) run.customFormats = GetJSONSchemaValidatorFormat().GetTable();
    LFormatCheckInput input;
    input.formatText = plan.formatText;
    input.formatCode = keywords.formatCode;
    input.decodedValue = text;
    input.isString = isString;
    // The list is a scratch member and has to be emptied first. Any entry in it afterwards, a mere
    // note included, sends the value to the tree evaluator.
    formatFindings.clear();
    CheckFormatValue(*run.customFormats, input, run.formatCache, formatFindings);
    if (!formatFindings.empty()) return false;
  }
  return true;
}

bool LJSONSchemaStreamingValidation::Impl::NeedsDynamicScope() {
  if (dynamicScope) return true;
  // Documents loaded for references during the run may bring dynamic
  // references of their own.
  if (loadedDocuments.size() != scannedDocuments) {
    // The number of loaded documents tells whether new ones have come. The flag goes from false to
    // true and is not taken back, so once it is set no document is scanned again.
    scannedDocuments = loadedDocuments.size();
    for (const auto& [top, document] : loadedDocuments)
      if (HoldsDynamicReference(top)) dynamicScope = true;
  }
  return dynamicScope;
}

void LJSONSchemaStreamingValidation::Impl::WalkTree(Stream& stream, const LJSONNode* instance,
                                                    const LJSONStreamPath& path,
                                                    LJSONSchemaNode* schema, const Context* scope,
                                                    bool hidden,
                                                    LJSONSchemaSubSchemaResultList& output) {
  const bool lent = scope && NeedsDynamicScope();
  if (lent) {
    // The chain of scopes runs from the innermost schema outwards, but the validator has to enter
    // them outermost first, so it is collected and then read in reverse.
    std::vector<LJSONSchemaNode*> outer;
    for (const Context* at = scope; at; at = at->scope) outer.push_back(at->schema);
    for (auto it = outer.rbegin(); it != outer.rend(); ++it) validator.EnterOuterScope(*it, run);
  }
  // These settings hold for this one walk. They are put back right after it, so that a later use
  // of the validator neither hides its findings nor writes into `walkNotes`.
  validator.hidingScopes = hidden ? 1 : 0;
  validator.unresolvedNotes = &walkNotes;
  validator.ValidateNode(instance, nullptr, schema, run, output, false);
  validator.unresolvedNotes = nullptr;
  validator.hidingScopes = 0;
  // The entries name nodes of the instance being walked. A later node could be created at the same
  // address and be taken for a reference that is already active.
  run.activeReferences.clear();
  if (lent) validator.LeaveOuterScope();
  // The walk's evaluations name nodes of this subtree, which goes now.
  validator.evaluatedMap.clear();
  // What names no node of a copy names the value.
  for (LJSONSchemaSubSchemaResult& result : output) Place(result, path->place);
  if (walkNotes.empty()) return;
  // The walk's pointers start at the value.
  const std::u16string pointer = path->Pointer();
  // A note made at "/b" inside a value at "/a" ends up at "/a/b". Note then passes it to the
  // validator or keeps it with the stream, depending on which stream this is.
  for (LJSONSchemaUnresolvedNote& note : walkNotes) {
    note.pointer.insert(0, pointer);
    if (note.place.line == 0) note.place = path->place;
    Note(stream, std::move(note));
  }
  // The notes were moved from, and the list is shared by the walks, so it must be empty before the
  // next one.
  walkNotes.clear();
}

void LJSONSchemaStreamingValidation::Impl::ValidateScalar(Stream& stream, LJSONSchemaNode* schema,
                                                          const Value& value,
                                                          const Context* scope) {
  if (PassesAlone(schema, value)) {
    // What the tree evaluator's entry into the schema does besides its
    // findings: the count against the run's bound and the progress point.
    if (!validator.CountEvaluation(run, schema)) return;
    if (validator.notifySink) validator.notifySink->OnValidatorProgress();
    return;
  }
  auto node = CreateJSONValueNode(value.kind, nullptr);
  if (!node) return;
  node->valueText = value.text;
  LJSONSchemaSubSchemaResultList local;
  // The tree evaluator reads the count from the run, not from the node. It is set back to -1
  // afterwards, or the next string would be judged by this one's length.
  run.longStringCodePoints = value.longStringCodePoints;
  WalkTree(stream, node.get(), value.path, schema, scope, stream.hides, local);
  run.longStringCodePoints = -1;
  if (local.empty()) return;
  // The pointer is built after the check for an empty list, so a value without findings does not
  // pay for it.
  const std::u16string pointer = value.path->Pointer();
  for (LJSONSchemaSubSchemaResult& result : local) {
    Rebase(result, pointer);
    NameEnumValue(result, value.text);
    stream.results.push_back(std::move(result));
  }
}

void LJSONSchemaStreamingValidation::Impl::StartSubStream(Context& context, LJSONSchemaNode* schema,
                                                          int32_t group, const Value& value,
                                                          const std::u16string& name) {
  // The stream must be set up completely before EnterValue is called: the context made there takes
  // over `hides`, and nested sub-streams start before the call returns.
  std::unique_ptr<Stream> stream = NewStream();
  stream->group = group;
  stream->name = name;
  // A failure in "not", "if", "oneOf" or "anyOf" need not fail the value, so findings made there
  // may never be shown. The mark passes on to everything started below.
  stream->hides = context.hidden || group == kSchemaGroupNot || group == kSchemaGroupIf ||
                  group == kSchemaGroupOneOf || group == kSchemaGroupAnyOf;
  // The close of the value reads no more of these than their first failure
  // (and nothing they reach needs the evaluations or notes a reference that
  // leads nowhere).
  stream->stopsAtFirstFailure =
      (IsBranchGroup(group) || group == kSchemaGroupNot || group == kSchemaGroupIf) &&
      (validator.optionFlags & (kValidatorOptionHistory | kValidatorOptionReportUnevaluated)) ==
          0 &&
      validator.IsClosedSchema(schema, run);
  EnterValue(*stream, schema, value, &context);
  context.subStreams.push_back(std::move(stream));
}

void LJSONSchemaStreamingValidation::Impl::ReportUnresolved(Stream& stream, const Context& x,
                                                            const std::u16string& failure,
                                                            const std::u16string& keyword) {
  const std::u16string pointer = x.path->Pointer();
  Report(stream, failure, x.schema, pointer, x.path->place, keyword);
  // In a hidden stream the error just reported can disappear with its branch. The note is a second
  // record of the reference that KeepNotes carries outwards when the branch counts.
  if (x.hidden) Note(stream, {failure, x.schema, keyword, pointer, x.path->place});
}

void LJSONSchemaStreamingValidation::Impl::Note(Stream& stream, LJSONSchemaUnresolvedNote note) {
  // Notes of the root stream are final. In other streams they wait, because it is decided at the
  // close whether the tree walk would have taken that branch.
  if (&stream == &root) {
    validator.NoteUnresolvedReference(note);
    return;
  }
  // Once per reference, as the tree walk notes it: a reference met at every
  // item of a large array keeps one note.
  if (validator.unresolvedReported.count(note.schema)) return;
  for (const LJSONSchemaUnresolvedNote& kept : stream.unresolved)
    if (kept.schema == note.schema) return;
  stream.unresolved.push_back(std::move(note));
}

void LJSONSchemaStreamingValidation::Impl::KeepNotes(Stream& stream, Stream& from) {
  // Going through Note drops a reference that the receiving stream already holds, and passes the
  // note straight to the validator when that stream is the root.
  for (LJSONSchemaUnresolvedNote& note : from.unresolved) Note(stream, std::move(note));
  from.unresolved.clear();
}

void LJSONSchemaStreamingValidation::Impl::EnterReference(Context& x, LJSONSchemaNode* target,
                                                          const Value& value) {
  // The same guard as the tree walk: a target being entered for this value
  // already is a cycle and ends here.
  const auto key = std::make_pair(value.path.get(), static_cast<const LJSONSchemaNode*>(target));
  if (!activeReferences.insert(key).second) return;
  // Further references on the same value are followed inside this call, so the key is needed just
  // until it returns. After that the same target may be entered again, for example from another
  // branch of the schema.
  StartSubStream(x, target, kSchemaGroupNone, value);
  activeReferences.erase(key);
  const Stream& entered = *x.subStreams.back();
  // The first context of the new stream is the target's own, if one was opened. CloseBuffered uses
  // the mark to restore the chain of references for its walk.
  if (!entered.contexts.empty() && entered.contexts.front()->path == value.path)
    entered.contexts.front()->byReference = true;
}

void LJSONSchemaStreamingValidation::Impl::EnterValue(Stream& stream, LJSONSchemaNode* schema,
                                                      const Value& value, const Context* scope) {
  if (!schema || validator.IsStopRequested()) return;
  if (!value.IsContainer()) {
    ValidateScalar(stream, schema, value, scope);
    return;
  }
  // Containers are evaluated here, scalars by the tree walk, which counts
  // them itself. A container's context lives until its value ends, so it
  // counts for more than one evaluation of the tree walk.
  run.stepCounter += kStreamedContainerWeight - 1;
  if (!validator.CountEvaluation(run, schema)) return;
  const int32_t draft = validator.draft;
  std::unique_ptr<Context> context = NewContext();
  // `x` refers to the object on the heap. It stays valid when its owner moves into the list and
  // when entries below make that list grow.
  Context& x = *context;
  x.schema = schema;
  x.scope = scope;
  x.hidden = stream.hides;
  x.path = value.path;
  x.kind = value.kind;
  stream.contexts.push_back(std::move(context));

  if (draft != kSchemaDraft04 && (schema->GetJSONKind() == kJSONNodeKindValue ||
                                  schema->GetValueSubtype() == kJSONValueBoolean)) {
    // A boolean schema has no keywords to judge. With this mark, members and items are not entered
    // and Close stops after the sub-streams, so "false" is reported once for the container and not
    // again for each member.
    x.referenceOnly = true;
    if (schema->GetValueSubtype() == kJSONValueBoolean &&
        EqualsNoCase(schema->GetValueText(), u"false"))
      Report(stream, validator_messages::kFalseSchema, schema, x.path->Pointer(), x.path->place);
    return;
  }
  x.keywords = &KeywordsOf(schema);

  // "unevaluatedProperties" and "unevaluatedItems" read what every other
  // keyword of the schema made of the value's members or items: the value is
  // kept and the tree walk judges the schema on it when it ends. Meanwhile
  // the schema is streamed as well, beside the copy, so that its other
  // keywords are judged even when the value outgrows the room for copies.
  if (draft >= kSchemaDraft2019 &&
      (value.kind == kJSONValueObject ? x.keywords->hasUnevaluatedProperties
                                      : x.keywords->hasUnevaluatedItems)) {
    x.referenceOnly = true;
    x.buffer = std::make_unique<LJSONStreamSubtreeBuffer>();
    // If even the first node does not fit, Drop still records that the copy is missing, so that
    // the close reports it.
    if (!x.buffer->Start(value, bufferedBytes, bufferBound)) x.buffer->Drop(bufferedBytes);
    std::unique_ptr<Stream> copy = NewStream();
    copy->group = kSchemaGroupNone;
    copy->hides = stream.hides;
    EnterStreamedTwin(*copy, schema, value, scope);
    // CloseBuffered expects the twin to be the first sub-stream, and none is started before it in
    // this context.
    x.subStreams.push_back(std::move(copy));
    return;
  }
  EnterKeywords(stream, x, value);
}

// Opens the context as EnterValue does, but goes straight to the keywords. EnterValue would see
// the unevaluated keyword again and start another copy with another twin, without end. The
// evaluation was already counted for the context that holds the copy.
void LJSONSchemaStreamingValidation::Impl::EnterStreamedTwin(Stream& stream,
                                                             LJSONSchemaNode* schema,
                                                             const Value& value,
                                                             const Context* scope) {
  std::unique_ptr<Context> context = NewContext();
  Context& x = *context;
  x.schema = schema;
  x.scope = scope;
  x.hidden = stream.hides;
  x.path = value.path;
  x.kind = value.kind;
  x.keywords = &KeywordsOf(schema);
  stream.contexts.push_back(std::move(context));
  EnterKeywords(stream, x, value);
}

// References and "not" are entered before the type check, because Close judges them even when the
// type fails. The combinators, the enum and const candidates, the member and item keywords and
// "if" come after it and are not started for a value of the wrong type.
void LJSONSchemaStreamingValidation::Impl::EnterKeywords(Stream& stream, Context& x,
                                                         const Value& value) {
  LJSONSchemaNode* schema = x.schema;
  const int32_t draft = validator.draft;
  if (schema->HasKeyword(u"$ref")) {
    const auto& outcome = validator.ReferenceTargetOf(schema, run);
    if (LJSONSchemaNode* target = outcome.target)
      EnterReference(x, target, value);
    else if (!outcome.failure.empty())
      ReportUnresolved(stream, x, outcome.failure, u"$ref");
    // Before 2019-09 the keywords beside "$ref" have no effect. The context then remains just as
    // the holder of the referenced schema's sub-stream.
    if (draft < kSchemaDraft2019) {
      x.referenceOnly = true;
      return;
    }
  }
  // "$recursiveRef" and "$dynamicRef" resolve through the dynamic scope: the
  // schemas open around the value, this one innermost.
  if (draft >= kSchemaDraft2019 &&
      (schema->HasKeyword(u"$recursiveRef") || schema->HasKeyword(u"$dynamicRef"))) {
    // The schemas are entered outermost first and this one last. They are needed for the lookup
    // alone and are left right after it, before the target is entered.
    std::vector<LJSONSchemaNode*> outer;
    for (const Context* at = &x; at; at = at->scope) outer.push_back(at->schema);
    for (auto it = outer.rbegin(); it != outer.rend(); ++it) validator.EnterOuterScope(*it, run);
    std::u16string failure;
    LJSONSchemaNode* target = validator.DynamicReferenceTargetOf(schema, run, failure);
    validator.LeaveOuterScope();
    if (target)
      EnterReference(x, target, value);
    else if (!failure.empty())
      ReportUnresolved(stream, x, failure,
                       draft == kSchemaDraft2019 ? u"$recursiveRef" : u"$dynamicRef");
  }
  if (LJSONSchemaNode* notGroup = schema->GetNotGroup())
    StartSubStream(x, notGroup, kSchemaGroupNot, value);

  {
    // The members have not arrived yet and there is no node for the value. A node of the same kind
    // is enough for the type check. Its finding points at "#" and is moved to the value's pointer
    // below.
    const LJSONNode* shape =
        value.kind == kJSONValueObject ? static_cast<const LJSONNode*>(&objectShape) : &arrayShape;
    LJSONSchemaSubSchemaResult typeResult;
    if (!validator.CheckNodeType(shape, nullptr, *x.keywords, typeResult, false, run)) {
      Rebase(typeResult, value.path->Pointer());
      Add(stream, std::move(typeResult), value.path->place);
      x.typeFailed = true;
      return;
    }
  }

  for (int32_t group : {kSchemaGroupOneOf, kSchemaGroupAnyOf, kSchemaGroupAllOf})
    if (LJSONSchemaNode* node = schema->FindGroup(group))
      for (LJSONSchemaNode* branch : node->GetChildren()) StartSubStream(x, branch, group, value);

  // "enum" goes before "const", and neither exists together with the other in one context: a
  // schema with both is judged here by "enum". Where one of them judges the value, EnterMember and
  // EnterItem do nothing.
  if (LJSONSchemaNode* enumGroup = schema->GetEnumGroup()) {
    x.judgesEnum = true;
    for (const LJSONSchemaNode* item : enumGroup->GetChildren()) {
      Context::Candidate candidate;
      FlattenSchemaValue(item, {}, candidate.expected);
      x.enumCandidates.push_back(std::move(candidate));
    }
  } else if (LJSONSchemaNode* constGroup =
                 draft != kSchemaDraft04 ? schema->GetConstGroup() : nullptr) {
    x.judgesConst = true;
    FlattenSchemaValue(constGroup, {}, x.constExpectation.expected);
  }
  if (x.judgesEnum || x.judgesConst) {
    // Process feeds a context just the values that come after it was opened, so the container's
    // own entry has to be matched here. Without it, that entry would remain expected and no
    // candidate could match.
    MatchCandidates(x, value);  // the value's own entry
  } else if (value.kind == kJSONValueObject) {
    // The parse reports names decoded; the schema keeps them as written.
    x.members = &MemberPlanOf(schema);
    // `requiredFound` is indexed by the position in the plan's list, and `requiredLeft` counts the
    // entries still false. An object without required names needs no list.
    x.requiredLeft = x.members->required.size();
    if (x.requiredLeft) x.requiredFound.assign(x.requiredLeft, false);
    // The schemas of "dependencies" (before 2019-09) or "dependentSchemas"
    // see the whole object; their findings count when the close finds
    // their member.
    LJSONSchemaNode* dependencies = draft < kSchemaDraft2019
                                        ? schema->GetDependenciesGroup()
                                        : schema->FindGroup(kSchemaGroupDependentSchemas);
    if (dependencies && dependencies->GetJSONKind() == kJSONNodeKindObject)
      for (LJSONSchemaNode* entry : dependencies->GetChildren())
        if (entry->GetJSONKind() == kJSONNodeKindObject ||
            (IsBooleanSchema(entry) &&
             (draft == kSchemaDraft06 || draft == kSchemaDraft07 || draft >= kSchemaDraft2019)))
          StartSubStream(x, entry, kSchemaGroupDependencies, value, entry->GetName());
  } else {
    x.checksUnique = x.keywords->uniqueItemsSet && x.keywords->uniqueItems;
    if (x.checksUnique) x.uniqueItem = std::make_unique<LJSONSchemaArrayItemsContentEntry>();
    if (draft >= kSchemaDraft06 && schema->GetContainsGroup()) {
      const bool bounds = draft >= kSchemaDraft2019;
      // From 2019-09 on, a "minContains" of 0 without "maxContains" accepts any number of matches,
      // so the items need not be tried. A negative number means that the keyword is not set.
      x.countsContains = !(bounds && x.keywords->minContains == 0 && x.keywords->maxContains < 0);
    }
  }

  // Whether "if" holds is known when the value has ended, and the values cannot be read a second
  // time. So "then" and "else" are both streamed from the start, and the close uses one of them.
  // Without "if" neither is started.
  if (LJSONSchemaNode* ifGroup = schema->FindGroup(kSchemaGroupIf)) {
    StartSubStream(x, ifGroup, kSchemaGroupIf, value);
    if (LJSONSchemaNode* thenGroup = schema->FindGroup(kSchemaGroupThen))
      StartSubStream(x, thenGroup, kSchemaGroupThen, value);
    if (LJSONSchemaNode* elseGroup = schema->FindGroup(kSchemaGroupElse))
      StartSubStream(x, elseGroup, kSchemaGroupElse, value);
  }
}

const LJSONSchemaStreamMemberPlan& LJSONSchemaStreamingValidation::Impl::MemberPlanOf(
    LJSONSchemaNode* schema) {
  auto [it, added] = memberPlans.try_emplace(schema);
  LJSONSchemaStreamMemberPlan& plan = it->second;
  if (!added) return plan;
  plan.properties = schema->GetPropertiesGroup();
  if (plan.properties)
    for (LJSONSchemaNode* child : plan.properties->GetChildren()) {
      // When two property names decode to the same characters, the first one in the schema is
      // used.
      LJSONSchemaStreamMemberPlan::Member& member =
          plan.members[DecodeJSONStringText(child->GetName())];
      if (!member.property) member.property = child;
    }
  if (validator.draft >= kSchemaDraft06) plan.propertyNames = schema->GetPropertyNamesGroup();
  LJSONSchemaNode* patterns = schema->GetPatternPropertiesGroup();
  if (patterns && patterns->GetJSONKind() == kJSONNodeKindObject)
    for (LJSONSchemaNode* sub : patterns->GetChildren()) {
      LJSONSchemaStreamMemberPlan::Pattern& pattern = plan.patterns.emplace_back();
      pattern.schema = sub;
      pattern.text = DecodedSchemaText(sub->GetName());
      pattern.regex = &run.regexCache->Get(pattern.text);
    }
  plan.additional = schema->GetAdditionalPropertiesGroup();
  plan.hasDependencies = validator.draft < kSchemaDraft2019
                             ? schema->GetDependenciesGroup() != nullptr
                             : schema->FindGroup(kSchemaGroupDependentSchemas) ||
                                   schema->FindGroup(kSchemaGroupDependentRequired);
  // The parse reports names decoded; the schema keeps them as written.
  std::set<std::u16string> required;
  for (const std::u16string& name : KeywordsOf(schema).requiredNames)
    required.insert(DecodedSchemaText(name));
  // The set has removed repeated names and put them in order: ["b","a","b"] gives "a" position 0
  // and "b" position 1. A name that is required but not listed in "properties" gets an entry with
  // no property schema, so such a member still counts as unmatched for "additionalProperties".
  for (const std::u16string& name : required) {
    plan.members[name].required = static_cast<int32_t>(plan.required.size());
    plan.required.push_back(name);
  }
  return plan;
}

void LJSONSchemaStreamingValidation::Impl::EnterMember(Stream& stream, Context& x,
                                                       const Value& value) {
  if (x.referenceOnly || x.typeFailed || x.judgesEnum || x.judgesConst) return;
  const int32_t draft = validator.draft;
  LJSONSchemaNode* schema = x.schema;
  if (!x.members) x.members = &MemberPlanOf(schema);
  const LJSONSchemaStreamMemberPlan& plan = *x.members;
  // The name as written (JSON escapes kept) and the characters it stands
  // for, which every comparison with schema names uses.
  const std::u16string& writtenName = value.path->name;
  std::u16string decodedName;
  const bool escaped = writtenName.find(u'\\') != std::u16string::npos;
  if (escaped) decodedName = DecodeJSONStringText(writtenName);
  const std::u16string& name = escaped ? decodedName : writtenName;
  // A name that occurs twice in the object is counted twice.
  ++x.propertyCount;
  auto known = plan.members.find(name);
  const LJSONSchemaStreamMemberPlan::Member* member =
      known == plan.members.end() ? nullptr : &known->second;
  // The flag is tested so that a repeated member lowers the count once. The count is unsigned and
  // a second decrement could wrap it round.
  if (member && member->required >= 0 && !x.requiredFound[member->required]) {
    x.requiredFound[member->required] = true;
    --x.requiredLeft;
  }
  // The names are read for dependencies alone. An object with many members keeps no list of them
  // otherwise.
  if (plan.hasDependencies) x.namesSeen.insert(name);

  if (LJSONSchemaNode* propertyNames = plan.propertyNames) {
    // The name is judged as a string value of its own, with its escapes kept as they are in other
    // scalar nodes. The first failure stands for the whole name.
    auto nameNode = CreateJSONValueNode(kJSONValueString, nullptr);
    nameNode->valueText = writtenName;
    LJSONSchemaSubSchemaResultList local;
    WalkTree(stream, nameNode.get(), value.path, propertyNames, &x, x.hidden, local);
    for (const LJSONSchemaSubSchemaResult& result : local)
      if (!result.valid) {
        Add(stream, result, value.path->place);
        break;
      }
  }
  // "properties" and the matching patterns all apply to the same member. The additional schema is
  // for a member that none of them matched.
  bool matched = false;
  if (member && member->property) {
    matched = true;
    EnterValue(stream, member->property, value, &x);
  }
  for (const LJSONSchemaStreamMemberPlan::Pattern& entry : plan.patterns) {
    LJSONSchemaNode* sub = entry.schema;
    const std::u16string& pattern = entry.text;
    const LRegexOutcome found = SearchSchemaRegex(*entry.regex, name);
    if (found == LRegexOutcome::Found) {
      matched = true;
      EnterValue(stream, sub, value, &x);
    } else if (found == LRegexOutcome::TooComplex) {
      validator.ReportFinding(true, kSubSchemaMessageWarning,
                              FormatText(validator_messages::kPatternPropertiesTooComplex,
                                         EscapeHTMLText(pattern), EscapeHTMLText(name)),
                              nullptr, sub, nullptr, stream.results, u"patternProperties",
                              u"#" + value.path->Pointer());
      Place(stream.results.back(), value.path->place);
    } else if (found == LRegexOutcome::Failed) {
      Report(stream,
             FormatText(validator_messages::kPatternPropertiesFailed, EscapeHTMLText(pattern),
                        EscapeHTMLText(name)),
             sub, value.path->Pointer(), value.path->place);
    }
  }
  if (matched) return;
  if (LJSONSchemaNode* additional = plan.additional) {
    if (IsBooleanSchema(additional)) {
      // The flag is enough here: the close makes one finding for the object, however many extra
      // members it has.
      if (EqualsNoCase(additional->GetValueText(), u"false")) x.additionalFound = true;
    } else if (draft != kSchemaDraft04 || additional->GetJSONKind() == kJSONNodeKindObject) {
      EnterValue(stream, additional, value, &x);
    }
  }
}

void LJSONSchemaStreamingValidation::Impl::EnterItem(Stream& stream, Context& x,
                                                     const Value& value) {
  if (x.referenceOnly || x.typeFailed || x.judgesEnum || x.judgesConst) return;
  const int32_t draft = validator.draft;
  LJSONSchemaNode* schema = x.schema;
  // The items are counted by this context itself, starting from -1, so the first gets 0 and the
  // close finds the number of items as the last index plus 1.
  const int64_t index = x.lastItemIndex + 1;
  x.lastItemIndex = index;

  if (x.countsContains) {
    // A container item ends when the next item arrives, so its stream is finished here. A scalar
    // is complete at once and is finished right after it was entered. The last item of an array is
    // left to the close.
    FinishContainsItem(stream, x);
    x.containsItem = NewStream();
    x.containsItem->group = kSchemaGroupContains;
    x.containsItem->hides = true;
    EnterValue(*x.containsItem, schema->GetContainsGroup(), value, &x);
    if (!value.IsContainer()) FinishContainsItem(stream, x);
  }

  LJSONSchemaNode* items = schema->GetItemsGroup();
  auto single = [&](const LJSONSchemaNode* node) {
    return node && (node->GetJSONKind() == kJSONNodeKindObject ||
                    (IsBooleanSchema(node) && draft != kSchemaDraft04));
  };
  if (draft >= kSchemaDraft2020) {
    LJSONSchemaNode* prefix = schema->FindGroup(kSchemaGroupPrefixItems);
    // With two entries in "prefixItems", items 0 and 1 take their own schemas and item 2 onwards
    // takes "items".
    if (prefix && prefix->GetJSONKind() == kJSONNodeKindArray &&
        static_cast<size_t>(index) < prefix->GetChildCount()) {
      EnterValue(stream, prefix->GetChildren()[static_cast<size_t>(index)], value, &x);
    } else if (single(items)) {
      EnterValue(stream, items, value, &x);
    }
    return;
  }
  if (!items) return;
  if (single(items)) {
    EnterValue(stream, items, value, &x);
  } else if (items->GetJSONKind() == kJSONNodeKindArray) {
    if (static_cast<size_t>(index) < items->GetChildCount()) {
      EnterValue(stream, items->GetChildren()[static_cast<size_t>(index)], value, &x);
      return;
    }
    // The first item beyond the list is remembered for the close, which makes one finding for it
    // if "additionalItems" is false.
    if (x.firstExtraItem < 0) {
      x.firstExtraItem = index;
      x.firstExtraItemPlace = value.path->place;
    }
    LJSONSchemaNode* additional = schema->GetAdditionalItemsGroup();
    // A literal true or false is judged at the close. A schema object is applied to each extra
    // item now.
    const bool literal = x.keywords->additionalItemsSet ||
                         (additional && additional->GetJSONKind() == kJSONNodeKindValue);
    if (!literal && additional && additional->GetJSONKind() == kJSONNodeKindObject)
      EnterValue(stream, additional, value, &x);
  }
}

void LJSONSchemaStreamingValidation::Impl::FinishContainsItem(Stream& stream, Context& x) {
  // Safe to call twice in a row is what callers count on: the pointer is null after the stream was
  // handed back, so an item is counted once.
  if (!x.containsItem) return;
  // Contexts of a container item may still be open, and their findings are complete after they
  // have closed.
  CloseAll(*x.containsItem);
  // Before 2019-09 the tree walk stops at the first match.
  if (validator.draft >= kSchemaDraft2019 || x.containsMatches == 0)
    KeepNotes(stream, *x.containsItem);
  if (!HasErrorResult(x.containsItem->results)) ++x.containsMatches;
  RecycleStream(std::move(x.containsItem));
}

// Strikes the value's entry off what each candidate still expects. A candidate equals the instance
// when nothing was unexpected and nothing is left at the end: against [1,2], the instance [1]
// leaves the entry of the second item, and [1,2,3] brings one that is not expected. ValueKeywords
// reads both conditions.
void LJSONSchemaStreamingValidation::Impl::MatchCandidates(Context& x, const Value& value) {
  const std::u16string entry = CanonicalEntry(*x.path, value);
  auto match = [&](Context::Candidate& candidate) {
    if (candidate.mismatch) return;
    // An entry that is not expected (an extra member or item, or another
    // value) can never be matched.
    if (candidate.expected.erase(entry) == 0) candidate.mismatch = true;
  };
  for (Context::Candidate& candidate : x.enumCandidates) match(candidate);
  if (x.judgesConst) match(x.constExpectation);
}

void LJSONSchemaStreamingValidation::Impl::CollectUniqueItem(Stream& stream, Context& x,
                                                             const Value& value) {
  if (x.uniqueDecided || x.referenceOnly || x.typeFailed || x.judgesEnum || x.judgesConst) return;
  // The item this value belongs to: the first step below the array.
  const LJSONStreamPathSegment* item = value.path->AncestorAt(x.path->depth + 1);
  const int64_t index = item ? item->index : -1;
  // A new index means that the item before it has ended. Values deeper in the same item have the
  // same index and are added to it.
  if (index != x.uniqueItemIndex) {
    FinishUniqueItem(stream, x);
    x.uniqueItemIndex = index;
    if (item) x.uniqueItemPlace = item->place;
  }
  // Asked again because finishing the previous item may just have settled the keyword.
  if (!x.uniqueDecided)
    x.uniqueItem->values.emplace(value.path->PointerBelow(x.path.get()),
                                 LJSONInstanceValueInfo{value.kind, value.text});
}

void LJSONSchemaStreamingValidation::Impl::FinishUniqueItem(Stream& stream, Context& x) {
  // There is nothing to finish before the first item, after a finding, or when the item was
  // finished before, which its emptied list of values shows. The close can therefore call this
  // without knowing how far the item had come.
  if (x.uniqueItemIndex < 0 || x.uniqueItem->values.empty() || x.uniqueDecided) return;
  const int64_t index = x.uniqueItemIndex;
  x.uniqueItem->digest.clear();
  x.uniqueItem->ComputeContentHash();
  x.uniqueItem->values.clear();
  x.uniqueItem->contentText->Clear();
  const std::u16string itemPath = x.path->Pointer() + FormatText(u"/%d", index);
  if (x.uniqueItem->digest.size() != 32) {
    // An item that cannot be compared leaves the keyword undecided: the
    // document must not pass for unique.
    x.uniqueDecided = true;
    Report(stream,
           FormatText(
               u"uniqueItems could not be checked: the content of item [%d] could not be hashed.",
               index),
           x.schema, itemPath, x.uniqueItemPlace);
    return;
  }
  const std::vector<uint8_t>& digest = x.uniqueItem->digest;
  // One digest and one index are kept per item, not the item's content, so a long array needs
  // little room. When the digest is already there, the entry gives the index of the earlier equal
  // item for the message. The finding ends the check for this array.
  auto [it, added] = x.uniqueDigests.emplace(std::string(digest.begin(), digest.end()), index);
  if (!added) {
    x.uniqueDecided = true;
    Report(stream, FormatText(validator_messages::kUniqueItems, index, it->second), x.schema,
           itemPath, x.uniqueItemPlace);
  }
  // Progress is shown at item 0 and at each 20000th item after it. The sink answers false to end
  // the run.
  if (index % 20000 == 0 && validator.notifySink) {
    validator.notifySink->SetText(FormatText(u"Checking uniqueItems constraint for item [%d] at %s",
                                             index, x.path->Pointer()));
    if (!validator.notifySink->OnValidatorProgress()) validator.RequestStop();
  }
}

std::unique_ptr<LJSONSchemaStreamContext> LJSONSchemaStreamingValidation::Impl::NewContext() {
  if (spareContexts.empty()) return std::make_unique<Context>();
  std::unique_ptr<Context> context = std::move(spareContexts.back());
  spareContexts.pop_back();
  return context;
}

void LJSONSchemaStreamingValidation::Impl::RecycleContext(std::unique_ptr<Context> context) {
  if (!context || spareContexts.size() >= kSpareLimit) return;
  // Cleared when it is put away, so NewContext can hand it out without further work and what it
  // owned is released now.
  context->Reset();
  spareContexts.push_back(std::move(context));
}

std::unique_ptr<LJSONSchemaValidationPathStreamEntry>
LJSONSchemaStreamingValidation::Impl::NewStream() {
  if (spareStreams.empty()) return std::make_unique<Stream>();
  std::unique_ptr<Stream> stream = std::move(spareStreams.back());
  spareStreams.pop_back();
  return stream;
}

void LJSONSchemaStreamingValidation::Impl::RecycleStream(std::unique_ptr<Stream> stream) {
  // Only a stream whose contexts are all closed; emptied as a new stream is,
  // its lists keeping their room.
  if (!stream || !stream->contexts.empty() || spareStreams.size() >= kSpareLimit) return;
  stream->group = 0;
  stream->hides = false;
  stream->stopsAtFirstFailure = false;
  stream->resultsSeen = 0;
  stream->name.clear();
  stream->results.clear();
  stream->unresolved.clear();
  spareStreams.push_back(std::move(stream));
}

void LJSONSchemaStreamingValidation::Impl::CloseBuffered(Stream& stream, Context& x) {
  Stream& twin = *x.subStreams.front();
  // The twin is closed in either case. Its findings may be needed below, and a stream with open
  // contexts cannot be used again.
  CloseAll(twin);
  LJSONStreamSubtreeBuffer& buffer = *x.buffer;
  const std::u16string pointer = x.path->Pointer();
  // When the evaluation bound was passed or a stop requested, no new walk is started, and what the
  // twin found so far is used even if the copy is whole.
  if (buffer.root && !validator.PassedEvaluationBound() && !validator.IsStopRequested()) {
    // The whole value is here: the tree walk's findings are the verdict,
    // and the streamed twin's are dropped.
    LJSONSchemaSubSchemaResultList local;
    // The references that led to this value's schema stay entered for the
    // walk, as in the tree walk: entering one again for the value is a
    // cycle that ends there.
    for (const Context* at = &x; at && at->path == x.path; at = at->scope)
      if (at->byReference) run.activeReferences.emplace_back(buffer.root.get(), at->schema);
    // The depth was measured while the copy grew, so the thread can be chosen before the recursion
    // begins.
    if (buffer.depth < kBufferedWalkDepthOnThisThread) {
      WalkTree(stream, buffer.root.get(), x.path, x.schema, x.scope, x.hidden, local);
    } else {
      // A deep value recurses deeper than this thread's stack may go.
      std::exception_ptr failure;
      auto walk = [&] {
        try {
          WalkTree(stream, buffer.root.get(), x.path, x.schema, x.scope, x.hidden, local);
        } catch (const std::bad_alloc&) {
          failure = std::current_exception();
        }
      };
      // The worker is joined at once, so the run's shared state is used by one thread at a time.
      // If no thread can be started, the walk runs here after all.
      if (auto worker = platform::WorkerThread::Start(walk, kBufferedWalkStackBytes))
        worker->Join();
      else
        walk();
      if (failure) std::rethrow_exception(failure);
    }
    for (LJSONSchemaSubSchemaResult& result : local) {
      LJSONSchemaValidatorDraft4::MakePendingPointers(result);
      Rebase(result, pointer);
      stream.results.push_back(std::move(result));
    }
  } else {
    stream.results.insert(stream.results.end(), std::make_move_iterator(twin.results.begin()),
                          std::make_move_iterator(twin.results.end()));
    KeepNotes(stream, twin);
    if (buffer.dropped) {
      const bool object = x.kind == kJSONValueObject;
      const char16_t* keyword = object ? u"unevaluatedProperties" : u"unevaluatedItems";
      // Bounds from 1048576 bytes on are shown in whole megabytes, with the rest dropped by the
      // shift: 5242880 is shown as 5 MB, and 1000 as 1000 bytes.
      Report(stream,
             FormatText(validator_messages::kNotCheckedInStreamingMode, keyword,
                        bufferBound >= (size_t{1} << 20)
                            ? FormatText(u"%d MB", static_cast<int64_t>(bufferBound >> 20))
                            : FormatText(u"%d bytes", static_cast<int64_t>(bufferBound))),
             x.schema->FindGroup(object ? kSchemaGroupUnevaluatedProperties
                                        : kSchemaGroupUnevaluatedItems),
             pointer, x.path->place, keyword);
    }
  }
  // Gives the copy's bytes back to the budget on both ways through this method; otherwise later
  // values would find less and less room.
  buffer.Drop(bufferedBytes);
  for (auto& sub : x.subStreams) RecycleStream(std::move(sub));
  x.subStreams.clear();
}

void LJSONSchemaStreamingValidation::Impl::CloseAll(Stream& stream) {
  while (!stream.contexts.empty()) Close(stream);
}

// Closing one context: the results of its sub-streams routed by their role,
// then the findings of the keywords that need the whole value, in the order
// the tree walk reports them. A step per member.
class LJSONSchemaStreamingValidation::Impl::CloseRun {
public:
  CloseRun(Impl& impl, Stream& stream, Context& x)
      : impl(impl),
        stream(stream),
        x(x),
        schema(x.schema),
        draft(impl.validator.draft),
        place(x.path->place) {}

  // The sub-streams closed and their results routed: plain ones join the
  // stream, the others wait for their keyword's step. The notes of the
  // branches the tree walk takes go on with the stream: every branch but a
  // "then" or "else" the "if" did not choose, the "anyOf" branches after a
  // passing one before 2019-09, and a dependency whose member is absent.
  void RouteSubStreams() {
    Stream* thenStream = nullptr;
    Stream* elseStream = nullptr;
    bool anyOfPassed = false;
    for (auto& sub : x.subStreams) {
      impl.CloseAll(*sub);
      LJSONSchemaSubSchemaResultList& results = sub->results;
      if (sub->group == kSchemaGroupThen) {
        thenStream = sub.get();
      } else if (sub->group == kSchemaGroupElse) {
        elseStream = sub.get();
      } else if (sub->group == kSchemaGroupDependencies) {
        // A dependency schema was streamed before it was known whether its member would come. Its
        // notes go on if the member was seen.
        if (x.namesSeen.count(DecodedSchemaText(sub->name))) impl.KeepNotes(stream, *sub);
      } else if (sub->group == kSchemaGroupAnyOf && draft < kSchemaDraft2019) {
        // The flag is changed after the notes were kept, so the first passing branch still hands
        // on its own. This works because the branches were started, and are met here, in schema
        // order.
        if (!anyOfPassed) impl.KeepNotes(stream, *sub);
        anyOfPassed = anyOfPassed || !HasErrorResult(results);
      } else {
        impl.KeepNotes(stream, *sub);
      }
      // Routing moves the results out of the sub-stream, so the tests on them above have to come
      // first.
      Route(*sub);
    }
    // This has to wait for the end of the loop, when the results of "if" are in place. The pointer
    // stays null when the chosen branch does not exist.
    if (Stream* chosen = HasErrorResult(ifList) ? elseStream : thenStream)
      impl.KeepNotes(stream, *chosen);
    for (auto& sub : x.subStreams) impl.RecycleStream(std::move(sub));
    x.subStreams.clear();
  }

  void Not() {
    // The value violates "not" when its schema found no error.
    if (LJSONSchemaNode* notGroup = schema->GetNotGroup())
      if (!HasErrorResult(notList))
        impl.Report(stream, validator_messages::kNotViolated, notGroup, Pointer(), place);
  }

  // "oneOf", "anyOf" and "allOf", from the summaries of their branches.
  void Compositions() {
    if (LJSONSchemaNode* oneOf = schema->GetOneOfGroup()) {
      LJSONSchemaSubSchemaResultList& all = branches[kSchemaGroupOneOf];
      LJSONSchemaSubSchemaResultList valid, invalid;
      LJSONSchemaValidatorDraft4::SplitSubSchemaResults(all, valid, invalid);
      // With three branches of which two pass, the message gets 2 and 3. The failures of the
      // branches are attached when none passed; with too many passing they would explain nothing.
      if (!validator_messages::OneOfHolds(valid.size()))
        impl.Report(stream,
                    FormatText(validator_messages::kOneOfCount, static_cast<int64_t>(valid.size()),
                               static_cast<int64_t>(all.size())),
                    oneOf, Pointer(), place, {}, valid.empty() ? &invalid : nullptr);
    }
    if (LJSONSchemaNode* anyOf = schema->GetAnyOfGroup()) {
      LJSONSchemaSubSchemaResultList& all = branches[kSchemaGroupAnyOf];
      LJSONSchemaSubSchemaResultList valid, invalid;
      LJSONSchemaValidatorDraft4::SplitSubSchemaResults(all, valid, invalid);
      if (!validator_messages::AnyOfHolds(valid.size())) {
        std::u16string text =
            FormatText(validator_messages::kAnyOfNone, static_cast<int64_t>(all.size()));
        // The text is extended with the failure of each branch, and the same results are attached
        // as nested ones.
        for (const LJSONSchemaSubSchemaResult& result : invalid)
          LJSONSchemaValidatorDraft4::AppendSubSchemaFailure(text, result);
        impl.Report(stream, text, anyOf, Pointer(), place, {}, &invalid);
      }
    }
    if (LJSONSchemaNode* allOf = schema->GetAllOfGroup()) {
      LJSONSchemaSubSchemaResultList& all = branches[kSchemaGroupAllOf];
      LJSONSchemaSubSchemaResultList valid, invalid;
      LJSONSchemaValidatorDraft4::SplitSubSchemaResults(all, valid, invalid);
      if (!validator_messages::AllOfHolds(valid.size(), all.size())) {
        std::u16string text =
            FormatText(validator_messages::kAllOfCount, static_cast<int64_t>(valid.size()),
                       static_cast<int64_t>(all.size()));
        for (const LJSONSchemaSubSchemaResult& result : invalid)
          LJSONSchemaValidatorDraft4::AppendSubSchemaFailure(text, result);
        impl.Report(stream, text, allOf, Pointer(), place, {}, &invalid);
      }
    }
  }

  // "enum" or "const" where they judge the value, else the keywords of its
  // kind.
  void ValueKeywords() {
    // A candidate whose entries were all struck off, with nothing unexpected in between, equals
    // the value. One such candidate is enough.
    if (x.judgesEnum) {
      bool found = false;
      for (const Context::Candidate& candidate : x.enumCandidates)
        if (!candidate.mismatch && candidate.expected.empty()) found = true;
      if (!found)
        impl.Report(stream, u"Value \"\" not found in enum array.", schema->GetEnumGroup(),
                    Pointer(), place);
    } else if (x.judgesConst) {
      if (x.constExpectation.mismatch || !x.constExpectation.expected.empty())
        impl.Report(stream, validator_messages::kConstMismatch, schema->GetConstGroup(), Pointer(),
                    place);
    } else if (x.kind == kJSONValueObject) {
      ObjectKeywords();
    } else {
      ArrayKeywords();
    }
  }

  // The failures of the branch "if" chose.
  void Conditional() {
    if (!schema->FindGroup(kSchemaGroupIf)) return;
    // An "if" without errors chooses "then". The list is empty when the chosen keyword is missing,
    // and the value passes.
    const LJSONSchemaSubSchemaResultList& chosen = HasErrorResult(ifList) ? elseList : thenList;
    for (const LJSONSchemaSubSchemaResult& result : chosen)
      if (!result.valid) stream.results.push_back(result);
  }

private:
  // The value's pointer, made once and only when a finding names it.
  const std::u16string& Pointer() {
    if (!pointerMade) pointerText = x.path->Pointer();
    pointerMade = true;
    return pointerText;
  }

  void Route(Stream& sub) {
    LJSONSchemaSubSchemaResultList& results = sub.results;
    switch (sub.group) {
      case kSchemaGroupNone:
        // References and streamed twins apply to the value directly, so their findings are the
        // stream's own.
        stream.results.insert(stream.results.end(), std::make_move_iterator(results.begin()),
                              std::make_move_iterator(results.end()));
        break;
      case kSchemaGroupNot:
        notList = std::move(results);
        break;
      case kSchemaGroupIf:
        ifList = std::move(results);
        break;
      case kSchemaGroupThen:
        thenList = std::move(results);
        break;
      case kSchemaGroupElse:
        elseList = std::move(results);
        break;
      case kSchemaGroupDependencies:
        // The key is the name as the schema writes it. Dependencies looks the results up by the
        // same spelling.
        dependencies[sub.name] = std::move(results);
        break;
      default:
        if (IsBranchGroup(sub.group)) {
          // A branch counts by its first failure, or as a pass.
          LJSONSchemaSubSchemaResult summary;
          summary.instancePointer = u"#" + Pointer();
          Place(summary, place);
          for (const LJSONSchemaSubSchemaResult& result : results)
            if (!result.valid) {
              summary = result;
              break;
            }
          branches[sub.group].push_back(std::move(summary));
        }
        break;
    }
  }

  void ObjectKeywords() {
    const LJSONSchemaWalkContext& keywords = *x.keywords;
    // The names that are still missing go into one finding, in the order of the plan, such as "[a,
    // b]". A list longer than its opening bracket shows that a separator is due.
    if (x.requiredLeft > 0 && x.members) {
      std::u16string list = u"[";
      for (size_t i = 0; i < x.members->required.size(); ++i) {
        if (x.requiredFound[i]) continue;
        if (list.size() > 1) list += u", ";
        list += EscapeHTMLText(x.members->required[i]);
      }
      list += u"]";
      impl.Report(stream, validator_messages::kRequiredMissing + list, schema, Pointer(), place,
                  u"required");
    }
    if (x.additionalFound)
      impl.Report(stream, validator_messages::kAdditionalPropertiesFalse,
                  schema->GetAdditionalPropertiesGroup(), Pointer(), place);
    Dependencies();
    const int64_t count = x.propertyCount;
    // The lower bound matters when it is above 0, and a negative upper bound means that none is
    // set.
    if (keywords.minProperties > 0 && count < keywords.minProperties)
      impl.Report(stream,
                  FormatText(validator_messages::kMinProperties, count, keywords.minProperties),
                  schema, Pointer(), place, u"minProperties");
    if (keywords.maxProperties >= 0 && count > keywords.maxProperties)
      impl.Report(stream,
                  FormatText(validator_messages::kMaxProperties, count, keywords.maxProperties),
                  schema, Pointer(), place, u"maxProperties");
  }

  // "dependencies" before 2019-09; "dependentSchemas", then
  // "dependentRequired" from then on, as the tree walk takes them.
  void Dependencies() {
    LJSONSchemaNode* dependencyGroups[2] = {};
    if (draft < kSchemaDraft2019) {
      dependencyGroups[0] = schema->GetDependenciesGroup();
    } else {
      dependencyGroups[0] = schema->FindGroup(kSchemaGroupDependentSchemas);
      dependencyGroups[1] = schema->FindGroup(kSchemaGroupDependentRequired);
    }
    for (LJSONSchemaNode* group : dependencyGroups) {
      if (!group || group->GetJSONKind() != kJSONNodeKindObject) continue;
      const int32_t kind = group->GetKeywordGroup();
      for (LJSONSchemaNode* entry : group->GetChildren()) {
        if (x.namesSeen.count(DecodedSchemaText(entry->GetName())) == 0) continue;
        // The array form lists the members that must be present too, and each missing one gives a
        // finding of its own. An array under "dependentSchemas" is passed over.
        if (entry->GetJSONKind() == kJSONNodeKindArray) {
          if (kind == kSchemaGroupDependentSchemas) continue;
          for (const LJSONSchemaNode* item : entry->GetChildren())
            if (x.namesSeen.count(DecodedSchemaText(item->GetValueText())) == 0)
              impl.Report(stream,
                          FormatText(validator_messages::kDependencyMissing,
                                     EscapeHTMLText(DecodedSchemaText(item->GetValueText()))),
                          group, Pointer(), place);
        } else if (kind != kSchemaGroupDependentRequired) {
          // These results were gathered while the object streamed by. They are used now that the
          // entry's own member is known to be present.
          for (const LJSONSchemaSubSchemaResult& result : dependencies[entry->GetName()])
            if (!result.valid) stream.results.push_back(result);
        }
      }
    }
  }

  void ArrayKeywords() {
    const LJSONSchemaWalkContext& keywords = *x.keywords;
    const int64_t count = x.lastItemIndex + 1;
    if (keywords.minItems > 0 && count < keywords.minItems)
      impl.Report(stream, FormatText(validator_messages::kMinItems, count, keywords.minItems),
                  schema, Pointer(), place, u"minItems");
    if (keywords.maxItems >= 0 && count > keywords.maxItems)
      impl.Report(stream, FormatText(validator_messages::kMaxItems, count, keywords.maxItems),
                  schema, Pointer(), place, u"maxItems");
    if (x.firstExtraItem >= 0) {
      LJSONSchemaNode* additional = schema->GetAdditionalItemsGroup();
      const bool literal = keywords.additionalItemsSet ||
                           (additional && additional->GetJSONKind() == kJSONNodeKindValue);
      // The literal comes from the filled keywords if they have it, else from the node's text,
      // where "1" counts as true as well.
      const bool literalTrue =
          keywords.additionalItemsSet
              ? keywords.additionalItems
              : (additional && (EqualsNoCase(additional->GetValueText(), u"true") ||
                                additional->GetValueText() == u"1"));
      if (literal && !literalTrue)
        impl.Report(stream, validator_messages::kAdditionalItems, additional ? additional : schema,
                    Pointer() + FormatText(u"/%d", x.firstExtraItem), x.firstExtraItemPlace);
    }
    // No further item arrives to end the last one, so it is finished here. Without this call a
    // duplicate in the last position would go unnoticed.
    if (x.checksUnique) impl.FinishUniqueItem(stream, x);
    if (x.countsContains) Contains(keywords);
  }

  // "contains", and its bounds from 2019-09 on.
  void Contains(const LJSONSchemaWalkContext& keywords) {
    impl.FinishContainsItem(stream, x);
    const bool bounds = draft >= kSchemaDraft2019;
    const int32_t minContains = bounds ? keywords.minContains : -1;
    const int32_t maxContains = bounds ? keywords.maxContains : -1;
    LJSONSchemaNode* contains = schema->GetContainsGroup();
    const int64_t matches = x.containsMatches;
    // Without "minContains" at least one match is needed; a "minContains" of 0 lifts that. With
    // "minContains" 2 and no match there are two findings, this one and the one for the count.
    if (matches == 0 && (!bounds || minContains != 0))
      impl.Report(stream, validator_messages::kNoContainsMatch, contains, Pointer(), place);
    if (minContains >= 0 && matches < minContains)
      impl.Report(stream, FormatText(validator_messages::kMinContains, matches, minContains),
                  contains, Pointer(), place);
    if (maxContains >= 0 && matches > maxContains)
      impl.Report(stream, FormatText(validator_messages::kMaxContains, matches, maxContains),
                  contains, Pointer(), place);
  }

  Impl& impl;
  Stream& stream;
  Context& x;
  LJSONSchemaNode* const schema;
  const int32_t draft;
  const LJSONStreamPlace& place;
  // The sub-streams' results by role.
  std::map<int32_t, LJSONSchemaSubSchemaResultList> branches;
  LJSONSchemaSubSchemaResultList notList, ifList, thenList, elseList;
  std::map<std::u16string, LJSONSchemaSubSchemaResultList> dependencies;
  std::u16string pointerText;
  bool pointerMade = false;
};

void LJSONSchemaStreamingValidation::Impl::Close(Stream& stream) {
  // The context goes back to the run's spares on every way out.
  struct Recycle {
    Impl& impl;
    std::unique_ptr<Context> owned;
    // The owner is declared before the CloseRun, so it is destroyed after it, and the references
    // the CloseRun holds into the context stay good to the end.
    ~Recycle() { impl.RecycleContext(std::move(owned)); }
  } recycle{*this, std::move(stream.contexts.back())};
  // The slot is empty after the move and is removed before any work starts, so the stream's last
  // context is again the one that was opened before this one.
  stream.contexts.pop_back();
  Context& x = *recycle.owned;
  if (!x.schema) return;
  if (x.buffer) {
    CloseBuffered(stream, x);
    return;
  }
  // A run that passed its bound on node evaluations composes nothing more
  // from the streams it left: the bound's finding is its verdict.
  if (validator.PassedEvaluationBound()) {
    // The sub-streams are still closed, which hands their contexts back, but their results go no
    // further.
    for (auto& sub : x.subStreams) CloseAll(*sub);
    return;
  }
  CloseRun close(*this, stream, x);
  // Must come first: the steps after it read the lists that it fills. A context that just holds a
  // reference is done at this point, and one whose type failed is done after "not", which matches
  // what EnterKeywords started for it.
  close.RouteSubStreams();
  if (x.referenceOnly) return;
  close.Not();
  if (x.typeFailed) return;
  close.Compositions();
  close.ValueKeywords();
  close.Conditional();
  if (validator.notifySink && !validator.notifySink->OnValidatorProgress()) validator.RequestStop();
}
