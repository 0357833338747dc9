/*
 * Drives LXercesValidator with small documents and schemas written to disk and checks the flags,
 * texts, counts and places it reports. The fixture builds a validator for SAX or DOM, turns a few
 * arguments into a request and hands back the results in their derived type. Many tests reuse one
 * validator on purpose, so state left by an earlier run would show up in a later one. The
 * comparison tests run the same input on two roads (sink against list, shared against fresh
 * validator, kept against reread grammars) and require equal findings. Files are written or
 * rewritten before the run that reads them, and several tests depend on that order.
 */
#include "xml/validators/LXercesValidator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LStringInputSource.h"
#include "foundation/LValidateFindingSink.h"
#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/catalog/LXMLCatalog.h"
#include "xml/validators/CatalogGrammars.h"

namespace {

constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// A no-namespace schema: a root "r" holding "n" elements with integers.
constexpr const char* kNumbersSchema =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
    "  <xs:element name='r'><xs:complexType><xs:sequence>\n"
    "    <xs:element name='n' type='xs:integer' maxOccurs='unbounded'/>\n"
    "  </xs:sequence></xs:complexType></xs:element>\n"
    "</xs:schema>\n";

std::string Numbers(const std::string& attributes, const std::vector<std::string>& values) {
  std::string text = "<r" + attributes + ">\n";
  for (const auto& v : values) text += "<n>" + v + "</n>\n";
  return text + "</r>\n";
}

// Keeps what it is handed, in order.
class CollectingSink : public LValidateFindingSink {
public:
  // Appends, so it makes no difference whether the findings come in one call or in many. The
  // elements are moved out, and the clear leaves the caller an empty list instead of one full of
  // moved-from entries.
  void OnStreamFindings(LValidateResultList& findings) override {
    for (auto& finding : findings) received.push_back(std::move(finding));
    findings.clear();
  }
  // Owns the findings from here on, so they can still be compared after the run that made them has
  // returned.
  LValidateResultList received;
};

// Each finding as one line: its kind, place, file and text.
std::vector<std::string> Describe(const LValidateResultList& findings) {
  // Flattening the findings to text lets two lists from different runs be compared by content; the
  // findings themselves are held by pointer and would differ by address.
  std::vector<std::string> lines;
  for (const auto& f : findings) {
    // The cast is unchecked: byteOffset exists only in the derived type, so this may be used only
    // on lists that an LXercesValidator filled.
    const auto& xml = static_cast<const LXercesValidateResult&>(*f);
    lines.push_back(std::to_string(f->kind) + " " + std::to_string(f->line) + ":" +
                    std::to_string(f->column) + " @" + std::to_string(xml.byteOffset) + " " +
                    Utf16ToUtf8(f->file) + " " + Utf16ToUtf8(f->description));
  }
  return lines;
}

// Adds to the file helpers of XMLFileTest a way to make a validator, run it and count errors. The
// validators are locals of the tests, not members, so a test decides for itself how long one lives
// and how many runs share it.
class LXercesValidatorTest : public XMLFileTest {
protected:
  // The catalog and the preset text are passed as plain pointers and stay the caller's property,
  // so the tests declare them before the validator and they are destroyed after it.
  std::unique_ptr<LXercesValidator> MakeValidator(bool sax, LXMLCatalog* catalog = nullptr,
                                                  bool caching = false,
                                                  const LStringInputSource* preset = nullptr) {
    auto validator = std::make_unique<LXercesValidator>(preset);
    validator->SetSAXMode(sax);
    // An expectation, not an assertion: a failed Initialize marks the test as failed, but the
    // validator is still returned and the test goes on.
    EXPECT_TRUE(validator->Initialize(catalog, nullptr, caching));
    return validator;
  }

  // The defaults describe the plain case: no external schema, no maximum set and no grammars kept
  // between runs. The request is built anew for each call, so nothing in it carries over from an
  // earlier one.
  static std::unique_ptr<LXercesValidateResults> Run(LValidatorBase& validator,
                                                     const std::u16string& path,
                                                     const std::u16string& externalSchema = u"",
                                                     int maximum = 0, bool reuse = false) {
    LValidateRequest request;
    request.path = path;
    request.externalSchema = externalSchema;
    request.maximumFindings = maximum;
    request.reuseCachedGrammars = reuse;
    auto results = validator.Validate(request);
    // Ownership passes from the base pointer to the derived one: release() gives the object up and
    // the new unique_ptr takes it in the same expression. A null result stays null, which is why
    // many callers assert on it first.
    return std::unique_ptr<LXercesValidateResults>(
        static_cast<LXercesValidateResults*>(results.release()));
  }

