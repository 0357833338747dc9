// The Schematron validator's own logic, with an XSL engine that plays back
// canned outputs: stylesheet choice, the pre-process and compile steps and
// their failures, schemas named by processing instruction, the compiled
// stylesheet file of a batch, and the readers of plain and SVRL output.
// (tests/xml/java runs the real stylesheets in Saxon.)
#include "xml/validators/schematron/LSchematron_XSLEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

// Answers each transformation by the file name of its stylesheet (or "text"
// for a stylesheet given as text) and records what it was given.
class FakeXSLEngine : public LXSLEngine {
public:
  // One transformation as the validator asked for it. The prefix "text:" keeps a text apart from a
  // path, so a test can tell whether a step worked from memory or from disk.
  struct Call {
    std::string stylesheet;  // file name, or "text:" + the stylesheet text
    std::string input;       // path, or "text:" + the input text
  };
  // A canned reply. The output is used only when ok is true, the error only when it is false.
  struct Answer {
    bool ok = true;
    std::u16string output;
    std::u16string error;
  };

  // Keyed by the stylesheet's file name without its folder; the key "compiled" serves for the
  // stylesheet that the compile step produces.
  std::map<std::string, Answer> answers;
  std::vector<Call> calls;

  // The variants that write to a file fail without being recorded, since the steps tested here
  // take their output as text.
  bool TransformFileToFile(const char16_t*, const char16_t*, const char16_t*,
                           LXSLMessageList&) override {
    return false;
  }
  bool TransformFileToText(const char16_t* xsl, const char16_t* input, std::u16string& output,
                           LXSLMessageList& messages) override {
    return Respond(Name(xsl), Utf16ToUtf8(input), output, messages);
  }
  // The base path is ignored here and in the text variants below; the record shows the stylesheet
  // and the input only.
  bool TransformTextToText(const char16_t* xsl, const std::u16string& input, const char16_t*,
                           std::u16string& output, LXSLMessageList& messages) override {
    return Respond(Name(xsl), "text:" + Utf16ToUtf8(input), output, messages);
  }
  bool TransformFileToTextWithXSLText(const std::u16string& xsl, const char16_t*,
                                      const char16_t* input, std::u16string& output,
                                      LXSLMessageList& messages) override {
    return Respond("text:" + Utf16ToUtf8(xsl), Utf16ToUtf8(input), output, messages);
  }
  bool TransformTextToTextWithXSLText(const std::u16string& xsl, const char16_t*,
                                      const std::u16string& input, const char16_t*,
                                      std::u16string& output, LXSLMessageList& messages) override {
    return Respond("text:" + Utf16ToUtf8(xsl), "text:" + Utf16ToUtf8(input), output, messages);
  }
  bool TransformTextToFileWithXSLText(const std::u16string&, const char16_t*, const std::u16string&,
                                      const char16_t*, const char16_t*, LXSLMessageList&) override {
    return false;
  }

private:
  // Dropping the folder keeps the expected names independent of where the fixture writes its
  // files.
  static std::string Name(const char16_t* path) {
    return std::filesystem::path(Utf16ToUtf8(path)).filename().string();
  }
  // The four overrides that return text end here, so recording, lookup and failure work the same
  // way whether stylesheet and input are files or texts.
  bool Respond(const std::string& stylesheet, const std::string& input, std::u16string& output,
               LXSLMessageList& messages) {
    // Recorded before the lookup, so a step that fails still appears in the list of calls.
    calls.push_back({stylesheet, input});
    messages.clear();
    // A compiled stylesheet, from its file or as text, answers as "compiled".
    std::string key = stylesheet;
    // rfind at position 0 tests for a prefix. It matches the file "_xsl_rules.sch" as well as the
    // texts "<compiled/>" and "<compiled-old/>", so both ways of applying the result share one
    // answer.
    if (key.rfind("_xsl_", 0) == 0 || key.rfind("text:<compiled", 0) == 0) key = "compiled";
    auto it = answers.find(key);
    // A stylesheet without an answer fails with "no answer". An unexpected step thus shows up as
    // an error in the results and does not pass as an empty output.
    if (it == answers.end() || !it->second.ok) {
      LXSLMessage message;
      message.type = LXSLMessage::kFatalError;
      message.text = it == answers.end() ? u"no answer" : it->second.error;
      messages.push_back(message);
      return false;
    }
    output = it->second.output;
    return true;
  }
};

FakeXSLEngine::Answer Ok(std::u16string output) {
  return {true, std::move(output), u""};
}
FakeXSLEngine::Answer Fails(std::u16string error) {
  return {false, u"", std::move(error)};
}

// One failed assertion and one successful report, both without a flag: two findings, of which only
// the first counts as an error.
constexpr char16_t kSVRLTwoFindings[] =
    u"<svrl:schematron-output xmlns:svrl='http://purl.oclc.org/dsdl/svrl'>"
    u"<svrl:failed-assert test='a' location='/r[1]/a[1]'><svrl:text>A missing</svrl:text>"
    u"</svrl:failed-assert>"
    u"<svrl:successful-report test='b' location='/r[1]'><svrl:text>B seen</svrl:text>"
    u"</svrl:successful-report></svrl:schematron-output>";

