/*
 * Tests the lists behind schema suggestions: keyword names, format and meta-schema values, and the
 * schema entries that apply to a JSON pointer. Validation records are turned into an
 * LSchemaEvaluationMap, entries are collected from it by pointer, and property rows and values are
 * gathered from there. The map can be filled by whole pointer texts or by locations made step by
 * step, and both ways must give the same answers.
 */
#include "editor/document/SchemaSuggestionLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

namespace {

TEST(SchemaSuggestionLists, TheKeywordListHoldsSixtySixDistinctKeywords) {
  const auto& names = JSONSchemaKeywordNames();
  EXPECT_EQ(names.size(), 66u);
  LCaseInsensitiveTextSet set;
  for (std::u16string_view name : names) set.emplace(name);
  // The set ignores letter case, so an equal count also rules out two names that differ only in
  // case.
  EXPECT_EQ(set.size(), 66u);
  EXPECT_EQ(names.front(), u"type");
  EXPECT_EQ(names.back(), u"prefixItems");
  const std::string joined = JoinKeywordSetForLexer(set);
  EXPECT_NE(joined.find("$dynamicRef"), std::string::npos);
  // Two spaces in a row would mean an empty keyword or a doubled separator.
  EXPECT_EQ(joined.find("  "), std::string::npos);
}

TEST(SchemaSuggestionLists, ValueListsIgnoreLetterCase) {
  LCaseInsensitiveTextSet formats;
  // Date-Time coincides with the built-in date-time and adds no entry, while zip-code does.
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
  // 2 is not the number of a value list here, and the set stays empty.
  CollectSchemaValueList(2, none);
  EXPECT_TRUE(none.empty());
}

LJSONSchemaHistoryRecord Record(std::u16string pointer, std::u16string property,
                                std::u16string value) {
  LJSONSchemaHistoryRecord record;
  record.context.schemaPointer = std::move(pointer);
  record.context.schemaPath = u"/s/schema.json";
  // Reads the pointer from the record because the parameter has already been moved from.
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
  // Taking the records empties the multimap, so they can be used only once.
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
  // The names added are the entries' enumeration texts, not the names of their property rows.
  // "root" is missing because its record belongs to the empty pointer, and "kept" shows that the
  // set is added to, not replaced.
  EXPECT_EQ(values, (std::set<std::u16string>{u"kept", u"one", u"two"}));
  CollectSchemaPropertyNames({}, values);
  EXPECT_EQ(values.size(), 3u);
}

// The schema pointers of the entries of `pointer`, in map order.
std::vector<std::u16string> EntriesOf(const LSchemaEvaluationMap& map,
                                      std::u16string_view pointer) {
  std::vector<std::u16string> found;
  map.ForEachOf(pointer,
                [&](const LSchemaEvaluationEntry& entry) { found.push_back(entry.schemaPointer); });
  return found;
}

// Locations made along a walk are found by the text of their pointer, as
// the same entries added under the whole texts are: a member whose name
// holds a "/" and a member of a member, item 1 and not items 10 and 11, a
// location walked over twice with the entries of both walks in the order
// they were added; additions after a look-up are found too.
TEST(SchemaSuggestionLists, LocationsAreFoundByTheTextOfTheirPointer) {
  LSchemaEvaluationMap walked, texts;
  int added = 0;
  const auto add = [&](LSchemaEvaluationMap::Location location, std::u16string_view pointer) {
    LSchemaEvaluationEntry entry;
    // Labels follow the order of adding: the first entry is /ea, the second /eb. Items 0 to 11 get
    // /ef to /eq, so item 1 is /eg, and the second entry at the top is /es.
    entry.schemaPointer = u"/e" + std::u16string(1, static_cast<char16_t>(u'a' + added++));
    // Has to come before the next statement, which moves the entry away.
    texts.emplace(pointer, entry);
    walked.Add(location, std::make_shared<const LSchemaEvaluationEntry>(std::move(entry)));
  };
  const LSchemaEvaluationMap::Location top = walked.TopLocation();
  add(top, u"");
  const LSchemaEvaluationMap::Location a = walked.MemberLocation(top, u"a");
  add(a, u"/a");
  add(walked.MemberLocation(a, u"b"), u"/a/b");
  // The slash in the name is not escaped, so this location has the same text as member b of a, and
  // a look-up of /a/b returns the entries of both.
  add(walked.MemberLocation(top, u"a/b"), u"/a/b");
  add(walked.MemberLocation(top, u"0"), u"/0");
  const LSchemaEvaluationMap::Location list = walked.MemberLocation(top, u"list");
  for (int item = 0; item < 12; ++item)
    add(walked.ItemLocation(list, item), u"/list/" + Utf8ToUtf16(std::to_string(item)));
  add(walked.MemberLocation(walked.ItemLocation(list, 10), u"~x"), u"/list/10/~x");
  add(top, u"");
  const std::vector<std::u16string> pointers = {
      u"",         u"/a",       u"/a/b",        u"/0", u"/list", u"/list/1", u"/list/10",
      u"/list/01", u"/list/1/", u"/list/10/~x", u"a",  u"/",     u"/a/b/c"};
  for (const std::u16string& pointer : pointers)
    EXPECT_EQ(EntriesOf(walked, pointer), EntriesOf(texts, pointer)) << Utf16ToUtf8(pointer);
  // Fixed expectations are needed as well, because the comparison above would also pass if both
  // maps were wrong in the same way.
  EXPECT_EQ(EntriesOf(walked, u"/a/b"), (std::vector<std::u16string>{u"/ec", u"/ed"}));
  EXPECT_EQ(EntriesOf(walked, u"/list/1"), (std::vector<std::u16string>{u"/eg"}));
  EXPECT_EQ(EntriesOf(walked, u""), (std::vector<std::u16string>{u"/ea", u"/es"}));

  // A second walk over /a/b and a whole text, after the look-ups.
  add(walked.MemberLocation(a, u"b"), u"/a/b");
  LSchemaEvaluationEntry whole;
  whole.schemaPointer = u"/whole";
  walked.emplace(u"/a/b", whole);
  EXPECT_EQ(EntriesOf(walked, u"/a/b"),
            (std::vector<std::u16string>{u"/ec", u"/ed", u"/et", u"/whole"}));
  // The whole-text entry went into walked alone, which accounts for the one extra.
  EXPECT_EQ(walked.size(), texts.size() + 1);
  walked.clear();
  EXPECT_TRUE(walked.empty());
  EXPECT_TRUE(EntriesOf(walked, u"/a/b").empty());
}

TEST(SchemaSuggestionLists, ParentPointers) {
  std::u16string parent = u"unchanged";
  ASSERT_TRUE(ParentJSONPointer(u"/a/0", parent));
  EXPECT_EQ(parent, u"/a");
  ASSERT_TRUE(ParentJSONPointer(u"/x", parent));
  // The parent of a top-level pointer is the root, whose pointer is empty. Only the returned true
  // tells this apart from having no parent.
  EXPECT_EQ(parent, u"");
  parent = u"unchanged";
  // The root has no parent, and a text without a slash is no pointer; both give false and leave
  // the output untouched.
  EXPECT_FALSE(ParentJSONPointer(u"", parent));
  EXPECT_FALSE(ParentJSONPointer(u"x", parent));
  EXPECT_EQ(parent, u"unchanged");
}

}  // namespace