  static int Errors(const LValidateResults& results) {
    // Only findings of the error kind count, each comparison adding 0 or 1. Messages and other
    // kinds are passed over, so this can be less than GetCount(), and findings dropped past a
    // maximum are not seen here at all.
    int n = 0;
    for (const auto& f : results.findings) n += f->kind == kValidateResultError;
    return n;
  }
};

TEST_F(LXercesValidatorTest, SchemaWithAnIncludeOnBothRoads) {
  // The limit of 9 lives only in the included file. A document can be judged against it only if
  // the include in main.xsd has been followed.
  Write("types.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
        "  <xs:simpleType name='small'><xs:restriction base='xs:integer'>\n"
        "    <xs:maxInclusive value='9'/></xs:restriction></xs:simpleType>\n"
        "</xs:schema>\n");
  Write("main.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
        "  <xs:include schemaLocation='types.xsd'/>\n"
        "  <xs:element name='r'><xs:complexType><xs:sequence>\n"
        "    <xs:element name='n' type='small' maxOccurs='unbounded'/>\n"
        "  </xs:sequence></xs:complexType></xs:element>\n"
        "</xs:schema>\n");
  // The location is relative, so it has to be resolved against the folder of the document. The
  // leading blank is needed because Numbers() puts this text straight after "<r".
  const std::string location =
      std::string(" xmlns:xsi='") + kXsi + "' xsi:noNamespaceSchemaLocation='main.xsd'";
  const std::u16string good = Write("good.xml", Numbers(location, {"1", "9"}));
  // Of the three values, 1 is fine, 10 is above the maximum of 9 and x is no integer, which makes
  // two errors.
  const std::u16string bad = Write("bad.xml", Numbers(location, {"1", "10", "x"}));
  for (bool sax : {true, false}) {
    SCOPED_TRACE(sax ? "SAX" : "DOM");
    auto validator = MakeValidator(sax);
    auto valid = Run(*validator, good);
    ASSERT_TRUE(valid);
    EXPECT_TRUE(valid->done);
    EXPECT_TRUE(valid->valid) << Utf16ToUtf8(valid->general);
    EXPECT_TRUE(valid->schemaDtdRef);
    EXPECT_EQ(valid->GetCount(), 0u);

    auto invalid = Run(*validator, bad);
    ASSERT_TRUE(invalid);
    // done and valid answer different questions: the run got to its end, and what it found was
    // that the document breaks the schema.
    EXPECT_TRUE(invalid->done);
    EXPECT_FALSE(invalid->valid);
    ASSERT_EQ(Errors(*invalid), 2);
    EXPECT_EQ(invalid->findings[0]->line, 3u);
    EXPECT_GT(invalid->findings[0]->column, 0u);
    // Findings in the document itself name no file.
    EXPECT_EQ(invalid->findings[0]->file, u"");
    // The results lend their findings.
    EXPECT_EQ(invalid->GetAt(0).get(), invalid->findings[0].get());
    // An index past the end gives an empty pointer.
    EXPECT_FALSE(invalid->GetAt(5));
  }
  // An error inside the included schema names that schema.
  Write("types.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
        "  <xs:simpleType name='small'><xs:restriction base='xs:nothing'/></xs:simpleType>\n"
        "</xs:schema>\n");
  // good.xml is unchanged and was valid above; only the included schema was rewritten. A new
  // validator reads it, so the failure must come from types.xsd.
  auto validator = MakeValidator(true);
  auto broken = Run(*validator, good);
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->valid);
  // The finding that names the include need not be the first, so all are searched. Looking for the
  // bare file name leaves open in what form the path is reported.
  bool namesInclude = false;
  for (const auto& f : broken->findings)
    namesInclude |= f->file.find(u"types.xsd") != std::u16string::npos;
  EXPECT_TRUE(namesInclude);
}

TEST_F(LXercesValidatorTest, InternalAndExternalDTD) {
  // Written beside the documents, since the external cases name it by the relative system
  // identifier 'r.dtd'.
  Write("r.dtd", "<!ELEMENT r (n+)>\n<!ELEMENT n (#PCDATA)>\n");
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  // The two bad cases break the content model in different ways: an undeclared m where n is
  // required, and plain text in r, which may hold only elements.
  const Case cases[] = {
      {"internal-good.xml", "<!DOCTYPE r [<!ELEMENT r (n+)><!ELEMENT n (#PCDATA)>]><r><n/></r>",
       true},
      {"internal-bad.xml", "<!DOCTYPE r [<!ELEMENT r (n+)><!ELEMENT n (#PCDATA)>]><r><m/></r>",
       false},
      {"external-good.xml", "<!DOCTYPE r SYSTEM 'r.dtd'><r><n>1</n></r>", true},
      {"external-bad.xml", "<!DOCTYPE r SYSTEM 'r.dtd'><r>text</r>", false},
  };
  for (bool sax : {true, false}) {
    auto validator = MakeValidator(sax);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sax ? " SAX" : " DOM"));
      auto results = Run(*validator, Write(c.name, c.text));
      ASSERT_TRUE(results);
      EXPECT_TRUE(results->done);
      EXPECT_TRUE(results->schemaDtdRef);
      EXPECT_EQ(results->valid, c.valid);
      // Checked apart from the flag so that the two cannot disagree: a document called valid must
      // list no error, and one called invalid must list at least one.
      EXPECT_EQ(Errors(*results) == 0, c.valid);
    }
  }
}