// The members are public because the arrange functions in StepFailuresSayWhichStep reach them
// through a SchematronTest reference, which protected access would not allow from a derived test
// class.
class SchematronTest : public XMLFileTest {
public:
  void SetUp() override {
    XMLFileTest::SetUp();
    Reset();
  }
  // The settings and answers of a successful validation.
  void Reset() {
    // Puts back everything a test may have changed, so a loop over cases can call it before each
    // one. The files are written again, and schema and instance name the defaults once more.
    settings = LSchematronSettings();
    engine.answers.clear();
    engine.calls.clear();
    settings.SchematronXSLImplText = Write("impl/iso_schematron_skeleton_for_xslt1.xsl", "<x/>");
    // The settings name only the skeleton, yet the validator picks this file from the same folder
    // when it wants SVRL output. It has to exist, because a missing one is reported before the
    // engine is called.
    Write("impl/iso_svrl_for_xslt2.xsl", "<x/>");
    settings.Schematron1_5XSLImplText = Write("impl/old.xsl", "<x/>");
    settings.SchematronPreProcessXSL = Write("impl/include.xsl", "<x/>");
    settings.SchematronAbstractXSL = Write("impl/abstract.xsl", "<x/>");
    settings.SchematronPIName = u"quorri_schematron";
    schema = Write("rules.sch", "<schema xmlns='http://purl.oclc.org/dsdl/schematron'/>");
    instance = Write("doc.xml", "<r/>");
    engine.answers["include.xsl"] = Ok(u"<included/>");
    engine.answers["abstract.xsl"] = Ok(u"<expanded/>");
    engine.answers["iso_svrl_for_xslt2.xsl"] = Ok(u"<compiled/>");
    engine.answers["compiled"] = Ok(kSVRLTwoFindings);
  }

  // A validator for the ISO schema, with its stylesheet chosen.
  std::unique_ptr<LSchematron_XSLEngine> MakeValidator(bool fromDisk) {
    // The validator keeps pointers to the fixture's engine and settings, so both must outlive it,
    // and later changes to the settings can still take effect.
    auto validator = std::make_unique<LSchematron_XSLEngine>(&engine, &settings);
    validator->transformFromDisk = fromDisk;
    validator->SetSchemaPath(schema, true);
    LXMLInfo info;
    // The stylesheet follows from the namespaces found in the schema file. A test that wants
    // another schema or implementation stylesheet must therefore set it before calling this
    // method.
    ReadXMLInfo(nullptr, schema, info, nullptr, true);
    validator->SelectStylesheet(info);
    return validator;
  }
  // Gives the stylesheets in the order of their use, which is how the tests check which steps ran.
  std::vector<std::string> Stylesheets() const {
    std::vector<std::string> names;
    for (const auto& call : engine.calls) names.push_back(call.stylesheet);
    return names;
  }

  FakeXSLEngine engine;
  LSchematronSettings settings;
  std::u16string schema;
  std::u16string instance;
};

TEST_F(SchematronTest, CompilesThroughTheStepsAndReadsSVRL) {
  auto validator = MakeValidator(false);
  LValidateRequest request;
  request.path = instance;
  auto results = validator->Validate(request);
  ASSERT_TRUE(results);
  // Four transformations: resolve includes, expand abstract patterns, compile, apply. As
  // transformFromDisk is off, the compiled stylesheet goes to the last one as text.
  EXPECT_EQ(Stylesheets(),
            (std::vector<std::string>{"include.xsl", "abstract.xsl", "iso_svrl_for_xslt2.xsl",
                                      "text:<compiled/>"}));
  // The first step reads the schema file (its includes resolve beside it); the
  // later steps read the text of the one before.
  EXPECT_EQ(engine.calls[0].input, Utf16ToUtf8(schema));
  EXPECT_EQ(engine.calls[1].input, "text:<included/>");
  EXPECT_EQ(engine.calls[2].input, "text:<expanded/>");
  // The last step reads the instance from its path, since the request carries no text.
  EXPECT_EQ(engine.calls[3].input, Utf16ToUtf8(instance));
  EXPECT_TRUE(results->done);
  EXPECT_TRUE(results->ruleBased);
  EXPECT_FALSE(results->valid);
  // The general text names the schema used, which matters when the schema is found through the
  // instance and not set by the caller.
  EXPECT_EQ(results->general, u"Checked against " + schema);
  ASSERT_EQ(results->GetCount(), 2u);
  EXPECT_EQ(results->findings[0]->kind, kValidateResultError);
  EXPECT_EQ(results->findings[0]->xpath, u"/r[1]/a[1]");
  EXPECT_EQ(results->findings[0]->description, u"A missing");
  EXPECT_EQ(results->findings[1]->kind, kValidateResultMessage);
  // The successful report came out as a message, so one of the two findings is counted; the
  // document is invalid all the same.
  EXPECT_EQ(results->GetErrorCount(), 1);
  // The validator is left as it was found.
  EXPECT_EQ(validator->GetSchemaPath(), schema);
  EXPECT_TRUE(validator->IsDirectSchema());
  EXPECT_TRUE(validator->GetCompiledStylesheetPath().empty());
}

