/*
 * Runs batches over small trees of temporary files and compares what reaches the output sink, both
 * as a sequence of events and as result records. Most tests fill an LBatchSettings through
 * AddUnit, run it through RunBatch and look at the sink afterwards. Settings can be changed and
 * run again, but each run gets a sink of its own so that the results do not mix. Target paths are
 * checked without a run, and the last test lets a folder walker drive LFindInvalidBatchRun
 * directly.
 */
#include "batch/BatchRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/BatchUnitKinds.h"
#include "batch/LBatchValidation.h"
#include "batch/LFindInvalidBatchRun.h"
#include "tasks/LTaskElement.h"
#include "tests/batch/BatchTestSupport.h"
#include "tests/support/FakeXSLEngine.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

// The narrow form of the path is read as UTF-8.
std::u16string U16(const fs::path& path) {
  return Utf8ToUtf16(path.string());
}

// Puts a unit over the folder and its subfolders into the settings, which then own it. The raw
// pointer is taken before the move and stays usable only while the settings keep the unit; callers
// use it to set what is special to the unit type. Without extensions the files are not filtered by
// extension: a.xml is still found in TheTaskDecidesTheBatchAfterEveryUnitRan.
template <class Unit>
Unit* AddUnit(LBatchSettings& settings, const fs::path& folder,
              std::vector<std::u16string> extensions = {}) {
  auto unit = std::make_unique<Unit>();
  unit->folderSettings = std::make_unique<LBatchFolderSettings>();
  unit->folderSettings->path = U16(folder);
  unit->folderSettings->includeSubfolders = true;
  unit->extensions = std::move(extensions);
  Unit* raw = unit.get();
  settings.AddBatchUnit(std::move(unit));
  return raw;
}

// Expected is the return value the run must have, not a verdict on the files: a batch with broken
// files still returns true. A plain engine serves when the caller passes none. The message is
// copied out because the validation ends with this call. The check is an EXPECT, since ASSERT
// cannot be used in a function that returns a value.
std::vector<std::string> RunBatch(const LBatchSettings& settings, RecordingSink& sink,
                                  bool expected = true, LTaskEngine* engine = nullptr,
                                  std::u16string* message = nullptr,
                                  const LSchematronSettings& schematron = {}) {
  LTaskEngine plain;
  LBatchValidation validation(engine ? engine : &plain);
  EXPECT_EQ(RunBatchUnit(validation, settings, &sink, schematron, nullptr), expected);
  if (message) *message = validation.message;
  return sink.events;
}

TEST(BatchRuns, TheLogIsWrittenAfterTheFirstOfEveryTwentyFiles) {
  TempFolder dir;
  for (int i = 0; i < 45; ++i) {
    // The padding turns number 7 into f07.xml, the broken file looked for at the end.
    const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + ".xml";
    WriteWholeFile(dir / name, i == 7 ? "<broken>" : "<ok/>");
  }
  LBatchSettings settings;
  settings.SetLogPath(u"/logs/batch.xml");
  AddUnit<LWellFormedBatchUnit>(settings, dir.path(), {u"xml"});
  RecordingSink sink;
  const auto events = RunBatch(settings, sink);
  // One begin, a result for each of the 45 files and three log writes.
  ASSERT_EQ(events.size(), 1u + 45u + 3u);
  EXPECT_EQ(events[0], "begin 5");
  std::vector<std::size_t> finishes;
  int sent = 0;
  for (std::size_t i = 1; i < events.size(); ++i) {
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix. For each log write the loop notes how many results had been sent by then.
    if (events[i].rfind("finish ", 0) == 0) {
      EXPECT_EQ(events[i], "finish /logs/batch.xml");
      finishes.push_back(static_cast<std::size_t>(sent));
    } else {
      ++sent;
    }
  }
  // The log is written after results 1, 21 and 41, twenty apart. The four results after the last
  // of these bring no further write from the run.
  EXPECT_EQ(finishes, (std::vector<std::size_t>{1, 21, 41}));
  // The broken file counts as done: the check was carried out, whatever it found.
  EXPECT_NE(
      std::find(events.begin(), events.end(), "results " + (dir / "f07.xml").string() + " done"),
      events.end());
}

