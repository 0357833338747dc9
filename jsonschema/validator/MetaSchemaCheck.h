#pragma once
// A schema document checked against the meta-schema of its draft, read from
// the installation's "Schemas" folder (MetaSchemas.h): what the draft's own
// meta-schema rejects ("minLength": -1, "properties": [1], a type name no
// draft knows) becomes error findings about the schema's text.

#include <memory>
#include <string>
#include <string_view>

class LJSONValidatorResults;

// The meta-schema that `schemaText` is checked against: the draft its
// "$schema" names, draft-07 when it names none. Empty when "$schema" names
// another document (a meta-schema of its own, which is not checked here) or
// the text is no JSON object.
std::u16string MetaSchemaURIForSchemaText(std::u16string_view schemaText);

// Validates the schema's text as an instance of its meta-schema. The
// findings carry the line and column in the schema's text and the pointer to
// the keyword at fault; the results name `schemaPath` and are valid when the
// meta-schema accepts the schema. Null when there is no meta-schema to check
// against (see MetaSchemaURIForSchemaText) or it cannot be read, with the
// reason in `error` for the latter.
std::unique_ptr<LJSONValidatorResults> CheckSchemaAgainstMetaSchema(
    std::u16string_view schemaText, const std::u16string& schemaPath, std::u16string& error);
