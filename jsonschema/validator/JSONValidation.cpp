#include "jsonschema/validator/JSONValidation.h"

#include <cstdint>
#include <exception>
#include <new>

#include "foundation/DocumentLoader.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/MarkupEscape.h"
#include "foundation/MemoryShortage.h"
#include "foundation/TextFormat.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONNode.h"
#include "json/JSONNumberValue.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/StreamingValidation.h"

namespace {

// Keywords whose value is a count: a non-negative integer by value (1e3 and
// 10.0 are counts, 1.5 and -1 are not).
constexpr const char16_t* kCountKeywords[] = {
    u"maxLength",     u"minLength",     u"maxItems",    u"minItems",
    u"maxProperties", u"minProperties", u"maxContains", u"minContains",
};

// Keywords whose value the meta-schemas require to be an array or an object.
// The loader keeps a member of another kind as an unknown member, so it
// would silently take no part in validation.
struct LKeywordShape {
  const char16_t* keyword;
  int32_t jsonKind;
  const char16_t* shape;
};
constexpr LKeywordShape kKeywordShapes[] = {
    {u"required", kJSONNodeKindArray, u"an array of strings"},
    {u"enum", kJSONNodeKindArray, u"an array"},
    {u"allOf", kJSONNodeKindArray, u"an array of schemas"},
    {u"anyOf", kJSONNodeKindArray, u"an array of schemas"},
    {u"oneOf", kJSONNodeKindArray, u"an array of schemas"},
    {u"properties", kJSONNodeKindObject, u"an object of schemas"},
    {u"patternProperties", kJSONNodeKindObject, u"an object of schemas"},
    {u"definitions", kJSONNodeKindObject, u"an object of schemas"},
    {u"$defs", kJSONNodeKindObject, u"an object of schemas"},
    {u"dependentSchemas", kJSONNodeKindObject, u"an object of schemas"},
    {u"dependentRequired", kJSONNodeKindObject, u"an object of string arrays"},
};

// Keywords whose value is one scalar of given kinds (bits of the value
// subtypes). The loader stores any scalar of them and keeps an object or an
// array as an unknown member: either way the keyword would do nothing, or
// something the schema never said.
constexpr uint32_t KindBit(int32_t subtype) {
  return 1u << subtype;
}
constexpr uint32_t kStringKind = KindBit(kJSONValueString);
constexpr uint32_t kNumberKind = KindBit(kJSONValueInteger) | KindBit(kJSONValueDouble);
constexpr uint32_t kBooleanKind = KindBit(kJSONValueBoolean);

struct LScalarKeyword {
  const char16_t* keyword;
  uint32_t kinds;
  const char16_t* shape;
};
constexpr LScalarKeyword kScalarKeywords[] = {
    {u"pattern", kStringKind, u"a string"},
    {u"format", kStringKind, u"a string"},
    {u"$ref", kStringKind, u"a string"},
    {u"title", kStringKind, u"a string"},
    {u"description", kStringKind, u"a string"},
    {u"minimum", kNumberKind, u"a number"},
    {u"maximum", kNumberKind, u"a number"},
    // Draft 4 takes booleans, the later drafts numbers; both are read.
    {u"exclusiveMinimum", kNumberKind | kBooleanKind, u"a number or a boolean"},
    {u"exclusiveMaximum", kNumberKind | kBooleanKind, u"a number or a boolean"},
    {u"multipleOf", kNumberKind, u"a number greater than 0"},
    {u"uniqueItems", kBooleanKind, u"a boolean"},
    // Draft 4 stores a boolean "additionalItems" as a scalar.
    {u"additionalItems", kBooleanKind, u"a schema or a boolean"},
};

// Keyword groups whose members or items must each be a schema, and those
// that are one schema themselves.
constexpr int32_t kSchemaMapGroups[] = {kSchemaGroupProperties, kSchemaGroupPatternProperties,
                                        kSchemaGroupDefinitions, kSchemaGroupDependentSchemas};
constexpr int32_t kSchemaListGroups[] = {kSchemaGroupAllOf, kSchemaGroupAnyOf, kSchemaGroupOneOf,
                                         kSchemaGroupPrefixItems, kSchemaGroupItems};
constexpr int32_t kSingleSchemaGroups[] = {kSchemaGroupItems,
                                           kSchemaGroupAdditionalProperties,
                                           kSchemaGroupAdditionalItems,
                                           kSchemaGroupNot,
                                           kSchemaGroupContains,
                                           kSchemaGroupPropertyNames,
                                           kSchemaGroupIf,
                                           kSchemaGroupThen,
                                           kSchemaGroupElse,
                                           kSchemaGroupUnevaluatedItems,
                                           kSchemaGroupUnevaluatedProperties,
                                           kSchemaGroupContentSchema};
// Keywords of those single schemas: a value that is neither object nor
// boolean leaves them an unknown member.
constexpr const char16_t* kSingleSchemaKeywords[] = {u"items",
                                                     u"additionalProperties",
                                                     u"additionalItems",
                                                     u"not",
                                                     u"contains",
                                                     u"propertyNames",
                                                     u"if",
                                                     u"then",
                                                     u"else",
                                                     u"unevaluatedItems",
                                                     u"unevaluatedProperties",
                                                     u"contentSchema"};

template <typename List, typename Value>
bool IsOneOf(const List& list, const Value& value) {
  for (const auto& item : list)
    if (item == value) return true;
  return false;
}

// A schema is an object or a boolean.
bool IsSchemaValue(const LJSONSchemaNode* node) {
  return node->GetJSONKind() == kJSONNodeKindObject ||
         (node->GetJSONKind() == kJSONNodeKindValue &&
          node->GetValueSubtype() == kJSONValueBoolean);
}

void AddSchemaError(const LJSONSchemaNode* node, std::u16string_view keyword,
                    std::u16string message, LJSONSchemaSubSchemaResultList& out) {
  LJSONSchemaSubSchemaResult result;
  result.valid = false;
  result.keyword = std::u16string(keyword);
  node->BuildSchemaPointer(result.schemaPointer);
  result.schemaDocument = node->GetRootSchemaPath();
  result.instancePointer = u"#";
  result.messages.emplace_back(kSubSchemaMessageError, std::move(message));
  out.push_back(std::move(result));
}

// Type names the meta-schemas do not know, and keywords of a fixed shape
// given another one ({"type":"integr"}, {"required":"a"}): the schema
// cannot mean what it says, so no instance is reported valid against it.
void CheckNodeKeywordShapes(const LJSONSchemaNode* node, LJSONSchemaSubSchemaResultList& out) {
  if (!node->IsSchemaPosition()) return;
  for (const std::u16string& name : node->GetUnknownTypeNames())
    AddSchemaError(node, u"type",
                   FormatText(u"Schema error: \"%s\" is not a type name; \"type\" takes "
                              u"\"array\", \"boolean\", \"integer\", \"null\", \"number\", "
                              u"\"object\" or \"string\", or an array of them",
                              EscapeHTMLText(name)),
                   out);
  for (const LScalarKeyword& scalar : kScalarKeywords) {
    auto it = node->GetKeywords().find(scalar.keyword);
    if (it == node->GetKeywords().end()) continue;
    const LJSONSchemaKeywordValue& value = it->second;
    const bool kindTaken =
        value.kind >= 0 && value.kind < 32 && (scalar.kinds & KindBit(value.kind));
    const bool positive = scalar.keyword != std::u16string_view(u"multipleOf") ||
                          CompareJSONNumberTexts(value.text, u"0").value_or(0) > 0;
    if (kindTaken && positive) continue;
    AddSchemaError(node, scalar.keyword,
                   FormatText(u"Schema error: the value of \"%s\" must be %s, not %s",
                              scalar.keyword, scalar.shape, EscapeHTMLText(value.text)),
                   out);
  }
  for (const LJSONSchemaNode* child : node->GetChildren()) {
    const int32_t group = child->GetKeywordGroup();
    if (group == kSchemaGroupNone) {
      for (const LKeywordShape& shape : kKeywordShapes) {
        if (child->GetName() != shape.keyword || child->GetJSONKind() == shape.jsonKind) continue;
        AddSchemaError(
            node, shape.keyword,
            FormatText(u"Schema error: the value of \"%s\" must be %s", shape.keyword, shape.shape),
            out);
      }
      for (const LScalarKeyword& scalar : kScalarKeywords)
        if (child->GetName() == scalar.keyword)
          AddSchemaError(node, scalar.keyword,
                         FormatText(u"Schema error: the value of \"%s\" must be %s", scalar.keyword,
                                    scalar.shape),
                         out);
      for (const char16_t* keyword : kSingleSchemaKeywords)
        if (child->GetName() == keyword)
          AddSchemaError(
              node, keyword,
              FormatText(u"Schema error: the value of \"%s\" must be a schema (an object "
                         u"or a boolean)",
                         keyword),
              out);
      continue;
    }
    const std::u16string keyword = child->GetKeywordName();
    const bool list = child->GetJSONKind() == kJSONNodeKindArray;
    if (group == kSchemaGroupRequired && list) {
      int index = 0;
      for (const LJSONSchemaNode* item : child->GetChildren()) {
        if (item->GetJSONKind() != kJSONNodeKindValue ||
            item->GetValueSubtype() != kJSONValueString)
          AddSchemaError(
              node, keyword,
              FormatText(u"Schema error: item %d of \"required\" must be a string", index), out);
        ++index;
      }
    } else if (IsOneOf(kSchemaMapGroups, group) && child->GetJSONKind() == kJSONNodeKindObject) {
      for (const LJSONSchemaNode* member : child->GetChildren())
        if (!IsSchemaValue(member))
          AddSchemaError(node, keyword,
                         FormatText(u"Schema error: the value of \"%s\" in \"%s\" must be a schema "
                                    u"(an object or a boolean)",
                                    EscapeHTMLText(member->GetName()), keyword),
                         out);
    } else if (IsOneOf(kSchemaListGroups, group) && list) {
      if (child->GetChildren().empty() && group != kSchemaGroupItems &&
          group != kSchemaGroupPrefixItems)
        AddSchemaError(node, keyword,
                       FormatText(u"Schema error: the value of \"%s\" must be a non-empty array of "
                                  u"schemas",
                                  keyword),
                       out);
      int index = 0;
      for (const LJSONSchemaNode* item : child->GetChildren()) {
        if (!IsSchemaValue(item))
          AddSchemaError(
              node, keyword,
              FormatText(u"Schema error: item %d of \"%s\" must be a schema (an object or "
                         u"a boolean)",
                         index, keyword),
              out);
        ++index;
      }
    } else if (IsOneOf(kSingleSchemaGroups, group) && !list && !IsSchemaValue(child)) {
      AddSchemaError(
          node, keyword,
          FormatText(u"Schema error: the value of \"%s\" must be a schema (an object or a "
                     u"boolean)",
                     keyword),
          out);
    }
  }
}

void CheckNodeKeywordValues(const LJSONSchemaNode* node, LJSONSchemaSubSchemaResultList& out) {
  // Values, not schemas, stand below these groups.
  switch (node->GetKeywordGroup()) {
    case kSchemaGroupEnum:
    case kSchemaGroupConst:
    case kSchemaGroupDefault:
    case kSchemaGroupExamples:
      return;
    default:
      break;
  }
  for (const char16_t* keyword : kCountKeywords) {
    auto it = node->GetKeywords().find(keyword);
    if (it == node->GetKeywords().end()) continue;
    const LJSONSchemaKeywordValue& value = it->second;
    const bool number = value.kind == kJSONValueInteger || value.kind == kJSONValueDouble;
    if (number && ReadJSONCountText(value.text)) continue;
    LJSONSchemaSubSchemaResult result;
    result.valid = false;
    result.keyword = keyword;
    node->BuildSchemaPointer(result.schemaPointer);
    result.schemaDocument = node->GetRootSchemaPath();
    result.instancePointer = u"#";
    result.messages.emplace_back(
        kSubSchemaMessageError,
        FormatText(u"Schema error: the value of \"%s\" must be a non-negative integer, not %s",
                   keyword, EscapeHTMLText(value.text)));
    out.push_back(std::move(result));
  }
  CheckNodeKeywordShapes(node, out);
  for (const LJSONSchemaNode* child : node->GetChildren()) CheckNodeKeywordValues(child, out);
}

void AddResultList(const LJSONSchemaSubSchemaResultList& list, LValidateResults& results,
                   bool& hasError, bool withPlaces = false) {
  for (const LJSONSchemaSubSchemaResult& result : list)
    result.AddToResults(hasError, results, withPlaces);
}

void PrepareValidator(LJSONSchemaValidatorDraft4& validator, const LJSONValidationSetup& setup) {
  validator.SetRootSchema(setup.schema.get(), setup.draft, setup.sets);
  validator.SetSchemaPool(setup.pool);
  validator.SetNotifySink(setup.notify);
  validator.SetOptionFlags(setup.optionFlags);
}

std::unique_ptr<LJSONValidatorResults> MakeResults(const LJSONValidationSetup& setup) {
  auto results = std::make_unique<LJSONValidatorResults>();
  results->path = setup.documentPath;
  if (setup.schema) results->schemaPath = setup.schema->GetRootSchemaPath();
  return results;
}

}  // namespace

