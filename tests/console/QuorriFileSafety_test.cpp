// Quorri's writing modes run as a hostile but fair user would: outputs that
// are links, devices, folders or the run's own inputs, inputs that are no
// regular files or not valid in their encoding, inputs replaced while they are
// read, and runs that are interrupted.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QuorriRun.h"
#include "tests/support/FileAccessChecks.h"
#include "tests/support/HostileTargets.h"

namespace fs = std::filesystem;

namespace {

constexpr int Shell(int code) {
  return code & 0xFF;
}

const std::string kDocument = "{\"a\": [1, 2], \"b\": \"x\"}";

// How one writing mode is led to write a hostile target, and what it writes.
struct WritingMode {
  const char* name;
  std::string bytes;    // what the mode writes for kDocument
  int refusedStatus;    // its exit status when the output cannot be saved
  int notLoadedStatus;  // ... when its input cannot be loaded
  // The arguments that make the mode read `input` and write `target`
  // (-patch derives the target from the input's name).
  std::vector<std::string> (*arguments)(const std::string& input, const std::string& target);
  // The input that leads to `target`.
  std::string (*inputFor)(const std::string& target);
};

std::string PatchDataFor(const std::string& target) {
  const std::string suffix = "-patched.json";
  return target.substr(0, target.size() - suffix.size()) + ".json";
}

const WritingMode kModes[] = {
    {"-jspp", "{\n  \"a\": [ 1, 2 ],\n  \"b\": \"x\"\n}", 202, 201,
     [](const std::string& input, const std::string& target) {
       return std::vector<std::string>{"-jspp", "-oj", target, input};
     },
     [](const std::string&) { return std::string("in.json"); }},
    {"-jsm", "{\"a\":[1,2],\"b\":\"x\"}", Shell(302), Shell(301),
     [](const std::string& input, const std::string& target) {
       return std::vector<std::string>{"-jsm", "-oj", target, input};
     },
     [](const std::string&) { return std::string("in.json"); }},
    {"-patch", "{\n \"a\": [\n  1,\n  2\n ],\n \"b\": \"x\"\n}", 110, 110,
     [](const std::string& input, const std::string&) {
       return std::vector<std::string>{"-patch", "patch.json", input};
     },
     PatchDataFor},
};

bool NoTemporaryFileIn(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".tl", 0) == 0) return false;
  }
  return true;
}

}  // namespace

TEST(QuorriFileSafety, HostileOutputTargets) {
  for (const WritingMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    testsupport::CheckHostileTargets(
        mode.bytes,
        [&](const TempFolder& dir, const std::string& target) {
          const QuorriResult r =
              RunQuorri(mode.arguments(mode.inputFor(target), target), dir.path());
          EXPECT_TRUE(r.status == 0 || r.status == mode.refusedStatus) << r.status << r.err;
          return r.status == 0;
        },
        [&](const TempFolder& dir, const std::string& target) {
          WriteWholeFile(dir / mode.inputFor(target), kDocument);
          WriteWholeFile(dir / "patch.json", "[]");
        });
  }
}

TEST(QuorriFileSafety, PatchNeverOverwritesWhatTheRunReadsOrWrote) {
  TempFolder dir;
  WriteWholeFile(dir / "p.json", "[{\"op\":\"add\",\"path\":\"/n\",\"value\":1}]");
  WriteWholeFile(dir / "c.json", "{}");
  WriteWholeFile(dir / "c-patched.json", "{\"kept\":true}");
  // c.json's output is the third input: refused; that input is still patched.
  QuorriResult r = RunQuorri({"-patch", "p.json", "c.json", "c-patched.json"}, dir.path());
  EXPECT_EQ(r.status, 110);
  EXPECT_NE(r.err.find("The output file c-patched.json is c-patched.json"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "c-patched.json"), "{\"kept\":true}");
  EXPECT_EQ(ReadWholeFile(dir / "c-patched-patched.json"), "{\n \"kept\": true,\n \"n\": 1\n}");

  // a.json and a.txt both lead to a-patched.json: the second is refused.
  WriteWholeFile(dir / "a.json", "{\"from\":\"json\"}");
  WriteWholeFile(dir / "a.txt", "{\"from\":\"txt\"}");
  r = RunQuorri({"-patch", "p.json", "a.json", "a.txt"}, dir.path());
  EXPECT_EQ(r.status, 110);
  EXPECT_EQ(ReadWholeFile(dir / "a-patched.json"), "{\n \"from\": \"json\",\n \"n\": 1\n}");

  // An output that is a link to the patch document is the patch document.
  WriteWholeFile(dir / "d.json", "{}");
  fs::create_symlink("p.json", dir / "d-patched.json");
  r = RunQuorri({"-patch", "p.json", "d.json"}, dir.path());
  EXPECT_EQ(r.status, 110);
  EXPECT_EQ(ReadWholeFile(dir / "p.json"), "[{\"op\":\"add\",\"path\":\"/n\",\"value\":1}]");
  EXPECT_TRUE(NoTemporaryFileIn(dir.path()));
}

