#pragma once
// A schema document checked against the meta-schema of its draft, read from
// the installation's "Schemas" folder (MetaSchemas.h): what the draft's own
// meta-schema rejects ("minLength": -1, "properties": [1], a type name no
// draft knows) becomes error findings about the schema's text.

#include <memory>
#include <string>
#include <string_view>

#include "jsonschema/model/JSONSchemaNode.h"

class LJSONNode;
class LJSONNodeDoc;
class LJSONValidatorResults;
class LValidateResults;

// The meta-schema that `schemaText` is checked against: the draft its
// "$schema" names, draft-07 when it names none. Empty when "$schema" names
// another document (a meta-schema of its own, which is not checked here) or
// the text is no JSON object.
std::u16string MetaSchemaURIForSchemaText(std::u16string_view schemaText);
// The same for a parsed schema document.
std::u16string MetaSchemaURIForSchemaDocument(const LJSONNode* document);

// Validates the schema's text as an instance of its meta-schema. The
// findings carry the line and column in the schema's text and the pointer to
// the keyword at fault; the results name `schemaPath` and are valid when the
// meta-schema accepts the schema. Null when there is no meta-schema to check
// against (see MetaSchemaURIForSchemaText) or it cannot be read, with the
// reason in `error` for the latter.
std::unique_ptr<LJSONValidatorResults> CheckSchemaAgainstMetaSchema(
    std::u16string_view schemaText, const std::u16string& schemaPath, std::u16string& error);
// The same for a schema text parsed already into `document`: well-formed,
// without raw control characters inside strings.
std::unique_ptr<LJSONValidatorResults> CheckSchemaDocumentAgainstMetaSchema(
    LJSONNodeDoc& document, const std::u16string& schemaPath, std::u16string& error);

// The error findings of a meta-schema check as the faults of the schema
// checked: each at the pointer of the value at fault, with the finding's
// text.
LJSONSchemaFaultList SchemaFaultsOf(const LValidateResults& metaCheck);

// Gives the tree built from `schemaText` (its document root) the faults the
// meta-schema check finds in the text, unless it carries them already. For a
// tree its caller holds alone.
void CheckSchemaTreeText(LJSONSchemaNode& root, std::u16string_view schemaText);