std::shared_ptr<LJSONSchemaNode> LoadJSONSchemaFromLocation(std::u16string_view location,
                                                            LDocumentLoader* loader,
                                                            LJSONSchemaReferenceSets& sets,
                                                            std::u16string& error) {
  std::u16string text;
  if (!LoadMetaSchemaText(location, text, error)) {
    if (!error.empty()) return nullptr;
    if (!loader) {
      error = u"No loader for the schema " + std::u16string(location);
      return nullptr;
    }
    if (!loader->LoadDocument(location, text, error, false, 0)) {
      if (error.empty()) error = u"The schema could not be read: " + std::u16string(location);
      return nullptr;
    }
  }
  return LoadJSONSchemaFromText(text, location, sets, error);
}

void CheckSchemaKeywordValues(const LJSONSchemaNode* root, LJSONSchemaSubSchemaResultList& out) {
  if (root) CheckNodeKeywordValues(root, out);
}

namespace {

// Adds the schema's own faults: those the setup lends, else found now.
void AddSchemaFindings(const LJSONValidationSetup& setup, LValidateResults& results,
                       bool& hasError) {
  if (setup.ownFindings) {
    AddResultList(*setup.ownFindings, results, hasError);
    return;
  }
  LJSONSchemaSubSchemaResultList found;
  CheckSchemaKeywordValues(setup.schema.get(), found);
  AddResultList(found, results, hasError);
}

}  // namespace

