// Quorri under hostile but small inputs: inputs that are no regular files or
// whose bytes mislead the encoding guess, URL inputs without a place for their
// output, patches whose result no reader would take, logs that cannot be
// written, text that would steer the terminal, outputs that hit the file size
// limit or a reader that went away. Runs under a memory limit are in
// tests/console/memory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "QuorriRun.h"
#include "tests/support/TestHttpServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int Shell(int code) {
  return code & 0xFF;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool NoTemporaryFileIn(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".tl", 0) == 0) return false;
  }
  return true;
}

const std::string kIntegerSchema = "{\"type\":\"integer\"}";

// `depth` arrays, one inside the other.
std::string NestedArrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// A JSON array of `count` small objects: large enough that writing it takes
// a while and fills more than one pipe buffer.
std::string LargeDocument(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += "{\"k\":1,\"s\":\"abcdefgh\"},";
  text.back() = ']';
  return text;
}

}  // namespace

TEST(QuorriHostileInput, StreamingValidationReadsOnlyRegularFilesAsTheLoadersDo) {
  TempFolder dir;
  WriteWholeFile(dir / "schema.json", kIntegerSchema);
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string reason;
  } refused[] = {
      {"/dev/zero", "Not a regular file."},
      {"fifo", "Not a regular file."},
      {"folder", "Is a directory"},
      {"none.json", "No such file or directory"},
  };
  for (const auto& input : refused) {
    SCOPED_TRACE(input.path);
    const QuorriResult r =
        RunQuorri({"-jsv", "-s", "schema.json", "-oj", "log.xml", input.path}, dir.path());
    EXPECT_EQ(r.status, 101);
    EXPECT_TRUE(Contains(r.err, "The JSON instance file can't be loaded: " + input.path + ": " +
                                    input.reason + "\n"))
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "log.xml"));
  }

  // A digit followed by zero bytes is no UTF-16 text: the zero bytes are
  // characters, which JSON does not allow there, as -v finds too.
  for (const std::string& bytes : {std::string("1\0", 2), std::string("7\0\0\0\0", 5)}) {
    SCOPED_TRACE(bytes.size());
    WriteWholeFile(dir / "zero.json", bytes);
    const QuorriResult r =
        RunQuorri({"-jsv", "-s", "schema.json", "-oj", "log.xml", "zero.json"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = ReadWholeFile(dir / "log.xml");
    EXPECT_TRUE(Contains(log, "valid=\"false\"")) << log;
    EXPECT_TRUE(Contains(log, "A JSON parsing error occurred")) << log;
    const QuorriResult v = RunQuorri({"-v", "-s", "schema.json", "zero.json"}, dir.path());
    EXPECT_EQ(v.status, 255);
  }
  // Real UTF-16 without a byte-order mark still reads as UTF-16.
  WriteWholeFile(dir / "wide.json", std::string("4\0"
                                                "2\0",
                                                4));
  const QuorriResult wide =
      RunQuorri({"-jsv", "-s", "schema.json", "-oj", "log.xml", "wide.json"}, dir.path());
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_TRUE(Contains(ReadWholeFile(dir / "log.xml"), "valid=\"true\""));
}

TEST(QuorriHostileInput, UrlInputHasNoOutputInItsPlace) {
  testsupport::TestHttpServer server;
  ASSERT_TRUE(server.running());
  TempFolder dir;
  WriteWholeFile(dir / "patch.json", "[]");
  // The server answers with {"a": 1}.
  const std::string url = server.Url("/bytes/8?prefix=7b2261223a20317d");
  // A folder spelt like the URL would take the output of an in-place run.
  const std::string host = url.substr(url.find("//") + 2, url.find("/bytes") - url.find("//") - 2);
  fs::create_directories(dir / "http:" / host);
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"-jsm", url}, Shell(304)},
      {{"-jspp", url}, 204},
      {{"-patch", "patch.json", url}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const QuorriResult r = RunQuorri(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Contains(r.err, url)) << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "http:" / host));
  }
  // With an output named, the URL is read as before.
  const QuorriResult named = RunQuorri({"-jsm", "-oj", "out.json", url}, dir.path());
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.json"), "{\"a\":1}");
}