// With cached schemas each file still gets the grammar of the schema it
// names: two schemas for the same element, files naming them by turns.
TEST(BatchRuns, CachedSchemasGiveEachFileItsOwnGrammar) {
  TempFolder dir;
  // Neither schema has a target namespace and both declare the element n, so namespace and element
  // name cannot tell the cached grammars apart.
  const auto schema = [](const char* type) {
    return std::string(
               "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
               "<xs:element name='n' type='") +
           type + "'/></xs:schema>";
  };
  WriteWholeFile(dir / "int.xsd", schema("xs:integer"));
  WriteWholeFile(dir / "bool.xsd", schema("xs:boolean"));
  for (int i = 0; i < 6; ++i) {
    // Each value fits only its own schema: 7 is no xs:boolean and true is no xs:integer. A file
    // checked against the other grammar would therefore come out invalid.
    const bool integer = i % 2 == 0;
    WriteWholeFile(dir / ("f" + std::to_string(i) + ".xml"),
                   std::string("<n xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                               "xsi:noNamespaceSchemaLocation='") +
                       (integer ? "int.xsd'>7" : "bool.xsd'>true") + "</n>");
  }
  for (const std::int32_t kind : {kValidatorXercesC, kValidatorXercesCSAX}) {
    SCOPED_TRACE(kind);
    LBatchSettings settings;
    // Files that pass are sent only with this on; without it the six valid files would leave no
    // records to count.
    settings.SetLogValid(true);
    settings.SetCacheGrammars(true);
    AddUnit<LValidationBatchUnit>(settings, dir.path(), {u"xml"})->validatorKind = kind;
    RecordingSink sink;
    RunBatch(settings, sink);
    ASSERT_EQ(sink.records.size(), 6u);
    for (const auto& record : sink.records) {
      EXPECT_TRUE(record->done) << Utf16ToUtf8(record->path);
      EXPECT_TRUE(record->valid) << Utf16ToUtf8(record->path);
    }
  }
}

// A RelaxNG unit starts and tells of each file that it was not checked; the
// kinds without any validator cannot start.
TEST(BatchRuns, UnitsThatCannotStartAreReportedAndTheNextOneRuns) {
  TempFolder dir;
  WriteWholeFile(dir / "a.json", "[1]");
  LBatchSettings settings;
  AddUnit<LWellFormedBatchUnit>(settings, dir / "missing");
  AddUnit<LValidationBatchUnit>(settings, dir.path())->validatorKind = kValidatorAltovaXML;
  AddUnit<LValidationBatchUnit>(settings, dir.path(), {u"json"})->validatorKind = kValidatorRelaxNG;
  AddUnit<LValidationBatchUnit>(settings, dir.path())->validatorKind = 42;
  AddUnit<LBatchUnit>(settings, dir.path());
  settings.AddBatchUnit(std::make_unique<LJSONSyntaxBatchUnit>());  // no folder
  AddUnit<LJSONSyntaxBatchUnit>(settings, dir.path(), {u"json"});
  AddUnit<LJSONSyntaxBatchUnit>(settings, dir.path(), {u"none"});  // nothing to do
  RecordingSink sink;
  // The message ends with the unit's folder. For the unit that has no folder, nothing follows the
  // "at".
  const std::string at = "message Unable to start batch at " + dir.path().string();
  // Each unit announces itself with a begin, even when it cannot start or finds no files. The
  // number goes with the class of the unit and not with its validator: the three validation units
  // all give 3. The run as a whole still returns true, which RunBatch checks by default.
  EXPECT_EQ(RunBatch(settings, sink),
            (std::vector<std::string>{
                "begin 5", at + "/missing", "begin 3", at, "begin 3",
                "results " + (dir / "a.json").string() +
                    " not-done The file was not checked: the validator gave no results.",
                "begin 3", at, "begin 1", at, "begin 9", "message Unable to start batch at ",
                "begin 9", "results " + (dir / "a.json").string() + " done", "begin 9"}));
}

TEST(BatchRuns, FilesThatPassedAreSentOnlyWhenAskedFor) {
  TempFolder dir;
  WriteWholeFile(dir / "good.json", "{\"a\": 1}");
  WriteWholeFile(dir / "bad.json", "{\"a\": }");
  for (const bool logValid : {true, false}) {
    SCOPED_TRACE(logValid);
    LBatchSettings settings;
    settings.SetLogValid(logValid);
    AddUnit<LJSONSyntaxBatchUnit>(settings, dir.path(), {u"json"});
    RecordingSink sink;
    RunBatch(settings, sink);
    std::vector<std::string> paths;
    for (const auto& record : sink.records) paths.push_back(Utf16ToUtf8(record->path));
    // Sorted because the order in which the folder is walked is not part of the test.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> expected = {(dir / "bad.json").string()};
    if (logValid) expected.push_back((dir / "good.json").string());
    EXPECT_EQ(paths, expected);
  }
}

TEST(BatchRuns, RunAsTestSendsAnUncheckedRecordPerFile) {
  TempFolder dir;
  fs::create_directories(dir / "in" / "sub");
  // Parsing this file would give an error, so the empty list of findings below shows that its
  // content was not checked.
  WriteWholeFile(dir / "in" / "a.xml", "<not-closed>");
  WriteWholeFile(dir / "in" / "sub" / "b.json", "{}");
  LBatchSettings settings;
  settings.SetRunAsTest(true);
  AddUnit<LValidationBatchUnit>(settings, dir / "in", {u"xml"});
  AddUnit<LJSON2XMLBatchUnit>(settings, dir / "in", {u"json"});
  RecordingSink sink;
  EXPECT_EQ(RunBatch(settings, sink),
            (std::vector<std::string>{
                "begin 3", "results " + (dir / "in" / "a.xml").string() + " not-done", "begin 17",
                "results " + (dir / "in" / "sub" / "b.json").string() + " not-done"}));
  for (const auto& record : sink.records) EXPECT_TRUE(record->findings.empty());
  // The conversion unit has no output folder, so a real run would have put its result here, beside
  // the source.
  EXPECT_FALSE(fs::exists(dir / "in" / "sub" / "b.xml"));
}

TEST(BatchRuns, ConvertedFilesMirrorTheFoldersBelowTheOutputFolder) {
  TempFolder dir;
  fs::create_directories(dir / "in" / "a");
  WriteWholeFile(dir / "in" / "a" / "b.json", "{\"x\": 1}");
  WriteWholeFile(dir / "in" / "c.xml", "<c><d>1</d></c>");
  LBatchSettings settings;
  // The JSON unit comes first on purpose of the count below: the XML unit writes c.json into the
  // same input folder, and a JSON unit running after it would pick that file up as a third record.
  // The output folder does not exist yet; the run has to create it together with its subfolder a.
  AddUnit<LJSON2XMLBatchUnit>(settings, dir / "in", {u"json"})->outputFolder = U16(dir / "out");
  AddUnit<LXML2JSONBatchUnit>(settings, dir / "in", {u"xml"});
  RecordingSink sink;
  RunBatch(settings, sink);
  EXPECT_NE(ReadWholeFile(dir / "out" / "a" / "b.xml").find("<x>"), std::string::npos);
  EXPECT_NE(ReadWholeFile(dir / "in" / "c.json").find("\"d\""), std::string::npos);
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0]->GetStatus(), kValidateStatusConversion);
  // The target path is the last finding of a conversion's record.
  EXPECT_EQ(sink.records[0]->findings.back()->description,
            u"Target path: " + U16(dir / "out" / "a" / "b.xml"));

  // Overwrite off: the second run keeps the files and says so.
  dynamic_cast<LJSON2XMLBatchUnit&>(*settings.GetBatchUnits()[0]).overwrite = false;
  RecordingSink again;
  RunBatch(settings, again);
  // The record is looked up by its source path and not by position, since the input folder now
  // also holds the c.json of the first run, which the JSON unit can convert too.
  const auto converted =
      std::find_if(again.records.begin(), again.records.end(),
                   [&](const auto& r) { return r->path == U16(dir / "in" / "a" / "b.json"); });
  ASSERT_NE(converted, again.records.end());
  EXPECT_EQ((*converted)->findings.back()->description,
            u"Already existing " + U16(dir / "out" / "a" / "b.xml"));
}

