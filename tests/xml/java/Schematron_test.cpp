// Schematron validation with the stylesheets of the installation, run by
// Saxon-HE: ISO schemas compiled to SVRL (includes, abstract patterns and
// rules, lets, diagnostics, phases, flags) and to plain text, Schematron 1.5
// schemas, instances given as text, broken schemas, and a batch that applies
// one compiled stylesheet from disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/xml/java/JavaTestSupport.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/schematron/LSchematron_XSLEngine.h"

using javatest::N;
using javatest::U;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace {

// Four tests run this schema and expect six findings from kInstance, so a change here shifts their
// counts and texts. The default phase main leaves out the pattern never, whose report is always
// true and would add a seventh finding. The sch delimiter of the raw string is needed because the
// text itself holds a parenthesis followed by a quote, as in number(@price)", which would end a
// plain raw string.
const std::string kISOSchema = R"sch(<?xml version="1.0"?>
<sch:schema xmlns:sch="http://purl.oclc.org/dsdl/schematron" queryBinding="xslt2"
    defaultPhase="main">
  <sch:title>Orders</sch:title>
  <sch:ns prefix="o" uri="urn:orders"/>
  <sch:let name="limit" value="100"/>
  <sch:phase id="main"><sch:active pattern="items"/><sch:active pattern="dates"/>
    <sch:active pattern="customer"/></sch:phase>
  <sch:phase id="late"><sch:active pattern="never"/></sch:phase>
  <sch:include href="parts/dates.sch"/>
  <sch:pattern id="items">
    <sch:rule context="o:item">
      <sch:let name="price" value="number(@price)"/>
      <sch:assert test="$price &gt; 0" diagnostics="was">Price of <sch:name/> must be positive, is <sch:value-of select="@price"/>.</sch:assert>
      <sch:report test="$price &gt; $limit" flag="warning">Item {<sch:value-of select="@id"/>} is expensive.</sch:report>
      <sch:report test="@id = 'x'" flag="error">Item x is withdrawn.</sch:report>
      <sch:extends rule="named"/>
    </sch:rule>
    <sch:rule context="o:item">
      <sch:report test="true()">Never: the first rule of a pattern wins.</sch:report>
    </sch:rule>
    <sch:rule abstract="true" id="named">
      <sch:assert test="string-length(@name) &gt; 0">An item needs a name.</sch:assert>
    </sch:rule>
  </sch:pattern>
  <sch:pattern abstract="true" id="required">
    <sch:rule context="$element">
      <sch:assert test="$child">The <sch:name/> element needs a <sch:value-of select="'$child'"/>.</sch:assert>
    </sch:rule>
  </sch:pattern>
  <sch:pattern id="customer" is-a="required">
    <sch:param name="element" value="o:order"/>
    <sch:param name="child" value="o:customer"/>
  </sch:pattern>
  <sch:pattern id="never">
    <sch:rule context="/"><sch:report test="true()">Not in the default phase.</sch:report></sch:rule>
  </sch:pattern>
  <sch:diagnostics>
    <sch:diagnostic id="was">The price attribute was '<sch:value-of select="@price"/>'.</sch:diagnostic>
  </sch:diagnostics>
</sch:schema>
)sch";

// Stored as parts/dates.sch, the path that the include names relative to rules.sch. The rule
// declares the prefix o itself. The pattern wants two digits for month and day, so 2020-1-1 fails
// and 2020-01-01 passes.
const std::string kIncludedPattern =
    R"sch(<sch:pattern xmlns:sch="http://purl.oclc.org/dsdl/schematron"
    id="dates">
  <sch:rule context="o:order/@date" xmlns:o="urn:orders">
    <sch:assert test="matches(., '^\d{4}-\d{2}-\d{2}$')">The date <sch:value-of select="."/> is not a date.</sch:assert>
  </sch:rule>
</sch:pattern>
)sch";

// Item a breaks nothing. The rest gives six findings: the short date, the price -1, the price 500
// above the limit of 100, the id x, the missing name of the third item, and the order without a
// customer.
const std::string kInstance = R"sch(<order xmlns="urn:orders" date="2020-1-1">
  <item id="a" price="5" name="x"/>
  <item price="-1" name="y"/>
  <item id="x" price="500"/>
</order>
)sch";