TEST_F(LXercesValidatorTest, DocumentsWithoutASchema) {
  LXMLCatalog catalog;
  // The entry ties the namespace urn:c to a path. The schema file itself is written just below,
  // before any validator runs.
  catalog.ChangeUserEntries([&](LXMLCatalogEntryList& list) {
    AddXMLCatalogURIEntry(list, u"urn:c", PathOf("c.xsd"), true);
  });
  Write("c.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:c'>"
        "<xs:element name='r'/></xs:schema>");
  struct Case {
    const char* text;
    bool withCatalog;
    const char16_t* message;
    bool done;
  };
  // The cases differ in what there is to validate against: nothing at all, a catalog but a
  // document that uses no namespace, and a catalog whose namespace is used. Declaring the xsi
  // prefix alone does not count as using a namespace, while an inner element in urn:c is enough
  // even though the root has none. Only the last run is carried out.
  const Case cases[] = {
      {"<r/>", false,
       u"No schema reference found in XML file and no external schema is set. You can also add "
       u"schema files to the XML catalog to validate files without a schema/DTD reference.",
       false},
      {"<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'/>", true,
       u"Unable to validate file. No schema/DTD reference and no usage of namespaces found in XML "
       u"instance to validate against the XML catalog.",
       false},
      {"<r><a xmlns='urn:c'/></r>", true,
       u"No schema reference found in XML file. Schema files from the XML catalog are available "
       u"for validation.",
       true},
  };
  // A missing file still yields a results object. The reason stands in the general text and the
  // list of findings stays empty, unlike the cases below, where the reason is itself a finding.
  auto missing = Run(*MakeValidator(true), PathOf("absent.xml"));
  EXPECT_FALSE(missing->done);
  EXPECT_EQ(missing->GetCount(), 0u);
  EXPECT_EQ(missing->general, u"File does not exist: " + PathOf("absent.xml"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto validator = MakeValidator(true, c.withCatalog ? &catalog : nullptr);
    auto results = Run(*validator, Write("doc.xml", c.text));
    ASSERT_TRUE(results);
    ASSERT_GE(results->GetCount(), 1u);
    EXPECT_EQ(results->findings[0]->kind, kValidateResultMessage);
    EXPECT_EQ(results->findings[0]->description, c.message);
    EXPECT_EQ(results->findings[0]->line, 0u);
    EXPECT_EQ(results->done, c.done);
    // A run that was not carried out must not claim validity. For the last case, which is done,
    // this leaves the verdict open.
    EXPECT_FALSE(results->valid && !c.done);
  }
}

TEST_F(LXercesValidatorTest, ExternalSchemaIsForOneRunOnly) {
  const std::u16string schema = Write("numbers.xsd", kNumbersSchema);
  const std::u16string bad = Write("bad.xml", Numbers("", {"x"}));
  const std::u16string good = Write("good.xml", Numbers("", {"2"}));
  for (bool sax : {true, false}) {
    SCOPED_TRACE(sax ? "SAX" : "DOM");
    auto validator = MakeValidator(sax);
    // The document names no schema itself, so the single error for x can come only from the schema
    // passed with this request.
    auto first = Run(*validator, bad, schema);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->externalSchema);
    EXPECT_TRUE(first->done);
    EXPECT_EQ(Errors(*first), 1);
    // Run in between to show that the external schema works again when it is passed again, and
    // that the error of the first run does not stick.
    EXPECT_TRUE(Run(*validator, good, schema)->valid);
    // Without the external schema the next run has nothing to validate against.
    auto second = Run(*validator, bad);
    ASSERT_TRUE(second);
    // If the schema of the earlier runs were still in force, this run would be done and report one
    // error for x. Instead it is not done and has no error.
    EXPECT_FALSE(second->done);
    EXPECT_EQ(Errors(*second), 0);
  }
}

TEST_F(LXercesValidatorTest, ExternalSchemaWithTargetNamespace) {
  // Xerces takes schema locations as lists separated by blanks, so a path with blanks would fall
  // apart into several entries if it were handed on as it is.
  const std::u16string schema =
      Write("dir with blank/t.xsd",
            "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' "
            "elementFormDefault='qualified'><xs:element name='r' type='xs:integer'/></xs:schema>");
  auto validator = MakeValidator(true);
  // The document points to a schema without a namespace, while the external schema has the target
  // namespace urn:t. The run is refused before validation: not done, no findings, only a general
  // text.
  auto refused = Run(*validator,
                     Write("nn.xml", std::string("<r xmlns:xsi='") + kXsi +
                                         "' xsi:noNamespaceSchemaLocation='x.xsd'/>"),
                     schema);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->done);
  EXPECT_EQ(refused->GetCount(), 0u);
  // With a start position of 0, rfind can match only at the very beginning, so this tests for a
  // prefix and leaves the rest of the text open.
  EXPECT_EQ(refused->general.rfind(u"Unable to validate XML instance file against this schema.", 0),
            0u);
  // The same validator goes on after the refusal, so the refused run must leave nothing behind
  // that spoils this one.
  auto valid = Run(*validator, Write("t.xml", "<r xmlns='urn:t'>5</r>"), schema);
  EXPECT_TRUE(valid->valid) << Utf16ToUtf8(valid->general);
  auto invalid = Run(*validator, Write("t2.xml", "<r xmlns='urn:t'>five</r>"), schema);
  EXPECT_TRUE(invalid->done);
  EXPECT_EQ(Errors(*invalid), 1);
}

