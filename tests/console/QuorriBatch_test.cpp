// End-to-end tests of Quorri's batch mode: the settings file, the log
// formats, where the log goes, and the exit codes as the shell sees them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "QuorriRun.h"
#include "foundation/StringConvert.h"
#include "platform/ChildProcess.h"
#include "tests/support/TestHttpServer.h"

namespace fs = std::filesystem;

namespace {

// A settings file logging to `logPath` with `units` and `extra` (options or
// a task) inside its batch_units element.
std::string Settings(const std::string& logPath, const std::string& units,
                     const std::string& format = "xml", const std::string& task = "",
                     const std::string& options = "") {
  return "<batch_settings><batch_units><log_document path='" + logPath + "' format='" + format +
         "'>" + task + "</log_document>" + options + units + "</batch_units></batch_settings>";
}

std::string WellFormedUnit(const fs::path& folder) {
  return "<batch_unit type='well_formed_check'><folder_settings folder='" + folder.string() +
         "'/><file_extensions><extension>xml</extension></file_extensions></batch_unit>";
}

std::string JSONSyntaxUnit(const fs::path& folder) {
  return "<batch_unit type='json_syntax_check'><folder_settings folder='" + folder.string() +
         "'/><file_extensions><extension>json</extension></file_extensions></batch_unit>";
}

class QuorriBatch : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(dir_ / "docs");
    WriteWholeFile(dir_ / "docs" / "good.xml", "<a/>");
    WriteWholeFile(dir_ / "docs" / "bad.xml", "<a>");
    WriteWholeFile(dir_ / "docs" / "good.json", "{\"a\": 1}");
  }
  fs::path Docs() const { return dir_ / "docs"; }

  TempFolder dir_;
};

}  // namespace

TEST_F(QuorriBatch, ExitCodesTellWhetherTheRunAndItsLogHappened) {
  WriteWholeFile(dir_ / "ok.xml", Settings("log.xml", WellFormedUnit(Docs())));
  WriteWholeFile(dir_ / "broken.xml", "<batch_settings><batch_units>");
  WriteWholeFile(dir_ / "nolog.xml", Settings("", WellFormedUnit(Docs())));
  // A task type that no task class has fails the run; the log is still written.
  WriteWholeFile(dir_ / "task.xml", Settings("task-log.xml", WellFormedUnit(Docs()), "xml",
                                             "<task type='NoSuchTask'/>"));
  WriteWholeFile(dir_ / "unwritable.xml",
                 Settings((dir_ / "missing" / "log.xml").string(), WellFormedUnit(Docs())));
  WriteWholeFile(dir_ / "full.xml", Settings("/dev/full", WellFormedUnit(Docs())));
  WriteWholeFile(dir_ / "folder.xml", Settings(Docs().string(), WellFormedUnit(Docs())));
  WriteWholeFile(dir_ / "other.xml", "<other/>");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.xml").c_str(), 0600), 0);
  const std::string settingsPath = (dir_ / "none.xml").string();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // standard error starts with it
  } cases[] = {
      {{"none.xml"}, 7, "Error: Unable to find the settings xml file " + settingsPath + "\n\n"},
      // Each refusal says why after the message.
      {{"broken.xml"},
       6,
       "Error: Unable to parse the settings xml file!\n" + (dir_ / "broken.xml").string() +
           ": Line 1, Col 30: input ended before all started tags were ended; last tag started "
           "is 'batch_units'\n"},
      {{"docs"},
       6,
       "Error: Unable to parse the settings xml file!\n" + Docs().string() + ": Is a directory\n"},
      {{"fifo.xml"},
       6,
       "Error: Unable to parse the settings xml file!\n" + (dir_ / "fifo.xml").string() +
           ": Not a regular file.\n"},
      {{"other.xml"},
       6,
       "Error: Unable to parse the settings xml file!\n" + (dir_ / "other.xml").string() +
           ": It holds no batch_units element.\n"},
      {{"ok.xml", "-logformat", "yaml"}, 10, "Invalid log format. Use xml, junit, or markdown.\n"},
      {{"nolog.xml"}, 5, "Error: The settings xml does not specify a path for the log file!\n\n"},
      {{"task.xml"}, 8, "Error: The batch run returned a general error:\n"},
      {{"unwritable.xml"},
       9,
       "Error: Unable to write log file to " + (dir_ / "missing" / "log.xml").string() +
           ": No such file or directory\n"},
      {{"full.xml"}, 9, "Error: Unable to write log file to /dev/full: No space left on device\n"},
      {{"folder.xml"},
       9,
       "Error: Unable to write log file to " + Docs().string() + ": Is a directory\n"},
      // Files that fail their check are told in the log, not by the exit code.
      {{"ok.xml"}, 0, ""},
      // The option word is case-sensitive: this is no batch call.
      {{"ok.xml", "-LOGFORMAT", "md"}, 2, "Usage: "},
  };
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri(c.args, dir_.path());
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[0];
    EXPECT_NE(r.out.find("\nFinished processing\n"), std::string::npos) << c.args[0];
  }
  EXPECT_TRUE(fs::exists(dir_ / "task-log.xml")) << "a failed run still writes its log";
  EXPECT_NE(ReadWholeFile(dir_ / "log.xml").find("bad.xml"), std::string::npos);
}