TEST_F(SchematronTest, StepFailuresSayWhichStep) {
  // Each case spoils one step of the otherwise successful set-up and gives the complete general
  // text expected for it.
  struct Case {
    const char* name;
    std::function<void(SchematronTest&)> arrange;
    std::u16string general;
  };
  // The cases follow the order of the steps. The text is a sentence for the step and a line feed,
  // followed by the engine's own error where the engine was asked: "bad include" appears after the
  // first, but nothing follows when the stylesheet is not set. An empty compile output counts as a
  // failure although the engine reported success.
  const Case cases[] = {
      {"no include stylesheet",
       [](SchematronTest& t) { t.settings.SchematronPreProcessXSL.clear(); },
       u"The XSL includes pre-process stylesheet is not provided!\n"},
      {"include fails",
       [](SchematronTest& t) { t.engine.answers["include.xsl"] = Fails(u"bad include"); },
       u"Error on transforming the Schematron schema with the includes pre-process XSL!\nbad "
       u"include"},
      {"no abstract stylesheet",
       [](SchematronTest& t) { t.settings.SchematronAbstractXSL.clear(); },
       u"The XSL abstract patterns pre-process stylesheet is not provided!\n"},
      {"abstract fails",
       [](SchematronTest& t) { t.engine.answers["abstract.xsl"] = Fails(u"bad pattern"); },
       u"Error on transforming the Schematron schema with the abstract patterns pre-process "
       u"XSL!\nbad pattern"},
      {"compile fails",
       [](SchematronTest& t) { t.engine.answers["iso_svrl_for_xslt2.xsl"] = Fails(u"bad schema"); },
       u"Unable to transform Schematron schema to XSL!\nbad schema"},
      {"empty compile",
       [](SchematronTest& t) { t.engine.answers["iso_svrl_for_xslt2.xsl"] = Ok(u""); },
       u"Transformation of Schematron schema to XSL has an empty output!\n"},
      {"apply fails",
       [](SchematronTest& t) { t.engine.answers["compiled"] = Fails(u"bad instance"); },
       u"Unable to apply final schema XSL!\nbad instance"},
  };
  for (const Case& c : cases) {
    // Without this the change made by one case would still be in force for the next, and the
    // earliest broken step would hide the later ones.
    Reset();
    // Has to come before MakeValidator, which chooses the stylesheet from the settings as they are
    // then.
    c.arrange(*this);
    auto validator = MakeValidator(false);
    LValidateRequest request;
    request.path = instance;
    auto results = validator->Validate(request);
    ASSERT_TRUE(results) << c.name;
    EXPECT_EQ(results->general, c.general) << c.name;
    EXPECT_FALSE(results->done) << c.name;
    // A failed step leaves no findings; the reason stands in the general text alone.
    EXPECT_EQ(results->GetCount(), 0u) << c.name;
  }

  // The implementation stylesheet does not exist.
  Reset();
  // The SVRL stylesheet is looked for in the folder of the configured one, whatever that file is
  // called, so the message names "iso_svrl_for_xslt2.xsl" and not "impl.xsl".
  settings.SchematronXSLImplText = PathOf("nowhere/impl.xsl");
  auto validator = MakeValidator(false);
  LValidateRequest request;
  request.path = instance;
  auto results = validator->Validate(request);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->general,
            u"Unable to transform Schematron schema to XSL!\nThe Schematron "
            u"transformation XSL does not exist at: " +
                PathOf("nowhere/iso_svrl_for_xslt2.xsl"));
}

TEST_F(SchematronTest, PreProcessStepsThatAreOffAreSkipped) {
  settings.SchematronDoPreProcess = false;
  settings.SchematronDoAbstract = false;
  auto validator = MakeValidator(false);
  LValidateRequest request;
  request.path = instance;
  const std::u16string text = u"<r><a/></r>";
  // The request holds a pointer, so the string must live until Validate returns. The text differs
  // from the file's "<r/>", which shows below which of the two was used.
  request.text = &text;
  auto results = validator->Validate(request);
  ASSERT_TRUE(results);
  EXPECT_EQ(Stylesheets(),
            (std::vector<std::string>{"iso_svrl_for_xslt2.xsl", "text:<compiled/>"}));
  // With both pre-process steps off, the compile step comes first and reads the schema from its
  // path, as the include step does otherwise.
  EXPECT_EQ(engine.calls[0].input, Utf16ToUtf8(schema));
  // The editor's text is validated, with no base path.
  EXPECT_EQ(engine.calls[1].input, "text:<r><a/></r>");
}

