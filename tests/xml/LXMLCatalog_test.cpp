/*
 * Tests the XML catalog on its own and as the source of schema locations for the validator. The
 * first tests save and load small catalog files and compare the user entries as plain string
 * pairs; a path has to be set before either call can succeed. A threaded test changes the entry
 * list while another thread reads snapshots of it. The last tests validate one-element documents
 * against schemas that differ in the type of that element, so the verdict tells which schema was
 * used: one from the standard catalog, a user entry, an open document or the disk.
 */
#include "xml/catalog/LXMLCatalog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/validators/LXercesValidator.h"

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// Copies names and URIs out, so that EXPECT_EQ compares lists by value and not by entry pointer.
// The cast does not check the entry's kind, so the list must hold nothing but LXMLCatalog_uri
// entries.
Pairs Entries(const LXMLCatalogEntryList& list) {
  Pairs out;
  for (const auto& entry : list) {
    const auto* uri = static_cast<const LXMLCatalog_uri*>(entry.get());
    out.emplace_back(uri->name, uri->uri);
  }
  return out;
}

class LXMLCatalogTest : public XMLFileTest {};

TEST_F(LXMLCatalogTest, SaveAndLoadRoundTrip) {
  LXMLCatalog catalog;
  catalog.SetPath(PathOf("validation_catalog.xml"));
  catalog.ChangeUserEntries([](LXMLCatalogEntryList& list) {
    // The ampersand is there to force escaping: it is a plain character in memory and has to
    // become &amp; in the file, then come back as one character after loading.
    AddXMLCatalogURIEntry(list, u"urn:a", u"/schemas/a & b.xsd", false);
    AddXMLCatalogURIEntry(list, u"urn:b", u"http://example.org/b.xsd", false);
  });
  std::u16string message;
  ASSERT_TRUE(catalog.Save(message)) << Utf16ToUtf8(message);
  EXPECT_EQ(Read(PathOf("validation_catalog.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<catalog>\n"
            "  <uri name=\"urn:a\" uri=\"/schemas/a &amp; b.xsd\"/>\n"
            "  <uri name=\"urn:b\" uri=\"http://example.org/b.xsd\"/>\n"
            "</catalog>\n");
  LXMLCatalog loaded;
  loaded.SetPath(PathOf("validation_catalog.xml"));
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(Entries(*loaded.GetUserEntries()), Entries(*catalog.GetUserEntries()));
  EXPECT_TRUE(loaded.HasEntries());

  LXMLCatalog nowhere;
  // Without a path there is nowhere to write, so Save reports failure.
  EXPECT_FALSE(nowhere.Save(message));
  nowhere.SetPath(PathOf("missing-folder/catalog.xml"));
  // The failed call above may have left text in the message, and the comparison below is exact.
  message.clear();
  EXPECT_FALSE(nowhere.Save(message));
  EXPECT_EQ(message, u"Error: Unable to write catalog XML file to " +
                         PathOf("missing-folder/catalog.xml") + u"\n");
}

TEST_F(LXMLCatalogTest, LoadingFiles) {
  struct Case {
    const char* text;
    bool loads;
    Pairs entries;  // after loading over the entry (urn:old, old.xsd)
  };
  const Pairs old = {{u"urn:old", u"old.xsd"}};
  // The first case shows that text, comments, other elements and a uri nested in another uri are
  // skipped, while a uri without attributes still gives an entry of two empty strings. A
  // well-formed file with another root counts as loaded but leaves the list alone, and so does a
  // malformed one, which returns false.
  const Case cases[] = {
      {"<catalog><uri name='urn:x' uri='x.xsd'/>text<!-- c --><other name='urn:o' uri='o'/>"
       "<uri name='urn:x' uri='second.xsd'><uri name='urn:in' uri='in'/></uri><uri/></catalog>",
       true,
       {{u"urn:x", u"x.xsd"}, {u"urn:x", u"second.xsd"}, {u"", u""}}},
      {"<notacatalog><uri name='urn:x' uri='x.xsd'/></notacatalog>", true, old},
      {"<catalog><uri name='urn:x'", false, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LXMLCatalog catalog;
    // Starting with an entry makes a list that was replaced distinguishable from one that was left
    // untouched.
    catalog.ChangeUserEntries([](LXMLCatalogEntryList& list) {
      AddXMLCatalogURIEntry(list, u"urn:old", u"old.xsd", false);
    });
    catalog.SetPath(Write("c.xml", c.text));
    EXPECT_EQ(catalog.Load(), c.loads);
    EXPECT_EQ(Entries(*catalog.GetUserEntries()), c.entries);
  }
  // Duplicates stay; a lookup finds the first.
  LXMLCatalog catalog;
  catalog.SetPath(
      Write("c.xml", "<catalog><uri name='urn:x' uri='1'/><uri name='urn:x' uri='2'/></catalog>"));
  ASSERT_TRUE(catalog.Load());
  EXPECT_EQ(FindCatalogEntryByName(*catalog.GetUserEntries(), u"urn:x")->uri, u"1");
  // Names are compared with regard to case.
  EXPECT_EQ(FindCatalogEntryByName(*catalog.GetUserEntries(), u"URN:X"), nullptr);
  // The standard catalog fails to load; the user catalog is still read.
  catalog.SetStandardPath(PathOf("absent.xml"));
  EXPECT_FALSE(catalog.Load());
  EXPECT_TRUE(catalog.HasEntries());
  // The folder is derived from the path of the standard catalog, so it is known even though that
  // file does not exist.
  EXPECT_EQ(catalog.GetStandardSchemasFolder(), Utf8ToUtf16(root_) + u"/Schemas");
}

TEST(AddXMLCatalogURIEntry, ReplacesOnlyWhenAsked) {
  LXMLCatalogEntryList list;
  EXPECT_TRUE(AddXMLCatalogURIEntry(list, u"urn:a", u"a1", false));
  EXPECT_TRUE(AddXMLCatalogURIEntry(list, u"urn:b", u"b", false));
  // With the last argument false an existing name is refused: the call returns false and a1 stays.
  EXPECT_FALSE(AddXMLCatalogURIEntry(list, u"urn:a", u"a2", false));
  EXPECT_EQ(Entries(list), (Pairs{{u"urn:a", u"a1"}, {u"urn:b", u"b"}}));
  // With true the value is overwritten in place, so urn:a keeps its position ahead of urn:b.
  EXPECT_TRUE(AddXMLCatalogURIEntry(list, u"urn:a", u"a3", true));
  EXPECT_EQ(Entries(list), (Pairs{{u"urn:a", u"a3"}, {u"urn:b", u"b"}}));
  ClearCatalogEntries(list);
  EXPECT_TRUE(list.empty());
}

TEST(LXMLCatalog, ReadersKeepTheirSnapshotWhileTheListChanges) {
  LXMLCatalog catalog;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      catalog.ChangeUserEntries([i](LXMLCatalogEntryList& list) {
        AddXMLCatalogURIEntry(list, u"urn:n", Utf8ToUtf16(std::to_string(i)), true);
        // Caps the growth: urn:n plus the names 0 to 48 make 50 entries, after which each round
        // only replaces the value of urn:n. The early rounds thus change the list's size, the
        // later ones its contents.
        if (list.size() < 50)
          AddXMLCatalogURIEntry(list, Utf8ToUtf16(std::to_string(i)), u"x", false);
      });
    }
    stop = true;
  });
  // The sum is not checked; it makes the reader touch the contents of the entries while the writer
  // is at work.
  std::size_t seen = 0;
  while (!stop) {
    // The snapshot must be held in a local for the whole round, since the lookup returns a raw
    // pointer to an entry inside it. It may still be empty on the first rounds, hence the null
    // test below.
    LXMLCatalogEntries snapshot = catalog.GetUserEntries();
    if (const LXMLCatalog_uri* entry = FindCatalogEntryByName(*snapshot, u"urn:n"))
      seen += entry->uri.size();
    for (const auto& entry : *snapshot) seen += entry->GetKind();
  }
  // Joining comes first, so that the last change, with i at 1999, is in place when the value is
  // read.
  writer.join();
  EXPECT_EQ(FindCatalogEntryByName(*catalog.GetUserEntries(), u"urn:n")->uri, u"1999");
}

