// The quick batch dialog without a window: the batch its values describe, a
// settings file read back, the histories and stored state, the search for
// the console program and its output read block by block.
#include "app/quickbatch/QuickBatchModel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "batch/BatchUnitKinds.h"
#include "foundation/StringConvert.h"
#include "platform/UserRegistry.h"
#include "tasks/LTaskElementXSLTransformation.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
namespace fs = std::filesystem;

// Keeps Xerces initialised for the whole suite and supplies the values from which most tests
// start.
class QuickBatchModel : public ::testing::Test {
protected:
  // Xerces must be initialised before any of its XML classes are used, and each such call needs
  // its Terminate.
  static void SetUpTestSuite() { xercesc::XMLPlatformUtils::Initialize(); }
  static void TearDownTestSuite() { xercesc::XMLPlatformUtils::Terminate(); }

  // The least a batch needs here: a folder, a log and an extension. The paths are absolute, so
  // building a batch leaves them as they are and the tests can compare them literally.
  static LQuickBatchValues Values() {
    LQuickBatchValues values;
    values.startFolder = u"/data/in";
    values.logPath = u"/data/log.xml";
    values.fileExtensions = u"xml";
    return values;
  }
};

TEST_F(QuickBatchModel, EachTypeBuildsItsUnitWithFolderExtensionsAndOptions) {
  struct Case {
    int type;
    std::uint32_t kind;
    std::int32_t validator;  // -1: no validation unit
  };
  const Case cases[] = {
      {kQuickBatchWellFormed, kBatchUnitKindWellFormed, -1},
      {kQuickBatchXMLValidation, kBatchUnitKindValidation, kValidatorXercesC},
      {kQuickBatchXMLValidationSAX, kBatchUnitKindValidation, kValidatorXercesCSAX},
      {kQuickBatchSchematron, kBatchUnitKindValidation, kValidatorSchematron},
      {kQuickBatchRelaxNG, kBatchUnitKindValidation, kValidatorRelaxNG},
      {kQuickBatchJSONSyntax, kBatchUnitKindJSONSyntax, -1},
      {kQuickBatchJSONSchema, kBatchUnitKindValidation, kValidatorJSONSchema},
  };
  for (const Case& c : cases) {
    LQuickBatchValues values = Values();
    values.batchType = c.type;
    values.skipSubfolders = true;
    // Mixes the accepted forms: semicolon and comma both separate, blanks and the leading "*." are
    // dropped, and the case stays. The doubled comma yields an empty entry, so four extensions
    // come out.
    values.fileExtensions = u"*.xml; *.XSD,,json";
    LBatchSettings settings;
    const std::unique_ptr<LBatchUnit> unit = BuildBatchFromValues(values, settings);
    ASSERT_TRUE(unit) << c.type;
    // The kind is a bit mask, so the test asks for the expected bit and not for equality.
    EXPECT_TRUE(unit->GetKindMask() & c.kind) << c.type;
    if (c.validator >= 0) {
      // The validator is a field of validation units, so the cast is limited to rows that expect
      // one.
      EXPECT_EQ(static_cast<LValidationBatchUnit&>(*unit).validatorKind, c.validator) << c.type;
    }
    if (c.type == kQuickBatchJSONSyntax) {
      // The check for duplicate properties is on although the test sets no value for it.
      EXPECT_TRUE(static_cast<LJSONSyntaxBatchUnit&>(*unit).checkDuplicateProperties);
    }
    ASSERT_TRUE(unit->GetFolderSettings()) << c.type;
    EXPECT_EQ(unit->GetFolderSettings()->path, u"/data/in");
    // The dialog asks what to skip and the unit stores what to include, so the flag turns round on
    // the way.
    EXPECT_FALSE(unit->GetFolderSettings()->includeSubfolders);
    EXPECT_EQ(unit->GetFileExtensions(),
              (std::vector<std::u16string>{u"xml", u"XSD", u"", u"json"}))
        << c.type;
    EXPECT_EQ(settings.GetLogPath(), u"/data/log.xml");
  }
  LQuickBatchValues none = Values();
  // With no type chosen there is no unit to build; a caller has to test the result for null.
  none.batchType = -1;
  LBatchSettings settings;
  EXPECT_FALSE(BuildBatchFromValues(none, settings));
}

