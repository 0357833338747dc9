#pragma once
// Fixes the validator proposes while it checks: small edits of the instance,
// each one or more JSON Patch operations, that would remove a finding or add
// structure the schema describes. The caller of a run owns the list.

#include <cstdint>
#include <string>
#include <vector>

// Fix types: which check proposed a fix.
enum : int32_t {
  kFixAddRequired = 0,
  kFixAddDependency = 1,
  kFixAddOptional = 2,
  kFixAddRootValue = 3,
  kFixAppendItem = 4,
  kFixRemoveAdditional = 5,
  kFixEnumValue = 6,
  kFixToString = 7,
  kFixToInteger = 8,
  kFixToNumber = 9,
  kFixToObject = 10,
  kFixToArray = 11,
  kFixConstValue = 12,
  kFixNone = 13,
};

struct LValidationFixOperation {
  std::u16string instancePointer;          // without "#"; empty for the root-value fix
  std::u16string targetPointer;            // where the fix writes
  std::u16string propertyName;             // the property added or removed
  std::u16string schemaPointer;            // the schema node whose keyword led to the fix
  std::vector<std::u16string> operations;  // JSON Patch operation objects as JSON text
  int32_t buildsStructure = 2;  // 1: adds structure no failing keyword demands; 0: a repair
  int32_t fixType = kFixNone;

  bool operator==(const LValidationFixOperation& other) const {
    return fixType == other.fixType && instancePointer == other.instancePointer &&
           operations == other.operations;
  }
};

struct LValidationFixList {
  std::vector<LValidationFixOperation> fixes;
  bool suppress = false;      // no fix for failing keywords (all types but 4)
  bool addOptional = false;   // also fixes that add what the schema merely describes
  bool sampleValues = false;  // inserted values are samples built from the schema

  bool operator==(const LValidationFixList& other) const { return fixes == other.fixes; }
  // A list with the same flags and no fixes.
  LValidationFixList EmptyCopy() const {
    LValidationFixList copy;
    copy.suppress = suppress;
    copy.addOptional = addOptional;
    copy.sampleValues = sampleValues;
    return copy;
  }
};