// An output that names a file the run reads (also through a link) is
// refused with the mode's "not written" code, and the file stays as it was.
TEST(QuorriFileSafety, NoOutputReplacesAnInputOfItsRun) {
  const std::string settings =
      "<batch_settings><batch_units><log_document path='LOG' format='xml'></log_document>"
      "</batch_units></batch_settings>";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* kept;  // the input that must stay
    int status;
    std::string says;              // DIR: the run's folder (a unit's folder is taken in full)
    const char* saidIn = nullptr;  // the file that says it; standard error when null
  } cases[] = {
      {"batch log is the settings file", {"b.xml"}, "b.xml", 9, "it is the batch settings file"},
      {"batch log is a link to the settings file",
       {"l.xml"},
       "l.xml",
       9,
       "it is the batch settings file"},
      {"batch log is an input file of a unit",
       {"in.xml"},
       "docs/a.xml",
       9,
       "it is an input file of the batch unit \"Well-Formed Check of DIR/docs\""},
      {"batch log is an input file below a unit's folder",
       {"below.xml"},
       "docs/a.xml",
       9,
       "it is an input file of the batch unit"},
      {"web-service output is the settings file",
       {"ws.xml"},
       "ws.xml",
       0,
       "Unable to write the responses to DIR/ws.xml: it is the batch settings file.",
       "ws-log.xml"},
      {"web-service output is an input file",
       {"ws-in.xml"},
       "docs/a.xml",
       0,
       "Unable to write the responses to DIR/docs/a.xml: it is an input file of the batch at "
       "DIR/docs.",
       "ws-log.xml"},
      {"expert report is the verified document",
       {"-dsigverify", "-expert", "v.xml", "v.xml"},
       "v.xml",
       5,
       "is the document v.xml"},
      {"expert report is another document of the run",
       {"-dsigverify", "-expert-folder", ".", "-expert-format", "xml", "w.dsig-diagnostics.xml",
        "w.xml"},
       "w.dsig-diagnostics.xml",
       5,
       "is the document w.dsig-diagnostics.xml"},
      {"CSV over its input",
       {"-j2csv", "-config", "c.json", "-o", "d.json", "d.json"},
       "d.json",
       Shell(605),
       "It is the input file of this run."},
      {"CSV over its configuration",
       {"-j2csv", "-config", "c.json", "-o", "c.json", "d.json"},
       "c.json",
       Shell(605),
       "It is the configuration file of this run."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    std::string batch = settings;
    batch.replace(batch.find("LOG"), 3, "b.xml");
    WriteWholeFile(dir / "b.xml", batch);
    batch = settings;
    batch.replace(batch.find("LOG"), 3, "target.xml");
    WriteWholeFile(dir / "l.xml", batch);
    fs::create_symlink("l.xml", dir / "target.xml");
    WriteWholeFile(dir / "v.xml", "<doc/>");
    WriteWholeFile(dir / "w.xml", "<doc/>");
    WriteWholeFile(dir / "w.dsig-diagnostics.xml", "<doc/>");
    WriteWholeFile(dir / "c.json", "{\"column-definitions\": [\"/a\"]}");
    WriteWholeFile(dir / "d.json", "[{\"a\": 1}]");
    fs::create_directory(dir / "docs");
    WriteWholeFile(dir / "docs/a.xml", "<a/>");
    const std::string wellFormed =
        "<batch_unit type='well_formed_check'><folder_settings folder='FOLDER' subfolders='true'/>"
        "<file_extensions><extension>xml</extension></file_extensions></batch_unit>";
    const auto unitOver = [&](const char* folder) {
      std::string unit = wellFormed;
      return unit.replace(unit.find("FOLDER"), 6, folder);
    };
    const std::string webService =
        "<batch_unit type='call-web-service'><parameters verb='GET' output-path='OUT'>"
        "<urls/></parameters></batch_unit>";
    const auto batchOf = [](const std::string& log, const std::string& units) {
      return "<batch_settings><batch_units><log_document path='" + log + "'/>" + units +
             "</batch_units></batch_settings>";
    };
    WriteWholeFile(dir / "in.xml", batchOf("docs/a.xml", unitOver("docs")));
    WriteWholeFile(dir / "below.xml", batchOf("docs/a.xml", unitOver(".")));
    std::string service = webService;
    WriteWholeFile(dir / "ws.xml",
                   batchOf("ws-log.xml", service.replace(service.find("OUT"), 3, "ws.xml")));
    service = webService;
    WriteWholeFile(dir / "ws-in.xml",
                   batchOf("ws-log.xml", unitOver("docs") + service.replace(service.find("OUT"), 3,
                                                                            "docs/a.xml")));
    const std::string before = ReadWholeFile(dir / c.kept);
    const QuorriResult r = RunQuorri(c.arguments, dir.path());
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::string said = c.saidIn ? ReadWholeFile(dir / c.saidIn) : r.err;
    std::string says = c.says;
    for (std::size_t at = says.find("DIR"); at != std::string::npos; at = says.find("DIR", at)) {
      says.replace(at, 3, dir.path().string());
      at += dir.path().string().size();
    }
    EXPECT_NE(said.find(says), std::string::npos) << said;
    EXPECT_EQ(ReadWholeFile(dir / c.kept), before);
  }
}

