// The recent-schema list, the root elements a loaded XML Schema offers, the
// text of a new XML document made from it, and the checks and options text of
// a new JSON Schema test collection.
#include "app/SchemaFileLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <xercesc/util/PlatformUtils.hpp>

#include "app/schematools/SchemaTestCollections.h"
#include "batch/LQuorriDB.h"
#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// Xerces must be initialised before its first use and terminated after its last. As a global
// environment this happens once around the whole test run, not around each test.
class XMLLibrary : public ::testing::Environment {
public:
  void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
  void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so it is not deleted here.
const auto* const kXMLLibrary = ::testing::AddGlobalTestEnvironment(new XMLLibrary);

// Order matters: every call works on the list the calls before it left. A new entry goes to the
// front, while a known one neither moves nor takes over the new spelling.
TEST(AddPathToHistory, PutsANewPathFirstAndLeavesAKnownOneWhereItIs) {
  std::vector<std::u16string> list = {u"/schemas/Order.xsd", u"/schemas/notes.xsd"};
  AddPathToHistory(u"/schemas/new.xsd", list);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"/schemas/new.xsd", u"/schemas/Order.xsd",
                                               u"/schemas/notes.xsd"}));
  // Other separators and letter case name the same entry: nothing moves.
  AddPathToHistory(u"\\SCHEMAS\\notes.XSD", list);
  AddPathToHistory(u"/schemas/order.xsd", list);
  // Both calls named known entries, so the count stays at three. Had notes.xsd been moved to the
  // front, the last entry would now be another one.
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back(), u"/schemas/notes.xsd");
  // A path keeps '/' only; a URL stays as it is.
  AddPathToHistory(u"C:\\work\\a.xsd", list);
  // The stored form has forward slashes, whichever separator was typed, while the letter case is
  // kept.
  EXPECT_EQ(list.front(), u"C:/work/a.xsd");
  AddPathToHistory(u"https://example.org/x\\y.xsd", list);
  EXPECT_EQ(list.front(), u"https://example.org/x\\y.xsd");
}

TEST(SchemaRootElements, ListsGlobalElementsThatAreNotAbstract) {
  testsupport::TempFolder folder{"schema-roots"};
  // Three global elements, one of them abstract. An abstract element cannot appear in a document,
  // so item must not be offered as a root. The other two are declared out of alphabetical order to
  // show that the result is sorted.
  testsupport::WriteWholeFile(folder.path() / "shop.xsd", R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:shop"
           xmlns="urn:shop" elementFormDefault="qualified">
  <xs:element name="order" type="xs:string"/>
  <xs:element name="item" type="xs:string" abstract="true"/>
  <xs:element name="catalog" type="xs:string"/>
</xs:schema>
)");
  LFileDocumentLoader loader;
  LXercesValidator validator;
  // The steps build on each other: the validator is set up, the target namespace is read from the
  // file, the grammar is loaded with that information, and then the model can be asked for.
  ASSERT_TRUE(validator.Initialize(nullptr, &loader, true));
  LValidateRequest request;
  request.path = Utf8ToUtf16((folder.path() / "shop.xsd").string());
  LXMLInfo info;
  ASSERT_TRUE(ReadXMLInfo(nullptr, request.path, info, nullptr, false));
  EXPECT_EQ(info.targetNamespace, u"urn:shop");
  LXercesValidateResults results;
  ASSERT_NE(validator.LoadGrammar(request, &info, &results, true), nullptr);
  xercesc::XSModel* model = validator.GetXSModel();
  ASSERT_NE(model, nullptr);
  // The schema's namespace first; the model also knows the built-in types'.
  const std::vector<std::u16string> namespaces = SchemaNamespaces(model);
  // Must be fatal, because front on an empty vector is undefined.
  ASSERT_FALSE(namespaces.empty());
  EXPECT_EQ(namespaces.front(), u"urn:shop");
  // The placeholder belongs to the validator and not to the schema, so it must not show up among
  // the namespaces a user can choose from.
  for (const std::u16string& ns : namespaces)
    EXPECT_NE(ns, LXercesValidator::kPlaceholderNamespace);
  const std::vector<std::u16string> sorted = {u"catalog", u"order"};
  EXPECT_EQ(SchemaRootElements(model, u"urn:shop"), sorted);
  // An empty namespace does not filter: both elements are in urn:shop and are still found.
  EXPECT_EQ(SchemaRootElements(model, u""), sorted);
  EXPECT_TRUE(SchemaRootElements(model, u"urn:other").empty());
  // Without a model the answer is an empty list, so a caller need not check for null first.
  EXPECT_TRUE(SchemaRootElements(nullptr, u"").empty());
}