TEST_F(QuickBatchModel, OptionsErrorLimitSchemaAndTransformationFollowTheValues) {
  // A row edits the common values, then checks the settings and the unit built from them. The
  // lambdas capture nothing, which is why they fit into plain function pointers.
  struct Case {
    const char* name;
    void (*edit)(LQuickBatchValues&);
    void (*check)(const LBatchSettings&, const LBatchUnit&);
  };
  const Case cases[] = {
      {"checked limit 0",
       [](LQuickBatchValues& v) {
         // A ticked limit of 0 is passed on as 0, while -1 stands for no limit. That is why the 7
         // of the next row, left unticked, comes out as -1.
         v.useErrorLimit = true;
         v.errorLimit = 0;
       },
       [](const LBatchSettings& s, const LBatchUnit&) { EXPECT_EQ(s.GetErrorLimit(), 0); }},
      {"unchecked limit", [](LQuickBatchValues& v) { v.errorLimit = 7; },
       [](const LBatchSettings& s, const LBatchUnit&) { EXPECT_EQ(s.GetErrorLimit(), -1); }},
      {"options",
       [](LQuickBatchValues& v) {
         // This flag reverses its sense on the way: reporting only invalid files becomes not
         // logging valid ones. The other flags of this row pass straight through.
         v.reportOnlyInvalid = true;
         v.omitTime = true;
         v.omitDetailedResults = true;
         v.useXInclude = true;
         v.cacheGrammars = false;
         v.notifyUser = true;
         v.dateFormat = 1;
         v.logFormat = 2;
       },
       [](const LBatchSettings& s, const LBatchUnit&) {
         EXPECT_FALSE(s.GetLogValid());
         EXPECT_TRUE(s.GetOmitTime());
         EXPECT_TRUE(s.GetOmitResults());
         EXPECT_TRUE(s.GetLogUseXInclude());
         EXPECT_FALSE(s.GetCacheGrammars());
         EXPECT_TRUE(s.GetNotifyFinish());
         EXPECT_TRUE(s.GetUseXMLDateFormat());
         EXPECT_EQ(s.GetLogFormat(), kLogFormatMarkdown);
       }},
      {"external schema only when used",
       [](LQuickBatchValues& v) { v.externalSchemaPath = u"/s.xsd"; },
       [](const LBatchSettings&, const LBatchUnit& u) {
         // The row leaves the batch type at its default, which has to build a validation unit for
         // this cast to hold.
         EXPECT_EQ(static_cast<const LValidationBatchUnit&>(u).externalSchema, u"");
       }},
      {"Schematron takes the schema unless referenced ones are used",
       [](LQuickBatchValues& v) {
         // The tick for using the external schema is not set here either, yet the path is taken,
         // unlike in the row above. It lands in the unit's Schematron settings.
         v.batchType = kQuickBatchSchematron;
         v.externalSchemaPath = u"/rules.sch";
       },
       [](const LBatchSettings&, const LBatchUnit& u) {
         const auto& unit = static_cast<const LValidationBatchUnit&>(u);
         EXPECT_TRUE(unit.useSchematronSettings);
         EXPECT_EQ(unit.schematronSettings.SchemaPath, u"/rules.sch");
       }},
      {"transformation task",
       [](LQuickBatchValues& v) {
         v.transformOutput = true;
         v.xslPath = u"/t.xsl";
         v.transformResultPath = u"/out.html";
       },
       [](const LBatchSettings& s, const LBatchUnit&) {
         // The dynamic cast gives null for a missing task as well as for one of another class, and
         // the assert covers both. The input is the batch's own log, so the stylesheet is run on
         // the log and writes the result path.
         const auto* task = dynamic_cast<const LTaskElementXSLTransformation*>(s.GetTask());
         ASSERT_TRUE(task);
         EXPECT_EQ(task->inputPath, u"/data/log.xml");
         EXPECT_EQ(task->stylesheetPath, u"/t.xsl");
         EXPECT_EQ(task->outputPath, u"/out.html");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LQuickBatchValues values = Values();
    c.edit(values);
    LBatchSettings settings;
    // Planted before the build, so that the check at the end of the loop proves an unticked
    // transformation removes a task left in reused settings.
    settings.SetTask(std::make_unique<LTaskElementXSLTransformation>());
    const std::unique_ptr<LBatchUnit> unit = BuildBatchFromValues(values, settings);
    ASSERT_TRUE(unit);
    c.check(settings, *unit);
    if (!values.transformOutput) {
      EXPECT_EQ(settings.GetTask(), nullptr);
    }
  }
}

TEST_F(QuickBatchModel, SavedSettingsLoadBackIntoTheValues) {
  TempFolder dir;
  LQuickBatchValues values = Values();
  values.batchType = kQuickBatchRelaxNG;
  values.useExternalSchema = true;
  values.externalSchemaPath = u"/s.rng";
  values.useErrorLimit = true;
  values.errorLimit = 0;  // written as 0, read back as no limit
  values.fileExtensions = u"*.xml; *.svg";
  values.transformOutput = true;
  values.xslPath = u"/t.xsl";
  values.transformResultPath = u"/o.html";
  values.logFormat = 1;
  LBatchSettings settings;
  std::unique_ptr<LBatchUnit> unit = BuildBatchFromValues(values, settings);
  // Set after the build and before writing, so the file carries the mark of a test run. Loading
  // must not bring it back.
  settings.SetRunAsTest(true);
  // The unit goes in by name and may be used for the writing, but has to be back with the caller
  // afterwards; the two checks that follow prove it, and that the settings keep no unit.
  const std::string xml = BatchSettingsXMLWithUnit(settings, unit);
  ASSERT_TRUE(unit) << "the unit stays the caller's";
  EXPECT_TRUE(settings.GetBatchUnits().empty());
  // Makes sure the zero reached the file. The cleared limit seen after loading is then the work of
  // the reader and not of the writer.
  ASSERT_NE(xml.find("error_limit=\"0\""), std::string::npos) << xml;
  const fs::path file = dir / "batch.xml";
  testsupport::WriteWholeFile(file, xml);

  LQuickBatchValues loaded;
  // Starts from another type, so that the match below can only come from the file.
  loaded.batchType = kQuickBatchWellFormed;
  LBatchSettings read;
  ASSERT_TRUE(LoadBatchSettingsIntoValues(Utf8ToUtf16(file.string()), read, loaded));
  EXPECT_EQ(loaded.batchType, kQuickBatchRelaxNG);
  EXPECT_EQ(loaded.startFolder, u"/data/in");
  // The list comes back in its stored form: "*.xml; *.svg" has lost stars, dots and blanks and is
  // joined with a comma.
  EXPECT_EQ(loaded.fileExtensions, u"xml,svg");
  EXPECT_TRUE(loaded.useExternalSchema);
  EXPECT_EQ(loaded.externalSchemaPath, u"/s.rng");
  EXPECT_FALSE(loaded.useErrorLimit);
  EXPECT_EQ(loaded.errorLimit, 0);
  EXPECT_TRUE(loaded.transformOutput);
  EXPECT_EQ(loaded.xslPath, u"/t.xsl");
  EXPECT_EQ(loaded.transformResultPath, u"/o.html");
  EXPECT_EQ(loaded.logFormat, 1);
  EXPECT_EQ(loaded.settingsPath, Utf8ToUtf16(file.string()));
  // Once their contents are in the values, the unit and the task are out of the settings. The next
  // build then does not add to leftovers.
  EXPECT_TRUE(read.GetBatchUnits().empty());
  EXPECT_EQ(read.GetTask(), nullptr);
  EXPECT_FALSE(read.GetRunAsTest()) << "a loaded test run is saved again as a real one";

  // A file that is no batch settings file changes nothing.
  testsupport::WriteWholeFile(dir / "other.xml", "<other/>");
  // A copy of filled values, so that a loader which cleared its output before failing would be
  // noticed.
  LQuickBatchValues untouched = loaded;
  EXPECT_FALSE(
      LoadBatchSettingsIntoValues(Utf8ToUtf16((dir / "other.xml").string()), read, untouched));
  EXPECT_EQ(untouched.startFolder, loaded.startFolder);
  EXPECT_EQ(untouched.batchType, loaded.batchType);
}

TEST_F(QuickBatchModel, AnotherKindOfFirstUnitKeepsTheTypeButShowsItsFolder) {
  TempFolder dir;
  // The first unit is of a type the dialog has no entry for, and the second is one it knows. The
  // folder must come from the first, so /x and not /y, and the chosen type stays since nothing in
  // the dialog matches.
  testsupport::WriteWholeFile(
      dir / "b.xml",
      "<batch_settings><batch_units><log_document path=\"/l.xml\"/>"
      "<batch_unit type=\"xml2json\"><folder_settings folder=\"/x\" subfolders=\"false\"/>"
      "<file_extensions><extension>xml</extension></file_extensions></batch_unit>"
      "<batch_unit type=\"well_formed_check\"><folder_settings folder=\"/y\"/></batch_unit>"
      "</batch_units></batch_settings>");
  LQuickBatchValues values;
  values.batchType = kQuickBatchJSONSchema;
  LBatchSettings settings;
  ASSERT_TRUE(LoadBatchSettingsIntoValues(Utf8ToUtf16((dir / "b.xml").string()), settings, values));
  EXPECT_EQ(values.batchType, kQuickBatchJSONSchema);
  EXPECT_EQ(values.startFolder, u"/x");
  // The file says subfolders="false", which the dialog shows as a ticked box for skipping them.
  EXPECT_TRUE(values.skipSubfolders);
  EXPECT_EQ(values.logPath, u"/l.xml");
}

TEST_F(QuickBatchModel, HistoriesPutTheNewestFirstAndKeepTen) {
  std::vector<std::u16string> history;
  // Adds /p0 to /p10, one more than the history holds, so /p0 falls out and /p1 is the last.
  for (int i = 0; i < 11; ++i) AddToPathHistory(history, u"/p" + Utf8ToUtf16(std::to_string(i)));
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(history.front(), u"/p10");
  EXPECT_EQ(history.back(), u"/p1") << "the eleventh path drops the oldest";
  // The path is trimmed and compared without regard to case. So /P5 replaces /p5 and moves to the
  // front in its new spelling, and the size stays at ten.
  AddToPathHistory(history, u"  /P5 ");
  EXPECT_EQ(history.front(), u"/P5");
  EXPECT_EQ(std::count_if(history.begin(), history.end(),
                          [](const std::u16string& p) { return p == u"/p5"; }),
            0);
  EXPECT_EQ(history.size(), 10u);
  // Nothing is left of this path after trimming, so it is not added and the front stays.
  AddToPathHistory(history, u"   ");
  EXPECT_EQ(history.front(), u"/P5");
}

TEST_F(QuickBatchModel, RelativePathsLandBesideTheStartFolder) {
  struct Case {
    const char16_t* path;
    const char16_t* start;
    const char16_t* expected;
  };
  // A relative path is joined to the parent of the start folder, so log.xml with /data/in becomes
  // /data/log.xml and stays out of the folder the batch reads. An absolute path is kept. Without a
  // start folder there is nothing to join to, and the result is empty.
  const Case cases[] = {
      {u"log.xml", u"/data/in", u"/data/log.xml"},
      {u"out/log.xml", u"/data/xml", u"/data/out/log.xml"},
      {u"/abs/log.xml", u"/data/in", u"/abs/log.xml"},
      {u"log.xml", u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveBatchRelativePath(c.path, c.start), c.expected) << Utf16ToUtf8(c.path);
}

// The console program takes a relative folder from the settings file's
// folder, and the window's file lies elsewhere: a start folder typed relative
// goes into it in full, from the current folder, as the window meant it; a
// saved file's relative folder loads as the console program reads it.
TEST_F(QuickBatchModel, RelativeStartFolderMeansTheSameToTheConsoleProgram) {
  TempFolder dir;
  // The current folder belongs to the whole process. It is kept here and put back right after the
  // build, before an assert can leave the test.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  LQuickBatchValues values = Values();
  values.startFolder = u"data/in";
  LBatchSettings settings;
  // The relative folder is made absolute during this call, so the current folder has to be the
  // temporary one just here.
  std::unique_ptr<LBatchUnit> unit = BuildBatchFromValues(values, settings);
  fs::current_path(before);
  ASSERT_TRUE(unit && unit->GetFolderSettings());
  EXPECT_EQ(unit->GetFolderSettings()->path, Utf8ToUtf16((dir / "data/in").string()));
  EXPECT_EQ(values.startFolder, u"data/in") << "the dialog keeps what was typed";

  // The file's own folder, wherever the program runs.
  values.startFolder = u"/data/in";
  // An absolute folder goes through unchanged, which the last check of the test confirms.
  const std::unique_ptr<LBatchUnit> absolute = BuildBatchFromValues(values, settings);
  // Planted after the build, because the builder would have made it absolute. This imitates a
  // settings file that was written with a relative folder.
  unit->GetFolderSettings()->path = u"docs";
  const fs::path file = dir / "sub" / "batch.xml";
  fs::create_directories(file.parent_path());
  testsupport::WriteWholeFile(file, BatchSettingsXMLWithUnit(settings, unit));
  LQuickBatchValues loaded;
  LBatchSettings read;
  ASSERT_TRUE(LoadBatchSettingsIntoValues(Utf8ToUtf16(file.string()), read, loaded));
  // The folder is joined to that of batch.xml, giving sub/docs, although the current folder is a
  // different one by now.
  EXPECT_EQ(loaded.startFolder, Utf8ToUtf16((dir / "sub" / "docs").string()));
  EXPECT_EQ(absolute->GetFolderSettings()->path, u"/data/in");
}

TEST_F(QuickBatchModel, StateGoesThroughTheStoreOnlyOnceSaved) {
  TempFolder dir;
  // Backed by a file in the temporary folder, so the test neither reads nor changes the user's own
  // settings.
  platform::UserRegistry store((dir / "registry.txt").string());
  const std::u16string key = u"Software\\test\\QuickBatchDialog";
  LQuickBatchDlgState fresh;
  // Nothing is stored under the key yet: the call returns false, the state is not marked as loaded
  // and the defaults stay, cached grammars among them.
  EXPECT_FALSE(fresh.ReadFromStore(store, key));
  EXPECT_FALSE(fresh.loaded);
  EXPECT_TRUE(fresh.values.cacheGrammars);

  LQuickBatchDlgState saved;
  saved.values = Values();
  // The opposite of the default, so reading it back proves that the value was really stored.
  saved.values.cacheGrammars = false;
  saved.values.batchType = kQuickBatchJSONSchema;
  saved.values.errorLimit = 25;
  saved.values.xslPath = u"/t.xsl";
  for (int i = 0; i < 3; ++i)
    AddToPathHistory(saved.folderHistory, u"/f" + Utf8ToUtf16(std::to_string(i)));
  AddToPathHistory(saved.externalSchemaHistory, u"/s.json");
  saved.WriteToStore(store, key);

  LQuickBatchDlgState read;
  ASSERT_TRUE(read.ReadFromStore(store, key));
  EXPECT_TRUE(read.loaded);
  EXPECT_EQ(read.values.startFolder, u"/data/in");
  EXPECT_FALSE(read.values.cacheGrammars);
  EXPECT_EQ(read.values.batchType, kQuickBatchJSONSchema);
  EXPECT_EQ(read.values.errorLimit, 25);
  EXPECT_EQ(read.values.xslPath, u"/t.xsl");
  // Whole vectors are compared, so the order with the newest path first has to survive too.
  EXPECT_EQ(read.folderHistory, saved.folderHistory);
  EXPECT_EQ(read.externalSchemaHistory, saved.externalSchemaHistory);
  // A history that was never filled comes back empty, even though a log path was saved with the
  // values.
  EXPECT_TRUE(read.logPathHistory.empty());
}

TEST_F(QuickBatchModel, ConsoleProgramIsFoundBesideTheProgramInTheBuildTreeThenOnThePath) {
  TempFolder dir;
  // Creates a runnable file in the given folder and returns its full path. The permission matters:
  // without it the search would pass the file over, like the one in "plain" below.
  const auto program = [&](const std::string& folder) {
    fs::create_directories(dir / folder);
    testsupport::WriteWholeFile(dir / folder / "Quorri", "#!/bin/sh\n");
    fs::permissions(dir / folder / "Quorri", fs::perms::owner_all);
    return Utf8ToUtf16((dir / folder / "Quorri").string());
  };
  const std::u16string beside = program("app");
  const std::u16string onPath = program("tools dir");
  // A folder can exist under the program's name, so existence alone must not count as a find.
  fs::create_directories(dir / "lonely" / "Quorri");  // a folder of that name
  fs::create_directories(dir / "plain");
  testsupport::WriteWholeFile(dir / "plain" / "Quorri", "not runnable");
  const std::string tools = (dir / "tools dir").string();
  // The entries are a folder with a file that cannot run, a relative one, an empty one, and the
  // right one wrapped in blanks and quotes with a slash at its end. Just the last leads to the
  // program, and only when blanks and quotes are stripped first.
  const std::string pathVariable =
      (dir / "plain").string() + ":" + "relative:" + ":" + " \"" + tools + "/\" ";

  std::u16string found;
  std::u16string where;
  // The program beside the application wins although the path holds one as well. The slash at the
  // end of the folder must not show up doubled in the result.
  ASSERT_TRUE(
      FindConsoleProgramIn(Utf8ToUtf16((dir / "app").string() + "/"), pathVariable, found, where));
  EXPECT_EQ(found, beside);
  EXPECT_EQ(where, u"portable application folder");

  ASSERT_TRUE(
      FindConsoleProgramIn(Utf8ToUtf16((dir / "lonely").string()), pathVariable, found, where));
  EXPECT_EQ(found, onPath);
  EXPECT_EQ(where, u"PATH environment");

  // A build tree: app/ beside console/, in a folder that holds CMake's cache;
  // the same layout without the cache is no build tree.
  const std::u16string built = program("build/console");
  fs::create_directories(dir / "build" / "app");
  ASSERT_TRUE(FindConsoleProgramIn(Utf8ToUtf16((dir / "build" / "app").string()), pathVariable,
                                   found, where));
  // Without the cache file the neighbouring console folder is ignored, and the search goes on to
  // the path.
  EXPECT_EQ(found, onPath);
  // An empty file is enough; its presence marks the build tree, not its content.
  testsupport::WriteWholeFile(dir / "build" / "CMakeCache.txt", "");
  ASSERT_TRUE(FindConsoleProgramIn(Utf8ToUtf16((dir / "build" / "app").string() + "/"),
                                   pathVariable, found, where));
  EXPECT_EQ(found, built);
  EXPECT_EQ(where, u"build folder");

  // No PATH variable at all. On failure the first output still names the place beside the program,
  // so a caller can tell the user where it was expected, while the description of the place is
  // emptied.
  EXPECT_FALSE(
      FindConsoleProgramIn(Utf8ToUtf16((dir / "lonely").string()), std::nullopt, found, where));
  EXPECT_EQ(found, Utf8ToUtf16((dir / "lonely" / "Quorri").string()));
  EXPECT_TRUE(where.empty());
}

TEST_F(QuickBatchModel, OutputCutInsideACharacterIsJoinedWithTheNextBlock) {
  // The characters take two, three and four bytes in UTF-8, so the cuts produce partial sequences
  // of one, two and three bytes. The last one also needs two UTF-16 units.
  const std::string text = "ä€😀 ok\n";
  // Every cut of the text into two blocks decodes to the same text.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    LConsoleOutputDecoder decoder;
    std::u16string out = decoder.Decode(text.substr(0, cut));
    out += decoder.Decode(text.substr(cut));
    // No bytes are pending after the full text, so this must add nothing.
    out += decoder.Finish();
    EXPECT_EQ(out, Utf8ToUtf16(text)) << cut;
  }
  LConsoleOutputDecoder decoder;
  // A byte that can never begin a character is replaced at once instead of waiting for more. The
  // literal is split because a hex escape would take the following b as another digit.
  EXPECT_EQ(decoder.Decode("a\xff"
                           "b"),
            u"a\uFFFDb")
      << "bytes that are no UTF-8";
  // These two bytes begin a character of three, so they are held back; the next block might bring
  // the third.
  EXPECT_EQ(decoder.Decode("c\xe2\x82"), u"c");
  const std::u16string rest = decoder.Finish();
  EXPECT_FALSE(rest.empty()) << "a sequence the output never finished";
  // How many replacement characters come out is left open, as long as nothing else does.
  EXPECT_EQ(rest.find_first_not_of(u'\uFFFD'), std::u16string::npos);
}

// Gathers what the worker reports. The code starts at -100, so a finish call that never came
// cannot pass for the exit codes expected below.
class Collector : public LConsoleBatchReceiver {
public:
  void OnConsoleOutput(std::u16string text) override {
    output += text;
    ++pieces;
  }
  void OnConsoleFinished(int code) override { exitCode = code; }
  std::u16string output;
  int pieces = 0;
  int exitCode = -100;
};

TEST_F(QuickBatchModel, TestRunWorkerReportsOutputAsItComesAndTheExitCode) {
  TempFolder dir;
  // Stands in for the console program: a character cut between two writes,
  // the settings path it was given (with a quote and a blank), exit code 3.
  const fs::path stub = dir / "stub";
  // The octal escapes are the two UTF-8 bytes of é. The pause between them lets the worker read
  // the first before the second is written, so the text comes out right only if the decoder keeps
  // its state between blocks.
  testsupport::WriteWholeFile(
      stub,
      "#!/bin/sh\nprintf 'caf\\303'\nsleep 0.2\nprintf '\\251 %s\\n' \"$1\"\n"
      "exit 3\n");
  fs::permissions(stub, fs::perms::owner_all);
  Collector collector;
  // Called on the test's own thread, so the collector can be read without locking once it returns.
  // The program and its argument go in as separate strings, and the quotes and the blank have to
  // reach the stub untouched.
  RunConsoleBatchThread({Utf8ToUtf16(stub.string()), u"/tmp/a \"b\".xml"}, collector, nullptr);
  EXPECT_EQ(collector.output, u"café /tmp/a \"b\".xml\n");
  EXPECT_EQ(collector.exitCode, 3);

  Collector missing;
  // A program that cannot be started is reported over the same two calls, as output text and exit
  // code 1, so a receiver needs no separate way to learn of it.
  RunConsoleBatchThread({Utf8ToUtf16((dir / "none").string())}, missing, nullptr);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find(u"Unable to start"), std::u16string::npos);
}

}  // namespace
