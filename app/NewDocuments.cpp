/*
 * Builds the texts and names of new documents without touching a window. The templates are plain
 * string joins, while the generators run a text through the JSON parser first and give up when it
 * is not well-formed. A sample goes from text to tree to schema to instance and back to text; a
 * generated schema goes from text to a map of instance paths to a schema tree, which
 * GeneratedSchemaText later writes out.
 */
#include "app/NewDocuments.h"

#include "foundation/LMemChunkBuffer.h"
#include "foundation/PathUtils.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SampleValues.h"
#include "jsonschema/model/SchemaGeneration.h"
#include "jsonschema/validator/SampleInstanceGeneration.h"

// With a tab as indent the result is "{\n\t\n}".
std::u16string NewJSONDocumentText(std::u16string_view indent) {
  std::u16string text = u"{\n";
  text += indent;
  text += u"\n}";
  return text;
}

std::u16string NewJSONSchemaDocumentText(std::u16string_view indent) {
  const std::u16string i(indent);
  return u"{\n" + i + u"\"$schema\": \"http://json-schema.org/draft-07/schema#\",\n" + i +
         u"\"title\": \"\",\n" + i + u"\"description\": \"\",\n" + i + u"\"type\": \"object\"\n}";
}

std::u16string GeneratedSampleDocumentName(std::u16string_view schemaPathOrName) {
  std::u16string folder, extension;
  std::u16string base =
      SplitFileExtension(SplitPathFileAndFolder(schemaPathOrName, folder), extension);
  if (base.empty()) base = u"untitled";
  return base + u"-generated.json";
}

bool GenerateSampleDocumentText(std::u16string_view schemaText, std::u16string_view schemaPath,
                                std::u16string_view indent, LDocumentLoader* loader,
                                long long timeLimitMs, std::u16string& sampleText) {
  sampleText.clear();
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(schemaText, false, wellFormed);
  // Both are tested, since a tree alone does not show that the text was well-formed.
  if (!tree || !wellFormed) return false;
  // Filled while the schema is loaded and handed on to the sample generation, so it has to live
  // through both.
  LJSONSchemaReferenceSets sets;
  std::shared_ptr<LJSONSchemaNode> schema =
      CreateSchemaFromJSONDocument(tree.get(), std::u16string(schemaPath), false, sets);
  if (!schema) return false;
  std::unique_ptr<LJSONNode> sample;
  std::vector<LValidationFixOperation> applied;
  LSampleRandom random;
  GenerateSampleInstance(schema.get(), sets, sample, applied, false, loader, timeLimitMs, random);
  // Without a sample the text stays empty and the answer is still true: true tells only that the
  // schema could be loaded.
  if (sample) SerializeJSONNode(sample.get(), sampleText, 0, std::u16string(indent));
  return true;
}

std::unique_ptr<LJSONSchemaNode> GenerateSchemaFromDocumentText(std::u16string_view text) {
  if (text.empty()) return nullptr;
  LMemChunkBuffer output;
  LJSON_ANTLR_InterfaceImpl sink(&output);
  // No callback is given, so the paths gather in the sink until the parse ends and are turned into
  // a schema in one go.
  sink.SetInstanceDataCallback(true, nullptr);
  sink.SetInstanceDataMode(true);
  if (!ParseJSONTextWithSink(text, &sink, kStrictNumbers, kWithLexerErrors) || sink.HasError())
    return nullptr;
  return GenerateSchemaFromInstancePaths(sink.GetPathInfoMap());
}

std::u16string GeneratedSchemaText(LJSONSchemaNode& schema, std::u16string_view indent) {
  LJSONSchemaNode* object = &schema;
  if (schema.GetChildCount() == 1) object = schema.GetChildren()[0];
  LMemChunkBuffer written;
  object->WriteJSON(written, 0);
  std::u16string text;
  written.ReadWholeString(text);
  // The writer's layout is its own; the document gets the editor's indentation.
  LMemChunkBuffer pretty;
  // The formatter takes -1 for tabs, otherwise the number of characters: four spaces give 4.
  const bool tabs = indent == u"\t";
  if (PrettyPrintJSON(text, u"", &pretty, 0, tabs ? -1 : static_cast<int32_t>(indent.size()),
                      nullptr)) {
    // If formatting or reading back fails, the writer's own layout is returned instead.
    std::u16string formatted;
    if (pretty.ReadWholeString(formatted)) return formatted;
  }
  return text;
}
