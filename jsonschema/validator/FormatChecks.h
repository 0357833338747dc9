#pragma once
// The "format" step of the scalar keyword checks: custom formats first (a
// custom format of the same name decides alone), then the built-in formats
// that have a fixed expression. Formats must match the whole value.
//
// The step produces its findings as descriptions for the validator to file
// under its own result records; whether they fail the value or only note a
// problem depends on the run's draft (FormatFindingsAreFailures).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jsonschema/validator/JSONSchemaValidatorFormat.h"

class LSchemaPatternSearch;

// One finding of the format step.
struct LFormatFinding {
  std::u16string description;  // HTML: inserted texts are escaped
  // True for "not matched" findings, which carry the keyword `format`; false
  // for an expression that could not be evaluated, which names no keyword.
  bool namesFormatKeyword = true;
};

// Compiled expressions of one validation run, keyed by their decoded text, so
// that each expression is compiled once per run however many values use it.
// They are compiled for whole-text matches, the only kind a format asks for.
// Not shared between threads: each run keeps its own.
class LFormatExpressionCache {
public:
  LFormatExpressionCache();
  ~LFormatExpressionCache();
  LFormatExpressionCache(const LFormatExpressionCache&) = delete;
  LFormatExpressionCache& operator=(const LFormatExpressionCache&) = delete;

  // The compiled form of `expression` (which may have failed to compile),
  // which matches whole values only (LPatternAnchoring::WholeText).
  const LSchemaPatternSearch& Get(const std::u16string& expression);
  // The compiled fixed expression of a built-in format code.
  const LSchemaPatternSearch& GetBuiltIn(int32_t formatCode, std::u16string_view expression);

private:
  std::map<std::u16string, std::unique_ptr<LSchemaPatternSearch>> compiled;
  // By format code: the built-in expressions are met for most values of a
  // run, and looking them up by their long texts cost more than the match.
  std::map<int32_t, const LSchemaPatternSearch*> builtIn;
};

// What the format step reads of one value and its schema position.
struct LFormatCheckInput {
  // The text of the schema's `format` keyword as the tree holds it; null when
  // the schema node has none.
  const std::u16string* formatText = nullptr;
  // The walk context's format code (kSchemaFormat...).
  int32_t formatCode = 0;
  // The value's text with its JSON escapes decoded (numbers and literals as
  // written).
  std::u16string_view decodedValue;
  bool isString = false;
};

// Under drafts 04, 06 and 07 a format finding fails the value; under 2019-09,
// 2020-12 and an unknown draft it is a warning and the value stays valid.
bool FormatFindingsAreFailures(int32_t draft);

// The fixed expression of a built-in format code; empty for codes without a
// check (none, hostname, uri) and for unknown codes.
std::u16string_view BuiltInFormatExpression(int32_t formatCode);

// Runs the format step on one value and appends its findings. `customFormats`
// is the table the run took at its start. An expression that does not compile,
// or whose match hits the match or depth limit, gives the internal-error
// finding rather than a verdict; for a custom format the built-in check of the
// same code follows.
void CheckFormatValue(const LCustomFormatTable& customFormats, const LFormatCheckInput& input,
                      LFormatExpressionCache& cache, std::vector<LFormatFinding>& findings);
