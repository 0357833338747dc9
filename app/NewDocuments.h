#pragma once
// What the "New..." commands and the generators put into a new document: the
// templates of the empty JSON, JSON-LD and JSON Schema documents, the sample
// instance generated from a schema text, the schema generated from an
// instance text, and the names those documents get. Window-free, so that the
// texts are tested without a frame.

#include <memory>
#include <string>
#include <string_view>

class LDocumentLoader;
class LJSONSchemaNode;

inline constexpr char16_t kNewJSONDocumentName[] = u"untitled.json";
inline constexpr char16_t kNewJSONLDDocumentName[] = u"untitled.jsonld";
inline constexpr char16_t kNewJSONSchemaDocumentName[] = u"untitled-schema.json";
inline constexpr char16_t kGeneratedSchemaDocumentName[] = u"json-schema-generated.json";
// The caret of a new document: inside the braces, after the indentation.
inline constexpr int kNewDocumentCaretLine = 2;
inline constexpr int kNewDocumentCaretColumn = 2;

// "{", a line with `indent` alone, "}" (no final line break).
std::u16string NewJSONDocumentText(std::u16string_view indent);
// A draft-07 schema object with an empty title and description and the type
// "object", each member on its own line indented by `indent`.
std::u16string NewJSONSchemaDocumentText(std::u16string_view indent);

// "<file name without extension>-generated.json" of the schema document's
// path or name; "untitled-generated.json" when that leaves nothing.
std::u16string GeneratedSampleDocumentName(std::u16string_view schemaPathOrName);

// The sample instance of the schema `schemaText` (of the document at
// `schemaPath`, which relative references start from), written with
// `indent`; empty when no instance came within `timeLimitMs`. False when the
// text is not well-formed JSON or gives no schema. `loader` (lent) reads the
// schemas that references name.
bool GenerateSampleDocumentText(std::u16string_view schemaText, std::u16string_view schemaPath,
                                std::u16string_view indent, LDocumentLoader* loader,
                                long long timeLimitMs, std::u16string& sampleText);

// The schema generated from the instance `text`; null for an empty text or one
// that is not well-formed. The result is the generator's document wrapper.
std::unique_ptr<LJSONSchemaNode> GenerateSchemaFromDocumentText(std::u16string_view text);

// The text of a generated schema (a wrapper whose child is the schema, or a
// schema node itself), pretty-printed with `indent`.
std::u16string GeneratedSchemaText(LJSONSchemaNode& schema, std::u16string_view indent);
