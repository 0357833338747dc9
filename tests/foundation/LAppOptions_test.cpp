/*
 * Checks an options record in three ways: the values it starts with, its passage through the
 * options file, and the filling of its resource paths. A record with many changed values is saved,
 * compared as text with a stored layout and loaded into a second record. Other tests write the
 * file by hand to show what the reader takes, empties or leaves alone. The path tests build small
 * folder trees first, because the outcome depends on what exists on disk when
 * SetDefaultResourcePaths or UseSchemasFolder is called.
 */
#include "foundation/LAppOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "SettingsTestFolder.h"
#include "foundation/SettingsText.h"
#include "foundation/Utilities.h"
#include "tests/support/TestPaths.h"

namespace {

// A record with a value of every kind changed from its default.
LAppOptions ChangedOptions() {
  LAppOptions o;
  o.AssignValCmd = true;
  // The largest unsigned 32-bit value: a detour through a signed type while saving or loading
  // would show in the round trip.
  o.AssignValCmdIdx = 4294967295u;
  // Quotes and a backslash must be escaped in JSON, so this value exercises the writer's escaping
  // and the reader's undoing of it.
  o.BatchSettings = u"/home/u/batch \"one\"\\x.xml";
  o.Schematron.SchematronXSLImplText = u"/opt/iso.xsl";
  o.Schematron.SchematronDoPreProcess = false;
  o.Schematron.SchematronErrorSeparator = 1;
  o.Schematron.SchematronPIName = u"line\nbreak\ttab";
  // Set so that the loading test, which expects this path to be empty, proves that it was left out
  // of the file.
  o.Schematron.SchemaPath = u"/not/saved.sch";
  o.JSONSchemaDraft7 = u"/r/Schemas/schema_draft7.json";
  o.WebServicePaneLastUrl = u"https://example.test/\u00e9";
  o.XSLEngine = 0;
  o.SchematronSchemaHistory = {u"/a.sch", u"/b \"q\".sch"};
  o.XSLTransformHistory = {u"/only.xsl"};
  o.ExplorerColumnArray = {2, 0, -1};
  // 0x100000005 is 2^32 + 5, so the loading test expects 5 back.
  o.CheckDate = 0x100000005ll;  // the file keeps the low 32 bits
  o.ActiveUIMode = 2;
  o.FindInvalidExtensions = u"xml;xsd";
  o.FindInvalidReportNoSchemaRef = true;
  return o;
}

class LAppOptionsFile : public SettingsTestFolder {};

}  // namespace

// The defaults are pinned as literals, so a deliberate change of a default has to be made here as
// well.
TEST(LAppOptions, FreshRecordHoldsTheDefaults) {
  const LAppOptions o;
  EXPECT_FALSE(o.AssignValCmd);
  EXPECT_EQ(o.XSLEngine, 1u);
  EXPECT_EQ(o.NoDetectionDefaultEncoding, 20127u);
  EXPECT_EQ(o.InfoTipXMLInfoSizeLimit, 104857600u);
  EXPECT_EQ(o.MaxCountParserResults, 200u);
  EXPECT_EQ(o.MaxCountDisplayResults, 100u);
  EXPECT_EQ(o.LargeFileViewSize, 50u);
  EXPECT_EQ(o.LargeFileBufferLines, 10000u);
  EXPECT_EQ(o.TextViewTabWidth, 4u);
  EXPECT_EQ(o.ActiveUIMode, 1u);
  EXPECT_TRUE(o.CheckForUpdates);
  EXPECT_TRUE(o.RunGenerateJSONSampleData);
  EXPECT_FALSE(o.IndicateUnevaluatedJSONProperties);
  EXPECT_EQ(o.FindInvalidExtensions, u"xml");
  EXPECT_FALSE(o.SchemastoreOrgUrl.empty());
  EXPECT_TRUE(o.Schematron.SchematronInclPreProcessAlways);  // unlike a bare record
  EXPECT_FALSE(LSchematronSettings().SchematronInclPreProcessAlways);
  EXPECT_EQ(o.Schematron.SchematronEngine, 2u);
  EXPECT_TRUE(o.Schematron.SchematronXSLImplText.empty());
  EXPECT_TRUE(o.XSVFolder.empty());
  EXPECT_TRUE(o.JSONSchemaDraft4.empty());
  EXPECT_TRUE(o.RegistryKey.empty());
}

