/*
 * Generates schemas from JSON instances and checks their types, member order, array alternatives
 * and written form. Generate parses a text through PathCollector, whose sink fills a table of
 * instance paths, and turns that table into a wrapper node with the schema as its single child.
 * The small helpers SchemaOf, Member and Alternative then walk down that tree with pointers that
 * the wrapper owns, so the wrapper must outlive them. The last test merges the table in batches
 * during parsing and expects the same text as generation in one go.
 */
#include "jsonschema/model/SchemaGeneration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

// Collects the instance path table of `text` as the editor does (member
// names quoted), optionally telling `callback` after every entry.
class PathCollector {
public:
  // The sink receives the address of output, so output is declared before it: it is constructed
  // first and destroyed last. Both settings must be made before Collect parses, and a null
  // callback means that the table is filled without notice to anyone.
  explicit PathCollector(LJSON_ANTLR_InterfaceImplInstanceDataCallback* callback = nullptr)
      : sink(&output) {
    sink.SetInstanceDataCallback(true, callback);
    sink.SetInstanceDataMode(true);
  }
  // The returned reference points into the sink, so it is valid only while the collector lives.
  LJSONInstancePathMap& Collect(std::u16string_view text) {
    // EXPECT is used here because the ASSERT macros return without a value and cannot stand in a
    // function that returns a reference.
    EXPECT_TRUE(ParseJSONTextWithSink(text, &sink, true, true));
    EXPECT_FALSE(sink.HasError());
    return sink.GetPathInfoMap();
  }
  LMemChunkBuffer output;
  LJSON_ANTLR_InterfaceImpl sink;
};

// Writes the schema without its wrapper. A missing wrapper, or one without exactly one child,
// gives the marker text, so a comparison fails with a readable message instead of a crash.
std::u16string Written(LJSONSchemaNode* wrapper) {
  if (!wrapper || wrapper->GetChildCount() != 1) return u"(none)";
  LMemChunkBuffer buffer;
  wrapper->GetChildren()[0]->WriteJSON(buffer, 0);
  std::u16string text;
  buffer.ToString(text, false);
  return text;
}

// Generation consumes the table, which is why it must be empty afterwards. The collector ends with
// this function, so the returned tree must not depend on the table or the sink.
std::unique_ptr<LJSONSchemaNode> Generate(std::u16string_view instance) {
  PathCollector collector;
  LJSONInstancePathMap& table = collector.Collect(instance);
  auto wrapper = GenerateSchemaFromInstancePaths(table);
  EXPECT_TRUE(table.empty());
  return wrapper;
}

LJSONSchemaNode* SchemaOf(const std::unique_ptr<LJSONSchemaNode>& wrapper) {
  return wrapper && wrapper->GetChildCount() == 1 ? wrapper->GetChildren()[0] : nullptr;
}

// A null schema or a missing properties group gives null, so calls can be nested to go down
// several levels, as in Member(Member(schema, u"a"), u"b").
LJSONSchemaNode* Member(LJSONSchemaNode* schema, std::u16string_view name) {
  size_t position = 0;
  LJSONSchemaNode* properties = schema ? schema->GetPropertiesGroup() : nullptr;
  return properties ? properties->FindChildByName(name, position) : nullptr;
}

// A schema without a properties group gives an empty list, but the schema itself must not be null.
std::vector<std::u16string> MemberNames(LJSONSchemaNode* schema) {
  std::vector<std::u16string> names;
  if (LJSONSchemaNode* properties = schema->GetPropertiesGroup())
    for (LJSONSchemaNode* child : properties->GetChildren()) names.push_back(child->GetName());
  return names;
}

// Follows schema, items and oneOf, and returns an empty list as soon as one of them is missing. An
// empty result therefore does not tell which one was absent; tests that care check GetItemsGroup
// as well.
std::vector<uint32_t> AlternativeFlags(LJSONSchemaNode* schema) {
  std::vector<uint32_t> flags;
  LJSONSchemaNode* items = schema ? schema->GetItemsGroup() : nullptr;
  LJSONSchemaNode* oneOf = items ? items->GetOneOfGroup() : nullptr;
  if (oneOf)
    for (LJSONSchemaNode* alternative : oneOf->GetChildren())
      flags.push_back(alternative->GetTypeFlags());
  return flags;
}