TEST(QuorriFileSafety, InputsInvalidInTheirEncodingAreNotLoaded) {
  const struct {
    const char* name;
    std::string bytes;
    int offset;
  } inputs[] = {
      {"stray continuation byte", "[\"a\x80z\"]", 3},
      {"overlong form", "[\"\xC0\xAF\"]", 2},
      {"encoded surrogate", "[\"\xED\xA0\x80\"]", 2},
      {"truncated sequence", "[\"\xE2\x82\"]", 2},
      {"truncated at the end", "[1]\xF0\x9F\x98", 3},
      {"beyond U+10FFFF", "[\"\xF4\x90\x80\x80\"]", 2},
      {"lone surrogate in UTF-16", std::string("\xFF\xFE[\0\"\0\x00\xD8\"\0]\0", 12), 6},
  };
  for (const WritingMode& mode : kModes) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(std::string(mode.name) + ": " + input.name);
      TempFolder dir;
      const std::string data = mode.inputFor("bad-patched.json");
      WriteWholeFile(dir / data, input.bytes);
      WriteWholeFile(dir / "patch.json", "[]");
      const QuorriResult r = RunQuorri(mode.arguments(data, "bad-patched.json"), dir.path());
      EXPECT_EQ(r.status, mode.notLoadedStatus);
      EXPECT_NE(r.err.find(data + ": The text is not valid in its encoding at byte offset " +
                           std::to_string(input.offset) + "."),
                std::string::npos)
          << r.err;
      EXPECT_EQ(ReadWholeFile(dir / data), input.bytes);
      EXPECT_FALSE(fs::exists(dir / "bad-patched.json"));
    }
  }
  // A patch document in such bytes is not loadable either.
  TempFolder dir;
  WriteWholeFile(dir / "patch.json", "[\"\xFF\"]");
  WriteWholeFile(dir / "data.json", "{}");
  const QuorriResult r = RunQuorri({"-patch", "patch.json", "data.json"}, dir.path());
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err,
            "The JSONPatch file can't be loaded. patch.json: The text is not valid in its "
            "encoding at byte offset 2.\n");
}

TEST(QuorriFileSafety, OnlyRegularFilesAreRead) {
  TempFolder dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteWholeFile(dir / "patch.json", "[]");
  const struct {
    std::string path;
    std::string reason;
  } inputs[] = {
      {"/dev/zero", "Not a regular file."},
      {"fifo", "Not a regular file."},  // no writer: reading would wait for ever
      {"folder", "Is a directory"},
      {"none.json", "No such file or directory"},
  };
  for (const WritingMode& mode : kModes) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(std::string(mode.name) + ": " + input.path);
      const QuorriResult r = RunQuorri(mode.arguments(input.path, "out-patched.json"), dir.path());
      EXPECT_EQ(r.status, mode.notLoadedStatus);
      EXPECT_NE(r.err.find(input.path + ": " + input.reason + "\n"), std::string::npos) << r.err;
    }
  }
  // The patch document itself.
  const QuorriResult r = RunQuorri({"-patch", "folder", "patch.json"}, dir.path());
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err, "The JSONPatch file can't be loaded. folder: Is a directory\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fifo", "folder", "patch.json"}));
}