// The whole text is compared with options-layout.json, so a change of key order, spacing or
// escaping fails here. Whoever alters a value in ChangedOptions, or adds a saved option, must
// update that stored file too.
TEST_F(LAppOptionsFile, OptionsFileHasTheFixedLayoutAndReadsBack) {
  const LAppOptions written = ChangedOptions();
  std::u16string message;
  ASSERT_TRUE(written.SaveJSON(&message)) << Utf16ToUtf8(message);
  const std::string text = ReadText(SettingsFile(kOptionsFileName));
  EXPECT_EQ(text, ReadText(testsupport::TestDataDir() + "/foundation/options-layout.json"));

  LAppOptions back;
  // Filled before loading to show that a list from the file replaces the old entries; if the
  // reader appended, "dropped" would still be there.
  back.SchematronSchemaHistory = {u"dropped"};
  ASSERT_TRUE(back.LoadJSON());
  EXPECT_TRUE(back.AssignValCmd);
  EXPECT_EQ(back.AssignValCmdIdx, 4294967295u);
  EXPECT_EQ(back.BatchSettings, written.BatchSettings);
  EXPECT_EQ(back.Schematron.SchematronXSLImplText, u"/opt/iso.xsl");
  EXPECT_FALSE(back.Schematron.SchematronDoPreProcess);
  EXPECT_EQ(back.Schematron.SchematronErrorSeparator, 1u);
  EXPECT_EQ(back.Schematron.SchematronPIName, u"line\nbreak\ttab");
  EXPECT_TRUE(back.Schematron.SchemaPath.empty());
  EXPECT_EQ(back.WebServicePaneLastUrl, written.WebServicePaneLastUrl);
  EXPECT_EQ(back.XSLEngine, 0u);
  EXPECT_EQ(back.SchematronSchemaHistory, written.SchematronSchemaHistory);
  EXPECT_EQ(back.XSLTransformHistory, written.XSLTransformHistory);
  EXPECT_TRUE(back.ValidateWithSchemaHistory.empty());
  EXPECT_EQ(back.ExplorerColumnArray, written.ExplorerColumnArray);
  EXPECT_EQ(back.CheckDate, 5);
  EXPECT_EQ(back.ActiveUIMode, 2u);
  EXPECT_EQ(back.FindInvalidExtensions, u"xml;xsd");
  EXPECT_TRUE(back.FindInvalidReportNoSchemaRef);
}

// This round trip loses data on purpose: the character 1 is written as an escape, but the reader
// drops it. Line breaks and tabs do survive, as the layout test shows.
TEST_F(LAppOptionsFile, ControlCharactersAreWrittenEscapedAndReadBackWithout) {
  LAppOptions o;
  // The hex escape ends at z, which is no hex digit. A letter from a to f in its place would
  // become part of the character's number.
  o.DSIGFormatID = u"a\x01z";
  ASSERT_TRUE(o.SaveJSON());
  EXPECT_NE(ReadText(SettingsFile(kOptionsFileName)).find("\"a\\u0001z\""), std::string::npos);
  LAppOptions back;
  ASSERT_TRUE(back.LoadJSON());
  EXPECT_EQ(back.DSIGFormatID, u"az");
}

