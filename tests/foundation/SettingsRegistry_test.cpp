/*
 * Follows settings from the registry into the JSON files that replace it, each test in a registry
 * and settings folder of its own. A test puts values into the registry, runs StartSettingsStore,
 * and then looks at the options in memory and loads fresh objects from the files, which shows
 * whether anything was really written. Two keys matter: the versioned key holds the values to be
 * moved, while the product key above it receives the bootstrap values. Order counts, because an
 * existing file or the bootstrap's version mark keeps a later run from doing the work again.
 */
#include "foundation/SettingsRegistry.h"

#include <gtest/gtest.h>

#include <ctime>

#include "SettingsTestFolder.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/LFontSetting.h"
#include "foundation/RegistryValues.h"
#include "foundation/SettingsText.h"
#include "foundation/TextFormat.h"

using platform::RegistryKey;
using platform::RegistryValue;

namespace {

// The values whose absence counts against a registry load, with the kind of
// each (true: text).
const std::pair<const char16_t*, bool> kCounted[] = {
    {u"AssignValCmd", false},
    {u"AssignValCmdIdx", false},
    {u"AssignValCmdDisableXMLSpy", false},
    {u"AutoRunBatch", false},
    {u"DoSchematronOnSaveDoc", false},
    {u"DoSchematronOnValDoc", false},
    {u"SchematronAlwaysUpdateList", false},
    {u"SchematronWarnOnSavingInvalid", false},
    {u"GeneratePreviewOnOpen", false},
    {u"OnOpenJSONUseGrid", false},
    {u"GridCompactHorizMode", false},
    {u"BatchSettings", true},
    {u"CSEHTMLValDLLPath", true},
    {u"SchematronXSLTextImplPath", true},
    {u"Schematron1_5XSLTextImplPath", true},
    {u"SchematronPreProcessXSL", true},
    {u"SchematronDoPreProcess", false},
    {u"SchematronInclPreProcessAlways", false},
    {u"SchematronDoAbstract", false},
    {u"SchematronErrorSeparator", false},
    {u"SchematronEngine", false},
    {u"SchematronPIName", true},
    {u"SchematronTransformFromDisk", false},
    {u"SchematronUseSVRL", false},
    {u"XSVFolder", true},
    {u"XSLEngine", false},
    {u"NoDetectionDefaultEncoding", false},
    {u"XS3PStylesheetPath", true},
    {u"LargeFileViewSize", false},
    {u"TextViewTabWidth", false},
    {u"LargeFileBufferLines", false},
    {u"SetUIModeStartup", false},
    {u"ActiveUIMode", false},
};

// Adds the versioned settings key and a way to fill it to the shared test folder. Tests seed first
// and start the store afterwards.
class SettingsRegistryTest : public SettingsTestFolder {
protected:
  // Later calls reach the same stored key, so a test can call SeedCounted and then add values of
  // its own through a second object.
  std::unique_ptr<RegistryKey> SettingsKey() {
    return RegistryKey::Create(Registry(), BuildVersionedRegistryKey(kProductRegistryKey));
  }
  // Writes the first `count` counted values: numbers 7, texts "/seeded".
  void SeedCounted(std::size_t count) {
    // The count may be at most the 33 entries of kCounted, as the loop does not check it. A
    // failing ASSERT here ends only this helper, not the test that called it.
    auto key = SettingsKey();
    ASSERT_NE(key, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
      const auto& [name, text] = kCounted[i];
      if (text)
        key->SetString(name, u"/seeded");
      else
        key->SetDWord(name, 7);
    }
  }
  std::u16string ProgramFolder() { return Utf8ToUtf16(root_ + "/prog/bin/"); }
};

}  // namespace

// Without a second argument the program's own version is used. The version is trimmed and joined
// with exactly one backslash; if it is blank, the base stands alone, and an empty base adds no
// leading backslash.
TEST(SettingsRegistry, VersionedKeyPath) {
  EXPECT_EQ(BuildVersionedRegistryKey(u"Software\\Tesloom"), u"Software\\Tesloom\\7.4.0.34");
  EXPECT_EQ(BuildVersionedRegistryKey(u"Software\\Tesloom\\", u" 1.2 "), u"Software\\Tesloom\\1.2");
  EXPECT_EQ(BuildVersionedRegistryKey(u"Base", u"  "), u"Base");
  EXPECT_EQ(BuildVersionedRegistryKey(u"", u"1"), u"1");
}

