/*
 * Checks the text helpers behind new documents: the JSON and JSON Schema templates, the name of a
 * generated sample, and the two generators that turn a schema into a sample and data into a
 * schema. The indentation unit goes in as a string, so the tests vary it and search the result for
 * tabs. Malformed text has to be refused, by false with an emptied output in one generator and by
 * a null root in the other.
 */
#include "app/NewDocuments.h"

#include <gtest/gtest.h>

#include "app/QuorriAppApp.h"
#include "foundation/LAppOptions.h"
#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

TEST(NewDocuments, TemplatesTakeTheEditorsIndentation) {
  // The unit comes from the options: a tab when "TextViewUseTabForIndent" is
  // on, else as many blanks as the tab width.
  LAppOptions tabs;
  tabs.TextViewUseTabForIndent = true;
  LAppOptions blanks;
  blanks.TextViewUseTabForIndent = false;
  blanks.TextViewTabWidth = 4;
  EXPECT_EQ(NewJSONDocumentText(IndentStringOf(tabs)), u"{\n\t\n}");
  EXPECT_EQ(NewJSONDocumentText(IndentStringOf(blanks)), u"{\n    \n}");
  EXPECT_EQ(NewJSONSchemaDocumentText(IndentStringOf(tabs)),
            u"{\n\t\"$schema\": \"http://json-schema.org/draft-07/schema#\",\n\t\"title\": \"\",\n"
            u"\t\"description\": \"\",\n\t\"type\": \"object\"\n}");
  // With blanks the text is checked by its marks: no tab anywhere, and the last member on its own
  // line behind four blanks.
  const std::u16string schema = NewJSONSchemaDocumentText(IndentStringOf(blanks));
  EXPECT_EQ(schema.find(u'\t'), std::u16string::npos);
  EXPECT_NE(schema.find(u"\n    \"type\": \"object\"\n}"), std::u16string::npos);
  // Line 2, column 2 is right after the first indentation character.
  EXPECT_EQ(kNewDocumentCaretLine, 2);
  EXPECT_EQ(kNewDocumentCaretColumn, 2);
}

TEST(NewDocuments, GeneratedSampleDocumentsAreNamedAfterTheSchema) {
  // The last extension goes and the suffix follows, so order.schema.json keeps order.schema. With
  // nothing before the dot, as in /data/.json, untitled stands in.
  const struct {
    const char16_t* schema;
    const char16_t* name;
  } cases[] = {
      {u"/data/order.json", u"order-generated.json"},
      {u"/data/order.schema.json", u"order.schema-generated.json"},
      {u"order", u"order-generated.json"},
      {u"untitled-schema.json", u"untitled-schema-generated.json"},
      {u"", u"untitled-generated.json"},
      {u"/data/.json", u"untitled-generated.json"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GeneratedSampleDocumentName(c.schema), c.name) << Utf16ToUtf8(c.schema);
}

TEST(NewDocuments, ASampleComesFromAWellFormedSchemaOnly) {
  std::u16string sample;
  ASSERT_TRUE(GenerateSampleDocumentText(
      uR"({"type": "object", "properties": {"id": {"type": "integer"}}, "required": ["id"]})",
      u"/data/order.json", u"  ", nullptr, 10000, sample));
  EXPECT_NE(sample.find(u"\"id\""), std::u16string::npos) << Utf16ToUtf8(sample);
  EXPECT_EQ(sample.find(u'\t'), std::u16string::npos);

  for (const char16_t* broken : {u"", u"{\"type\": ", u"[1, 2"}) {
    // Filled beforehand to prove that a failure clears the output, so an earlier sample cannot be
    // taken for the new one.
    sample = u"left over";
    EXPECT_FALSE(GenerateSampleDocumentText(broken, u"", u"\t", nullptr, 10000, sample))
        << Utf16ToUtf8(broken);
    EXPECT_TRUE(sample.empty());
  }
}

TEST(NewDocuments, ASchemaIsGeneratedFromWellFormedDataOnly) {
  std::unique_ptr<LJSONSchemaNode> root =
      GenerateSchemaFromDocumentText(u"{\"name\": \"Ada\", \"tags\": [1, 2]}");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetChildCount(), 1u);
  const std::u16string tabbed = GeneratedSchemaText(*root, u"\t");
  EXPECT_NE(tabbed.find(u"\n\t\"$schema\""), std::u16string::npos) << Utf16ToUtf8(tabbed);
  EXPECT_NE(tabbed.find(u"\"name\""), std::u16string::npos);
  EXPECT_NE(tabbed.find(u"\"integer\""), std::u16string::npos);
  // The same root is written a second time, so the indentation belongs to the writing and not to
  // the generated nodes.
  const std::u16string blanks = GeneratedSchemaText(*root, u"   ");
  EXPECT_EQ(blanks.find(u'\t'), std::u16string::npos) << Utf16ToUtf8(blanks);
  EXPECT_NE(blanks.find(u"\n   \"$schema\""), std::u16string::npos);

  EXPECT_EQ(GenerateSchemaFromDocumentText(u""), nullptr);
  EXPECT_EQ(GenerateSchemaFromDocumentText(u"{\"a\": }"), nullptr);
}

}  // namespace