TEST_F(LAppOptionsFile, ReaderTakesWhatItFindsAndKeepsTheRest) {
  LAppOptions o;
  EXPECT_FALSE(o.LoadJSON());  // no file

  // Zero bytes: lists emptied, nothing else changed.
  WriteText(SettingsFile(kOptionsFileName), "");
  // The record is given values only after the failed load, so the next load has lists to empty and
  // a changed number to keep.
  o.XSLTransformHistory = {u"x"};
  o.ExplorerColumnWidths = {1};
  o.TextViewTabWidth = 8;
  ASSERT_TRUE(o.LoadJSON());
  EXPECT_TRUE(o.XSLTransformHistory.empty());
  EXPECT_TRUE(o.ExplorerColumnWidths.empty());
  EXPECT_EQ(o.TextViewTabWidth, 8u);

  // Nested keys after the object's closing brace still count; a top-level key
  // that occurs first inside the nested object is taken from there.
  WriteText(SettingsFile(kOptionsFileName), R"({
  "Schematron": {
    "XSLEngine": 9
  },
  "SchematronEngine": 1,
  "XSLEngine": 3,
  "TextViewTabWidth": true,
  "CheckForUpdates": 1
})");
  // The reader goes by the first occurrence of a key in the text, not by nesting: XSLEngine
  // becomes 9 from inside the object, not 3 from the top level, and SchematronEngine becomes 1
  // although it follows the closing brace.
  LAppOptions p;
  ASSERT_TRUE(p.LoadJSON());
  EXPECT_EQ(p.Schematron.SchematronEngine, 1u);
  EXPECT_EQ(p.XSLEngine, 9u);
  EXPECT_EQ(p.TextViewTabWidth, 4u);  // a bool where a number belongs is ignored
  EXPECT_TRUE(p.CheckForUpdates);     // and a number where a bool belongs

  // Without the "Schematron" object the nested settings keep their defaults,
  // even when their keys appear at the top level.
  WriteText(SettingsFile(kOptionsFileName), R"({ "SchematronEngine": 0 })");
  // Differs from the case above only in lacking the "Schematron" key. That key decides whether
  // nested settings are looked for at all, so the engine stays 2 instead of becoming 0.
  LAppOptions q;
  ASSERT_TRUE(q.LoadJSON());
  EXPECT_EQ(q.Schematron.SchematronEngine, 2u);
}

TEST_F(LAppOptionsFile, DefaultResourcePathsFillOnlyEmptyOptions) {
  // The trailing slash matters: the expected paths are formed by appending straight to this
  // folder, without a separator.
  const std::string program = root_ + "/build/bin/";
  std::filesystem::create_directories(program);
  LAppOptions o;
  // This file does not exist, yet the path must survive: being empty is the test for filling an
  // option, not being missing on disk.
  o.SchemaForXSLT20 = u"/gone/keep.xsd";
  o.SetDefaultResourcePaths(Utf8ToUtf16(program), u"/opt");
  const std::u16string p = Utf8ToUtf16(program);
  EXPECT_EQ(o.SchemaForXSLT20, u"/gone/keep.xsd");
  EXPECT_EQ(o.Schematron.SchematronXSLImplText,
            p + u"Schematron/isoXSL/iso_schematron_skeleton_for_xslt1.xsl");
  EXPECT_EQ(o.Schematron.SchematronPIName, u"quorri_schematron");
  EXPECT_EQ(o.XSVFolder, u"/opt/XSV");
  EXPECT_EQ(o.Schematron.Schematron1_5XSLImplText, p + u"Schematron/isoXSL/schematron1-5_text.xsl");
  EXPECT_EQ(o.Schematron.SchematronPreProcessXSL, p + u"Schematron/isoXSL/iso_dsdl_include.xsl");
  EXPECT_EQ(o.Schematron.SchematronAbstractXSL, p + u"Schematron/isoXSL/iso_abstract_expand.xsl");
  EXPECT_EQ(o.SaxonClassPath, u"/usr/share/java/Saxon-HE.jar");
  EXPECT_EQ(o.JSONSchemaDraft201909, p + u"Schemas/draft201909");
  EXPECT_EQ(o.JSONSchemaDraft202012, p + u"Schemas/draft202012");
  EXPECT_EQ(o.JSONSchemaStylesheet, p + u"JSON/jsonschemadoc.xsl");
  // Neither copy exists: the documents path is taken when that folder is known.
  const std::u16string documents = GetDocumentsProductPath(u"json-validator-formats.json");
  EXPECT_EQ(o.JSONValidatorCustomFormatsPath,
            documents.empty() ? p + u"json-validator-formats.json" : documents);

  // A file beside the program wins; an installed tree uses ../share/quorrimark/.
  std::filesystem::create_directories(root_ + "/build/share/quorrimark");
  WriteText(root_ + "/build/share/quorrimark/json-schema-pools.json", "{}");
  // A new record is needed, since the first one's paths are no longer empty and would be kept. The
  // share folder is created only now, so the first record was filled without it. The draft 4 path
  // points into the share folder although no such schema file is there.
  LAppOptions installed;
  installed.SetDefaultResourcePaths(p, u"/opt");
  const std::u16string share = p + u"../share/quorrimark/";
  EXPECT_EQ(installed.JSONSchemaPoolsConfigPath, share + u"json-schema-pools.json");
  EXPECT_EQ(installed.JSONSchemaDraft4, share + u"Schemas/schema_draft4.json");
}