namespace {

// The tree sink, noting a raw control character inside a string: the tree
// takes it, the syntax check reports it.
class LTreeSinkNotingControls final : public LJSON_ANTLR_InterfaceImpl {
public:
  using LJSON_ANTLR_InterfaceImpl::LJSON_ANTLR_InterfaceImpl;
  void OnString(const char16_t* text, const LJSONParsePosition* pos) override {
    if (!rawControl)
      for (const char16_t c : EventText(text, pos))
        if (c < 32) {
          rawControl = true;
          break;
        }
    LJSON_ANTLR_InterfaceImpl::OnString(text, pos);
  }
  bool rawControl = false;
};

// ParseJSONTextToTree with strict numbers, telling of raw control characters.
std::unique_ptr<LJSONNodeDoc> ParseTreeNotingControls(std::u16string_view text, bool& wellFormed,
                                                      bool& rawControl) {
  LMemChunkBuffer buffer;
  LTreeSinkNotingControls sink(&buffer);
  sink.buildsTree = true;
  if (!sink.rootDocument) return nullptr;
  if (!ParseJSONTextWithSink(text, &sink, kStrictNumbers, kWithLexerErrors)) return nullptr;
  wellFormed = !sink.HasError();
  rawControl = sink.rawControl;
  return sink.TakeRootDocument();
}

// Converts the findings of a streaming or tree run as they come and passes them on.
class LStreamFindingsConverter : public LJSONSchemaStreamingFindingsTarget {
public:
  LStreamFindingsConverter(LJSONStreamFindingSink& sink, bool withPlaces)
      : sink_(sink), withPlaces_(withPlaces) {}

