#pragma once
// The regular expressions of one validation run ("pattern",
// "patternProperties", custom formats), compiled once and kept for the whole
// run: a schema applied to a million values compiles its pattern once.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "jsonschema/model/SchemaPatternSearch.h"

// What a search of a schema's regular expression found out.
enum class LRegexOutcome {
  Found,
  NotFound,
  TooComplex,  // a match or depth limit ended the search: the answer is unknown
  Failed,      // the expression did not compile, or the search could not run
};

// Searches `text` anywhere for the compiled expression.
LRegexOutcome SearchSchemaRegex(const LSchemaPatternSearch& regex, std::u16string_view text);

class LSchemaRegexCache {
public:
  // The compiled form of `pattern` (already decoded from JSON escapes);
  // check IsValid before searching.
  const LSchemaPatternSearch& Get(const std::u16string& pattern);
  // The same for a pattern as the schema writes it (JSON escapes kept).
  const LSchemaPatternSearch& GetEscaped(const std::u16string& escaped);

private:
  std::unordered_map<std::u16string, std::unique_ptr<LSchemaPatternSearch>> compiled;
  std::unordered_map<std::u16string, const LSchemaPatternSearch*> byEscapedText;
};

// The ECMAScript pattern in the form the regular-expression engine reads:
// Unicode property escapes by their long names ("\p{Letter}") get the short
// names, and "\s" and "\S" take ECMAScript's set of white space.
std::u16string TranslateECMAScriptPattern(std::u16string_view pattern);