TEST_F(SchematronTest, SelectsTheStylesheetByTheSchemaNamespace) {
  // No schema is set: choosing a stylesheet needs nothing but the document information passed in.
  LSchematron_XSLEngine validator(&engine, &settings);
  LXMLInfo iso;
  iso.namespaceURIs = {u"http://purl.oclc.org/dsdl/schematron"};
  LXMLInfo old;
  old.namespaceURIs = {u"http://www.ascc.net/xml/schematron"};
  // The two namespaces are told apart by separate queries, while HasSchematronReference is true
  // for either and false for a document that declares none.
  EXPECT_TRUE(iso.DeclaresISOSchematron() && iso.HasSchematronReference());
  EXPECT_FALSE(iso.DeclaresSchematron15());
  EXPECT_TRUE(old.DeclaresSchematron15() && old.HasSchematronReference());
  EXPECT_FALSE(LXMLInfo().HasSchematronReference());

  validator.SelectStylesheet(iso);
  // With SVRL wanted, an ISO schema gets the file beside the configured skeleton and not the
  // skeleton itself.
  EXPECT_EQ(validator.GetImplementationStylesheet(), PathOf("impl/iso_svrl_for_xslt2.xsl"));
  EXPECT_TRUE(validator.ReadsSVRL());
  validator.SelectStylesheet(old);
  EXPECT_EQ(validator.GetImplementationStylesheet(), settings.Schematron1_5XSLImplText);
  // A 1.5 schema uses its own stylesheet, and its output is read as plain text even while the SVRL
  // setting is on.
  EXPECT_FALSE(validator.ReadsSVRL());
  settings.SchematronUseSVRL = false;
  validator.SelectStylesheet(iso);
  EXPECT_EQ(validator.GetImplementationStylesheet(), settings.SchematronXSLImplText);
  EXPECT_FALSE(validator.ReadsSVRL());
  // SVRL wanted but no ISO implementation set: the choice stays.
  settings.SchematronUseSVRL = true;
  // Clearing the setting also loses the path to compare with, so the expected one is spelled out
  // below. It is the choice made by the previous call.
  settings.SchematronXSLImplText.clear();
  validator.SelectStylesheet(iso);
  EXPECT_EQ(validator.GetImplementationStylesheet(),
            PathOf("impl/iso_schematron_skeleton_for_xslt1.xsl"));
}

// No schema is set on this validator, so it has to find one through the instance. The schema lies
// in the same subfolder as the document, which shows that the relative name resolves against the
// document and not against the fixture's folder, where another "rules.sch" lies.
TEST_F(SchematronTest, InstanceNamesItsSchemaByProcessingInstruction) {
  Write("sub/rules.sch", "<schema xmlns='http://www.ascc.net/xml/schematron'/>");
  const std::u16string doc = Write("sub/doc.xml", "<?quorri_schematron \"rules.sch\"?><r/>");
  engine.answers["old.xsl"] = Ok(u"<compiled-old/>");
  // Plain output: the XML declaration is dropped and each of the two remaining lines becomes an
  // error.
  engine.answers["compiled"] = Ok(u"<?xml version='1.0'?>\nfirst\nsecond\n");
  LSchematron_XSLEngine validator(&engine, &settings);
  LValidateRequest request;
  request.path = doc;
  auto results = validator.Validate(request);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->general, u"Checked against " + PathOf("sub/rules.sch"));
  // A 1.5 schema: compiled with its own stylesheet, read as plain text.
  EXPECT_EQ(engine.calls[2].stylesheet, "old.xsl");
  ASSERT_EQ(results->GetCount(), 2u);
  EXPECT_EQ(results->findings[0]->description, u"first");
  EXPECT_EQ(results->findings[1]->description, u"second");
  EXPECT_EQ(results->GetErrorCount(), 2);
  EXPECT_FALSE(results->valid);
  // The schema found for this instance is forgotten again.
  EXPECT_TRUE(validator.GetSchemaPath().empty());

  // No processing instruction (or no PI name): no results at all.
  request.path = instance;
  // Null tells the caller that no schema applies, as opposed to a results object whose done is
  // false, which reports a validation that failed.
  EXPECT_FALSE(validator.Validate(request));
  // Without a name no instruction can match, so even the document that was validated above gives
  // no results.
  settings.SchematronPIName.clear();
  request.path = doc;
  EXPECT_FALSE(validator.Validate(request));
  // No engine: no results.
  LSchematron_XSLEngine without(nullptr, &settings);
  without.SetSchemaPath(schema, true);
  EXPECT_FALSE(without.Validate(request));
}