// Up to 9 missing values out of 33 the registry counts as a complete source and is written to the
// options file; from 10 on it does not. This test and the next one stand on the two sides of that
// limit, so both seed counts must change when kCounted grows.
TEST_F(SettingsRegistryTest, EnoughCountedValuesMoveIntoTheOptionsFileAtStart) {
  SeedCounted(24);  // 9 missing
  auto key = SettingsKey();
  key->SetString(u"SchemaForSchema", u"/xsd/XMLSchema.xsd");
  key->SetString(u"StandardXMLCatalog", u"/cat.xml");
  // The value has to be ignored: the option keeps its default, true, although 0 is stored here.
  key->SetDWord(u"RunJSONSchemaAnalyzer", 0);  // has no registry form
  auto history = key->CreateSubKey(u"XSLTransformHistory");
  history->SetString(u"Value00", u"/one.xsl");
  history->SetString(u"Value01", u"/two.xsl");
  // A list is read from Value00 upwards until a number is missing. Value02 is absent, so this one
  // is never reached and the list ends with two items.
  history->SetString(u"Value03", u"/after-gap.xsl");
  auto widths = key->CreateSubKey(u"ExplorerColumnWidths");
  widths->SetDWord(u"Value00", 120);
  // All 32 bits are set. The registry holds unsigned numbers but the widths are signed, so this
  // must come back as -1.
  widths->SetDWord(u"Value01", 4294967295u);

  LAppOptions options;
  // Taken before the start, so that a CheckDate filled in with the current time cannot be smaller.
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(StartSettingsStore(options, ProgramFolder()));
  EXPECT_EQ(options.RegistryKey, u"Software\\Tesloom\\7.4.0.34");
  EXPECT_EQ(SettingsRegistryKeyPath, options.RegistryKey);
  EXPECT_TRUE(options.AssignValCmd);
  EXPECT_EQ(options.AssignValCmdIdx, 7u);
  // The registry's names are not always those of the options: this one is stored as
  // DoSchematronOnValDoc, and SchemaForW3CSchema below as SchemaForSchema. Renaming either side
  // alone would lose the stored value.
  EXPECT_TRUE(options.DoSchematronOnValidateDoc);
  EXPECT_EQ(options.BatchSettings, u"/seeded");
  EXPECT_EQ(options.Schematron.SchematronXSLImplText, u"/seeded");
  EXPECT_EQ(options.Schematron.SchematronEngine, 7u);
  EXPECT_EQ(options.SchemaForW3CSchema, u"/xsd/XMLSchema.xsd");
  EXPECT_EQ(options.StdXMLCatalog, u"/cat.xml");
  EXPECT_TRUE(options.RunJSONSchemaAnalyzer);
  EXPECT_EQ(options.XSLTransformHistory, (std::vector<std::u16string>{u"/one.xsl", u"/two.xsl"}));
  EXPECT_EQ(options.ExplorerColumnWidths, (std::vector<std::int32_t>{120, -1}));
  EXPECT_GE(options.CheckDate, static_cast<std::int64_t>(before));  // missing: now

  // A new object sees only what is in the file. CheckDate must be equal as well, so the time was
  // filled in before the file was written.
  LAppOptions fromFile;
  ASSERT_TRUE(fromFile.LoadJSON());
  EXPECT_EQ(fromFile.BatchSettings, u"/seeded");
  EXPECT_EQ(fromFile.XSLTransformHistory, options.XSLTransformHistory);
  EXPECT_EQ(fromFile.CheckDate, options.CheckDate);
}