TEST(BatchRuns, TargetPaths) {
  LJSON2XMLBatchUnit unit;
  unit.folderSettings = std::make_unique<LBatchFolderSettings>();
  // The slash at the end must make no difference to what counts as below the folder.
  unit.folderSettings->path = u"/in/";
  struct Case {
    const char16_t* output;
    const char16_t* file;
    const char16_t* name;
    const char16_t* target;
  };
  // The part of the file's folder below the unit's folder is added to the output folder:
  // /in/a/b.json leaves a, which gives /out/a/b.xml. With an empty output folder the target stays
  // beside the source file.
  const Case cases[] = {
      {u"/out", u"/in/a/b.json", u"b.xml", u"/out/a/b.xml"},
      {u"/out/", u"/in/b.json", u"b.xml", u"/out/b.xml"},
      {u"", u"/in/a/b.json", u"b.xml", u"/in/a/b.xml"},
      {u"", u"/in/x.xml", u"x_signed.xml", u"/in/x_signed.xml"},
      // A folder that only starts like the unit's is not below it.
      {u"/out", u"/input/b.json", u"b.xml", u"/out/b.xml"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BatchTargetPath(unit, c.output, c.file, c.name), c.target) << Utf16ToUtf8(c.file);
}

// A task that is handed to the settings directly, so Load plays no part. Run fails with a message,
// which the batch must pass on as its own.
class FailingTask : public LTaskElement {
public:
  FailingTask() : LTaskElement(kTaskTypeXMLToJSON) {}
  bool Load(const xercesc::DOMElement*) override { return false; }
  bool Run() override {
    SetMessage(u"the task failed");
    return false;
  }
};

TEST(BatchRuns, TheTaskDecidesTheBatchAfterEveryUnitRan) {
  TempFolder dir;
  WriteWholeFile(dir / "a.xml", "<a/>");
  LBatchSettings settings;
  AddUnit<LWellFormedBatchUnit>(settings, dir.path());
  settings.SetTask(std::make_unique<FailingTask>());
  RecordingSink sink;
  std::u16string message;
  // The two events are the begin and the result of a.xml: the unit did its work although the task
  // then failed the batch.
  EXPECT_EQ(RunBatch(settings, sink, false, nullptr, &message).size(), 2u);
  EXPECT_EQ(message, u"the task failed");

  // A task type no class has fails the batch instead of vanishing.
  const auto parser = ParseXMLText(
      "<batch_settings><batch_units><log_document><task type='TransformXSL'/></log_document>"
      "<batch_unit type='well_formed_check'><folder_settings folder='" +
      dir.path().string() + "'/></batch_unit></batch_units></batch_settings>");
  LBatchSettings unknown;
  // Reading succeeds in spite of the unknown task type. The failure comes only when the batch
  // runs, and its message names the type in quotes.
  ASSERT_TRUE(unknown.ReadXML(parser->getDocument()));
  RecordingSink second;
  EXPECT_EQ(RunBatch(unknown, second, false, nullptr, &message).size(), 2u);
  EXPECT_NE(message.find(u"\"TransformXSL\""), std::u16string::npos);

  LBatchSettings empty;
  RecordingSink none;
  // With a sink but no units the batch succeeds and sends nothing.
  EXPECT_TRUE(RunBatch(empty, none).empty());
  LTaskEngine engine;
  LBatchValidation validation(&engine);
  // Called directly, because RunBatch always passes a sink. Only the start of the message is
  // compared.
  EXPECT_FALSE(RunBatchUnit(validation, empty, nullptr, LSchematronSettings(), nullptr));
  EXPECT_EQ(validation.message.rfind(u"Internal error: Batch was started with no output", 0), 0u);
}

TEST(BatchRuns, SchematronUnitRunsOverTheEnginesXSLEngine) {
  TempFolder dir;
  WriteWholeFile(dir / "rules.sch",
                 "<schema xmlns='http://purl.oclc.org/dsdl/schematron'><pattern><rule context='a'>"
                 "<assert test='b'>needs b</assert></rule></pattern></schema>");
  // The documents have a folder of their own, so the walk does not meet the schema or the
  // stylesheets.
  fs::create_directories(dir / "docs");
  WriteWholeFile(dir / "docs" / "one.xml", "<a/>");
  testsupport::FakeXSLEngine xsl;
  // The answer is an SVRL report without any failed assertion, given in place of a real
  // transformation.
  xsl.defaultAnswer.output =
      u"<svrl:schematron-output xmlns:svrl='http://purl.oclc.org/dsdl/svrl'/>";
  LTaskEngine engine(&xsl);
  LBatchSettings settings;
  auto* unit = AddUnit<LValidationBatchUnit>(settings, dir / "docs", {u"xml"});
  unit->validatorKind = kValidatorSchematron;
  RecordingSink withoutSchema;
  RunBatch(settings, withoutSchema, true, &engine);
  // The document names no schema: accounted for, not silently left out.
  ASSERT_EQ(withoutSchema.records.size(), 1u);
  // The record says that the file was not checked and gives the reason in its general text.
  EXPECT_FALSE(withoutSchema.records[0]->done);
  EXPECT_FALSE(withoutSchema.records[0]->general.empty());

  // The program's options name the implementation stylesheets; the unit
  // names its schema.
  fs::create_directories(dir / "iso");
  // A bare element is enough as a stylesheet, since the fake engine answers with the output set
  // above.
  WriteWholeFile(dir / "iso" / "iso_schematron_skeleton.xsl", "<xsl/>");
  WriteWholeFile(dir / "iso" / "iso_svrl_for_xslt2.xsl", "<xsl/>");
  LSchematronSettings options;
  options.SchematronDoPreProcess = false;
  options.SchematronDoAbstract = false;
  options.SchematronTransformFromDisk = false;
  options.SchematronXSLImplText = U16(dir / "iso" / "iso_schematron_skeleton.xsl");
  options.Schematron1_5XSLImplText = options.SchematronXSLImplText;
  // The unit still belongs to the settings, so changing it through the pointer changes what the
  // second run does.
  unit->useSchematronSettings = true;
  unit->schematronSettings.SchemaPath = U16(dir / "rules.sch");
  RecordingSink sink;
  RunBatch(settings, sink, true, &engine, nullptr, options);
  ASSERT_EQ(sink.records.size(), 1u);
  EXPECT_EQ(sink.records[0]->path, U16(dir / "docs" / "one.xml"));
  EXPECT_FALSE(xsl.calls.empty());
  bool instanceSeen = false;
  // One call with the document as its input is enough; nothing is assumed about the number or
  // order of the calls.
  for (const auto& call : xsl.calls) instanceSeen |= call.input == U16(dir / "docs" / "one.xml");
  EXPECT_TRUE(instanceSeen);
}

TEST(FindInvalidBatchRun, KeepsWhatIsWorthShowing) {
  TempFolder dir;
  WriteWholeFile(dir / "good.xml", "<a/>");
  WriteWholeFile(dir / "bad.xml", "<a>");
  WriteWholeFile(dir / "other.txt", "<a>");
  for (const bool wellFormed : {true, false}) {
    SCOPED_TRACE(wellFormed);
    LFindInvalidBatchRun run(nullptr, 200);
    run.wellFormedMode = wellFormed;
    // Written in capitals although the files end in .xml: the comparison must ignore case.
    run.extensions = {u"XML"};
    LFileWalkerFolder walker;
    walker.SetFolder(U16(dir.path()).c_str());
    walker.SetCallBack(&run);
    ASSERT_TRUE(walker.Walk());
    // The run counts all three files, including other.txt, while the walker counts only the two
    // with a wanted extension.
    EXPECT_EQ(run.fileCount, 3);
    EXPECT_EQ(walker.GetFileCount(), 2);
    std::vector<std::string> kept;
    for (const auto& results : run.results)
      kept.push_back(fs::path(Utf16ToUtf8(results->path)).filename());
    std::sort(kept.begin(), kept.end());
    // The well-formed check keeps every result; validation without a schema
    // is not done, and a file it could not check is kept with the reason.
    EXPECT_EQ(kept, (std::vector<std::string>{"bad.xml", "good.xml"}));
    if (!wellFormed)
      for (const auto& results : run.results) {
        // This holds for good.xml too: being well-formed is not enough to count as valid when no
        // schema was there to check against.
        EXPECT_FALSE(results->valid);
        EXPECT_GT(results->GetCount(), 0u) << "why the file was not checked";
      }
  }
}

}  // namespace