TEST_F(SchematronTest, BatchCompilesOnceAndRemovesItsStylesheetAtTheEnd) {
  // The compiled stylesheet is stored beside the schema, under the schema's file name with "_xsl_"
  // in front.
  const std::u16string compiled = PathOf("_xsl_rules.sch");
  {
    // The block ends the validator's life, and the file must be gone right after it. The
    // destructor is what removes the file of a batch.
    auto validator = MakeValidator(true);
    LValidateRequest request;
    request.path = instance;
    // Keeps the compiled file after the call, so the second pass can apply it again without the
    // three steps that produced it.
    request.keepBatchFile = true;
    for (int i = 0; i < 2; ++i) {
      auto results = validator->Validate(request);
      ASSERT_TRUE(results);
      EXPECT_EQ(results->GetCount(), 2u);
      EXPECT_TRUE(std::filesystem::exists(Utf16ToUtf8(compiled)));
    }
    // Five calls for two validations: three to compile and one application for each pass. The
    // file's name in the last two shows that the stylesheet was applied from disk.
    EXPECT_EQ(Stylesheets(),
              (std::vector<std::string>{"include.xsl", "abstract.xsl", "iso_svrl_for_xslt2.xsl",
                                        "_xsl_rules.sch", "_xsl_rules.sch"}));
    EXPECT_EQ(Read(compiled), "<compiled/>");
    EXPECT_EQ(validator->GetCompiledStylesheetPath(), compiled);
  }
  EXPECT_FALSE(std::filesystem::exists(Utf16ToUtf8(compiled)));

  // Outside a batch the file lives only during the call.
  engine.calls.clear();
  // Without keepBatchFile the file is written, applied and removed within Validate, and the
  // validator forgets its path.
  auto validator = MakeValidator(true);
  LValidateRequest request;
  request.path = instance;
  ASSERT_TRUE(validator->Validate(request));
  EXPECT_EQ(engine.calls.back().stylesheet, "_xsl_rules.sch");
  EXPECT_FALSE(std::filesystem::exists(Utf16ToUtf8(compiled)));
  EXPECT_TRUE(validator->GetCompiledStylesheetPath().empty());
}