// Each test gets its own folder, engine and settings. Validators receive the raw engine pointer
// and the address of settings, so they must not outlive the fixture; the tests keep them as
// locals.
class SchematronJavaTest : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_JAVA();
    engine = std::make_unique<LTransformXSL_Saxon>();
    const std::string resources = testsupport::ResourcesDir() + "/Schematron/isoXSL/";
    // Despite the ending Text in two of the names, these settings are given file paths. The first
    // serves ISO schemas and the second Schematron 1.5; the include and abstract stylesheets
    // prepare a schema before it is compiled.
    settings.SchematronXSLImplText = U(resources + "iso_schematron_skeleton_for_xslt1.xsl");
    settings.Schematron1_5XSLImplText = U(resources + "schematron1-5_text.xsl");
    settings.SchematronPreProcessXSL = U(resources + "iso_dsdl_include.xsl");
    settings.SchematronAbstractXSL = U(resources + "iso_abstract_expand.xsl");
    // Must equal the target of the processing instruction that InstanceNamesItsSchema puts in
    // front of its instance.
    settings.SchematronPIName = u"quorri_schematron";
    // The subfolder comes first because the included pattern is written into it below.
    std::filesystem::create_directories(folder / "parts");
    WriteWholeFile(folder / "rules.sch", kISOSchema);
    WriteWholeFile(folder / "parts/dates.sch", kIncludedPattern);
    WriteWholeFile(folder / "order.xml", kInstance);
  }

  // Builds a validator ready to run on a schema in the test folder. A test that changes
  // SchematronUseSVRL does so before calling this, so that the choice of stylesheet sees the new
  // value.
  std::unique_ptr<LSchematron_XSLEngine> MakeValidator(const std::string& schema, bool fromDisk) {
    auto validator = std::make_unique<LSchematron_XSLEngine>(engine.get(), &settings);
    validator->transformFromDisk = fromDisk;
    validator->SetSchemaPath(U((folder / schema).string()), true);
    LXMLInfo info;
    // Reads from the path the validator now holds, so SetSchemaPath has to come first.
    // SelectStylesheet then chooses by what was found in the schema, such as its namespace, which
    // tells ISO from Schematron 1.5.
    ReadXMLInfo(nullptr, validator->GetSchemaPath(), info, nullptr, true);
    validator->SelectStylesheet(info);
    return validator;
  }
  // With text left null the instance is read from its path. With text given, the text is validated
  // and the file need not exist. The pointer is passed on as it is, so the string must live until
  // the call returns.
  std::unique_ptr<LValidateResults> Validate(LSchematron_XSLEngine& validator,
                                             const std::string& instance,
                                             const std::u16string* text = nullptr) {
    LValidateRequest request;
    request.path = U((folder / instance).string());
    request.text = text;
    return validator.Validate(request);
  }
  // Used for failure messages: the general text, then one line per finding with its kind as a
  // number, so that a wrong count shows what was really reported.
  static std::string Describe(const LValidateResults& results) {
    std::string out = N(results.general) + "\n";
    for (const auto& f : results.findings)
      out += std::to_string(f->kind) + " " + N(f->xpath) + " " + N(f->description) + "\n";
    return out;
  }

  // Declared before the engine and therefore destroyed after it, since members go in reverse
  // order.
  TempFolder folder{"tesloom-sch"};
  std::unique_ptr<LTransformXSL_Saxon> engine;
  LSchematronSettings settings;
};