// Answers for documents "open in the editor".
class OpenDocuments : public LDocumentLoader {
public:
  std::map<std::u16string, std::string> texts;
  // Looks the location up by its exact text and converts the stored UTF-8. A miss is not the end
  // for the caller: the test below finds an included schema on disk that was never entered here.
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool /*openDocumentsOnly*/, int) override {
    auto found = texts.find(std::u16string(location));
    if (found == texts.end()) {
      error = u"not open";
      return false;
    }
    text = Utf8ToUtf16(found->second);
    return true;
  }
};

// The two schemas differ only in the type of r. The content "text" is a valid string but no
// integer, so the outcome shows which one was applied.
constexpr const char* kIntegerSchema =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:s'>"
    "<xs:element name='r' type='xs:integer'/></xs:schema>";
constexpr const char* kStringSchema =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:s'>"
    "<xs:element name='r' type='xs:string'/></xs:schema>";

class EntityResolutionTest : public XMLFileTest {
protected:
  // Uses a new validator for each call, so nothing held in one carries over to the next. The
  // results are owned by the caller and outlive the validator; either pointer argument may be
  // null.
  std::unique_ptr<LValidateResults> Validate(LXMLCatalog* catalog, LDocumentLoader* loader,
                                             const std::u16string& path) {
    LXercesValidator validator;
    validator.SetSAXMode(true);
    EXPECT_TRUE(validator.Initialize(catalog, loader, false));
    LValidateRequest request;
    request.path = path;
    return validator.Validate(request);
  }
};