  void TakeStreamFindings(LJSONSchemaSubSchemaResultList& findings) override {
    Pass(findings, hasError);
  }
  void Pass(const LJSONSchemaSubSchemaResultList& findings, bool& errorFound) {
    LValidateResults converted;
    AddResultList(findings, converted, errorFound, withPlaces_);
    if (!converted.findings.empty()) sink_.OnStreamFindings(converted.findings);
  }

  bool hasError = false;  // an error finding was passed

private:
  LJSONStreamFindingSink& sink_;
  bool withPlaces_;
};

}  // namespace

std::unique_ptr<LJSONValidatorResults> ValidateJSONTree(LJSONSchemaValidatorDraft4& validator,
                                                        std::u16string_view text,
                                                        const LJSONValidationSetup& setup,
                                                        LJSONStreamFindingSink* sink) {
  std::unique_ptr<LJSONValidatorResults> results = MakeResults(setup);
  if (!setup.schema) return results;

  // The syntax check reports every syntax error once, and raw control
  // characters inside strings, which the tree builder accepts. A text the
  // tree took whole without such a character has nothing for it to report,
  // so it reads only the other texts; its findings come first.
  const std::uint64_t shortages = MemoryShortageCount();
  bool parsedWellFormed = false;
  bool rawControl = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseTreeNotingControls(text, parsedWellFormed, rawControl);
  std::unique_ptr<LJSONValidatorResults> syntax;
  if (!tree || !parsedWellFormed || rawControl)
    syntax = CheckJSONTextWellFormed(text, setup.documentPath, false, nullptr);
  const bool syntaxClean = !syntax || syntax->wellFormed;
  // A parse cut short by a lack of memory says nothing about the instance.
  if (MemoryShortageCount() != shortages) throw std::bad_alloc();
  if (setup.syntaxOnlyWhenBroken && syntax && !syntax->wellFormed) {
    syntax->wellFormedMode = false;
    syntax->done = true;
    syntax->valid = false;
    return syntax;
  }
  if (syntax)
    for (auto& finding : syntax->findings) results->AddFinding(std::move(finding));
  if (!tree) {
    results->general = u"Error on parsing JSON instance.";
    return results;
  }
  const bool wellFormed = syntaxClean && parsedWellFormed;

  bool hasError = false;
  AddSchemaFindings(setup, *results, hasError);

  PrepareValidator(validator, setup);
  std::unique_ptr<LStreamFindingsConverter> converter;
  if (sink) converter = std::make_unique<LStreamFindingsConverter>(*sink, setup.findingPlaces);
  validator.SetTreeFindingsTarget(converter.get());
  LJSONSchemaSubSchemaResultList list;
  LValidationFixList noFixes;
  try {
    validator.Validate(tree.get(), setup.loader, list, setup.generateFixes,
                       setup.fixes ? *setup.fixes : noFixes);
  } catch (...) {
    validator.SetTreeFindingsTarget(nullptr);
    throw;
  }
  validator.SetTreeFindingsTarget(nullptr);
  // A stop of the validator's own bound is a verdict; any other stop leaves
  // the run undone.
  const bool bounded = validator.PassedEvaluationBound();
  if (validator.IsStopRequested() && !bounded) return results;
  bool extraError = false;
  if (converter) {
    hasError = hasError || converter->hasError;
    converter->Pass(validator.GetExtraResults(), extraError);
  } else {
    AddResultList(list, *results, hasError, setup.findingPlaces);
    AddResultList(validator.GetExtraResults(), *results, extraError, setup.findingPlaces);
  }
  // An error of the run itself (an unresolvable reference whose failure a
  // combinator hid, the evaluation bound) leaves the instance not valid.
  hasError = hasError || bounded || extraError;

  results->done = true;
  results->wellFormed = wellFormed;
  results->valid = wellFormed && !hasError;
  return results;
}