// Checks the whole path from schema to findings: include, abstract pattern and rule, lets, a
// diagnostic, the default phase and the flags each leave a trace in the expected rows.
TEST_F(SchematronJavaTest, ISOSchemaGivesSVRLFindingsWithLocations) {
  auto validator = MakeValidator("rules.sch", false);
  EXPECT_TRUE(validator->ReadsSVRL());
  auto results = Validate(*validator, "order.xml");
  ASSERT_TRUE(results);
  ASSERT_TRUE(results->done) << Describe(*results);
  struct Expected {
    std::int32_t kind;
    const char16_t* xpath;
    const char16_t* description;
  };
  // The rows follow the order of the patterns, so the included date comes first and the customer
  // last, and within a pattern the order of the items. The diagnostic is joined to its message by
  // a line break. The last text says o:customer because the parameter replaces $child even inside
  // the quoted literal. The locations name elements without a prefix although they are in a
  // namespace.
  const Expected expected[] = {
      {kValidateResultError, u"/order[1]/@date", u"The date 2020-1-1 is not a date."},
      {kValidateResultError, u"/order[1]/item[2]",
       u"Price of item must be positive, is -1.\nThe price attribute was '-1'."},
      {kValidateResultWarning, u"/order[1]/item[3]", u"Item {x} is expensive."},
      {kValidateResultError, u"/order[1]/item[3]", u"Item x is withdrawn."},
      {kValidateResultError, u"/order[1]/item[3]", u"An item needs a name."},
      {kValidateResultError, u"/order[1]", u"The order element needs a o:customer."},
  };
  // An assertion that stops the test, because the loop below indexes the findings by the expected
  // rows.
  ASSERT_EQ(results->GetCount(), std::size(expected)) << Describe(*results);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(results->findings[i]->kind, expected[i].kind) << i << "\n" << Describe(*results);
    EXPECT_EQ(results->findings[i]->xpath, expected[i].xpath) << i;
    EXPECT_EQ(results->findings[i]->description, expected[i].description) << i;
  }
  // Six findings but five errors: the expensive item carries flag="warning", while the withdrawn
  // one, also a report, counts through flag="error".
  EXPECT_EQ(results->GetErrorCount(), 5);
  EXPECT_FALSE(results->valid);
  EXPECT_EQ(results->general, U("Checked against " + (folder / "rules.sch").string()));

  // A document that breaks only the warning's rule has no error, and is not
  // valid all the same: any finding counts.
  WriteWholeFile(folder / "fine.xml",
                 "<order xmlns='urn:orders' date='2020-01-01'><customer/>"
                 "<item id='b' name='n' price='1000'/></order>");
  results = Validate(*validator, "fine.xml");
  ASSERT_TRUE(results);
  // The date has its two-digit parts, the customer exists and the item has a name, so the one
  // thing left is the price 1000 above the limit of 100.
  ASSERT_EQ(results->GetCount(), 1u) << Describe(*results);
  EXPECT_EQ(results->findings[0]->kind, kValidateResultWarning);
  EXPECT_EQ(results->GetErrorCount(), 0);
  EXPECT_FALSE(results->valid);
}

// Without SVRL a finding is a line of text, with its location in square brackets at the end of the
// description instead of in a field of its own.
TEST_F(SchematronJavaTest, PlainTextFormsOfISOAndSchematron15) {
  settings.SchematronUseSVRL = false;
  auto validator = MakeValidator("rules.sch", false);
  EXPECT_FALSE(validator->ReadsSVRL());
  // The instance comes from the editor, as text.
  const std::u16string text = U(kInstance);
  // No file unsaved.xml is ever written, so the six findings can come from the text alone.
  auto results = Validate(*validator, "unsaved.xml", &text);
  ASSERT_TRUE(results);
  ASSERT_EQ(results->GetCount(), 6u) << Describe(*results);
  EXPECT_EQ(results->findings[0]->description,
            u"The date 2020-1-1 is not a date. [/order[1]/@date]");
  // Six here against five in the SVRL run of the same instance: in the plain text form the warning
  // flag does not lower the expensive item to a warning, and it counts as an error.
  EXPECT_EQ(results->GetErrorCount(), 6);

  WriteWholeFile(folder / "old.sch", R"(<schema xmlns="http://www.ascc.net/xml/schematron">
  <pattern name="Prices">
    <rule context="item">
      <assert test="@price &gt; 0">Price must be positive for <name/>.</assert>
      <report test="@price &gt; 100">Expensive <value-of select="@price"/>.</report>
    </rule>
  </pattern>
</schema>)");
  WriteWholeFile(folder / "list.xml",
                 "<list><item price='1'/><item price='0'/><item price='200'/></list>");
  settings.SchematronUseSVRL = true;  // not for 1.5 schemas
  auto old = MakeValidator("old.sch", false);
  // The setting asks for SVRL, but the old namespace of the schema selects the 1.5 stylesheet,
  // whose output is text.
  EXPECT_FALSE(old->ReadsSVRL());
  results = Validate(*old, "list.xml");
  ASSERT_TRUE(results);
  // The price 1 passes both tests, 0 fails the assertion and 200 sets off the report, hence
  // findings for the second and third item.
  ASSERT_EQ(results->GetCount(), 2u) << Describe(*results);
  EXPECT_EQ(results->findings[0]->description,
            u"Price must be positive for item. [/list[1]/item[2]]");
  EXPECT_EQ(results->findings[1]->description, u"Expensive 200. [/list[1]/item[3]]");
}