TEST_F(EntityResolutionTest, CatalogRedirectsSchemaLocations) {
  // The location written in the document cannot be reached; the catalog's is used.
  const std::u16string document =
      Write("doc.xml",
            "<r xmlns='urn:s' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
            "xsi:schemaLocation='urn:s http://unreachable.invalid/s.xsd'>text</r>");
  // A relative uri in the standard catalog is resolved against the Schemas folder beside it: "s
  // dir/s.xsd" in std/catalog.xml leads to std/Schemas/s dir/s.xsd. The space checks that such a
  // path survives.
  Write("std/Schemas/s dir/s.xsd", kStringSchema);
  Write("std/catalog.xml", "<catalog><uri name='urn:s' uri='s dir/s.xsd'/></catalog>");
  LXMLCatalog catalog;
  catalog.SetStandardPath(PathOf("std/catalog.xml"));
  ASSERT_TRUE(catalog.Load());
  auto standard = Validate(&catalog, nullptr, document);
  EXPECT_TRUE(standard->valid) << Utf16ToUtf8(standard->general);

  // A user entry for the same namespace wins over the standard one.
  catalog.ChangeUserEntries([&](LXMLCatalogEntryList& list) {
    AddXMLCatalogURIEntry(list, u"urn:s", Write("user.xsd", kIntegerSchema), true);
  });
  auto user = Validate(&catalog, nullptr, document);
  // A finished run and a valid document are separate facts: done is true although the integer
  // schema rejects the text.
  EXPECT_TRUE(user->done);
  EXPECT_FALSE(user->valid);
  EXPECT_EQ(user->GetErrorCount(), 1);
}

TEST_F(EntityResolutionTest, OpenDocumentsAreReadFromTheEditor) {
  const char* mainSchema =
      "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
      "<xs:include schemaLocation='inc.xsd'/><xs:element name='r' type='%s'/></xs:schema>";
  // Puts the type name in place of the two characters "%s" in the schema template.
  auto withType = [&](const char* type) {
    std::string text = mainSchema;
    text.replace(text.find("%s"), 2, type);
    return text;
  };
  Write("sub/main.xsd", withType("xs:integer"));  // what is saved
  Write(
      "sub/inc.xsd",
      "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
      "<xs:simpleType name='word'><xs:restriction base='xs:string'/></xs:simpleType></xs:schema>");
  const std::u16string document = Write("doc.xml",
                                        "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                        "xsi:noNamespaceSchemaLocation='sub/main.xsd'>text</r>");
  OpenDocuments editor;
  // Nothing is open yet, so the saved schema applies, and its xs:integer rejects "text".
  EXPECT_FALSE(Validate(nullptr, &editor, document)->valid);
  // The edited schema uses the included type; the include is found beside the
  // schema, not beside the document.
  editor.texts[PathOf("sub/main.xsd")] = withType("word");
  auto edited = Validate(nullptr, &editor, document);
  EXPECT_TRUE(edited->valid) << Utf16ToUtf8(edited->general);
  // Findings inside the edited schema name it.
  editor.texts[PathOf("sub/main.xsd")] = withType("undefined");
  auto broken = Validate(nullptr, &editor, document);
  EXPECT_FALSE(broken->valid);
  bool namesSchema = false;
  for (const auto& f : broken->findings) namesSchema |= f->file == PathOf("sub/main.xsd");
  EXPECT_TRUE(namesSchema);
}

}  // namespace
