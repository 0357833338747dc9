#include "editor/document/SchemaSuggestionLists.h"

#include <gtest/gtest.h>

#include "jsonschema/validator/JSONSchemaValidator.h"

namespace {

TEST(SchemaSuggestionLists, TheKeywordListHoldsSixtySixDistinctKeywords) {
  const auto& names = JSONSchemaKeywordNames();
  EXPECT_EQ(names.size(), 66u);
  LCaseInsensitiveTextSet set;
  for (std::u16string_view name : names) set.emplace(name);
  EXPECT_EQ(set.size(), 66u);
  EXPECT_EQ(names.front(), u"type");
  EXPECT_EQ(names.back(), u"prefixItems");
  const std::string joined = JoinKeywordSetForLexer(set);
  EXPECT_NE(joined.find("$dynamicRef"), std::string::npos);
  EXPECT_EQ(joined.find("  "), std::string::npos);
}

TEST(SchemaSuggestionLists, ValueListsIgnoreLetterCase) {
  LCaseInsensitiveTextSet formats;
  CollectSchemaValueList(kValueListFormats, formats, {u"Date-Time", u"zip-code"});
  EXPECT_EQ(formats.size(), 8u);
  EXPECT_EQ(formats.count(u"DATE-TIME"), 1u);
  EXPECT_EQ(*formats.find(u"date-time"), u"date-time");  // the built-in spelling stays
  EXPECT_EQ(formats.count(u"zip-code"), 1u);

  LCaseInsensitiveTextSet ids;
  CollectSchemaValueList(kValueListMetaSchemas, ids);
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids.count(u"http://json-schema.org/draft-07/schema#"), 1u);
  EXPECT_EQ(ids.count(u"https://json-schema.org/draft/2020-12/schema"), 1u);
  LCaseInsensitiveTextSet none;
  CollectSchemaValueList(2, none);
  EXPECT_TRUE(none.empty());
}

LJSONSchemaHistoryRecord Record(std::u16string pointer, std::u16string property,
                                std::u16string value) {
  LJSONSchemaHistoryRecord record;
  record.context.schemaPointer = std::move(pointer);
  record.context.schemaPath = u"/s/schema.json";
  record.context.informationText = u"info " + record.context.schemaPointer;
  LElementsInfoData row;
  row.name = std::move(property);
  record.context.propertyRows.push_back(row);
  record.context.enumerationTexts.push_back(std::move(value));
  return record;
}

TEST(SchemaSuggestionLists, EntriesOfAPointerFromTwoDefinitions) {
  std::multimap<std::u16string, LJSONSchemaHistoryRecord> records;
  records.emplace(u"/a/b", Record(u"/allOf/0", u"x", u"one"));
  records.emplace(u"/a/b", Record(u"/allOf/1", u"y", u"two"));
  records.emplace(u"/a", Record(u"/properties/a", u"b", u"one"));
  records.emplace(u"", Record(u"", u"a", u"root"));
  LSchemaEvaluationMap map;
  TakeSchemaEvaluationMap(records, map);
  EXPECT_TRUE(records.empty());

  std::vector<LSchemaEvaluationEntry> entries;
  CollectEvaluationEntries(map, u"/a/b", entries);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].schemaPointer, u"/allOf/0");
  EXPECT_EQ(entries[1].schemaPointer, u"/allOf/1");
  EXPECT_EQ(entries[0].schemaPath, u"/s/schema.json");
  EXPECT_EQ(entries[0].informationText, u"info /allOf/0");

  std::vector<LElementsInfoData> rows;
  CollectElementInfoByName(map, u"/a/b", rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, u"x");
  EXPECT_EQ(rows[1].name, u"y");

  std::set<std::u16string> values{u"kept"};
  CollectSchemaPropertyNames(entries, values);
  EXPECT_EQ(values, (std::set<std::u16string>{u"kept", u"one", u"two"}));
  CollectSchemaPropertyNames({}, values);
  EXPECT_EQ(values.size(), 3u);
}

TEST(SchemaSuggestionLists, ParentPointers) {
  std::u16string parent = u"unchanged";
  ASSERT_TRUE(ParentJSONPointer(u"/a/0", parent));
  EXPECT_EQ(parent, u"/a");
  ASSERT_TRUE(ParentJSONPointer(u"/x", parent));
  EXPECT_EQ(parent, u"");
  parent = u"unchanged";
  EXPECT_FALSE(ParentJSONPointer(u"", parent));
  EXPECT_FALSE(ParentJSONPointer(u"x", parent));
  EXPECT_EQ(parent, u"unchanged");
}

}  // namespace