TEST_F(SettingsRegistryTest, TooFewCountedValuesAreTakenButNotWritten) {
  SeedCounted(23);  // 10 missing
  LAppOptions options;
  ASSERT_TRUE(StartSettingsStore(options, ProgramFolder()));
  EXPECT_TRUE(options.AssignValCmd);
  EXPECT_EQ(options.Schematron.SchematronEngine, 7u);
  // XSVFolder is the 25th entry of kCounted, just outside the 23 that were seeded, while
  // SchematronEngine is the 21st.
  EXPECT_EQ(options.XSVFolder, u"");  // not seeded
  EXPECT_FALSE(std::filesystem::exists(SettingsFile(kOptionsFileName)));

  // Asks the registry load directly, since StartSettingsStore returns true here even though too
  // few values were found. The key's path has to be set by hand, as no start has run for this
  // object.
  LAppOptions again;
  again.RegistryKey = options.RegistryKey;
  EXPECT_FALSE(again.LoadFromRegistry());
}

TEST_F(SettingsRegistryTest, NoKeyAndNoFileLeaveTheDefaults) {
  LAppOptions options;
  options.RegistryKey = BuildVersionedRegistryKey(kProductRegistryKey);
  EXPECT_FALSE(options.LoadFromRegistry());
  // Without a key nothing is filled in, so CheckDate stays 0. It becomes the current time only
  // when the key exists and lacks the value, as in the first start test.
  EXPECT_EQ(options.CheckDate, 0);
  ASSERT_TRUE(StartSettingsStore(options, ProgramFolder()));
  EXPECT_FALSE(std::filesystem::exists(SettingsFile(kOptionsFileName)));
  EXPECT_EQ(options.TextViewTabWidth, 4u);
}

// The file replaces the registry as a whole: AssignValCmd is missing from the file and gets its
// default, false, not the 7 that is seeded.
TEST_F(SettingsRegistryTest, AnExistingOptionsFileWinsOverTheRegistry) {
  SeedCounted(33);
  WriteText(SettingsFile(kOptionsFileName), "{ \"AssignValCmdIdx\": 3 }");
  LAppOptions options;
  ASSERT_TRUE(StartSettingsStore(options, ProgramFolder()));
  EXPECT_EQ(options.AssignValCmdIdx, 3u);
  EXPECT_FALSE(options.AssignValCmd);
}

TEST_F(SettingsRegistryTest, TablesAndFontsMoveFromTheRegistryOnce) {
  auto key = SettingsKey();
  auto colors = key->CreateSubKey(u"Colors");
  colors->SetDWord(u"Version", 4);
  // Leaves out 3 on purpose, to tell a gap from a bad entry. Entry01 has an empty tag and is
  // skipped, but reading goes on to Entry02; at the missing Entry03 it stops, so Entry04 is never
  // seen.
  for (int n : {0, 1, 2, 4}) {
    auto entry = colors->CreateSubKey(FormatText(u"Entry%02d", n));
    entry->SetString(u"Tag", n == 1 ? u"" : FormatText(u"tag%d", n));
    entry->SetString(u"FriendlyName", u"name");
    // Without a stored colour the entry is kept and its colour reads as 0.
    if (n != 2) entry->SetDWord(u"Color", 100 + n);
  }
  auto extensions = key->CreateSubKey(u"FileExtensions");
  auto ext = extensions->CreateSubKey(u"Entry00");
  ext->SetString(u"Extension", u"xsd");
  ext->SetDWord(u"Type", 1);
  extensions->CreateSubKey(u"Entry01");  // an empty entry still counts
  auto fonts = key->CreateSubKey(u"Fonts");
  auto editor = fonts->CreateSubKey(u"StandardScintilla");
  editor->SetString(u"Name", u"Mono");
  // Any number but 0 means bold, so 2 must come out as true.
  editor->SetDWord(u"Bold", 2);
  fonts->CreateSubKey(u"Grid")->SetDWord(u"Size", 14);

  LAppOptions options;
  ASSERT_TRUE(StartSettingsStore(options, ProgramFolder()));

  LColorScheme scheme;
  ASSERT_TRUE(scheme.LoadJSON());
  EXPECT_EQ(scheme.Version, 4);
  ASSERT_EQ(scheme.Entries.size(), 2u);  // Entry01 has no tag, Entry03 ends the list
  EXPECT_EQ(scheme.Entries[0].Tag, u"tag0");
  EXPECT_EQ(scheme.Entries[0].Color, 100u);
  EXPECT_EQ(scheme.Entries[1].Tag, u"tag2");
  EXPECT_EQ(scheme.Entries[1].Color, 0u);

  LFileExtensionTable table;
  ASSERT_TRUE(table.LoadJSON());
  ASSERT_EQ(table.Entries.size(), 2u);
  EXPECT_EQ(table.Entries[0].Extension, u"xsd");
  EXPECT_EQ(table.Entries[0].Type, 1);
  EXPECT_TRUE(table.Entries[1].Extension.empty());

  LFontSetting font;
  ASSERT_TRUE(options.LoadFontsJSON(font));
  EXPECT_EQ(font.Name, u"Mono");
  // No size was stored for this font, so it has the default of 8.
  EXPECT_EQ(font.Size, 8);
  EXPECT_TRUE(font.Bold);
  std::vector<LFontEntry> all;
  ASSERT_TRUE(ParseFontsArray(ReadText(SettingsFile(kFontsFileName)), all));
  ASSERT_EQ(all.size(), 2u);
  // Grid comes first although the other font was created before it: the file's order is not the
  // order of creation.
  EXPECT_EQ(all[0].Title, u"Grid");
  EXPECT_EQ(all[0].Size, 14);

  // Once the files exist the registry is not read again.
  colors->OpenSubKey(u"Entry00")->SetDWord(u"Color", 1);
  LAppOptions second;
  StartSettingsStore(second, ProgramFolder());
  LColorScheme reloaded;
  ASSERT_TRUE(reloaded.LoadJSON());
  EXPECT_EQ(reloaded.Entries[0].Color, 100u);
}