TEST_F(LXercesValidatorTest, FindingsPastTheMaximumAreCountedNotListed) {
  const std::u16string schema = Write("numbers.xsd", kNumbersSchema);
  // Ten values, none of them an integer, give ten errors. With a maximum of 3, three are listed
  // and seven are only counted.
  const std::u16string bad =
      Write("bad.xml", Numbers("", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
  auto validator = MakeValidator(true);
  auto results = Run(*validator, bad, schema, 3);
  ASSERT_TRUE(results);
  EXPECT_TRUE(results->done);
  EXPECT_EQ(results->GetCount(), 3u);
  EXPECT_EQ(results->droppedFindings, 7);
  // The error count covers listed and dropped findings alike: 3 + 7 = 10. Code that needs the true
  // number must ask for this and not for the size of the list.
  EXPECT_EQ(results->GetErrorCount(), 10);
  EXPECT_FALSE(results->valid);
  EXPECT_NE(results->general.find(u"7 further findings"), std::u16string::npos);
  // One listed finding that is only a warning does not make the document valid.
  auto one = Run(*validator, bad, schema, 1);
  EXPECT_EQ(one->GetCount(), 1u);
  EXPECT_FALSE(one->valid);
}

// With a finding sink the results keep no finding, however many the run
// makes: the sink gets every one the results would hold, in order, and the
// flags, texts and counts are those of the run without it.
TEST_F(LXercesValidatorTest, FindingSinkGetsWhatTheResultsWouldHold) {
  const std::u16string schema = Write("numbers.xsd", kNumbersSchema);
  std::vector<std::string> many;
  for (int i = 0; i < 40000; ++i) many.push_back("x" + std::to_string(i));
  struct Case {
    const char* name;
    std::string text;
    bool externalSchema;
    int maximum;
    bool wellFormedCheck;
  };
  // The cases cover ways a run can end: far more errors than usual, DTD errors with a repeated ID
  // and a two-byte character, broken markup, a lone first byte of a UTF-8 sequence after the root,
  // no schema at all, a maximum, a schema with errors, and a check for well-formedness only.
  const Case cases[] = {
      {"many.xml", Numbers("", many), true, 0, false},
      {"dtd.xml",
       "<!DOCTYPE r [<!ELEMENT r (n+)><!ELEMENT n (#PCDATA)>"
       "<!ATTLIST n id ID #IMPLIED>]><r><n id='a'/><m/><n id='a'>\xc3\xa9</n></r>",
       false, 0, false},
      {"broken.xml", "<r>\n<n>1</n>\n<n>2</n\n<m>&undefined;</m>\n</r>\n", true, 0, false},
      {"unfinished.xml", Numbers("", {"1", "y"}) + "\xc3", true, 0, false},
      {"noschema.xml", "<r/>", false, 0, false},
      {"limited.xml", Numbers("", {"a", "b", "c", "d", "e"}), true, 3, false},
      {"broken.xsd",
       "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
       "<xs:element name='g' type='undefinedType'/><xs:elemnt/></xs:schema>",
       false, 0, false},
      {"wellformed.xml", "<r>\n<a>\n</b>\n<c x='1' x='2'/></r>", false, 0, true},
  };
  // Shared by all cases, so a sink left set in one case would reach into the next.
  auto validator = MakeValidator(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LValidateRequest request;
    request.path = Write(c.name, c.text);
    if (c.externalSchema) request.externalSchema = schema;
    request.maximumFindings = c.maximum;
    // Both runs of a case go through this one lambda with the same request, so the sink is the
    // only thing that differs between them.
    const auto run = [&]() -> std::unique_ptr<LValidateResults> {
      if (c.wellFormedCheck) return validator->CheckWellFormed(request);
      return validator->Validate(request);
    };
    // The run without a sink comes first and sets the standard for the other.
    const std::unique_ptr<LValidateResults> held = run();
    CollectingSink sink;
    // The validator gets a plain pointer to a local of this loop round. It is reset right after
    // the run, before the sink goes out of scope and before the next case makes its run without
    // one.
    validator->findingSink = &sink;
    const std::unique_ptr<LValidateResults> streamed = run();
    validator->findingSink = nullptr;
    ASSERT_TRUE(held && streamed);
    // Without this, a case that made no findings would compare two empty lists and prove nothing.
    ASSERT_GT(held->GetCount(), 0u);
    EXPECT_EQ(streamed->GetCount(), 0u);
    EXPECT_TRUE(streamed->findings.empty());
    // The sink gets what would have been listed, not what was found: for limited.xml, five bad
    // values with a maximum of 3 mean three findings handed on and two dropped on either road.
    EXPECT_EQ(streamed->streamedFindings, held->GetCount());
    EXPECT_EQ(held->streamedFindings, 0u);
    // The lists are compared whole, order included. On a mismatch only the two sizes are printed,
    // not thousands of lines.
    EXPECT_TRUE(Describe(sink.received) == Describe(held->findings))
        << sink.received.size() << " findings handed on against " << held->GetCount();
    EXPECT_EQ(streamed->done, held->done);
    EXPECT_EQ(streamed->valid, held->valid);
    EXPECT_EQ(streamed->wellFormed, held->wellFormed);
    EXPECT_EQ(streamed->schemaDtdRef, held->schemaDtdRef);
    EXPECT_EQ(streamed->isSchema, held->isSchema);
    EXPECT_EQ(streamed->GetErrorCount(), held->GetErrorCount());
    EXPECT_EQ(streamed->general, held->general);
    // droppedFindings belongs to the derived results type, hence the casts.
    EXPECT_EQ(static_cast<LXercesValidateResults&>(*streamed).droppedFindings,
              static_cast<LXercesValidateResults&>(*held).droppedFindings);
  }
}

TEST_F(LXercesValidatorTest, SchemaFilesLoadAsGrammars) {
  const std::u16string schema =
      Write("g.xsd",
            "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:g'>"
            "<xs:element name='g' type='xs:string'/></xs:schema>");
  const std::u16string broken =
      Write("broken.xsd",
            "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='g' "
            "type='undefinedType'/></xs:schema>");
  // The third argument turns grammar caching on, and the checks below show that this alone does
  // not make a validation run fill the pool.
  auto validator = MakeValidator(true, nullptr, true);
  // The schema is passed as the document to validate. It is recognised as a schema and checked as
  // one, without needing a reference to another schema.
  auto loaded = Run(*validator, schema);
  EXPECT_TRUE(loaded->isSchema);
  EXPECT_TRUE(loaded->valid);
  auto failed = Run(*validator, broken);
  EXPECT_TRUE(failed->isSchema);
  EXPECT_FALSE(failed->valid);
  EXPECT_GE(Errors(*failed), 1);

  // Validation runs never put grammars into the pool; LoadGrammar with cache does.
  EXPECT_EQ(validator->RetrieveGrammar(u"urn:g"), nullptr);
  LXercesValidateResults results;
  LValidateRequest request;
  request.path = schema;
  // The last argument asks for caching. The outcome is written to the results object passed in,
  // which belongs to the test.
  EXPECT_NE(validator->LoadGrammar(request, nullptr, &results, true), nullptr);
  EXPECT_TRUE(results.done);
  EXPECT_NE(validator->RetrieveGrammar(u"urn:g"), nullptr);
  EXPECT_NE(validator->GetXSModel(), nullptr);
  EXPECT_EQ(validator->RetrieveGrammar(u"urn:other"), nullptr);
  // The grammar pointers above are only compared with null and never kept, so none of them is used
  // after the pool has been emptied.
  validator->ClearGrammarCache();
  EXPECT_EQ(validator->RetrieveGrammar(u"urn:g"), nullptr);
}

TEST_F(LXercesValidatorTest, PresetTextIsValidatedInsteadOfTheFile) {
  const std::u16string schema = Write("numbers.xsd", kNumbersSchema);
  const std::u16string path = Write("doc.xml", Numbers("", {"1"}));
  // The file on disk holds 1 and would be valid; the preset text holds "one". The single error
  // below therefore shows which of them was read. Declared before the validator, the source is
  // also destroyed after it.
  LStringInputSource edited(Utf8ToUtf16(Numbers("", {"one"})));
  auto validator = MakeValidator(true, nullptr, false, &edited);
  auto results = Run(*validator, path, schema);
  ASSERT_TRUE(results);
  EXPECT_TRUE(results->done);
  EXPECT_EQ(Errors(*results), 1);
}

TEST_F(LXercesValidatorTest, WellFormednessCheck) {
  auto validator = MakeValidator(true);
  struct Case {
    std::string text;
    bool wellFormed;
    // Looked at only when the document is not well-formed; the other cases fill in 0.
    std::uint32_t line, column;  // of the first finding
  };
  const Case cases[] = {
      {"<r>\n<a>\n</b>\n</r>", false, 3, 3},
      {"<r a='1' a='2'/>", false, 1, 17},
      {"<r><![CDATA[ok]]></r>", true, 0, 0},
      // The DTD named is not read, so whatever it would say does not matter.
      {"<!DOCTYPE r SYSTEM 'missing.dtd'><r><undeclared/></r>", true, 0, 0},
      // A second declaration of an attribute is allowed: a warning at most.
      {"<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA #IMPLIED>"
       "<!ATTLIST r a CDATA #IMPLIED b CDATA #IMPLIED>]><r a='1'/>",
       true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LValidateRequest request;
    request.path = Write("wf.xml", c.text);
    auto results = validator->CheckWellFormed(request);
    ASSERT_TRUE(results);
    EXPECT_TRUE(results->wellFormedMode);
    // True for malformed documents as well: finding the error is a completed check.
    EXPECT_TRUE(results->done);
    EXPECT_EQ(results->wellFormed, c.wellFormed);
    // For well-formed documents the list is not required to be empty, as a warning may be in it.
    if (!c.wellFormed) {
      ASSERT_GE(results->GetCount(), 1u);
      EXPECT_EQ(results->findings[0]->line, c.line);
      EXPECT_EQ(results->findings[0]->column, c.column);
    }
  }
}

// One validator reads document after document with the same readers; each
// document gets what a fresh validator gives it, whatever came before:
// entities and DOCTYPEs of earlier documents, passes that ended early.
TEST_F(LXercesValidatorTest, EachDocumentIsReadAsByAFreshValidator) {
  const std::u16string schema = Write("numbers.xsd", kNumbersSchema);
  // Builds nested entities: e0 is 3 characters and every further level refers ten times to the one
  // before, so e1 stands for 30, e2 for 300 and e12 for 3 * 10^12 characters. The document itself
  // stays small.
  std::string bomb = "<!DOCTYPE r [<!ENTITY e0 'lol'>";
  for (int i = 1; i <= 12; ++i) {
    bomb += "<!ENTITY e" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) bomb += "&e" + std::to_string(i - 1) + ";";
    bomb += "'>";
  }
  bomb += "]><r>&e12;</r>";
  // The order matters. The first document declares entity e and a default for attribute a; the
  // second uses e without declaring it and the third sets a itself, so leftovers would change
  // their findings. The nested entities and the documents with unclosed elements are each followed
  // by one that must again be read from a clean start.
  const std::string documents[] = {
      "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>\n"
      "<!DOCTYPE r [<!ENTITY e '1'><!ATTLIST r a CDATA 'x'>]><r><n>&e;</n></r>",
      "<r><n>&e;</n></r>",
      "<r a='1'><n>2</n></r>",
      bomb,
      "<r><n>3</n>",
      "<r><n>4</n></r>",
      "\xEF\xBB\xBF<r><n>x</n><n>5</n></r>",
      "<r><n>6</n><r>",
      Numbers("", {"7", "8"}),
  };
  for (const bool sax : {true, false}) {
    SCOPED_TRACE(sax ? "SAX" : "DOM");
    // Lives through all documents of this mode, whereas its counterpart is made new for each one.
    auto shared = MakeValidator(sax);
    for (std::size_t i = 0; i < std::size(documents); ++i) {
      SCOPED_TRACE(documents[i].substr(0, 60));
      LValidateRequest request;
      request.path = Write("doc" + std::to_string(i) + ".xml", documents[i]);
      request.externalSchema = schema;
      // The fresh validator goes through the same two steps as the shared one, the check and then
      // validation. The only difference left is the documents the shared one has read before.
      auto fresh = MakeValidator(sax);
      auto once = fresh->CheckWellFormed(request);
      auto again = shared->CheckWellFormed(request);
      ASSERT_TRUE(once && again);
      EXPECT_EQ(again->done, once->done);
      EXPECT_EQ(again->wellFormed, once->wellFormed);
      EXPECT_EQ(again->general, once->general);
      EXPECT_EQ(Describe(again->findings), Describe(once->findings));
      auto validOnce = Run(*fresh, request.path, schema);
      auto validAgain = Run(*shared, request.path, schema);
      ASSERT_TRUE(validOnce && validAgain);
      EXPECT_EQ(validAgain->valid, validOnce->valid);
      EXPECT_EQ(validAgain->schemaDtdRef, validOnce->schemaDtdRef);
      EXPECT_EQ(validAgain->general, validOnce->general);
      EXPECT_EQ(Describe(validAgain->findings), Describe(validOnce->findings));
    }
  }
}

TEST_F(LXercesValidatorTest, DocumentsCannotReadFilesOrExplode) {
  // Read, this file would break the document.
  const std::u16string secret = Write("secret.txt", "<unclosed");
  const std::u16string entity = Write(
      "entity.xml", "<!DOCTYPE r [<!ENTITY x SYSTEM '" + Utf16ToUtf8(secret) + "'>]><r>&x;</r>");
  auto validator = MakeValidator(true);
  LValidateRequest request;
  request.path = entity;
  auto checked = validator->CheckWellFormed(request);
  // The reference to x is itself well-formed. Had it been replaced by the content of the file, the
  // unclosed tag would have made the document malformed.
  EXPECT_TRUE(checked->wellFormed);

  std::string bomb = "<!DOCTYPE r [<!ENTITY e0 'lol'>";
  for (int i = 1; i <= 12; ++i) {
    bomb += "<!ENTITY e" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) bomb += "&e" + std::to_string(i - 1) + ";";
    bomb += "'>";
  }
  bomb += "]><r>&e12;</r>";
  request.path = Write("bomb.xml", bomb);
  auto exploded = validator->CheckWellFormed(request);
  EXPECT_FALSE(exploded->wellFormed);
  // Not done, unlike an ordinary malformed document: the pass ended early instead of expanding e12
  // in full.
  EXPECT_FALSE(exploded->done);
}

// Rewrites a file in place (same inode) and gives it the modification time
// `modified`.
void Rewrite(const std::u16string& path, const std::string& text,
             std::filesystem::file_time_type modified) {
  // Truncating keeps the inode, where deleting and creating could change it. The stream is a
  // temporary and closes at the end of this statement, so the text is written out before the time
  // is set; a later write would change the time again.
  std::ofstream(Utf16ToUtf8(path), std::ios::binary | std::ios::trunc) << text;
  std::filesystem::last_write_time(Utf16ToUtf8(path), modified);
}

// A run that keeps grammars reports, document by document, what reading the
// schemas again for each one reports: schemas that differ under one
// location, one schema for two namespaces, locations relative to different
// folders, a schema with errors, a DOCTYPE, an external schema.
TEST_F(LXercesValidatorTest, KeptGrammarsGiveTheFindingsOfReadingAgain) {
  Write("a.xsd", kNumbersSchema);
  // Same file name and same root as the schema above, but with booleans for integers. A grammar
  // kept under the bare text "a.xsd" would be the wrong one for documents in this folder.
  Write("sub/a.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
        "  <xs:element name='r'><xs:complexType><xs:sequence>\n"
        "    <xs:element name='n' type='xs:boolean' maxOccurs='unbounded'/>\n"
        "  </xs:sequence></xs:complexType></xs:element>\n"
        "</xs:schema>\n");
  Write("broken.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r' "
        "type='undefinedType'/></xs:schema>");
  // This schema brings in a second one by import, so a single location in the document leads to
  // grammars for two namespaces, urn:t and urn:i, and both are needed to judge the i:n elements.
  Write("t.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' "
        "xmlns:i='urn:i'><xs:import namespace='urn:i' schemaLocation='i.xsd'/>"
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element ref='i:n' maxOccurs='unbounded'/></xs:sequence></xs:complexType>"
        "</xs:element></xs:schema>");
  Write("i.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:i'>"
        "<xs:element name='n' type='xs:positiveInteger'/></xs:schema>");
  const std::u16string external = Write("external.xsd", kNumbersSchema);
  const std::string xsi = std::string(" xmlns:xsi='") + kXsi + "'";
  const auto noNamespace = [&](const std::string& location) {
    return xsi + " xsi:noNamespaceSchemaLocation='" + location + "'";
  };
  const std::string typed =
      "<t:r xmlns:t='urn:t' xmlns:i='urn:i'" + xsi + " xsi:schemaLocation='urn:t t.xsd'>";
  struct Case {
    const char* name;
    std::string text;
    bool withExternal;
  };
  // The sequence mixes the schemas so that each kept grammar meets documents it must not serve. In
  // sub/a3.xml the location a.xsd means the boolean schema, where "true" is valid; in a2.xml the
  // same text means the integer schema, where it is an error. The broken schema comes twice
  // because its own errors have to be reported for the second document too.
  const Case cases[] = {
      {"a1.xml", Numbers(noNamespace("a.xsd"), {"1", "2"}), false},
      {"a2.xml", Numbers(noNamespace("a.xsd"), {"x", "true"}), false},
      {"sub/a3.xml", Numbers(noNamespace("a.xsd"), {"1", "true"}), false},
      {"a4.xml", Numbers(noNamespace("sub/a.xsd"), {"1", "true"}), false},
      {"a5.xml", Numbers(noNamespace("a.xsd"), {"3", "false"}), false},
      {"t1.xml", typed + "<i:n>1</i:n><i:n>0</i:n></t:r>", false},
      {"t2.xml", typed + "<i:n>5</i:n></t:r>", false},
      {"broken1.xml", Numbers(noNamespace("broken.xsd"), {"1"}), false},
      {"broken2.xml", Numbers(noNamespace("broken.xsd"), {"1"}), false},
      {"doctype.xml",
       "<!DOCTYPE r [<!ATTLIST r extra CDATA #IMPLIED>]>" +
           Numbers(noNamespace("a.xsd") + " extra='1'", {"4"}),
       false},
      {"e1.xml", Numbers("", {"1"}), true},
      {"e2.xml", Numbers("", {"one"}), true},
      {"a6.xml", Numbers(noNamespace("a.xsd"), {"-1", "x"}), false},
  };
  // All documents are written before the first run, so neither they nor the schemas change between
  // the passes.
  std::vector<std::u16string> paths;
  for (const Case& c : cases) paths.push_back(Write(c.name, c.text));
  for (bool sax : {true, false}) {
    auto keeping = MakeValidator(sax);
    // The first pass meets schemas for the first time, the second finds all of them already used
    // by this validator. Both must report the same.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].name) + (sax ? " SAX" : " DOM") + " pass " +
                     std::to_string(pass));
        const std::u16string schema = cases[i].withExternal ? external : u"";
        auto kept = Run(*keeping, paths[i], schema, 0, true);
        // The standard is a new validator for each document with no reuse. It is a temporary that
        // ends with this statement, so the results have to stand on their own afterwards.
        auto again = Run(*MakeValidator(sax), paths[i], schema);
        ASSERT_TRUE(kept && again);
        EXPECT_EQ(kept->done, again->done);
        EXPECT_EQ(kept->valid, again->valid);
        EXPECT_EQ(Utf16ToUtf8(kept->general), Utf16ToUtf8(again->general));
        EXPECT_EQ(Describe(kept->findings), Describe(again->findings));
      }
    }
  }
}