TEST(QuorriFileSafety, UnreadableInputSaysSo) {
  TempFolder dir;
  WriteWholeFile(dir / "in.json", kDocument);
  ::chmod((dir / "in.json").c_str(), 0);
  const QuorriResult r =
      RunQuorri({"-jspp", "in.json"}, dir.path(), nullptr, testsupport::WithFileAccessChecks());
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.err, "The JSON input file can't be loaded: in.json: Permission denied\n");
}

TEST(QuorriFileSafety, DataFileNamedLikeAHiddenFile) {
  TempFolder dir;
  WriteWholeFile(dir / "patch.json", "[]");
  WriteWholeFile(dir / ".hidden", "[1]");
  const QuorriResult r = RunQuorri({"-patch", "patch.json", ".hidden"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / ".hidden-patched.json"), "[\n 1\n]");
}

// A large input, so that the run is still reading when the test acts on it.
std::string LargeDocument(char digit) {
  std::string text = "[";
  const std::string record = std::string("{\"k\":") + digit + ",\"s\":\"" + digit + digit + "\"},";
  for (int i = 0; i < 200000; ++i) text += record;
  text.back() = ']';
  return text;
}

// True once process `pid` has `path` open.
bool HasOpen(pid_t pid, const fs::path& path) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (fs::read_symlink(fd.path(), ec) == path) return true;
  }
  return false;
}

TEST(QuorriFileSafety, InputReplacedWhileReadIsReadAsItWas) {
  TempFolder dir;
  const std::string original = LargeDocument('1');
  WriteWholeFile(dir / "reference.json", original);
  const QuorriResult reference =
      RunQuorri({"-jspp", "-oj", "reference-out.json", "reference.json"}, dir.path());
  ASSERT_EQ(reference.status, 0) << reference.err;
  WriteWholeFile(dir / "in.json", original);
  WriteWholeFile(dir / "other.json", LargeDocument('2'));
  bool replaced = false;
  const QuorriResult r =
      RunQuorri({"-jspp", "-oj", "out.json", "in.json"}, dir.path(), [&](pid_t pid) {
        for (int i = 0; i < 2000 && !HasOpen(pid, dir / "in.json"); ++i) ::usleep(1000);
        fs::rename(dir / "other.json", dir / "in.json");
        replaced = true;
      });
  ASSERT_TRUE(replaced);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.json"), ReadWholeFile(dir / "reference-out.json"));
}

TEST(QuorriFileSafety, InterruptedRunLeavesNoTemporaryFile) {
  {
    const int signalNumber = SIGINT;
    TempFolder dir;
    fs::create_directory(dir / "out");
    WriteWholeFile(dir / "in.json", LargeDocument('3'));
    bool sawTemporary = false;
    const QuorriResult r =
        RunQuorri({"-jsm", "-oj", "out/min.json", "in.json"}, dir.path(), [&](pid_t pid) {
          // The output's temporary file exists while the result is written.
          for (int i = 0; i < 20000 && !sawTemporary; ++i) {
            sawTemporary = !NoTemporaryFileIn(dir / "out");
            if (!sawTemporary) ::usleep(100);
          }
          ::kill(pid, signalNumber);
        });
    if (!sawTemporary) GTEST_SKIP() << "the run ended before its temporary file was seen";
    // On a loaded machine the signal can arrive after the output was renamed
    // into place (or after the run ended): the output may then be there, whole.
    // A temporary file must never be left, whenever the signal came.
    EXPECT_TRUE(NoTemporaryFileIn(dir / "out"));
    const std::vector<std::string> entries = dir.Entries("out");
    EXPECT_TRUE(entries.empty() || entries == std::vector<std::string>{"min.json"});
    if (r.signal != signalNumber) {
      EXPECT_EQ(r.status, 0);
    }
  }
}