TEST_F(LAppOptionsFile, MetaSchemaOptionsFallBackToTheSchemasFolder) {
  const std::string schemas = root_ + "/install/Schemas";
  std::filesystem::create_directories(schemas + "/draft202012");
  std::filesystem::create_directories(schemas + "/draft201909");
  // The folder holds drafts 4 and 7 but not 6. Having its own draft 7 shows that an existing file
  // chosen by the user wins over the folder's, and the draft201909 folder does the same for a URL.
  WriteText(schemas + "/schema_draft4.json", "{}");
  WriteText(schemas + "/schema_draft7.json", "{}");
  WriteText(root_ + "/mine.json", "{}");
  const std::u16string folder = Utf8ToUtf16(schemas);
  const std::u16string mine = Utf8ToUtf16(root_ + "/mine.json");

  LAppOptions o;
  o.JSONSchemaDraft4 = u"/gone/app/Schemas/schema_draft4.json";   // missing: the folder's
  o.JSONSchemaDraft6 = u"/gone/schema_draft6.json";               // the folder lacks it: kept
  o.JSONSchemaDraft7 = mine;                                      // there: the user's choice
  o.JSONSchemaDraft201909 = u"https://example.test/draft201909";  // a URL is kept
  o.JSONSchemaForJSONLD = u"";  // the folder lacks it: stays empty
  o.UseSchemasFolder(folder);
  EXPECT_EQ(o.JSONSchemaDraft4, folder + u"/schema_draft4.json");
  EXPECT_EQ(o.JSONSchemaDraft6, u"/gone/schema_draft6.json");
  EXPECT_EQ(o.JSONSchemaDraft7, mine);
  EXPECT_EQ(o.JSONSchemaDraft201909, u"https://example.test/draft201909");
  EXPECT_EQ(o.JSONSchemaDraft202012, folder + u"/draft202012");  // empty: the folder's
  EXPECT_EQ(o.JSONSchemaForJSONLD, u"");

  // Without a folder nothing changes, and the resource defaults fill the rest.
  LAppOptions none;
  // The same kind of missing path as above, but with an empty folder name there is nothing to
  // replace it with, so it stays.
  none.JSONSchemaDraft4 = u"/gone/schema_draft4.json";
  none.UseSchemasFolder(u"");
  EXPECT_EQ(none.JSONSchemaDraft4, u"/gone/schema_draft4.json");
  EXPECT_EQ(none.JSONSchemaDraft7, u"");
}
