/*
 * Checks how batch settings travel between XML and objects. Most tests put a small XML text
 * through Wrap and Read, look at the settings, and often send them through RoundTrip to see what
 * survives writing. The file tests load and save real files in a temporary folder, including cut,
 * oversized and absent ones. A parsed document belongs to its parser, while one from BuildDocument
 * belongs to the caller and is released by hand. Xerces has to be initialised before the helpers
 * run, since they do not do it themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/BatchUnitKinds.h"
#include "batch/LBatchSettings.h"
#include "batch/LBatchValidation.h"
#include "convert/LJSON2XMLConvertTask.h"
#include "tests/batch/BatchTestSupport.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

// Supplies the nesting ReadXML looks for, so a case spells out just its units, options or log
// element. Cases about the nesting itself write their whole text instead.
std::string Wrap(const std::string& inner) {
  return "<batch_settings><batch_units>" + inner + "</batch_units></batch_settings>";
}

// Settings read from `xml`; `ok` is what ReadXML answered.
std::unique_ptr<LBatchSettings> Read(const std::string& xml, bool* ok = nullptr) {
  // The parser owns the document and both go away when this function returns, so the settings must
  // not keep pointers into the DOM.
  auto parser = ParseXMLText(xml);
  auto settings = std::make_unique<LBatchSettings>();
  const bool read = settings->ReadXML(parser->getDocument());
  if (ok) *ok = read;
  return settings;
}

// The settings written and read back.
std::unique_ptr<LBatchSettings> RoundTrip(const LBatchSettings& settings) {
  xercesc::DOMDocument* document = settings.BuildDocument();
  // EXPECT is used here because the fatal ASSERT macros compile only in functions returning void.
  EXPECT_NE(document, nullptr);
  auto back = std::make_unique<LBatchSettings>();
  EXPECT_TRUE(back->ReadXML(document));
  // BuildDocument hands over ownership, and a Xerces document is freed with release. This comes
  // after ReadXML has finished with it.
  document->release();
  return back;
}

TEST(BatchSettings, EveryUnitTypeSurvivesWritingAndReading) {
  // The checks below address these eleven units by position, so a unit added in the middle shifts
  // the masks and the indexes. The first two type names are in mixed case on purpose: they must
  // match regardless of case.
  const std::string xml = Wrap(
      "<batch_unit type='VALIDATION' validator='xercesc-sax' external_schema='s.xsd'>"
      "  <folder_settings folder='/in' subfolders='TRUE'/>"
      "  <file_extensions><extension>xml</extension><extension/></file_extensions>"
      "</batch_unit>"
      "<batch_unit type='Well_Formed_Check'><folder_settings folder='/wf'/></batch_unit>"
      "<batch_unit type='json_syntax_check'><parameters check-duplicate-properties=''/>"
      "</batch_unit>"
      "<batch_unit type='xml2json' output_folder='/out'>"
      "  <parameters add-attribute-prefix='' strip-namespace='1' transform-xsl='t.xsl'"
      "   minify-output='yes'/></batch_unit>"
      "<batch_unit type='json2xml' overwrite='false'/>"
      "<batch_unit type='dsigsign' output_folder='/signed'/>"
      "<batch_unit type='dsigverify'/>"
      "<batch_unit type='call-web-service' overwrite='0'/>"
      "<batch_unit type='json-schema-test-suite'><folder_settings folder='/suite'/></batch_unit>"
      "<batch_unit type='no-such-type'/>"
      "<batch_unit/>");
  bool ok = false;
  const auto read = Read(xml, &ok);
  ASSERT_TRUE(ok);
  // The same checks run twice, on the settings as read and on those written and read back. The
  // second pointer was released from its unique_ptr, so the loop body has to delete it.
  for (const auto* settings : {read.get(), RoundTrip(*read).release()}) {
    const auto& units = settings->GetBatchUnits();
    ASSERT_EQ(units.size(), 11u);
    // One mask per unit, in the order of the text. The unknown type and the missing type at the
    // end both give 0x1, the bit the other kinds carry too, except the test suite unit with 0x200
    // alone.
    const std::vector<std::uint32_t> masks = {0x3,  0x5,  0x9,   0x101, 0x11, 0x21,
                                              0x41, 0x81, 0x200, 0x1,   0x1};
    for (std::size_t i = 0; i < masks.size(); ++i)
      EXPECT_EQ(units[i]->GetKindMask(), masks[i]) << i;

    // A cast to a reference throws std::bad_cast when the unit has another class, so a wrongly
    // chosen type fails the test at this point.
    const auto& validation = dynamic_cast<const LValidationBatchUnit&>(*units[0]);
    EXPECT_EQ(validation.validatorKind, kValidatorXercesCSAX);
    EXPECT_EQ(validation.GetExternalSchema(), u"s.xsd");
    ASSERT_NE(validation.GetFolderSettings(), nullptr);
    EXPECT_EQ(validation.GetFolderSettings()->path, u"/in");
    EXPECT_TRUE(validation.GetFolderSettings()->includeSubfolders);
    // The empty extension element is kept as an empty string, not skipped, and it survives writing
    // as well.
    EXPECT_EQ(validation.GetFileExtensions(), (std::vector<std::u16string>{u"xml", u""}));

    // An absent subfolders is false.
    EXPECT_FALSE(units[1]->GetFolderSettings()->includeSubfolders);
    // An empty value reads as false here; the attribute being present is not enough. Compare
    // add-attribute-prefix below, where an empty value switches the setting on.
    EXPECT_FALSE(dynamic_cast<const LJSONSyntaxBatchUnit&>(*units[2]).checkDuplicateProperties);

    const auto& toJSON = dynamic_cast<const LXML2JSONBatchUnit&>(*units[3]);
    EXPECT_EQ(toJSON.outputFolder, u"/out");
    EXPECT_TRUE(toJSON.overwrite);  // absent keeps true
    const auto& toXML = dynamic_cast<const LJSON2XMLBatchUnit&>(*units[4]);
    // Both spellings of false are covered: this unit has overwrite='false', the web service unit
    // has overwrite='0'.
    EXPECT_FALSE(toXML.overwrite);
    EXPECT_EQ(dynamic_cast<const LDSIGSignBatchUnit&>(*units[5]).outputFolder, u"/signed");
    EXPECT_FALSE(dynamic_cast<const LCallWebServiceBatchUnit&>(*units[7]).overwrite);
    EXPECT_EQ(units[8]->GetFolderSettings()->path, u"/suite");
    EXPECT_EQ(units[10]->GetFileExtensions().size(), 0u);
    // The first pointer still belongs to read, which is used again after the loop.
    if (settings != read.get()) delete settings;
  }

  // The conversion settings are read only, never written.
  const auto& toJSON = dynamic_cast<const LXML2JSONBatchUnit&>(*read->GetBatchUnits()[3]);
  // The attribute is present but empty, which means prefixing is on with an empty prefix.
  EXPECT_TRUE(toJSON.settings.AddAttributePrefix);
  EXPECT_EQ(toJSON.settings.AttributePrefix, u"");
  EXPECT_TRUE(toJSON.settings.StripNamespace);
  // The text names just the stylesheet, through transform-xsl; the flag is expected to be on along
  // with it.
  EXPECT_TRUE(toJSON.settings.TransformFirst);
  EXPECT_EQ(toJSON.settings.StylesheetPath, u"t.xsl");
  // The value yes does not count as true, whereas 1 and TRUE do.
  EXPECT_FALSE(toJSON.settings.MinifyOutput);
  EXPECT_EQ(toJSON.settings.ColonReplacement, u"");  // a parameters element without it
}

// Three levels of absence give different results. Without a parameters element the default
// underscore stays; with one that lacks colon-replace the replacement becomes empty; with the
// attribute its value is taken.
TEST(BatchSettings, ColonReplacementRules) {
  const auto settings =
      Read(Wrap("<batch_unit type='xml2json'/>"
                "<batch_unit type='xml2json'><parameters/></batch_unit>"
                "<batch_unit type='xml2json'><parameters colon-replace='-'/></batch_unit>"));
  const auto& units = settings->GetBatchUnits();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(dynamic_cast<const LXML2JSONBatchUnit&>(*units[0]).settings.ColonReplacement, u"_");
  EXPECT_EQ(dynamic_cast<const LXML2JSONBatchUnit&>(*units[1]).settings.ColonReplacement, u"");
  EXPECT_EQ(dynamic_cast<const LXML2JSONBatchUnit&>(*units[2]).settings.ColonReplacement, u"-");
}

TEST(BatchSettings, SchematronSettingsAreWrittenOnlyForSchematronUnits) {
  const auto settings =
      Read(Wrap("<batch_unit type='validation' validator='Schematron'>"
                "<schematron_settings schema='rules.sch'/></batch_unit>"
                "<batch_unit type='validation' validator='XercesC'>"
                "<schematron_settings schema='rules.sch'/></batch_unit>"
                "<batch_unit type='validation' validator='Schematron'/>"
                "<batch_unit type='validation' validator='Unknown'/>"));
  // The checks see the settings only after a round trip. For unit 1, which carries schematron
  // settings under another validator, they show that the settings are gone by then, not whether
  // reading or writing dropped them.
  const auto back = RoundTrip(*settings);
  const auto& units = back->GetBatchUnits();
  ASSERT_EQ(units.size(), 4u);
  // The explicit return type keeps this a reference; a deduced one would return the unit by value.
  const auto kind = [&](std::size_t i) -> const LValidationBatchUnit& {
    return dynamic_cast<const LValidationBatchUnit&>(*units[i]);
  };
  EXPECT_TRUE(kind(0).useSchematronSettings);
  EXPECT_EQ(kind(0).schematronSettings.SchemaPath, u"rules.sch");
  EXPECT_FALSE(kind(1).useSchematronSettings);
  // Choosing the Schematron validator does not turn the flag on by itself; the settings element
  // has to be there.
  EXPECT_FALSE(kind(2).useSchematronSettings);
  // An unknown validator name keeps the new unit's kind.
  EXPECT_EQ(kind(3).validatorKind, kValidatorXercesC);
}

TEST(BatchSettings, OptionsAndLogDocument) {
  struct Case {
    const char* name;
    std::string xml;
    // Returns void, so a failed ASSERT inside leaves that check alone and the loop goes on with
    // the next case.
    std::function<void(const LBatchSettings&)> check;
  };
  const std::vector<Case> cases = {
      {"empty batch", Wrap(""),
       [](const LBatchSettings& s) {
         // These are the defaults when neither options nor a log element is given. For the timeout
         // and the error limit, -1 means not set.
         EXPECT_TRUE(s.GetBatchUnits().empty());
         EXPECT_EQ(s.GetLogPath(), u"");
         EXPECT_EQ(s.GetLogFormat(), kLogFormatXML);
         EXPECT_EQ(s.GetTimeout(), -1);
         EXPECT_EQ(s.GetErrorLimit(), -1);
         EXPECT_TRUE(s.GetLogValid());
         EXPECT_TRUE(s.GetSaveLogDocument());
       }},
      {"any root name",
       "<whatever><a><batch_units><log_document path='l.xml' format='JUnitXML'/>"
       "</batch_units></a></whatever>",
       [](const LBatchSettings& s) {
         // The root's name does not matter, and batch_units may sit deeper than directly below the
         // root.
         EXPECT_EQ(s.GetLogPath(), u"l.xml");
         EXPECT_EQ(s.GetLogFormat(), kLogFormatJUnit);
       }},
      {"format MD", Wrap("<log_document format='MD'/>"),
       [](const LBatchSettings& s) { EXPECT_EQ(s.GetLogFormat(), kLogFormatMarkdown); }},
      {"format html", Wrap("<log_document format='html'/>"),
       [](const LBatchSettings& s) { EXPECT_EQ(s.GetLogFormat(), kLogFormatXML); }},
      {"numbers", Wrap("<options timeout='30s' error_limit='abc'/>"),
       [](const LBatchSettings& s) {
         // Leading digits count and the rest is ignored, so 30s gives 30. A text without digits
         // gives 0, which is a different state from the unset -1.
         EXPECT_EQ(s.GetTimeout(), 30);
         EXPECT_EQ(s.GetErrorLimit(), 0);
       }},
      {"empty timeout",
       Wrap("<options timeout='' save_logdoc='0' log_valid='TRUE'"
            " close_xmlspy='true'/>"),
       [](const LBatchSettings& s) {
         // An empty timeout counts as not set and leaves -1, rather than becoming 0.
         EXPECT_EQ(s.GetTimeout(), -1);
         EXPECT_FALSE(s.GetSaveLogDocument());
         EXPECT_TRUE(s.GetLogValid());
         EXPECT_TRUE(s.GetCloseXMLSpy());
       }},
      {"two batch_units",
       "<batch_settings><batch_units><options run_as_test='true' timeout='5'/>"
       "<batch_unit type='json2xml'/></batch_units>"
       "<batch_units><options timeout='7'/><batch_unit type='xml2json'/>"
       "</batch_units></batch_settings>",
       [](const LBatchSettings& s) {
         // Units from both groups are collected in document order. Options merge attribute by
         // attribute: the later timeout 7 replaces 5, while run_as_test, missing from the second
         // group, keeps its true.
         ASSERT_EQ(s.GetBatchUnits().size(), 2u);
         EXPECT_EQ(s.GetBatchUnits()[0]->GetKindMask(), 0x11u);
         EXPECT_EQ(s.GetBatchUnits()[1]->GetKindMask(), 0x101u);
         EXPECT_EQ(s.GetTimeout(), 7);
         EXPECT_TRUE(s.GetRunAsTest());
       }},
      {"task below log_document",
       Wrap("<log_document><task type='json2xml'><parameters json_input='a.json'/></task>"
            "</log_document>"),
       [](const LBatchSettings& s) {
         ASSERT_NE(s.GetTask(), nullptr);
         EXPECT_EQ(dynamic_cast<const LJSON2XMLConvertTask&>(*s.GetTask()).inputPath, u"a.json");
         EXPECT_FALSE(s.HasUnknownTask());
       }},
      {"task elsewhere",
       "<batch_settings><task type='json2xml'/><batch_units>"
       "<options><task type='json2xml'/></options></batch_units></batch_settings>",
       [](const LBatchSettings& s) {
         // A task directly under the root or inside options is passed over entirely, so it does
         // not count as an unknown task either.
         EXPECT_EQ(s.GetTask(), nullptr);
         EXPECT_FALSE(s.HasUnknownTask());
       }},
      {"unknown task type", Wrap("<log_document><task type='TransformXSL'/></log_document>"),
       [](const LBatchSettings& s) {
         // No task object is made for a type that is not recognised, but its name is kept so that
         // a caller can report it.
         EXPECT_EQ(s.GetTask(), nullptr);
         EXPECT_TRUE(s.HasUnknownTask());
         EXPECT_EQ(s.GetUnknownTaskType(), u"TransformXSL");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    const auto settings = Read(c.xml, &ok);
    EXPECT_TRUE(ok);
    c.check(*settings);
  }
  // Starts as true so that the false expected next can only come from ReadXML.
  bool ok = true;
  Read("<batch_units/>", &ok);
  // An empty batch_units was accepted in the first case, so what fails here is its place: it has
  // to lie below the root, not be the root.
  EXPECT_FALSE(ok);
  Read("<batch_settings/>", &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(LBatchSettings().ReadXML(nullptr));
}

TEST(BatchSettings, WritesWhatItReads) {
  LBatchSettings settings;
  settings.SetLogPath(u"/logs/run.md");
  settings.SetLogFormat(kLogFormatMarkdown);
  settings.SetRunAsTest(true);
  settings.SetNotifyFinish(true);
  // Set on purpose although it is not written: the checks below expect no attribute and false
  // after reading back.
  settings.SetCloseXMLSpy(true);
  settings.SetTimeout(1500);
  auto task = std::make_unique<LJSON2XMLConvertTask>();
  task->inputPath = u"in.json";
  settings.SetTask(std::move(task));
  auto unit = std::make_unique<LJSONSchemaTestSuiteBatchUnit>();
  unit->folderSettings = std::make_unique<LBatchFolderSettings>();
  unit->folderSettings->path = u"/suite";
  settings.AddBatchUnit(std::move(unit));
  // A null unit must be ignored; exactly one unit comes back below.
  settings.AddBatchUnit(nullptr);

  xercesc::DOMDocument* document = settings.BuildDocument();
  ASSERT_NE(document, nullptr);
  const xercesc::DOMElement* options =
      FindDescendantElement(document->getDocumentElement(), u"options");
  // The limit was never set, so its attribute is left out instead of being written as -1.
  EXPECT_FALSE(options->hasAttribute(u"error_limit"));
  EXPECT_FALSE(options->hasAttribute(u"close_xmlspy"));
  EXPECT_EQ(GetAttributeText(options, u"timeout"), u"1500");
  document->release();

  const auto back = RoundTrip(settings);
  EXPECT_EQ(back->GetLogPath(), u"/logs/run.md");
  EXPECT_EQ(back->GetLogFormat(), kLogFormatMarkdown);
  EXPECT_TRUE(back->GetRunAsTest());
  EXPECT_TRUE(back->GetNotifyFinish());
  EXPECT_FALSE(back->GetCloseXMLSpy());
  EXPECT_EQ(back->GetTimeout(), 1500);
  ASSERT_NE(back->GetTask(), nullptr);
  EXPECT_EQ(dynamic_cast<const LJSON2XMLConvertTask&>(*back->GetTask()).inputPath, u"in.json");
  // The test-suite unit keeps its type.
  ASSERT_EQ(back->GetBatchUnits().size(), 1u);
  EXPECT_EQ(back->GetBatchUnits()[0]->GetKindMask(), 0x200u);

  // Zero is a real limit and has to survive, whereas a negative one such as -5 comes back as the
  // unset value -1.
  settings.SetErrorLimit(0);
  EXPECT_EQ(RoundTrip(settings)->GetErrorLimit(), 0);
  settings.SetErrorLimit(-5);
  EXPECT_EQ(RoundTrip(settings)->GetErrorLimit(), -1);
}

// Names match regardless of case, and the two formats other than XML have a long and a short
// spelling. Unknown, empty and null input falls back to XML, as does a number outside the known
// ones when turned into a name.
TEST(BatchSettings, LogFormatNames) {
  EXPECT_EQ(LogFormatFromName(u"junit"), 1);
  EXPECT_EQ(LogFormatFromName(u"JUNITXML"), 1);
  EXPECT_EQ(LogFormatFromName(u"Markdown"), 2);
  EXPECT_EQ(LogFormatFromName(u"md"), 2);
  EXPECT_EQ(LogFormatFromName(u"xml"), 0);
  EXPECT_EQ(LogFormatFromName(u""), 0);
  EXPECT_EQ(LogFormatFromName(nullptr), 0);
  EXPECT_EQ(LogFormatToName(1), u"junit");
  EXPECT_EQ(LogFormatToName(2), u"markdown");
  EXPECT_EQ(LogFormatToName(7), u"xml");
}

TEST(BatchSettingsFile, ABrokenOrHostileFileDoesNotLoad) {
  TempFolder dir;
  const std::string whole = Wrap(
      "<options timeout='5'/><batch_unit type='json2xml'><folder_settings folder='/a'/>"
      "</batch_unit><batch_unit type='xml2json'><folder_settings folder='/b'/></batch_unit>");
  WriteWholeFile(dir / "whole.xml", whole);
  LBatchSettings settings;
  EXPECT_TRUE(settings.LoadFromFile(Utf8ToUtf16((dir / "whole.xml").string())));
  EXPECT_EQ(settings.GetBatchUnits().size(), 2u);

  // Cut inside the second unit: a part of the batch would run as if whole.
  WriteWholeFile(dir / "truncated.xml",
                 whole.substr(0, whole.find("<batch_unit type='xml2json'") + 20));
  // The cut keeps 20 characters of the second unit's start tag and so ends inside its type value,
  // after xm. The first unit is complete by then, yet it must not be kept.
  LBatchSettings truncated;
  EXPECT_FALSE(truncated.LoadFromFile(Utf8ToUtf16((dir / "truncated.xml").string())));
  EXPECT_TRUE(truncated.GetBatchUnits().empty());

  // An external entity naming a local file is neither opened nor expanded.
  WriteWholeFile(dir / "secret.txt", "top secret");
  WriteWholeFile(dir / "entity.xml",
                 "<!DOCTYPE batch_settings [<!ENTITY leak SYSTEM 'file://" +
                     (dir / "secret.txt").string() +
                     "'>]><batch_settings><batch_units><log_document path='&leak;'/>"
                     "</batch_units></batch_settings>");
  LBatchSettings hostile;
  // The answer is not checked, since both refusing the file and loading it without the entity's
  // text are acceptable. The search below would match the file's content as well as its name.
  hostile.LoadFromFile(Utf8ToUtf16((dir / "entity.xml").string()));
  EXPECT_EQ(hostile.GetLogPath().find(u"secret"), std::u16string::npos);

  // An expansion bomb ends the parse.
  std::string bomb = "<!DOCTYPE batch_settings [<!ENTITY a 'aaaaaaaaaa'>";
  // Each entity from b to k refers ten times to the one before. With a at 10 characters, b stands
  // for 100 and k for 10 to the power of 11, so the load has to give up before expanding it.
  for (char c = 'b'; c <= 'k'; ++c) {
    bomb += std::string("<!ENTITY ") + c + " '";
    for (int i = 0; i < 10; ++i) bomb += std::string("&") + static_cast<char>(c - 1) + ";";
    bomb += "'>";
  }
  bomb +=
      "]><batch_settings><batch_units><log_document path='&k;'/></batch_units></batch_settings>";
  WriteWholeFile(dir / "bomb.xml", bomb);
  LBatchSettings bombed;
  EXPECT_FALSE(bombed.LoadFromFile(Utf8ToUtf16((dir / "bomb.xml").string())));

  LBatchSettings missing;
  EXPECT_FALSE(missing.LoadFromFile(Utf8ToUtf16((dir / "missing.xml").string())));
}

TEST(BatchSettingsFile, SaveReplacesTheFileWholeOrNotAtAll) {
  LBatchSettings settings;
  settings.SetLogPath(u"log.xml");
  auto unit = std::make_unique<LJSON2XMLBatchUnit>();
  unit->AddFileExtension(u"json");
  settings.AddBatchUnit(std::move(unit));
  TempFolder reference;
  std::u16string error;
  ASSERT_TRUE(settings.SaveToFile(Utf8ToUtf16((reference / "expected.xml").string()), error));
  // The bytes of a save known to succeed serve as the reference for the targets tried below.
  const std::string bytes = ReadWholeFile(reference / "expected.xml");
  EXPECT_NE(bytes.find("<batch_units>"), std::string::npos);
  // A line break shows that the output is laid out over several lines.
  EXPECT_NE(bytes.find("\n"), std::string::npos);
  LBatchSettings back;
  EXPECT_TRUE(back.LoadFromFile(Utf8ToUtf16((reference / "expected.xml").string())));
  EXPECT_EQ(back.GetBatchUnits().size(), 1u);

  testsupport::CheckHostileTargets(bytes, [&](const TempFolder& dir, const std::string& target) {
    // Fresh for each call, so a text left from an earlier failure cannot be taken for this one's.
    std::u16string text;
    const bool saved = settings.SaveToFile(Utf8ToUtf16((dir / target).string()), text);
    // The error text and the result have to agree: empty after a success, filled after a failure.
    EXPECT_EQ(text.empty(), saved);
    return saved;
  });
}

}  // namespace