// The grammar of a schema is read once and kept while the file stays as it
// was; a schema changed on disk is read again.
TEST_F(LXercesValidatorTest, KeptGrammarIsReadAgainWhenItsFileChanges) {
  const std::u16string schema = Write("numbers.xsd", kNumbersSchema);
  std::string strings = kNumbersSchema;
  // "xs:integer" has 10 characters, and "xs:string" is filled up with a blank to 10, so the file
  // keeps its size. The blank does no harm, as white space around a type name is stripped.
  strings.replace(strings.find("xs:integer"), 10, "xs:string ");
  // The value "text" is an error under the integer schema and valid under the string schema, so
  // the error count tells which grammar was used.
  const std::u16string doc = Write("doc.xml", Numbers("", {"text"}));
  // Taken once at the start; giving this time back after a rewrite makes the file look untouched.
  const auto modified = std::filesystem::last_write_time(Utf16ToUtf8(schema));
  for (bool sax : {true, false}) {
    SCOPED_TRACE(sax ? "SAX" : "DOM");
    // Puts the starting state back, because the round before ends with the string schema and a
    // later time.
    Rewrite(schema, kNumbersSchema, modified);
    auto validator = MakeValidator(sax);
    EXPECT_EQ(Errors(*Run(*validator, doc, schema, 0, true)), 1);
    // Same inode, size and time: the kept grammar stands for the file.
    Rewrite(schema, strings, modified);
    // One error, although the file now allows strings: the kept grammar was used and the file was
    // not read.
    EXPECT_EQ(Errors(*Run(*validator, doc, schema, 0, true)), 1);
    // Without keeping, every run reads the file.
    EXPECT_TRUE(Run(*validator, doc, schema)->valid);
    // A new modification time says the file changed.
    Rewrite(schema, kNumbersSchema, modified);
    // The file holds the integer schema again, so the kept grammar and the file agree on one error
    // here.
    EXPECT_EQ(Errors(*Run(*validator, doc, schema, 0, true)), 1);
    // Inode and size are the same as before, so the time is the only sign of the change. Two
    // seconds is a step that even coarse file time stamps can show.
    Rewrite(schema, strings, modified + std::chrono::seconds(2));
    EXPECT_TRUE(Run(*validator, doc, schema, 0, true)->valid);
  }
}