TEST_F(QuorriBatch, TheCommandLineFormatReplacesTheFilesFormat) {
  WriteWholeFile(dir_ / "s.xml", Settings("log.out", WellFormedUnit(Docs()), "junitxml"));
  const struct {
    std::vector<std::string> args;
    std::string starts;
  } cases[] = {
      {{"s.xml"},
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"Validation Run\""},
      {{"s.xml", "-logformat", "MD"}, "# Validation Summary\n"},
      {{"s.xml", "-logformat", "JUnitXML"},
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites"},
      {{"s.xml", "-logformat", "Xml"}, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>"},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ / "log.out");
    const QuorriResult r = RunQuorri(c.args, dir_.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = ReadWholeFile(dir_ / "log.out");
    EXPECT_EQ(log.substr(0, c.starts.size()), c.starts) << log;
  }
}

TEST_F(QuorriBatch, RelativeLogPathsGoBesideTheSettingsFile) {
  fs::create_directories(dir_ / "sub" / "logs");
  fs::create_directories(dir_ / "run");
  const fs::path absolute = dir_ / "absolute.xml";
  const struct {
    std::string logPath;
    fs::path expected;
  } cases[] = {
      {"log.xml", dir_ / "sub" / "log.xml"},
      // Settings written on Windows: '\' separates, and a leading one does not
      // make the path absolute there.
      {"\\logs\\win.xml", dir_ / "sub" / "logs" / "win.xml"},
      {absolute.string(), absolute},
  };
  for (const auto& c : cases) {
    WriteWholeFile(dir_ / "sub" / "s.xml", Settings(c.logPath, WellFormedUnit(Docs())));
    // Started from another folder, with the settings path relative to it.
    const QuorriResult r = RunQuorri({"../sub/s.xml"}, dir_ / "run");
    EXPECT_EQ(r.status, 0) << c.logPath << "\n" << r.err;
    EXPECT_TRUE(fs::exists(c.expected)) << c.logPath;
  }
  for (const auto& entry : fs::directory_iterator(dir_ / "run")) {
    ADD_FAILURE() << "landed in the current folder: " << entry.path();
  }
}

// A unit's relative folder and output folder have the base of the log: the
// settings file's folder, not the folder the program was started in (which
// holds files of the same names here, so that a wrong base shows).
TEST_F(QuorriBatch, RelativeUnitFoldersAreTakenFromTheSettingsFile) {
  fs::create_directories(dir_ / "sub" / "docs");
  fs::create_directories(dir_ / "run" / "docs");
  WriteWholeFile(dir_ / "sub" / "docs" / "a.json", "{\"a\": 1}");
  WriteWholeFile(dir_ / "run" / "docs" / "b.json", "{\"b\": 1}");
  const std::string units =
      JSONSyntaxUnit("docs") +
      "<batch_unit type='json2xml' output_folder='out'><folder_settings folder='\\docs'/>"
      "<file_extensions><extension>json</extension></file_extensions></batch_unit>";
  WriteWholeFile(dir_ / "sub" / "s.xml", Settings("log.xml", units));
  const QuorriResult r = RunQuorri({"../sub/s.xml"}, dir_ / "run");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = ReadWholeFile(dir_ / "sub" / "log.xml");
  EXPECT_NE(log.find("sub/docs/a.json\""), std::string::npos) << log;
  EXPECT_EQ(log.find("b.json"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "out" / "a.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "run" / "out"));
}

// The paths inside the units' and the log's tasks have that base too: the
// log's conversion task, a web-service unit's output, and the file its
// refusal protects (the folder the program starts in holds decoys of the
// same names).
TEST_F(QuorriBatch, TaskPathsAreTakenFromTheSettingsFile) {
  testsupport::TestHttpServer server;
  ASSERT_TRUE(server.running());
  fs::create_directories(dir_ / "sub");
  fs::create_directories(dir_ / "run");
  WriteWholeFile(dir_ / "sub" / "in.json", "{\"from\": \"sub\"}");
  WriteWholeFile(dir_ / "run" / "in.json", "{\"from\": \"run\"}");
  WriteWholeFile(dir_ / "run" / "s.xml", "decoy");
  // The server answers with {"a": 1}.
  const auto webService = [&](const std::string& output) {
    return "<batch_unit type='call-web-service'><parameters verb='GET' output-path='" + output +
           "'><urls><url>" + server.Url("/bytes/8?prefix=7b2261223a20317d") +
           "</url></urls></parameters></batch_unit>";
  };
  WriteWholeFile(dir_ / "sub" / "s.xml",
                 Settings("log.xml", webService("ws.json") + webService("s.xml"), "xml",
                          "<task type='json2xml'><parameters json_input='in.json' "
                          "output_path='task.xml'/></task>"));
  const std::string settings = ReadWholeFile(dir_ / "sub" / "s.xml");
  const QuorriResult r = RunQuorri({"../sub/s.xml"}, dir_ / "run");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadWholeFile(dir_ / "sub" / "task.xml").find("sub"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir_ / "sub" / "ws.json"), "{\"a\": 1}");
  const std::string log = ReadWholeFile(dir_ / "sub" / "log.xml");
  EXPECT_NE(log.find("Unable to write the responses to " + (dir_ / "run/../sub/s.xml").string() +
                     ": it is the batch settings file."),
            std::string::npos)
      << log;
  EXPECT_EQ(ReadWholeFile(dir_ / "sub" / "s.xml"), settings);
  EXPECT_EQ(ReadWholeFile(dir_ / "run" / "s.xml"), "decoy");
  EXPECT_FALSE(fs::exists(dir_ / "run" / "task.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "run" / "ws.json"));
}

TEST_F(QuorriBatch, NotifyFinishTellsAndDoesNotWaitWithoutATerminal) {
  WriteWholeFile(dir_ / "s.xml", Settings("log.md", WellFormedUnit(Docs()), "markdown", "",
                                          "<options notify_finish='true'/>"));
  const QuorriResult r = RunQuorri({"s.xml"}, dir_.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("The batch writing the following log document has finished:\n\n" +
                       (dir_ / "log.md").string()),
            std::string::npos)
      << r.err;
}

TEST_F(QuorriBatch, XMLLogOfTwoUnitsReadsBack) {
  WriteWholeFile(dir_ / "s.xml",
                 Settings("log.xml", WellFormedUnit(Docs()) + JSONSyntaxUnit(Docs())));
  const QuorriResult r = RunQuorri({"s.xml"}, dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;

  xercesc::XMLPlatformUtils::Initialize();
  {
    xercesc::XercesDOMParser parser;
    parser.parse((dir_ / "log.xml").c_str());
    ASSERT_EQ(parser.getErrorCount(), 0u);
    const xercesc::DOMElement* root = parser.getDocument()->getDocumentElement();
    EXPECT_EQ(std::u16string(root->getTagName()), u"log");
    const xercesc::DOMNodeList* units = root->getElementsByTagName(u"batch_unit");
    ASSERT_EQ(units->getLength(), 2u);
    std::vector<std::string> verdicts;
    for (XMLSize_t u = 0; u < units->getLength(); ++u) {
      const auto* unit = static_cast<const xercesc::DOMElement*>(units->item(u));
      const xercesc::DOMNodeList* files = unit->getElementsByTagName(u"file");
      for (XMLSize_t f = 0; f < files->getLength(); ++f) {
        const auto* file = static_cast<const xercesc::DOMElement*>(files->item(f));
        if (!file->hasAttribute(u"path")) continue;  // the closing empty element
        const std::string path = Utf16ToUtf8(file->getAttribute(u"path"));
        verdicts.push_back(std::to_string(u) + " " + path.substr(path.rfind('/') + 1) + " " +
                           Utf16ToUtf8(file->getAttribute(u"well_formed")));
      }
    }
    std::sort(verdicts.begin(), verdicts.end());
    EXPECT_EQ(verdicts,
              (std::vector<std::string>{"0 bad.xml false", "0 good.xml true", "1 good.json true"}));
  }
  xercesc::XMLPlatformUtils::Terminate();
}

// A transformation task starts the Java virtual machine, which runs only in a
// Quorri built without the sanitizers.
TEST_F(QuorriBatch, XSLTaskRunsInTheJavaMachine) {
  WriteWholeFile(dir_ / "in.xml", "<items><item/><item/><item/></items>");
  WriteWholeFile(dir_ / "count.xsl",
                 "<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                 "<xsl:output method='text'/><xsl:template match='/'>items: "
                 "<xsl:value-of select='count(//item)'/></xsl:template></xsl:stylesheet>");
  WriteWholeFile(dir_ / "broken.xsl",
                 "<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                 "<xsl:template match='/'><xsl:value-of select='count(('/></xsl:template>"
                 "</xsl:stylesheet>");
  const struct {
    std::string stylesheet;
    int status;
    std::string output;  // the transformation's output file, empty: none
    std::string err;     // standard error holds it
  } cases[] = {
      {"count.xsl", 0, "items: 3", ""},
      // The stylesheet's error ends the run; the log is still written.
      {"broken.xsl", 8, "", "Error: The batch run returned a general error:\n"},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ / "out.txt");
    fs::remove(dir_ / "log.xml");
    // Relative paths of the task resolve against the settings file's folder.
    const std::string task = "<task type='transformxsl'><parameters input='in.xml' stylesheet='" +
                             c.stylesheet + "' output='out.txt'/></task>";
    WriteWholeFile(dir_ / "s.xml", Settings("log.xml", WellFormedUnit(Docs()), "xml", task));
    const QuorriResult r =
        RunQuorriProgram(testsupport::QuorriPlainProgram(), {"s.xml"}, dir_.path());
    EXPECT_EQ(r.status, c.status) << c.stylesheet << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.stylesheet << "\n" << r.err;
    if (c.output.empty()) {
      EXPECT_FALSE(fs::exists(dir_ / "out.txt")) << c.stylesheet;
    } else {
      EXPECT_EQ(ReadWholeFile(dir_ / "out.txt"), c.output);
    }
    EXPECT_NE(ReadWholeFile(dir_ / "log.xml").find("good.xml"), std::string::npos) << c.stylesheet;
  }
}

// A JSONSchema unit checks its schema against the draft's meta-schema as -v
// does: a schema it rejects validates no file, and every file says why.
TEST_F(QuorriBatch, JSONSchemaUnitValidatesNothingAgainstARejectedSchema) {
  const struct {
    const char* name;
    const char* schema;
    std::vector<std::string> logHolds;
  } cases[] = {
      {"draft-07 by default",
       "{\"type\": \"object\", \"minLength\": -1}",
       {"done=\"false\"",
        "<general>Not validated: the schema SCHEMA is not valid against its meta-schema "
        "http://json-schema.org/draft-07/schema#</general>",
        "<position col=\"20\" line=\"1\"/>", "<jsonpointer_instance>#/minLength<"}},
      {"the draft its $schema names",
       "{\"$schema\": \"https://json-schema.org/draft/2020-12/schema\",\n \"properties\": [1]}",
       {"is not valid against its meta-schema https://json-schema.org/draft/2020-12/schema<",
        "<position col=\"2\" line=\"2\"/>", "<jsonpointer_instance>#/properties<"}},
      {"a schema the meta-schema accepts",
       "{\"type\": \"object\", \"minLength\": 1}",
       {"done=\"true\"", "valid=\"true\""}},
  };
  WriteWholeFile(Docs() / "other.json", "{}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path schema = dir_ / "schema.json";
    WriteWholeFile(schema, c.schema);
    WriteWholeFile(dir_ / "s.xml",
                   Settings("log.xml",
                            "<batch_unit type='validation' validator='JSONSchema' "
                            "external_schema='" +
                                schema.string() + "'><folder_settings folder='" + Docs().string() +
                                "'/><file_extensions><extension>json</extension>"
                                "</file_extensions></batch_unit>"));
    const QuorriResult r = RunQuorri({"s.xml"}, dir_.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = ReadWholeFile(dir_ / "log.xml");
    for (std::string holds : c.logHolds) {
      if (const std::size_t at = holds.find("SCHEMA"); at != std::string::npos)
        holds.replace(at, 6, schema.string());
      // Both files of the folder get the same answer.
      const std::size_t first = log.find(holds);
      EXPECT_NE(first, std::string::npos) << holds << "\n" << log;
      EXPECT_NE(log.find(holds, first + 1), std::string::npos) << holds << "\n" << log;
    }
  }
}

// The JUnit log lists an entry that was not checked as a skipped test case
// with the reason as its message, not as an error; read back by python's
// XML reader, which counts them against the suite's figures.
TEST_F(QuorriBatch, JUnitListsEntriesNotCheckedAsSkipped) {
  ASSERT_EQ(::mkfifo((Docs() / "f.xml").c_str(), 0600), 0);
  fs::create_symlink(Docs() / "missing.xml", Docs() / "gone.xml");
  WriteWholeFile(dir_ / "s.xml", Settings("log.junit", WellFormedUnit(Docs()), "junit"));
  const QuorriResult r = RunQuorri({"s.xml"}, dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const char* script = R"(
import sys, xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot().find('testsuite')
for case in suite.findall('testcase'):
    kinds = [child.tag for child in case]
    skipped = case.find('skipped')
    print(case.get('file').rsplit('/', 1)[-1], ' '.join(kinds),
          skipped.get('message') if skipped is not None else '', sep='|')
print(suite.get('tests'), suite.get('errors'), suite.get('skipped'))
)";
  platform::ChildProcessOptions options;
  options.timeoutMs = 60000;
  const auto read = platform::RunChildProcess(
      {"/usr/bin/python3", "-c", script, (dir_ / "log.junit").string()}, options);
  ASSERT_EQ(read.exitCode, 0) << read.output;
  for (const char* line :
       {"f.xml|skipped|it is a FIFO, not a regular file.\n",
        "gone.xml|skipped|No such file or directory\n", "bad.xml|failure|\n", "4 0 2\n"}) {
    EXPECT_NE(read.output.find(line), std::string::npos) << line << "\n" << read.output;
  }
}

// Entries a unit cannot open by their name are listed as skipped, with the
// reason. A name that is not UTF-8 is opened as itself where every reader of
// the unit opens names by their bytes, and shown with \xHH; the file its
// decoding with U+FFFD names is another file, with its own verdict.
TEST_F(QuorriBatch, NamesAreOpenedAsTheFileSystemGivesThem) {
  const fs::path folder = dir_ / "odd";
  fs::create_directory(folder);
  WriteWholeFile(folder / "b\xFF.xml", "<broken>");
  WriteWholeFile(folder / "b\xEF\xBF\xBD.xml", "<fine/>");
  ASSERT_EQ(::mkfifo((folder / "f.xml").c_str(), 0600), 0);
  fs::create_symlink(folder / "missing.xml", folder / "gone.xml");
  const fs::path conv = dir_ / "conv";
  fs::create_directory(conv);
  WriteWholeFile(conv / "c\xFF.json", "{\"raw\": 1}");
  WriteWholeFile(conv / "c\xEF\xBF\xBD.json", "{\"decoded\": 1}");
  // The Java validators open files by names that have no such bytes; the
  // signature engine and a test suite's cases read them by the name's bytes.
  const std::string saxon =
      "<batch_unit type='validation' validator='Saxon'><folder_settings folder='" +
      folder.string() +
      "'/><file_extensions><extension>xml</extension></file_extensions>"
      "</batch_unit><batch_unit type='dsigverify'><folder_settings folder='" +
      folder.string() + "'/><file_extensions><extension>xml</extension></file_extensions>" +
      "</batch_unit>";
  const fs::path suite = dir_ / "suite";
  fs::create_directory(suite);
  WriteWholeFile(suite / "t\xFF.json",
                 "[{\"description\": \"g\", \"schema\": {\"type\": \"string\"}, \"tests\": "
                 "[{\"description\": \"raw bytes\", \"data\": 1, \"valid\": false}]}]");
  WriteWholeFile(suite / "t\xEF\xBF\xBD.json", "[]");
  const std::string testSuite =
      "<batch_unit type='json-schema-test-suite'><folder_settings "
      "folder='" +
      suite.string() + "'/></batch_unit>";
  const std::string json2xml =
      "<batch_unit type='json2xml'><folder_settings folder='" + conv.string() +
      "'/><file_extensions><extension>json</extension></file_extensions></batch_unit>";
  WriteWholeFile(dir_ / "s.xml",
                 Settings("log.xml", WellFormedUnit(folder) + saxon + json2xml + testSuite));
  const QuorriResult r = RunQuorri({"s.xml"}, dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = ReadWholeFile(dir_ / "log.xml");
  const std::string at = folder.string() + "/";
  // The verdict in the file element of `path`.
  const auto verdict = [&](const std::string& path) {
    const std::size_t found = log.find("path=\"" + path + "\"");
    if (found == std::string::npos) return std::string("no file element");
    const std::size_t start = log.rfind('<', found);
    const std::string element = log.substr(start, log.find('>', found) - start);
    const std::size_t flag = element.find("well_formed=\"");
    return flag == std::string::npos ? element : element.substr(flag);
  };
  EXPECT_EQ(verdict(at + "b\\xFF.xml"), "well_formed=\"false\"") << log;
  EXPECT_EQ(verdict(at + "b\xEF\xBF\xBD.xml"), "well_formed=\"true\"") << log;
  for (const std::string& said :
       {"<error>Skipped " + at + "f.xml: it is a FIFO, not a regular file.</error>",
        "<error>Skipped " + at + "gone.xml: No such file or directory</error>",
        "<error>Skipped " + at +
            "b\\xFF.xml: its name is not valid UTF-8, and the Java machine that reads the "
            "unit's files opens names only as UTF-8 text.</error>",
        // The verification unit reads the broken file, not its decoded twin.
        "<general>Unexpected exception during parsing: " + at +
            "b\\xFF.xml\nLine 1, column 9: input ended before all started tags were ended",
        "path=\"" + suite.string() + "/t\\xFF.json\"", std::string("raw bytes"),
        "Target path: " + conv.string() + "/c\\xFF.xml"}) {
    EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
  }
  // Each output is named after its own input's bytes.
  EXPECT_NE(ReadWholeFile(conv / "c\xFF.xml").find("raw"), std::string::npos);
  EXPECT_NE(ReadWholeFile(conv / "c\xEF\xBF\xBD.xml").find("decoded"), std::string::npos);
  EXPECT_NE(log.find("path=\"" + conv.string() + "/c\\xFF.json\""), std::string::npos) << log;

  // A name on the command line is opened as itself too.
  const QuorriResult raw = RunQuorri({"-wf", "b\xFF.xml"}, folder);
  EXPECT_NE(raw.out.find("b\\xFF.xml; failed"), std::string::npos) << raw.out;
  const QuorriResult decoded = RunQuorri({"-wf", "b\xEF\xBF\xBD.xml"}, folder);
  EXPECT_NE(decoded.out.find("b\xEF\xBF\xBD.xml; well-formed"), std::string::npos) << decoded.out;
  // A lint log goes to the file of that name and quotes the schema's name
  // as the batch logs do (the JSON log escapes the backslash).
  WriteWholeFile(folder / "s\xFF.json", "{\"type\": 5}");
  const struct {
    const char* form;
    std::string log;
    std::string quoted;
  } lints[] = {{"-oj", "l\xFF.json", "s\\\\xFF.json"}, {"-ox", "l\xFF.xml", "s\\xFF.json"}};
  for (const auto& lint : lints) {
    const QuorriResult run = RunQuorri({"-jsl", lint.form, lint.log, "s\xFF.json"}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string text = ReadWholeFile(folder / lint.log);
    EXPECT_NE(text.find(lint.quoted), std::string::npos) << lint.form << ":\n" << text;
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << lint.form << ":\n" << text;
  }
}