// The value of schemaLocation is a list of namespace and URL pairs split at white space. The space
// in "my shop.xsd" must therefore become %20, or the URL would fall into two items. Without a
// namespace, noNamespaceSchemaLocation takes the URL alone and the xmlns attribute is left out.
TEST(XMLDocumentFromSchema, PointsToTheSchemaWithOrWithoutNamespace) {
  EXPECT_EQ(XMLDocumentFromSchema(u"/data/my shop.xsd", u"order", u"urn:shop"),
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            u"<order xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
            u"\txsi:schemaLocation=\"urn:shop file:///data/my%20shop.xsd\"\n"
            u"\txmlns=\"urn:shop\">\n</order>\n");
  EXPECT_EQ(XMLDocumentFromSchema(u"/data/notes.xsd", u"notes", u""),
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            u"<notes xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
            u"\txsi:noNamespaceSchemaLocation=\"file:///data/notes.xsd\">\n</notes>\n");
  // Characters a URL cannot carry are encoded; a quote cannot end the attribute.
  EXPECT_EQ(FileURLOfPath(u"/a/\u00e9#1?.xsd"), u"file:///a/%C3%A9%231%3F.xsd");
  // The namespace is written into two attributes, schemaLocation and xmlns. Finding its raw quoted
  // form nowhere shows that the quotes are escaped in both.
  EXPECT_EQ(XMLDocumentFromSchema(u"/a/b.xsd", u"r", u"urn:\"x\"").find(u"urn:\"x\""),
            std::u16string::npos);
}

TEST(SchemaTestCollections, OptionsTextKeepsThePatternAsTyped) {
  // A pattern of white space counts as none, and then the options text is empty even though the
  // regex flag is set.
  EXPECT_EQ(SchemaTestCollectionOptionsText(u"  \t ", true), u"");
  EXPECT_EQ(SchemaTestCollectionOptionsText(u" *.json ", false),
            u"{\"includePattern\":\"*.json\",\"includePatternRegex\":false}");
  // The pattern is escaped for JSON and nothing else: the quote and the backslash each get a
  // backslash in front, while &amp; stays as typed and is not turned into a plain ampersand.
  EXPECT_EQ(SchemaTestCollectionOptionsText(u"a&amp;\"b\\", true),
            u"{\"includePattern\":\"a&amp;\\\"b\\\\\",\"includePatternRegex\":true}");
}

// The cases share one database and run in table order. The refused requests named a must leave
// that name free, or "Stored" would fail, and "NameTaken" is refused just because "Stored" came
// before it.
TEST(SchemaTestCollections, RefusalsComeInOrderAndOnlyAGoodRequestIsStored) {
  testsupport::TempFolder folder{"test-collections"};
  testsupport::WriteWholeFile(folder.path() / "schema.json", "{}");
  std::filesystem::create_directories(folder.path() / "tests");
  LQuorriDB database;
  ASSERT_TRUE(database.Open(Utf8ToUtf16(folder.path().string())));
  const std::u16string schema = Utf8ToUtf16((folder.path() / "schema.json").string());
  const std::u16string tests = Utf8ToUtf16((folder.path() / "tests").string());
  // This folder is never created, so the path serves as a missing test folder and as a missing
  // schema file.
  const std::u16string missing = Utf8ToUtf16((folder.path() / "missing").string());
  struct Case {
    const char* name;
    // The values in braces are, in order, the name, the schema path, the pool, the test folder,
    // the include pattern and whether that pattern is a regular expression.
    LSchemaTestCollectionRequest request;
    const char16_t* refusal;  // its start; null: stored
  };
  const Case cases[] = {
      {"NoSchemaNoPool",
       {u"a", u"", u"", tests, u"", false},
       u"Unable to add JSON Schema test "
       u"configuration. Please set either"},
      {"NoTestFolder",
       {u"a", schema, u"", u"", u"", false},
       u"Unable to add JSON Schema test "
       u"configuration. The path to the test"},
      {"MissingTestFolder",
       {u"a", schema, u"", missing, u"", false},
       u"Unable to add JSON "
       u"Schema test configuration. "
       u"The path to the test"},
      {"MissingSchema",
       {u"a", missing, u"", tests, u"", false},
       u"Unable to add JSON Schema "
       u"test configuration. The path "
       u"to the JSON Schema"},
      {"Stored", {u"a", schema, u"", tests, u"*.json", false}, nullptr},
      {"NameTaken",
       {u"a", schema, u"", tests, u"", false},
       u"Unable to add JSON Schema test "
       u"configuration. The selected name"},
      // A pool stands for the schema: its path is not looked at.
      {"PoolWithoutSchemaFile", {u"b", missing, u"Shop", tests, u"", true}, nullptr},
  };
  for (const Case& c : cases) {
    // Adds the case name to a failure message, since the cases go through the same two checks.
    SCOPED_TRACE(c.name);
    const std::u16string refusal = InsertSchemaTestCollection(&database, c.request);
    if (c.refusal) {
      EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << Utf16ToUtf8(refusal);
    } else {
      // An empty refusal is the sign of success.
      EXPECT_EQ(refusal, u"");
    }
  }
  // Looks in the database itself, so a request that was accepted but not stored would be noticed.
  EXPECT_TRUE(database.FindTestCollection(u"a"));
  EXPECT_TRUE(database.FindTestCollection(u"b"));
  // Without the history database nothing else is looked at.
  EXPECT_EQ(InsertSchemaTestCollection(nullptr, {u"c", schema, u"", tests, u"", false}),
            u"Unable to add JSON Schema test configuration. The history database cannot be "
            u"opened.");
}

}  // namespace