// The compiled stylesheet's name can be worked out from the schema's, so something may already
// stand there. The validator then has to leave it alone and work from memory, and the findings
// must be the same as usual.
TEST_F(SchematronTest, WhatStandsAtTheCompiledNameIsNeverUsedWrittenOrDeleted) {
  const std::string compiled = Utf16ToUtf8(PathOf("_xsl_rules.sch"));
  const std::string victim = Utf16ToUtf8(PathOf("victim.txt"));
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  // A plain file must be neither applied nor replaced. A link must not be followed, whether its
  // target exists or not; in the last case the target is removed before the link is made.
  const Case cases[] = {
      {"file", [&] { Write("_xsl_rules.sch", "planted"); }},
      {"link to a file", [&] { ASSERT_EQ(::symlink(victim.c_str(), compiled.c_str()), 0); }},
      {"dangling link",
       [&] {
         std::filesystem::remove(victim);
         ASSERT_EQ(::symlink(victim.c_str(), compiled.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    // Removes a link itself and not its target, which clears the name for the next case.
    std::filesystem::remove(compiled);
    // Written before each case, because the dangling link deletes it.
    Write("victim.txt", "precious");
    c.plant();
    engine.calls.clear();
    auto validator = MakeValidator(true);
    LValidateRequest request;
    request.path = instance;
    request.keepBatchFile = true;
    auto results = validator->Validate(request);
    ASSERT_TRUE(results) << c.name;
    EXPECT_EQ(results->GetCount(), 2u) << c.name;
    // Applied from memory.
    EXPECT_EQ(engine.calls.back().stylesheet, "text:<compiled/>") << c.name;
    // Destroys the validator now, so that the checks below also cover what it removes at the end
    // of a batch.
    validator.reset();
    // A link must still be a link, and the plain file must still hold its text. is_symlink looks
    // at the name itself, so it is true for the dangling link too.
    EXPECT_TRUE(std::filesystem::is_symlink(compiled) ||
                Read(PathOf("_xsl_rules.sch")) == "planted")
        << c.name;
    // With the dangling link the target should be absent. Had the stylesheet been written through
    // the link, the file would exist again with another text, and the comparison would fail.
    if (std::filesystem::exists(victim)) {
      EXPECT_EQ(Read(PathOf("victim.txt")), "precious") << c.name;
    }
  }
}

// Schemas whose meaning the compiled stylesheet could not keep are refused
// before anything is compiled, each error with its file, line and name.
TEST_F(SchematronTest, SchemaErrorsAreFoundBeforeCompiling) {
  const std::string open = "<schema xmlns='http://purl.oclc.org/dsdl/schematron'>\n";
  const std::string close = "</schema>\n";
  Write("parts/rules.sch",
        "<pattern xmlns='http://purl.oclc.org/dsdl/schematron' id='p'>\n"
        "<rule abstract='true' id='named'><assert test='@name'>n</assert></rule>\n"
        "<rule context='b'><let name='v' value='1'/>\n<let name='v' value='2'/></rule>\n"
        "</pattern>\n");
  struct Case {
    const char* name;
    std::string body;
    // The errors expected, each as "<file> <line>: <text in the description>".
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"lets of one name in different rules and a rule let shadowing a schema let",
       "<let name='v' value='1'/>\n"
       "<pattern><rule context='a'><let name='w' value='1'/></rule>\n"
       "<rule context='b'><let name='w' value='2'/><let name='v' value='3'/></rule></pattern>\n",
       {}},
      {"two lets in one rule",
       "<pattern><rule context='a'>\n<let name='x' value='1'/>\n<let name='x' value='2'/>\n"
       "</rule></pattern>\n",
       {"rules.sch 4: Duplicate let \"x\": the variable is declared on line 3 already"}},
      {"a schema let and a phase let",
       "<let name='limit' value='1'/>\n<phase id='ph'>\n<let name='limit' value='2'/></phase>\n"
       "<pattern id='q'><rule context='a'/></pattern>\n",
       {"rules.sch 4: Duplicate let \"limit\""}},
      {"lets of two patterns, and of two phases that never meet",
       "<phase id='a'><let name='k' value='1'/></phase><phase id='b'><let name='k' value='2'/>"
       "</phase>\n<pattern><let name='m' value='1'/></pattern>\n"
       "<pattern><let name='m' value='2'/></pattern>\n",
       {"rules.sch 4: Duplicate let \"m\""}},
      {"extends an abstract rule of the same pattern, and of another one",
       "<pattern id='one'><rule abstract='true' id='base'><assert test='a'>a</assert></rule>\n"
       "<rule context='x'><extends rule='base'/></rule></pattern>\n"
       "<pattern id='two'><rule context='y'>\n<extends rule='base'/></rule></pattern>\n",
       {"rules.sch 5: The rule extends \"base\", which is not an abstract rule of the same "
        "pattern"}},
      {"extends a rule that is not abstract",
       "<pattern><rule context='z' id='plain'/><rule context='y'>\n<extends rule='plain'/>"
       "</rule></pattern>\n",
       {"rules.sch 3: The rule extends \"plain\", which is not an abstract rule"}},
      {"extends a rule nobody defines",
       "<pattern><rule context='y'><extends rule='&lt;ghost&gt;'/></rule></pattern>\n",
       {"rules.sch 2: The rule extends \"&lt;ghost&gt;\", which is not found"}},
      {"an abstract rule that comes in by inclusion counts as the pattern's",
       "<pattern><include href='parts/rules.sch#named'/>\n<rule context='y'>"
       "<extends rule='named'/></rule></pattern>\n",
       {}},
      {"errors of an included file name that file",
       "<include href='parts/rules.sch'/>\n",
       {"parts/rules.sch 4: Duplicate let \"v\""}},
      {"a schema that includes itself is read once", "<include href='rules.sch'/>\n", {}},
      {"subordinate documents",
       "<pattern id='sub' documents='doc(\"a.xml\")'>\n<rule context='/'/></pattern>\n",
       {"rules.sch 2: The pattern \"sub\" names subordinate documents "
        "(documents=\"doc(&quot;a.xml&quot;)\"): "
        "subordinate documents are not supported."}},
  };
  for (const Case& c : cases) {
    // The same path is overwritten for each case. The schema that includes itself relies on the
    // name "rules.sch".
    schema = Write("rules.sch", open + c.body + close);
    engine.calls.clear();
    // The lambda is called on the spot to build the request. The validator is a temporary that is
    // destroyed at the end of this statement, so everything below works on the results alone.
    auto results = MakeValidator(false)->Validate([&] {
      LValidateRequest request;
      request.path = instance;
      return request;
    }());
    ASSERT_TRUE(results) << c.name;
    // Schema errors are the findings with a file; the engine's canned report
    // has none.
    std::vector<std::string> errors;
    for (const auto& f : results->findings) {
      if (f->file.empty()) continue;
      EXPECT_EQ(f->kind, kValidateResultError) << c.name;
      // Cuts off the fixture's folder and the slash after it, which leaves "rules.sch" or
      // "parts/rules.sch".
      const std::string file = Utf16ToUtf8(f->file).substr(root_.size() + 1);
      std::string text = Utf16ToUtf8(f->description);
      // Only as much of the text as the case names.
      for (const std::string& expected : c.errors) {
        // The first ": " separates file and line from the text: "rules.sch 4: Duplicate let"
        // splits into the position and "Duplicate let".
        const std::size_t colon = expected.find(": ");
        const std::string wanted = expected.substr(colon + 2);
        // A description that starts with the wanted text is cut to it. One that does not match
        // stays whole, so the failed comparison shows the real message.
        if (text.rfind(wanted, 0) == 0) text = wanted;
      }
      errors.push_back(file + " " + std::to_string(f->line) + ": " + text);
    }
    // Compares whole lists, so a surplus error, a missing one or a different order also fails.
    EXPECT_EQ(errors, c.errors) << c.name;
    // A schema without errors goes through all the steps and gets the engine's canned findings,
    // hence the check of done and not of the number of findings.
    if (c.errors.empty()) {
      EXPECT_TRUE(results->done) << c.name << ": " << Utf16ToUtf8(results->general);
      continue;
    }
    // Nothing was compiled or applied, and the run says why.
    EXPECT_TRUE(engine.calls.empty()) << c.name;
    EXPECT_FALSE(results->done) << c.name;
    EXPECT_FALSE(results->valid) << c.name;
    // Uses the sentence of a failed compile step, followed by the number of schema errors in place
    // of an engine message.
    EXPECT_EQ(results->general,
              u"Unable to transform Schematron schema to XSL!\n" +
                  FormatText(u"The Schematron schema has %u error(s).", c.errors.size()))
        << c.name;
  }
}

TEST_F(SchematronTest, PlainOutputBecomesErrorsSeparatedAsTheSettingSays) {
  LSchematron_XSLEngine validator(&engine, &settings);
  struct Case {
    std::uint32_t separator;
    std::u16string output;
    std::vector<std::u16string> descriptions;
  };
  // With separator 0 the blank line between a and b becomes an error with an empty description;
  // with 1 it does not. An XML declaration is removed, blanks and tabs around a piece are trimmed,
  // and output made up of white space gives no errors.
  const Case cases[] = {
      {0, u"a\n\nb", {u"a", u"", u"b"}},
      {1, u"a\n\nb", {u"a", u"b"}},
      {0, u"<?xml version=\"1.0\"?>\n  one  \n\ttwo\n", {u"one", u"two"}},
      {0, u" \n\t ", {}},
      {0, u"<?xml version=\"1.0\"?>", {}},
  };
  for (const Case& c : cases) {
    // The validator was built before the loop and holds a pointer to the settings, so the new
    // value applies to the next call.
    settings.SchematronErrorSeparator = c.separator;
    LValidateResults results;
    validator.ReadPlainResults(c.output, results);
    std::vector<std::u16string> descriptions;
    for (const auto& f : results.findings) {
      descriptions.push_back(f->description);
      EXPECT_EQ(f->kind, kValidateResultError);
    }
    EXPECT_EQ(descriptions, c.descriptions) << Utf16ToUtf8(c.output);
    // Every piece is an error that is counted.
    EXPECT_EQ(results.GetErrorCount(), static_cast<int>(c.descriptions.size()));
    // Plain output has no other kinds of finding, so the document is valid exactly when no piece
    // is left.
    EXPECT_EQ(results.valid, c.descriptions.empty());
  }
}

TEST(SVRLResults, FlagsDecideTheKindAndOnlyErrorsCount) {
  // The flags go against the element names: a failed assertion flagged "warning" becomes a
  // warning, and a successful report flagged "ERROR" becomes an error, with the flag's case
  // ignored. The fired rule in front of them adds no finding.
  const std::u16string svrl =
      u"<?xml version='1.0'?>\n"
      u"<svrl:schematron-output xmlns:svrl='http://purl.oclc.org/dsdl/svrl'>"
      u"<svrl:fired-rule context='a'/>"
      u"<svrl:failed-assert test='x' location='/r[1]/a[1]' flag='warning'>"
      u"<svrl:text>\n\t  Only a warning \n</svrl:text></svrl:failed-assert>"
      u"<svrl:successful-report test='y' flag='ERROR' location='/r[1]/@b'>"
      u"<svrl:text>Reported as error</svrl:text>"
      u"<svrl:diagnostic-reference diagnostic='d'><svrl:text>\nwith detail</svrl:text>"
      u"</svrl:diagnostic-reference></svrl:successful-report>"
      u"<svrl:successful-report test='z' location='/r[1]' flag='info'><svrl:text>Just so"
      u"</svrl:text></svrl:successful-report>"
      u"</svrl:schematron-output>";
  LValidateResults results;
  LSchematron_XSLEngine::ReadSVRLResults(svrl, results);
  ASSERT_EQ(results.GetCount(), 3u);
  EXPECT_EQ(results.findings[0]->kind, kValidateResultWarning);
  // The line feed and tab in front are removed but the two spaces after them stay; at the end the
  // line feed goes and the space stays.
  EXPECT_EQ(results.findings[0]->description, u"  Only a warning ");
  EXPECT_EQ(results.findings[0]->xpath, u"/r[1]/a[1]");
  EXPECT_EQ(results.findings[1]->kind, kValidateResultError);
  EXPECT_EQ(results.findings[1]->xpath, u"/r[1]/@b");
  // The text of a diagnostic is added to the description of its report, on a line of its own, and
  // does not become a separate finding.
  EXPECT_EQ(results.findings[1]->description, u"Reported as error\nwith detail");
  EXPECT_EQ(results.findings[2]->kind, kValidateResultMessage);
  EXPECT_EQ(results.GetErrorCount(), 1);
  EXPECT_FALSE(results.valid);
}

// A document is valid only when the report holds no finding at all; the
// error count counts only the errors among them.
TEST(SVRLResults, AnyFindingMakesTheDocumentInvalid) {
  // Wraps a body in a report with a fired rule. The prefix differs from the one used in the
  // reports above, so the reader must not depend on a particular prefix.
  const auto report = [](const std::u16string& body) {
    return u"<s:schematron-output xmlns:s='http://purl.oclc.org/dsdl/svrl'>"
           u"<s:active-pattern/><s:fired-rule context='r'/>" +
           body + u"</s:schematron-output>";
  };
  struct Case {
    const char* name;
    std::u16string body;
    std::uint32_t findings;
    int errors;
    bool valid;
  };
  // The verdict and the error count are separate: a report that fires and an assertion flagged as
  // a warning both leave the count at 0 and still make the document invalid.
  const Case cases[] = {
      {"rules fired, nothing found", u"", 0, 0, true},
      {"a report fires",
       u"<s:successful-report location='/r'><s:text>seen</s:text>"
       u"</s:successful-report>",
       1, 0, false},
      {"an assertion fails",
       u"<s:failed-assert location='/r'><s:text>no</s:text>"
       u"</s:failed-assert>",
       1, 1, false},
      {"a warning flag",
       u"<s:failed-assert flag='warning' location='/x'><s:text>w</s:text>"
       u"</s:failed-assert>",
       1, 0, false},
  };
  for (const Case& c : cases) {
    LValidateResults results;
    LSchematron_XSLEngine::ReadSVRLResults(report(c.body), results);
    EXPECT_EQ(results.GetCount(), c.findings) << c.name;
    EXPECT_EQ(results.GetErrorCount(), c.errors) << c.name;
    EXPECT_EQ(results.valid, c.valid) << c.name;
  }
  // Findings the set held before do not count: only what the report adds.
  LValidateResults earlier;
  // The set starts with one finding, so a verdict taken from the total count would come out as
  // invalid although the report is empty.
  earlier.AddFinding(std::make_unique<LValidateResult>());
  LSchematron_XSLEngine::ReadSVRLResults(report(u""), earlier);
  EXPECT_TRUE(earlier.valid);
}

TEST(SVRLResults, BrokenReportKeepsWhatWasReadAndFetchesNothing) {
  LValidateResults results;
  // The elements have no namespace here and are still recognised. The external entity contributes
  // nothing to the text, and the wrong end tag breaks the report inside the second assertion.
  LSchematron_XSLEngine::ReadSVRLResults(
      u"<!DOCTYPE o [<!ENTITY e SYSTEM '/etc/passwd'>]>"
      u"<o><failed-assert location='/a'><text>first &e;</text></failed-assert>"
      u"<failed-assert location='/b'><text>second</text></broken></o>",
      results);
  // At least one finding is required, since how much of the second assertion survives the break is
  // left open.
  ASSERT_GE(results.GetCount(), 1u);
  EXPECT_EQ(results.findings[0]->description, u"first ");
  // Both assertions are without a flag, so whatever was kept must be counted as an error.
  EXPECT_EQ(results.GetErrorCount(), static_cast<int>(results.GetCount()));
}

TEST(SchematronSettingsXML, WritesAndReadsTheBatchUnitAttributes) {
  using namespace xercesc;
  DOMImplementation* dom = DOMImplementation::getImplementation();
  // The document owns all the elements created from it, including those that WriteXML returns, so
  // the single release at the end frees them together.
  DOMDocument* document = dom->createDocument(nullptr, u"unit", nullptr);
  struct Case {
    std::uint32_t engine;
    const char16_t* written;  // null: no attribute
  };
  // Engines 0 and 1 are written by name; for 2 the attribute is left out.
  for (const Case& c : {Case{0, u"altovaxml"}, Case{1, u"saxon"}, Case{2, nullptr}}) {
    LSchematronSettings settings;
    settings.SchemaPath = u"/s/rules.sch";
    settings.SchematronPIName = u"pi";
    settings.SchematronEngine = c.engine;
    DOMElement* element = settings.WriteXML(document);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(std::u16string(element->getTagName()), u"schematron_settings");
    EXPECT_EQ(element->hasAttribute(u"engine"), c.written != nullptr);
    if (c.written) {
      EXPECT_EQ(std::u16string(element->getAttribute(u"engine")), c.written);
    }
    DOMElement* unit = document->createElement(u"batch_unit");
    // ReadXML gets the parent and looks for the settings element among its children, so the
    // element is placed in a unit first.
    unit->appendChild(element);
    LSchematronSettings read;
    // A value that none of the cases uses, so a read that left the field alone would be noticed.
    // For engine 2 it shows that a missing attribute is read as 2.
    read.SchematronEngine = 7;
    EXPECT_TRUE(read.ReadXML(unit));
    EXPECT_EQ(read.SchemaPath, u"/s/rules.sch");
    EXPECT_EQ(read.SchematronPIName, u"pi");
    EXPECT_EQ(read.SchematronEngine, c.engine);
  }
  DOMElement* unit = document->createElement(u"batch_unit");
  DOMElement* bare = document->createElement(u"schematron_settings");
  // The name is accepted in capitals as well and gives engine 1.
  bare->setAttribute(u"engine", u"SAXON");
  unit->appendChild(bare);
  LSchematronSettings read;
  // The element has no schema attribute, so the old path must be cleared; values from an earlier
  // unit do not carry over.
  read.SchemaPath = u"old";
  read.ReadXML(unit);
  EXPECT_EQ(read.SchemaPath, u"");
  EXPECT_EQ(read.SchematronEngine, 1u);
  document->release();
}

// Initialize succeeds, but Validate gives null for a request, so a caller must be ready for a
// validator that starts and still has no results.
TEST(RelaxNGValidator, ValidatesNothing) {
  LRelaxNGValidator validator;
  LValidateRequest request;
  request.path = u"/any.xml";
  EXPECT_FALSE(validator.Validate(request));
  EXPECT_TRUE(validator.Initialize(nullptr, nullptr, true));
}

}  // namespace