std::unique_ptr<LJSONValidatorResults> ValidateJSONStream(LJSONSchemaValidatorDraft4& validator,
                                                          const std::u16string& textOrPath,
                                                          bool isFile,
                                                          const LJSONValidationSetup& setup,
                                                          LJSONStreamFindingSink* sink) {
  std::unique_ptr<LJSONValidatorResults> results = MakeResults(setup);
  if (!setup.schema) return results;
  bool hasError = false;

  PrepareValidator(validator, setup);
  std::unique_ptr<LStreamFindingsConverter> converter;
  if (sink) converter = std::make_unique<LStreamFindingsConverter>(*sink, setup.findingPlaces);
  const LJSONSchemaStreamingResult outcome =
      validator.ValidateLargeInstance(textOrPath, isFile, setup.loader, converter.get());
  if (!outcome.wellFormed) {
    auto error = std::make_unique<LValidateResult>();
    error->kind = kValidateResultError;
    error->line = static_cast<std::uint32_t>(outcome.errorPosition.line);
    error->column = static_cast<std::uint32_t>(outcome.errorPosition.column);
    error->description =
        u"A JSON parsing error occurred during validation. Please check for well-formed errors.";
    results->AddFinding(std::move(error));
  }
  AddSchemaFindings(setup, *results, hasError);
  bool extraError = false;
  if (converter) {
    hasError = hasError || converter->hasError;
    converter->Pass(outcome.extraResults, extraError);
  } else {
    AddResultList(outcome.results, *results, hasError, setup.findingPlaces);
    AddResultList(outcome.extraResults, *results, extraError, setup.findingPlaces);
  }
  const bool bounded = validator.PassedEvaluationBound();
  results->done = !outcome.stopped || bounded;
  results->wellFormed = outcome.wellFormed;
  results->valid = results->done && outcome.wellFormed && !hasError && !bounded && !extraError;
  return results;
}