TEST(QuorriHostileInput, RemoteReferenceKeepsItsQuery) {
  testsupport::TestHttpServer server({"--record"});
  ASSERT_TRUE(server.running());
  TempFolder dir;
  // Only the query makes the server answer with this schema; without it the
  // answer is a run of 'a's.
  const std::string remote = "{\"definitions\":{\"x\":{\"type\":\"string\"}}}";
  std::string hex;
  for (unsigned char c : remote) {
    static const char kDigits[] = "0123456789abcdef";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  const std::string path = "/bytes/" + std::to_string(remote.size()) + "?prefix=" + hex;
  WriteWholeFile(dir / "schema.json", "{\"$ref\":\"" + server.Url(path) + "#/definitions/x\"}");
  WriteWholeFile(dir / "number.json", "1");
  const QuorriResult r =
      RunQuorri({"-jsv", "-s", "schema.json", "-oj", "log.xml", "number.json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(ReadWholeFile(dir / "log.xml"), "schema type(s): [string]"))
      << ReadWholeFile(dir / "log.xml");
  const std::vector<std::string> requests = server.Requests();
  EXPECT_NE(std::find(requests.begin(), requests.end(), "GET " + path), requests.end());
}

// Removing and moving members of a big object used to cost the object's
// size for every operation (20,000 removes took minutes under the sanitizers).
TEST(QuorriHostileInput, PatchRemovesAndMovesManyMembers) {
  TempFolder dir;
  constexpr int kMembers = 20000;
  std::string data = "{", patch = "[";
  for (int i = 0; i < kMembers; ++i) {
    const std::string name = "k" + std::to_string(i);
    data += "\"" + name + "\":" + std::to_string(i) + ",";
    patch += i % 2 == 0 ? "{\"op\":\"remove\",\"path\":\"/" + name + "\"},"
                        : "{\"op\":\"move\",\"from\":\"/" + name + "\",\"path\":\"/m" +
                              std::to_string(i) + "\"},";
  }
  data.back() = '}';
  patch.back() = ']';
  WriteWholeFile(dir / "data.json", data);
  WriteWholeFile(dir / "patch.json", patch);
  const QuorriResult r = RunQuorri({"-patch", "patch.json", "data.json"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string patched = ReadWholeFile(dir / "data-patched.json");
  EXPECT_EQ(patched.rfind("{\n \"m1\": 1,\n \"m3\": 3,", 0), 0u) << patched.substr(0, 80);
  EXPECT_FALSE(Contains(patched, "\"k"));
  EXPECT_TRUE(Contains(patched, "\"m19999\": 19999\n}"));
}

TEST(QuorriHostileInput, PatchRefusesResultsThatAreNoReadableDocument) {
  TempFolder dir;
  WriteWholeFile(dir / "data.json", "{\"a\":1}");
  WriteWholeFile(dir / "data-patched.json", "kept");

  // Removing the whole document leaves no JSON text.
  WriteWholeFile(dir / "remove.json", "[{\"op\":\"remove\",\"path\":\"\"}]");
  QuorriResult r = RunQuorri({"-patch", "remove.json", "data.json"}, dir.path());
  EXPECT_EQ(r.status, 110);
  EXPECT_TRUE(Contains(r.err, "Unable to apply patch with index 0.")) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "data-patched.json"), "kept");
  // Replacing it is fine.
  WriteWholeFile(dir / "replace.json", "[{\"op\":\"replace\",\"path\":\"\",\"value\":[2]}]");
  r = RunQuorri({"-patch", "replace.json", "data.json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "data-patched.json"), "[\n 2\n]");

  // Copying a nested document into its own innermost array doubles its
  // depth: 500 levels give 1000, as deep as the reader goes; 501 give 1002.
  for (const int depth : {500, 501}) {
    SCOPED_TRACE(depth);
    WriteWholeFile(dir / "deep.json", NestedArrays(depth));
    fs::remove(dir / "deep-patched.json");
    std::string innermost;
    for (int i = 1; i < depth; ++i) innermost += "/0";
    WriteWholeFile(dir / "copy.json",
                   "[{\"op\":\"copy\",\"from\":\"\",\"path\":\"" + innermost + "/-\"}]");
    r = RunQuorri({"-patch", "copy.json", "deep.json"}, dir.path());
    if (depth == 500) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(fs::exists(dir / "deep-patched.json"));
    } else {
      EXPECT_EQ(r.status, 110);
      EXPECT_TRUE(Contains(r.err, "deeper than 1000 levels")) << r.err;
      EXPECT_FALSE(fs::exists(dir / "deep-patched.json"));
    }
  }
  EXPECT_EQ(ReadWholeFile(dir / "deep.json"), NestedArrays(501));
}

TEST(QuorriHostileInput, LogThatCannotBeWrittenEndsWithItsCode) {
  TempFolder dir;
  WriteWholeFile(dir / "schema.json", kIntegerSchema);
  WriteWholeFile(dir / "one.json", "1");
  WriteWholeFile(dir / "lint.json",
                 "{\"type\":\"object\",\"definitions\":{\"spare\":{\"type\":\"number\"}}}");
  const std::vector<std::string> runs[] = {
      {"-jsv", "-s", "schema.json", "-oj", "missing/log.xml", "one.json"},
      {"-jsl", "-ox", "missing/log.xml", "lint.json"},
      {"-jsl", "-oj", "missing/log.json", "lint.json"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + " " + args[args.size() - 2]);
    const QuorriResult r = RunQuorri(args, dir.path());
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(Contains(r.err, "Error: Unable to write log file to missing/log.")) << r.err;
    EXPECT_FALSE(Contains(r.out, "Output written to")) << r.out;
  }
}

TEST(QuorriHostileInput, ControlCharactersReachTheConsoleEscaped) {
  TempFolder dir;
  WriteWholeFile(dir / "patch.json", "[]");
  // ESC, BEL and the C1 control U+009B (CSI).
  const std::string name =
      "a\x1b]0;title\x07\xC2\x9B"
      "b.json";
  WriteWholeFile(dir / name, "{}");
  QuorriResult r = RunQuorri({"-patch", "patch.json", name}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "Patching: a\\u001B]0;title\\u0007\\u009Bb.json")) << r.out;
  EXPECT_FALSE(Contains(r.out, "\x1b")) << r.out;

  // A value from a document in a finding (raw controls in a string would
  // make the document not well-formed, which is not validated).
  WriteWholeFile(dir / "schema.json", "{\"pattern\":\"^a$\"}");
  WriteWholeFile(dir / "doc.json", "\"\\u001b[2Jx\\u0007\\u007f\"");
  r = RunQuorri({"-v", "-verbose", "-s", "schema.json", "doc.json"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(Contains(r.out, "for value \"\\u001B[2Jx\\u0007\\u007F\"")) << r.out;
  EXPECT_FALSE(Contains(r.out, "\x1b")) << r.out;
}

TEST(QuorriHostileInput, OutputBeyondTheFileSizeLimitIsNotWritten) {
  TempFolder dir;
  WriteWholeFile(dir / "in.json", LargeDocument(100000));
  WriteWholeFile(dir / "out.json", "old");
  // The limit is inherited by the program; this process writes nothing
  // that large meanwhile.
  struct rlimit previous;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit limited = previous;
  limited.rlim_cur = 256 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const QuorriResult pretty = RunQuorri({"-jspp", "-oj", "out.json", "in.json"}, dir.path());
  const QuorriResult minified = RunQuorri({"-jsm", "-oj", "out.json", "in.json"}, dir.path());
  ::setrlimit(RLIMIT_FSIZE, &previous);
  EXPECT_EQ(pretty.signal, 0);
  EXPECT_EQ(pretty.status, 202) << pretty.err;
  EXPECT_TRUE(Contains(pretty.err, "File too large")) << pretty.err;
  EXPECT_EQ(minified.signal, 0);
  EXPECT_EQ(minified.status, Shell(302)) << minified.err;
  EXPECT_TRUE(Contains(minified.err, "File too large")) << minified.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.json"), "old");
  EXPECT_TRUE(NoTemporaryFileIn(dir.path()));
}

TEST(QuorriHostileInput, ReaderThatClosesEarlyGivesAMessage) {
  TempFolder dir;
  WriteWholeFile(dir / "in.json", LargeDocument(100000));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The program must not inherit the read end, or the pipe never breaks.
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const QuorriResult r = RunQuorri({"-jspp", "-oj", "fifo", "in.json"}, dir.path(), [&](pid_t pid) {
    // Once the program writes into the pipe, the reader goes away.
    const std::string fd = "/proc/" + std::to_string(pid) + "/fd";
    for (int i = 0; i < 20000; ++i) {
      bool writing = false;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(fd, ec)) {
        if (fs::read_symlink(entry.path(), ec) == dir / "fifo") writing = true;
      }
      if (writing) break;
      ::usleep(500);
    }
    char buffer[256];
    (void)!::read(reader, buffer, sizeof buffer);
    ::close(reader);
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 202) << r.err;
  EXPECT_TRUE(Contains(r.err, "Error on saving JSON pretty-print output: fifo")) << r.err;
}

TEST(QuorriHostileInput, SchemaTooLargeForOnePageIsNotDocumented) {
  TempFolder dir;
  // Empty properties cost a few bytes in the schema and kilobytes each on
  // the page.
  auto schema = [](int count) {
    std::string text = "{\"properties\":{";
    for (int i = 0; i < count; ++i) text += "\"p" + std::to_string(i) + "\":{},";
    text.back() = '}';
    return text + '}';
  };
  WriteWholeFile(dir / "wide.json", schema(50001));
  WriteWholeFile(dir / "page.html", "old");
  const QuorriResult r = RunQuorri({"-jsdoc", "-o", "page.html", "wide.json"}, dir.path());
  EXPECT_EQ(r.status, Shell(702));
  EXPECT_TRUE(Contains(r.err, "has more than 50000 schema locations")) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "page.html"), "old");
  WriteWholeFile(dir / "small.json", schema(100));
  const QuorriResult small = RunQuorri({"-jsdoc", "-o", "page.html", "small.json"}, dir.path());
  EXPECT_EQ(small.status, 0) << small.err;
  EXPECT_TRUE(Contains(ReadWholeFile(dir / "page.html"), "p99"));
}