// Nothing is checked on the way: the items group, its oneOf and the index must exist.
LJSONSchemaNode* Alternative(LJSONSchemaNode* schema, size_t index) {
  return schema->GetItemsGroup()->GetOneOfGroup()->GetChildren()[index];
}

// The top schema and the members carry this flag besides their types, while the alternatives of a
// oneOf carry their type alone. Expected values for the two kinds of schema therefore differ.
const uint32_t kAny = kSchemaTypeAny;

TEST(SchemaGeneration, EmptyObjectAndEmptyTable) {
  auto wrapper = Generate(u"{}");
  ASSERT_NE(wrapper, nullptr);
  // The wrapper is no schema itself: it carries the document root flag and the draft, and the
  // schema hangs below it.
  EXPECT_EQ(wrapper->GetTypeFlags(), kSchemaTypeDocumentRoot);
  EXPECT_EQ(wrapper->GetDraft(), kSchemaDraft07);
  EXPECT_EQ(Written(wrapper.get()),
            u"{\n\t\"type\": \"object\",\n"
            u"\t\"$schema\": \"http://json-schema.org/draft-07/schema#\",\n"
            u"\t\"description\": \"JSON schema generated with Tesloom https://www.tesloom.example\""
            u"\n}");
  // No entries at all gives no wrapper, unlike the empty object above, which still yields a
  // schema.
  LJSONInstancePathMap empty;
  EXPECT_EQ(GenerateSchemaFromInstancePaths(empty), nullptr);
}

TEST(SchemaGeneration, MembersInPathOrderWithUnitedTypes) {
  // The first object names b before a, but the result is in path order. Types seen for one member
  // are united: null and "s" for a, and 1 and 2.5 for n. A member keeps both the integer and the
  // number flag, whereas array items below are reduced to number.
  auto wrapper = Generate(uR"([{"b": 1, "a": null, "n": 1}, {"n": 2.5, "a": "s"}])");
  LJSONSchemaNode* object = Alternative(SchemaOf(wrapper), 0);
  EXPECT_EQ(AlternativeFlags(SchemaOf(wrapper)), (std::vector<uint32_t>{kSchemaTypeObject}));
  EXPECT_EQ(MemberNames(object), (std::vector<std::u16string>{u"a", u"b", u"n"}));
  EXPECT_EQ(Member(object, u"a")->GetTypeFlags(), kAny | kSchemaTypeNull | kSchemaTypeString);
  EXPECT_EQ(Member(object, u"b")->GetTypeFlags(), kAny | kSchemaTypeInteger);
  EXPECT_EQ(Member(object, u"n")->GetTypeFlags(), kAny | kSchemaTypeInteger | kSchemaTypeNumber);
  // Names that look like numbers stay names.
  auto numbers = Generate(uR"({"0": true})");
  EXPECT_EQ(MemberNames(SchemaOf(numbers)), (std::vector<std::u16string>{u"0"}));
  EXPECT_EQ(Member(SchemaOf(numbers), u"0")->GetTypeFlags(), kAny | kSchemaTypeBoolean);
}