// Nothing is stored beforehand, and the value is still a fixed system path that does not depend on
// the folder passed in.
TEST_F(SettingsRegistryTest, BootstrapNamesDebiansSaxonArchive) {
  ASSERT_TRUE(WritePortableBootstrapSettings(Utf8ToUtf16(root_ + "/prog/bin")));
  auto product = RegistryKey::Open(Registry(), kProductRegistryKey);
  ASSERT_NE(product, nullptr);
  std::u16string text;
  ASSERT_TRUE(ReadRegistryString(*product, u"SaxonClassPath", text));
  EXPECT_EQ(text, u"/usr/share/java/Saxon-HE.jar");
}

TEST_F(SettingsRegistryTest, BootstrapWritesMissingValuesOnceAndPutsTheFolderOnThePath) {
  const std::u16string expected = Utf8ToUtf16(root_ + "/prog/bin");
  // Three starting points for a write that fills gaps only: a text that is set, an empty text and
  // a number. The empty text counts as missing and is replaced; the other two must be kept.
  auto product = RegistryKey::Create(Registry(), kProductRegistryKey);
  product->SetString(u"SaxonClassPath", u"/mine/saxon.jar");
  product->SetString(u"JSONSchemaDraft4", u"");
  product->SetDWord(u"LargeFileViewSize", 5);
  // The slashes at the end are cut off first; otherwise the paths built from the folder would hold
  // "//", and the comparisons with expected below would fail.
  ASSERT_TRUE(WritePortableBootstrapSettings(Utf8ToUtf16(root_ + "/prog/bin//")));

  std::u16string text;
  ASSERT_TRUE(ReadRegistryString(*product, u"SaxonClassPath", text));
  EXPECT_EQ(text, u"/mine/saxon.jar");
  ASSERT_TRUE(ReadRegistryString(*product, u"JSONSchemaDraft4", text));
  EXPECT_EQ(text, expected + u"/Schemas/schema_draft4.json");
  ASSERT_TRUE(ReadRegistryString(*product, u"JSONSchemaDraft202012", text));
  EXPECT_EQ(text, expected + u"/Schemas/draft202012");
  ASSERT_TRUE(ReadRegistryString(*product, u"ExplorerLastFolder", text));
  EXPECT_EQ(text, expected);
  std::uint32_t number = 0;
  ASSERT_TRUE(ReadRegistryDWord(*product, u"LargeFileViewSize", number));
  EXPECT_EQ(number, 5u);
  ASSERT_TRUE(ReadRegistryDWord(*product, u"CheckDate", number));
  EXPECT_EQ(number, 1687938000u);
  // The mark that the bootstrap has run. It lies in the same key as the values, and later runs
  // look at it before writing.
  ASSERT_TRUE(ReadRegistryDWord(*product, u"PortableBootstrapVersion", number));
  EXPECT_EQ(number, 1u);

  auto environment = RegistryKey::Open(Registry(), u"Environment");
  ASSERT_NE(environment, nullptr);
  RegistryValue path;
  ASSERT_EQ(environment->Query(u"Path", path), platform::RegistryStatus::Ok);
  EXPECT_EQ(path, RegistryValue::ExpandString(expected));

  // Done once: later runs write nothing more, unless the version is reset.
  product->DeleteValue(u"XSLEngine");
  ASSERT_TRUE(WritePortableBootstrapSettings(expected));
  EXPECT_FALSE(ReadRegistryDWord(*product, u"XSLEngine", number));
  product->SetDWord(u"PortableBootstrapVersion", 0);
  ASSERT_TRUE(WritePortableBootstrapSettings(expected + u"\\"));
  ASSERT_TRUE(ReadRegistryDWord(*product, u"XSLEngine", number));
  EXPECT_EQ(number, 1u);
  ASSERT_EQ(environment->Query(u"Path", path), platform::RegistryStatus::Ok);
  // The second full run gave the folder with a backslash at the end. It must be recognised as the
  // one already on the path and not be added twice.
  EXPECT_EQ(path.text, expected);

  // Blanks and separators alone name no usable program folder, so this fails instead of building
  // paths from the root.
  EXPECT_FALSE(WritePortableBootstrapSettings(u"  //  "));
}