// Every mode and batch unit that reads a file it cannot read names the file
// and the system's reason: a file its owner may not read (the permission
// checks are in force also for root), a folder where a file is expected and a
// link that leads nowhere.
TEST(QuorriFileSafety, EveryReaderSaysWhyItCannotReadAFile) {
  TempFolder dir;
  fs::create_directories(dir / "in");
  WriteWholeFile(dir / "schema.json", "{}");
  WriteWholeFile(dir / "patch.json", "[]");
  WriteWholeFile(dir / "columns.json", "{\"column-definitions\":[\"/a\"]}");
  WriteWholeFile(dir / "batch.xml",
                 "<batch_settings><batch_units><log_document path=\"log.md\" format=\"markdown\"/>"
                 "<batch_unit type=\"well_formed_check\"><folder_settings folder=\"in\"/>"
                 "</batch_unit>"
                 "<batch_unit type=\"json_syntax_check\"><folder_settings folder=\"in\"/>"
                 "</batch_unit>"
                 "<batch_unit type=\"validation\" validator=\"JSONSchema\" "
                 "external_schema=\"schema.json\"><folder_settings folder=\"in\"/></batch_unit>"
                 "<batch_unit type=\"validation\" validator=\"XercesC\">"
                 "<folder_settings folder=\"in\"/></batch_unit>"
                 "<batch_unit type=\"json2xml\"><folder_settings folder=\"in\"/></batch_unit>"
                 "<batch_unit type=\"xml2json\"><folder_settings folder=\"in\"/></batch_unit>"
                 "</batch_units></batch_settings>");
  const std::string name = "in/u.json";
  const struct {
    const char* what;
    std::string reason;
    void (*make)(const fs::path& file);
    bool walked;  // a batch offers it to its units (it lists the others as skipped)
  } inputs[] = {
      {"a file its owner may not read", "Permission denied",
       [](const fs::path& file) {
         WriteWholeFile(file, "{}");
         ::chmod(file.c_str(), 0);
       },
       true},
      {"a folder", "Is a directory", [](const fs::path& file) { fs::create_directory(file); },
       false},
      {"a link that leads nowhere", "No such file or directory",
       [](const fs::path& file) { fs::create_symlink("nowhere.json", file); }, false},
      {"a name that names nothing", "No such file or directory", [](const fs::path&) {}, false},
  };
  const std::vector<std::vector<std::string>> modes = {
      {"-wf", name},
      {"-v", name},
      {"-v", "-s", "schema.json", name},
      {"-v", "-s", name, "schema.json"},
      {"-jspp", name},
      {"-jsm", name},
      {"-jsl", name},
      {"-patch", name, "schema.json"},
      {"-patch", "patch.json", name},
      {"-jsv", "-s", "schema.json", "-oj", "out.json", name},
      {"-jsv", "-s", name, "-oj", "out.json", "schema.json"},
      {"-jsdoc", "-o", "doc.html", name},
      {"-j2csv", "-config", "columns.json", "-o", "out.csv", name},
      {"-j2csv", "-config", name, "-o", "out.csv", "schema.json"},
      {"-dsigverify", name},
  };
  for (const auto& input : inputs) {
    fs::remove_all(dir / name);
    input.make(dir / name);
    for (const auto& args : modes) {
      const QuorriResult r =
          RunQuorri(args, dir.path(), nullptr, testsupport::WithFileAccessChecks());
      const std::string said = r.out + r.err;
      // XML validation says it of a missing file in its own words.
      const bool own =
          args == modes[1] && fs::symlink_status(dir / name).type() == fs::file_type::not_found;
      EXPECT_NE(said.find(own ? "File does not exist: " + name : name + ": " + input.reason),
                std::string::npos)
          << input.what << ", " << args[0] << " " << args[1] << ":\n"
          << said;
    }
    if (!input.walked) continue;
    // Each unit logs the file with the reason, and the batch goes on.
    fs::remove(dir / "log.md");
    const QuorriResult batch =
        RunQuorri({"batch.xml"}, dir.path(), nullptr, testsupport::WithFileAccessChecks());
    EXPECT_EQ(batch.status, 0) << batch.err;
    const std::string log = ReadWholeFile(dir / "log.md");
    std::size_t at = 0;
    int units = 0;
    // Each entry of the file: a heading that ends with its name.
    while ((at = log.find(name + "\n", at)) != std::string::npos) {
      const std::size_t line = log.rfind('\n', at);
      if (log.compare(line + 1, 4, "### ") != 0) {
        at += name.size();
        continue;
      }
      const std::size_t end = log.find("\n## ", at);
      const std::string entry = log.substr(at, end - at);
      EXPECT_NE(entry.find(name + ": " + input.reason), std::string::npos) << input.what << ":\n"
                                                                           << entry;
      ++units;
      at = end == std::string::npos ? log.size() : end;
    }
    // The units name no extensions, so each of them took the file.
    EXPECT_EQ(units, 6) << input.what << ":\n" << log;
  }
}