TEST(SchemaGeneration, MixedArraysGiveOneAlternativePerItemType) {
  // The alternatives follow the first appearance of their type: 1, "a" and null open one each,
  // while 3 and "b" find theirs already there.
  auto mixed = Generate(uR"([1, "a", 3, "b", null])");
  EXPECT_EQ(SchemaOf(mixed)->GetTypeFlags(), kAny | kSchemaTypeArray);
  EXPECT_EQ(AlternativeFlags(SchemaOf(mixed)),
            (std::vector<uint32_t>{kSchemaTypeInteger, kSchemaTypeString, kSchemaTypeNull}));

  // Integers and fractions share one number alternative, whichever comes
  // first: an integer would match an integer and a number alternative both.
  for (const char16_t* numbers : {u"[1, 2.5, \"a\", 3]", u"[2.5, 1, \"a\"]", u"[\"a\", 1, 2.5]"}) {
    auto wrapper = Generate(numbers);
    std::vector<uint32_t> flags = AlternativeFlags(SchemaOf(wrapper));
    // The order of the alternatives depends on which item comes first, and it differs among the
    // three inputs, so the flags are sorted before they are compared.
    std::sort(flags.begin(), flags.end());
    EXPECT_EQ(flags, (std::vector<uint32_t>{kSchemaTypeString, kSchemaTypeNumber}))
        << Utf16ToUtf8(numbers);
  }

  // The inner array is an alternative of the outer one and has alternatives of its own.
  auto nested = Generate(uR"([[1, 2]])");
  ASSERT_EQ(AlternativeFlags(SchemaOf(nested)), (std::vector<uint32_t>{kSchemaTypeArray}));
  EXPECT_EQ(AlternativeFlags(Alternative(SchemaOf(nested), 0)),
            (std::vector<uint32_t>{kSchemaTypeInteger}));

  auto emptyInner = Generate(uR"([[]])");
  ASSERT_EQ(AlternativeFlags(SchemaOf(emptyInner)), (std::vector<uint32_t>{kSchemaTypeArray}));
  EXPECT_EQ(Alternative(SchemaOf(emptyInner), 0)->GetItemsGroup(), nullptr);

  // An array never seen with items has no items group at all: an empty
  // oneOf would be no schema.
  auto empty = Generate(u"[]");
  EXPECT_EQ(SchemaOf(empty)->GetTypeFlags(), kAny | kSchemaTypeArray);
  EXPECT_EQ(SchemaOf(empty)->GetItemsGroup(), nullptr);
  auto twice = Generate(uR"([{"a": []}, {"a": []}])");
  LJSONSchemaNode* a = Member(Alternative(SchemaOf(twice), 0), u"a");
  EXPECT_EQ(a->GetTypeFlags(), kAny | kSchemaTypeArray);
  EXPECT_EQ(a->GetItemsGroup(), nullptr);
  // The empty array comes first and creates no items group, so the group has to be added when the
  // second object brings the first item.
  auto later = Generate(uR"([{"a": []}, {"a": [true]}])");
  EXPECT_EQ(AlternativeFlags(Member(Alternative(SchemaOf(later), 0), u"a")),
            (std::vector<uint32_t>{kSchemaTypeBoolean}));

  auto member = Generate(uR"({"e": [], "o": {}})");
  EXPECT_EQ(Member(SchemaOf(member), u"e")->GetTypeFlags(), kAny | kSchemaTypeArray);
  EXPECT_EQ(Member(SchemaOf(member), u"e")->GetItemsGroup(), nullptr);
  EXPECT_EQ(Member(SchemaOf(member), u"o")->GetTypeFlags(), kAny | kSchemaTypeObject);
  // The same rule holds for objects: without members there is no properties group.
  EXPECT_EQ(Member(SchemaOf(member), u"o")->GetPropertiesGroup(), nullptr);

  // Objects in arrays share one alternative, whose members are united.
  auto objects = Generate(uR"([{"x": 1}, {"y": "s"}])");
  ASSERT_EQ(AlternativeFlags(SchemaOf(objects)), (std::vector<uint32_t>{kSchemaTypeObject}));
  EXPECT_EQ(MemberNames(Alternative(SchemaOf(objects), 0)),
            (std::vector<std::u16string>{u"x", u"y"}));
}

TEST(SchemaGeneration, ArraysWrittenAsItemsWithOneOf) {
  auto wrapper = Generate(uR"({"list": [1, "a"]})");
  // The schema is compared as a whole because the order of the keywords counts too: properties
  // follow the description, and items follow the type. The kSchemaTypeAny flag of the list leaves
  // no trace in the text, where the type is plainly "array".
  EXPECT_EQ(Written(wrapper.get()),
            u"{\n\t\"type\": \"object\",\n"
            u"\t\"$schema\": \"http://json-schema.org/draft-07/schema#\",\n"
            u"\t\"description\": \"JSON schema generated with Tesloom https://www.tesloom.example\""
            u",\n"
            u"\t\"properties\":\n\t{\n"
            u"\t\t\"list\":\n\t\t{\n\t\t\t\"type\": \"array\",\n"
            u"\t\t\t\"items\":\n\t\t\t{\n\t\t\t\t\"oneOf\":\n\t\t\t\t[\n"
            u"\t\t\t\t\t{\n\t\t\t\t\t\t\"type\": \"integer\"\n\t\t\t\t\t},\n"
            u"\t\t\t\t\t{\n\t\t\t\t\t\t\"type\": \"string\"\n\t\t\t\t\t}\n"
            u"\t\t\t\t]\n\t\t\t}\n\t\t}\n\t}\n}");
}