TEST_F(SettingsRegistryTest, MetaSchemaPathsComeFromTheSchemasFolder) {
  // The program's folder holds no "Schemas"; the installation's folder is elsewhere.
  const std::string schemas = root_ + "/build/Schemas";
  // Only the 2020-12 folder and the draft 7 file exist. Draft 2019-09 is left out, which matters
  // for the last checks.
  std::filesystem::create_directories(schemas + "/draft202012");
  WriteText(schemas + "/schema_draft7.json", "{}");
  const std::u16string folder = Utf8ToUtf16(schemas);
  // A stored value from an older layout names a file that is not there.
  WriteText(SettingsFile(kOptionsFileName),
            "{ \"JSONSchemaDraft7\": \"" + root_ + "/build/app/Schemas/schema_draft7.json\" }");
  LAppOptions options;
  // The third argument is the Schemas folder itself, not its parent, and takes the place of
  // "Schemas" below the program's folder.
  ASSERT_TRUE(StartSettingsStore(options, ProgramFolder(), folder));
  // Here the options file does not win, because the path it holds leads to no file. The option is
  // pointed at the file that exists.
  EXPECT_EQ(options.JSONSchemaDraft7, folder + u"/schema_draft7.json");
  EXPECT_EQ(options.JSONSchemaDraft202012, folder + u"/draft202012");

  // The start has also written the bootstrap values to the product key, without a separate call.
  auto product = RegistryKey::Open(Registry(), kProductRegistryKey);
  ASSERT_NE(product, nullptr);
  std::u16string text;
  ASSERT_TRUE(ReadRegistryString(*product, u"JSONSchemaDraft7", text));
  EXPECT_EQ(text, folder + u"/schema_draft7.json");
  ASSERT_TRUE(ReadRegistryString(*product, u"JSONSchemaDraft201909", text));
  // This folder was never created, so the path is written without a check that it exists.
  EXPECT_EQ(text, folder + u"/draft201909");
  // Values outside the Schemas folder still point into the resources folder.
  ASSERT_TRUE(ReadRegistryString(*product, u"JSONSchemaStylesheet", text));
  EXPECT_EQ(text, Utf8ToUtf16(root_ + "/prog/bin/JSON/jsonschemadoc.xsl"));
}