// Each broken schema fails at a different stage, and the general text has to start with or contain
// the message of that stage. done stays false when the schema could not be applied.
TEST_F(SchematronJavaTest, BrokenSchemasSayWhere) {
  // A test that is no XPath: the compiled stylesheet does not compile.
  WriteWholeFile(folder / "bad.sch", R"(<schema xmlns="http://purl.oclc.org/dsdl/schematron">
  <pattern><rule context="item"><assert test="@price &gt;">x</assert></rule></pattern>
</schema>)");
  auto validator = MakeValidator("bad.sch", false);
  auto results = Validate(*validator, "order.xml");
  ASSERT_TRUE(results);
  EXPECT_FALSE(results->done);
  // Searching backwards from position 0 can match nowhere else, so a result of 0 means that the
  // text starts with this heading.
  EXPECT_EQ(results->general.rfind(u"Unable to apply final schema XSL!\n", 0), 0u)
      << N(results->general);
  // The heading with its line break is 34 characters long, so this demands that a cause follows
  // it.
  EXPECT_GT(results->general.size(), 35u);

  // An include that names nothing.
  WriteWholeFile(folder / "lost.sch", R"(<schema xmlns="http://purl.oclc.org/dsdl/schematron">
  <include href="nowhere.sch"/>
</schema>)");
  validator = MakeValidator("lost.sch", false);
  results = Validate(*validator, "order.xml");
  ASSERT_TRUE(results);
  EXPECT_EQ(
      results->general.rfind(
          u"Error on transforming the Schematron schema with the includes pre-process XSL!\n", 0),
      0u)
      << N(results->general);

  // Not a Schematron schema at all.
  WriteWholeFile(folder / "plain.xml", "<notaschema/>");
  validator = MakeValidator("plain.xml", false);
  // MakeValidator has already selected a stylesheet from the real content of plain.xml. This
  // second call replaces that choice with hand-made information naming the ISO namespace, so that
  // a document with a foreign root reaches the ISO stylesheets and is refused there.
  validator->SelectStylesheet([] {
    LXMLInfo iso;
    iso.namespaceURIs = {u"http://purl.oclc.org/dsdl/schematron"};
    return iso;
  }());
  results = Validate(*validator, "order.xml");
  ASSERT_TRUE(results);
  EXPECT_NE(results->general.find(u"not a Schematron schema"), std::u16string::npos)
      << N(results->general);
}

// The verdict of small schemas as Saxon runs them: any finding makes the
// document invalid, only errors are counted, and a schema the run cannot
// honour is refused with its place instead of passing as valid.
TEST_F(SchematronJavaTest, VerdictsOfSmallSchemas) {
  const std::string iso = "<schema xmlns='http://purl.oclc.org/dsdl/schematron'>\n";
  // One schema and its expected verdict. For a schema that is refused, errors is 1, because the
  // refusal itself is reported as one finding.
  struct Case {
    const char* name;
    std::string schema;
    bool svrl;
    bool done;
    bool valid;
    int errors;
    std::string general;  // how the general text starts
  };
  // The instance has one item with an id and no name, so @id holds and @name does not. A report
  // without a flag makes the document invalid but counts 0 errors in SVRL; the same schema as
  // plain text counts 1. The last four cases have to be refused while the schema is turned into a
  // stylesheet, before any instance is checked.
  const Case cases[] = {
      {"nothing fires",
       iso + "<pattern><rule context='item'><assert test='@id'>id</assert></rule></pattern>"
             "</schema>",
       true, true, true, 0, "Checked against "},
      {"a report fires",
       iso + "<pattern><rule context='item'><report test='@id'>has an id</report></rule>"
             "</pattern></schema>",
       true, true, false, 0, "Checked against "},
      {"an assertion fails",
       iso + "<pattern><rule context='item'><assert test='@name'>no name</assert></rule>"
             "</pattern></schema>",
       true, true, false, 1, "Checked against "},
      {"a warning flag",
       iso + "<pattern><rule context='item'><assert test='@name' flag='warning'>no name"
             "</assert></rule></pattern></schema>",
       true, true, false, 0, "Checked against "},
      {"plain output of a report",
       iso + "<pattern><rule context='item'><report test='@id'>has an id</report></rule>"
             "</pattern></schema>",
       false, true, false, 1, "Checked against "},
      {"two lets of one name in a rule",
       iso + "<pattern><rule context='item'>\n<let name='a' value='1'/>\n"
             "<let name='a' value='2'/><assert test='$a'>a</assert></rule></pattern></schema>",
       true, false, false, 1, "Unable to transform Schematron schema to XSL!\n"},
      {"a schema let and a phase let of one name",
       iso + "<let name='a' value='1'/><phase id='p'><let name='a' value='2'/>"
             "<active pattern='q'/></phase><pattern id='q'><rule context='item'>"
             "<assert test='$a'>a</assert></rule></pattern></schema>",
       true, false, false, 1, "Unable to transform Schematron schema to XSL!\n"},
      {"extends an abstract rule of another pattern",
       iso + "<pattern><rule abstract='true' id='base'><assert test='@name'>n</assert></rule>"
             "</pattern><pattern><rule context='item'><extends rule='base'/></rule></pattern>"
             "</schema>",
       true, false, false, 1, "Unable to transform Schematron schema to XSL!\n"},
      {"subordinate documents",
       iso + "<pattern documents='@href'><rule context='item'><assert test='@name'>n</assert>"
             "</rule></pattern></schema>",
       true, false, false, 1, "Unable to transform Schematron schema to XSL!\n"},
  };
  WriteWholeFile(folder / "items.xml", "<items><item id='1'/></items>");
  for (const Case& c : cases) {
    // Set before the validator is made. The last case leaves it true, so the loop on fromDisk
    // further down also runs with SVRL.
    settings.SchematronUseSVRL = c.svrl;
    WriteWholeFile(folder / "case.sch", c.schema);
    // All cases share one file name, so each round makes a new validator for the rewritten schema.
    auto validator = MakeValidator("case.sch", false);
    auto results = Validate(*validator, "items.xml");
    ASSERT_TRUE(results) << c.name;
    EXPECT_EQ(results->done, c.done) << c.name << "\n" << Describe(*results);
    EXPECT_EQ(results->valid, c.valid) << c.name << "\n" << Describe(*results);
    EXPECT_EQ(results->GetErrorCount(), c.errors) << c.name << "\n" << Describe(*results);
    EXPECT_EQ(N(results->general).rfind(c.general, 0), 0u) << c.name << "\n" << Describe(*results);
    if (!c.done) {
      // The schema's error names the schema file and its line.
      ASSERT_EQ(results->GetCount(), 1u) << c.name;
      EXPECT_EQ(N(results->findings[0]->file), (folder / "case.sch").string()) << c.name;
      EXPECT_GT(results->findings[0]->line, 0u) << c.name;
    }
  }

  // What only Saxon finds while compiling names the compiled stylesheet of
  // the schema, applied from disk or from memory alike.
  WriteWholeFile(folder / "case.sch",
                 iso +
                     "<pattern><rule context='item'><assert test='count(('>x</assert></rule>"
                     "</pattern></schema>");
  // The expression count(( is passed into the stylesheet unchecked and fails when Saxon compiles
  // it. The expected name is the schema's file name with _xsl_ in front, also when no such file is
  // applied.
  for (const bool fromDisk : {false, true}) {
    auto validator = MakeValidator("case.sch", fromDisk);
    auto results = Validate(*validator, "items.xml");
    ASSERT_TRUE(results);
    EXPECT_FALSE(results->done);
    EXPECT_NE(N(results->general).find("_xsl_case.sch"), std::string::npos) << fromDisk << "\n"
                                                                            << Describe(*results);
  }
}