TEST(SchemaGeneration, EmptyNames) {
  // A scalar member with the empty name shares its object's path and is
  // dropped; an object member with the empty name becomes a property.
  auto wrapper = Generate(uR"({"": {"a": 1}, "b": {"": 2}})");
  LJSONSchemaNode* schema = SchemaOf(wrapper);
  EXPECT_EQ(MemberNames(schema), (std::vector<std::u16string>{u"", u"b"}));
  // Looking up the empty name is an ordinary lookup here and finds the object member.
  EXPECT_EQ(MemberNames(Member(schema, u"")), (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(Member(Member(schema, u""), u"a")->GetTypeFlags(), kAny | kSchemaTypeInteger);
  EXPECT_EQ(Member(schema, u"b")->GetPropertiesGroup(), nullptr);
}

TEST(SchemaGeneration, MembersStayAtTheirOwnLevel) {
  // "b" at the top must not be taken for the "b" inside "a".
  auto wrapper = Generate(uR"({"a": {"b": 1}, "b": "s"})");
  LJSONSchemaNode* schema = SchemaOf(wrapper);
  EXPECT_EQ(MemberNames(schema), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(Member(schema, u"b")->GetTypeFlags(), kAny | kSchemaTypeString);
  // Both properties are called b, so their different types show which entry reached which level.
  EXPECT_EQ(Member(Member(schema, u"a"), u"b")->GetTypeFlags(), kAny | kSchemaTypeInteger);
}

// Merges the table whenever it holds more than 1000 entries, as the editor's
// large-data generation does while the document is still being parsed.
class BatchMerger : public LJSON_ANTLR_InterfaceImplInstanceDataCallback {
public:
  // Called while the parser is still filling the table, so the table pointer is checked: it is
  // null until the test sets it.
  void OnInstanceData() override {
    if (table && table->size() > 1000) MergeAll();
  }
  // Every batch goes into the same wrapper, so later entries extend the schema built from earlier
  // ones. The table is cleared because the sink goes on filling the same map; otherwise entries
  // would be merged again and each further entry would start a new batch.
  void MergeAll() {
    ++batches;
    for (const auto& [path, value] : *table)
      MergeInstanceIntoGeneratedSchema(path, value, wrapper.get());
    table->clear();
  }
  std::unique_ptr<LJSONSchemaNode> wrapper = CreateGeneratedSchemaWrapper();
  // Not owned: it points to the map inside the collector's sink.
  LJSONInstancePathMap* table = nullptr;
  int batches = 0;
};

TEST(SchemaGeneration, LargeInputsMergedInBatchesGiveTheSameSchema) {
  std::u16string text = u"[";
  for (int i = 0; i < 3000; ++i) {
    if (i) text += u",";
    text += FormatText(u"{\"id\": %d, \"name\": \"n%d\", \"tags\": [\"t\", %d]", i, i, i);
    // Item 2500 alone has these two members, so they arrive after earlier batches have shaped the
    // object and must be added to it.
    if (i == 2500) text += u", \"late\": {\"deep\": [null]}, \"id2\": 1.5";
    text += u"}";
  }
  text += u"]";

  // The two objects need each other: the collector takes the callback, and the callback needs the
  // collector's table. The table is therefore set after construction but before parsing.
  BatchMerger merger;
  PathCollector batched(&merger);
  merger.table = &batched.sink.GetPathInfoMap();
  batched.Collect(text);
  // Merges what was left below the limit when parsing ended. Without this call the last entries
  // would be missing from the schema.
  merger.MergeAll();
  // The final call counts as one batch, so more than five proves that merging also happened during
  // parsing.
  EXPECT_GT(merger.batches, 5);

  auto whole = Generate(text);
  EXPECT_EQ(Written(merger.wrapper.get()), Written(whole.get()));
  LJSONSchemaNode* object = Alternative(SchemaOf(whole), 0);
  // Members first seen in a later item follow those already known, and among themselves they are
  // in path order: id2 stands before late, although the text has them the other way round.
  EXPECT_EQ(MemberNames(object),
            (std::vector<std::u16string>{u"id", u"name", u"tags", u"id2", u"late"}));
  EXPECT_EQ(AlternativeFlags(Member(object, u"tags")),
            (std::vector<uint32_t>{kSchemaTypeString, kSchemaTypeInteger}));
}

}  // namespace