// The path is split at ':' and whole folders are compared, ignoring letter case and a '/' at the
// end. True means that the folder is on the path now, not that it was added.
TEST_F(SettingsRegistryTest, UserPathGainsAFolderOnlyOnce) {
  auto environment = RegistryKey::Create(Registry(), u"Environment");
  environment->SetString(u"Path", u"/usr/bin:/Opt/Tool/bin/:/x/opt/new");
  EXPECT_TRUE(AddFolderToUserPath(u"/opt/tool/bin"));  // there, in other letters
  RegistryValue path;
  ASSERT_EQ(environment->Query(u"Path", path), platform::RegistryStatus::Ok);
  // The value is still a plain String, which shows that it was not written again.
  EXPECT_EQ(path, RegistryValue::String(u"/usr/bin:/Opt/Tool/bin/:/x/opt/new"));
  // "/opt/new" is not there merely because "/x/opt/new" is.
  EXPECT_TRUE(AddFolderToUserPath(u"/opt/new"));
  ASSERT_EQ(environment->Query(u"Path", path), platform::RegistryStatus::Ok);
  // A new folder goes to the front, so its programs are found first, and the value changes its
  // type to ExpandString.
  EXPECT_EQ(path, RegistryValue::ExpandString(u"/opt/new:/usr/bin:/Opt/Tool/bin/:/x/opt/new"));
}

TEST_F(SettingsRegistryTest, RegistryValueHelpers) {
  auto key = RegistryKey::Create(Registry(), u"Software\\Test");
  // The length has to be given, as the literal would otherwise end at its first zero. All five
  // characters are passed to the key, and reading cuts the text there, to "ab".
  key->SetString(u"Cut", std::u16string(u"ab\0cd", 5));
  key->SetDWord(u"Number", 3);
  key->SetString(u"Empty", u"");
  // A failed read leaves the variable alone, so a caller can put a default into it beforehand.
  std::u16string text = u"unchanged";
  ASSERT_TRUE(ReadRegistryString(*key, u"Cut", text));
  EXPECT_EQ(text, u"ab");
  text = u"unchanged";
  EXPECT_FALSE(ReadRegistryString(*key, u"Number", text));
  EXPECT_FALSE(ReadRegistryString(*key, u"Missing", text));
  EXPECT_EQ(text, u"unchanged");

  // True also means that there was nothing to do. A text counts as missing when it is absent,
  // empty or of another type, so the number 3 is replaced by text here.
  EXPECT_TRUE(WriteRegistryStringIfMissing(*key, u"Cut", u"new"));
  EXPECT_TRUE(WriteRegistryStringIfMissing(*key, u"Empty", u"filled"));
  EXPECT_TRUE(WriteRegistryStringIfMissing(*key, u"Number", u"text now"));
  ASSERT_TRUE(ReadRegistryString(*key, u"Cut", text));
  EXPECT_EQ(text, u"ab");
  ASSERT_TRUE(ReadRegistryString(*key, u"Empty", text));
  EXPECT_EQ(text, u"filled");
  ASSERT_TRUE(ReadRegistryString(*key, u"Number", text));
  EXPECT_EQ(text, u"text now");

  EXPECT_TRUE(WriteRegistryDWordIfMissing(*key, u"Count", 9));
  EXPECT_TRUE(WriteRegistryDWordIfMissing(*key, u"Count", 10));
  std::uint32_t number = 0;
  ASSERT_TRUE(ReadRegistryDWord(*key, u"Count", number));
  EXPECT_EQ(number, 9u);

  // A damaged store makes writes fail instead of pretending.
  WriteText(Registry().FilePath(), "not a store\n");
  // The key was opened while the store was intact, and writing still fails, so a write does not
  // rely on what was read earlier.
  EXPECT_FALSE(WriteRegistryDWordIfMissing(*key, u"Other", 1));
  EXPECT_FALSE(AddFolderToUserPath(u"/opt/bin"));
}