TEST_F(SchematronJavaTest, BatchAppliesOneCompiledStylesheetFromDisk) {
  // The compiled stylesheet lies beside the schema.
  const std::filesystem::path compiled = folder / "_xsl_rules.sch";
  {
    // The inner block ends the validator's life before the last check, which expects the file to
    // be gone with it.
    auto validator = MakeValidator("rules.sch", true);
    LValidateRequest request;
    // Keeps the compiled stylesheet between calls, so it must still exist after each Validate.
    request.keepBatchFile = true;
    // The same instance twice: the second run has to give the same six findings as the first.
    for (const char* name : {"order.xml", "order.xml"}) {
      request.path = U((folder / name).string());
      auto results = validator->Validate(request);
      ASSERT_TRUE(results);
      EXPECT_EQ(results->GetCount(), 6u) << Describe(*results);
      EXPECT_TRUE(std::filesystem::exists(compiled));
    }
    EXPECT_EQ(N(validator->GetCompiledStylesheetPath()), compiled.string());
  }
  EXPECT_FALSE(std::filesystem::exists(compiled));
}

TEST_F(SchematronJavaTest, InstanceNamesItsSchema) {
  // The instruction can stand in front because kInstance has no XML declaration, which would have
  // to come first. Its schema name is relative, and rules.sch lies in the same folder.
  WriteWholeFile(folder / "named.xml", "<?quorri_schematron \"rules.sch\"?>\n" + kInstance);
  // Built directly, without MakeValidator, so that no schema path is set and the instance has to
  // supply it.
  LSchematron_XSLEngine validator(engine.get(), &settings);
  auto results = Validate(validator, "named.xml");
  ASSERT_TRUE(results);
  EXPECT_EQ(results->GetCount(), 6u) << Describe(*results);
  // The schema found through the instance is used for that run but does not become the validator's
  // own path.
  EXPECT_TRUE(validator.GetSchemaPath().empty());
}

}  // namespace
