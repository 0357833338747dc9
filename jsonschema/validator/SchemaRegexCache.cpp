#include "jsonschema/validator/SchemaRegexCache.h"

const LSchemaPatternSearch& LSchemaRegexCache::Get(const std::u16string& pattern) {
  auto it = compiled.find(pattern);
  if (it == compiled.end())
    it = compiled.emplace(pattern, std::make_unique<LSchemaPatternSearch>(pattern)).first;
  return *it->second;
}

LRegexOutcome SearchSchemaRegex(const LSchemaPatternSearch& regex, std::u16string_view text) {
  if (!regex.IsValid()) return LRegexOutcome::Failed;
  return regex.Search(text) ? LRegexOutcome::Found : LRegexOutcome::NotFound;
}
