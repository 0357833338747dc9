#pragma once
// LJSONSchemaWalkContext: what one schema position, and the path that led to
// it, says during a walk over a schema tree (validation, analysis, instance-path
// lookup, sub-schema walk). A walk keeps one context per schema position it has
// entered in a walk stack, outermost first; the walk stack is also the dynamic
// scope of "$dynamicRef" and the source of the base URI in effect.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jsonschema/model/ElementsInfoData.h"

class LJSONSchemaNode;

// Values of the "format" keyword that have a code of their own.
enum : int32_t {
  kSchemaFormatNone = 0,
  kSchemaFormatDateTime = 1,
  kSchemaFormatEmail = 2,
  kSchemaFormatHostname = 3,
  kSchemaFormatIPv4 = 4,
  kSchemaFormatIPv6 = 5,
  kSchemaFormatURI = 6,
  kSchemaFormatJSONPointer = 7,
  kSchemaFormatRelativeJSONPointer = 8,
  kSchemaFormatDate = 9,
  kSchemaFormatTime = 10,
  kSchemaFormatUUID = 11,
};

// Indexes of the constraints that MergeConstraints carries over.
enum : int32_t {
  kConstraintMinItems = 0,
  kConstraintMaxItems = 1,
  kConstraintUniqueItems = 2,
  kConstraintAdditionalItems = 3,
  kConstraintMinimum = 4,
  kConstraintMaximum = 5,
  kConstraintMultipleOf = 6,
  kConstraintMinLength = 7,
  kConstraintMaxLength = 8,
  kConstraintFormat = 9,
  kConstraintMinContains = 10,
  kConstraintMaxContains = 11,
};

// The format code of an exact "format" text; `current` for a text without one.
int32_t SchemaFormatCode(const std::u16string& format, int32_t current);

// Per-level bookkeeping of the streaming validation; only that validator gives
// the members their meaning. This record creates, copies and frees them.
struct LJSONSchemaStreamingState {
  std::map<std::u16string, std::u16string> valuesByPath;
  std::vector<std::u16string> texts;
  std::vector<LJSONSchemaNode*> nodes;
  int64_t level = 1;
  std::u16string text;
  std::map<std::u16string, int64_t> counters;
  std::vector<std::u16string> records;
  std::set<std::u16string> names;
  int64_t counter = 0;
  int64_t arrayItemIndex = -1;  // -1 when no array item is current
  std::map<std::u16string, bool> patterns;
  bool patternFlag = false;
  std::vector<std::u16string> more;
};

class LJSONSchemaWalkContext {
public:
  int32_t draft = 5;     // 5: no draft detected, newer than every draft in tests
  uint32_t typeSet = 1;  // schema type flags
  std::u16string name;   // property name of the node
  int32_t formatCode = 0;
  int64_t minItems = -1;
  int64_t maxItems = -1;
  bool uniqueItems = false;
  bool uniqueItemsSet = false;
  bool additionalItems = true;
  bool additionalItemsSet = false;
  int64_t maxProperties = -1;
  int64_t minProperties = -1;
  bool minimumSet = false;
  double minimum = 0;
  std::u16string minimumText;         // the limits as written: compared by exact value
  bool exclusiveMinimumFlag = false;  // draft-04 boolean form was "true"
  double exclusiveMinimum = 0;
  std::u16string exclusiveMinimumText;
  bool exclusiveMinimumSet = false;
  bool maximumSet = false;
  double maximum = 0;
  std::u16string maximumText;
  bool exclusiveMaximumFlag = false;
  double exclusiveMaximum = 0;
  std::u16string exclusiveMaximumText;
  bool exclusiveMaximumSet = false;
  int64_t minLength = -1;
  int64_t maxLength = -1;
  double multipleOf = 0;
  bool multipleOfSet = false;
  std::u16string pattern;
  bool patternSet = false;
  int64_t minContains = -1;
  int64_t maxContains = -1;
  bool recursiveAnchor = false;    // "$recursiveAnchor" is "true"
  bool referenceFollowed = false;  // a reference was followed from this context
  bool emptySchema = false;        // neither children nor keywords
  bool hasNot = false;
  bool hasEnum = false;
  bool oneOfBelow = false;  // a oneOf branch lies below this context
  bool hasUnevaluatedProperties = false;
  bool hasUnevaluatedItems = false;
  bool inherited = false;  // a full copy of the referring context (entered through a reference)
  std::vector<std::u16string> propertyNames;
  std::vector<std::u16string> patternPropertyNames;
  std::set<std::u16string> requiredNames;
  std::vector<LJSONSchemaNode*> referencingNodes;  // not owned
  std::vector<LJSONSchemaNode*> referenceTargets;  // not owned; innermost last
  LJSONSchemaNode* schemaNode = nullptr;           // not owned
  int64_t stepNumber = 0;
  uint32_t optionBits = 0;
  // Display data.
  std::u16string schemaPointer;
  std::u16string schemaPath;
  std::u16string baseURI;
  std::vector<LElementsInfoData> propertyRows;
  std::u16string informationText;
  std::vector<std::u16string> enumerationTexts;
  LJSONSchemaStreamingState streaming;
  // Keyword group of the parent.
  bool underDefinitions = false;
  bool underEnum = false;
  bool underOneOf = false;
  bool underAnyOf = false;
  bool underAllOf = false;
  bool underDependentSchemas = false;
  bool underDependentRequired = false;
  // Contexts of combinator branches below. A branch context is final once it
  // is appended, so copies of this context share them instead of copying.
  std::vector<std::shared_ptr<const LJSONSchemaWalkContext>> branchContexts;

  // Whether the constraint of `index` is defined here.
  bool IsConstraintDefined(int32_t index) const;
  // Carries every constraint defined in `source` into this context; the index
  // of each one that was defined here too goes into `conflicts`.
  void MergeConstraints(const LJSONSchemaWalkContext& source, std::set<int32_t>& conflicts);
};

// The walk stack: outermost context first, the top last.
using LJSONSchemaWalkStack = std::vector<LJSONSchemaWalkContext>;

// True when the context stands directly under oneOf, anyOf or allOf.
bool IsInCombinatorContext(const LJSONSchemaNode* node, const LJSONSchemaWalkContext& context);

// The keyword of a constraint index; empty for any other number.
std::u16string ConstraintKeywordName(int32_t index);