// With the catalog's schemas cached, a catalog entry wins over the location
// a document names for the same namespace, also in runs that keep grammars.
TEST_F(LXercesValidatorTest, CatalogGrammarWinsOverKeptGrammars) {
  // The two schemas for urn:c disagree about the content "text": the integer type in the catalog's
  // schema rejects it, the string type in other.xsd accepts it. One error thus means the catalog
  // won, none that the document's own location did.
  const std::u16string inCatalog =
      Write("c.xsd",
            "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:c'>"
            "<xs:element name='r' type='xs:integer'/></xs:schema>");
  Write("other.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:c'>"
        "<xs:element name='r' type='xs:string'/></xs:schema>");
  LXMLCatalog catalog;
  catalog.ChangeUserEntries(
      [&](LXMLCatalogEntryList& list) { AddXMLCatalogURIEntry(list, u"urn:c", inCatalog, true); });
  const std::u16string doc =
      Write("doc.xml", std::string("<r xmlns='urn:c' xmlns:xsi='") + kXsi +
                           "' xsi:schemaLocation='urn:c other.xsd'>text</r>");
  auto validator = MakeValidator(true, &catalog, true);
  // Has to come before the runs, since it is these cached grammars that take precedence over the
  // location in the document.
  CacheCatalogGrammars(*validator, catalog);
  // The second run would meet whatever the first had kept, so the order of precedence is tested
  // with and without kept state.
  for (int run = 0; run < 2; ++run) {
    auto results = Run(*validator, doc, u"", 0, true);
    EXPECT_TRUE(results->done);
    EXPECT_EQ(Errors(*results), 1);
  }
  // Without the catalog the document's own location counts.
  auto plain = MakeValidator(true);
  // Confirms that other.xsd can be found and accepts the document, so the error above is due to
  // the catalog and not to a faulty location.
  for (int run = 0; run < 2; ++run) EXPECT_TRUE(Run(*plain, doc, u"", 0, true)->valid);
}

}  // namespace
