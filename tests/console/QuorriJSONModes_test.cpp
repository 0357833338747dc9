// End-to-end tests of Quorri's -patch, -jspp and -jsm modes.

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "foundation/StringConvert.h"
#include "tests/support/TestHttpServer.h"

namespace {

// The shell sees exit codes modulo 256.
constexpr int Shell(int code) {
  // Codes above 255 wrap: 304 - 256 gives 48, 303 gives 47. Codes such as 110 or 204 pass
  // unchanged, so the tests compare those directly.
  return code & 0xFF;
}

// The spacing is uneven on purpose for the tests: both printers have to change it. In the byte
// escapes, \xA9 ends at the l of "lie" because l is no hex digit; a letter from a to f there would
// be swallowed into the escape.
const std::string kDocument =
    "{ \"name\" : \"Am\xC3\xA9lie\", \"tags\":[\"a\",\"b\"],\n"
    "  \"items\": [ {\"id\": 1, \"price\": 9.5}, {\"id\": 2, \"note\": null} ], \"ok\": true }";
// The fixed output of each mode for kDocument, so that a printer that changes
// fails here instead of being compared with itself.
const std::string kPrettyDocument =
    "{\n  \"name\": \"Am\xC3\xA9lie\",\n  \"tags\": [ \"a\", \"b\" ],\n"
    "  \"items\": [ { \"id\": 1, \"price\": 9.5 }, { \"id\": 2, \"note\": null } ],\n"
    "  \"ok\": true\n}";
// Only whitespace between tokens goes. Key order, 9.5, null and the two UTF-8 bytes of the
// accented letter must come through untouched.
const std::string kMinifiedDocument =
    "{\"name\":\"Am\xC3\xA9lie\",\"tags\":[\"a\",\"b\"],\"items\":[{\"id\":1,\"price\":9.5},"
    "{\"id\":2,\"note\":null}],\"ok\":true}";
// The comma is missing before "missing". Columns in the error texts count from 0, so that token,
// the 15th character, is reported as Col 14.
const std::string kBroken = "{ \"name\": \"x\" \"missing\": \"comma\" }";

}  // namespace

TEST(QuorriPatch, PatchesEachDataFileAndGoesOnAfterAFailure) {
  TempFolder dir;
  WriteWholeFile(dir / "patch.json", "[{\"op\":\"add\",\"path\":\"/b\",\"value\":[2]}]");
  WriteWholeFile(dir / "orders.json", "{\"a\":1}");
  // The text ends after five characters, so the parser meets the end of input at column 5.
  WriteWholeFile(dir / "broken.json", "{\"a\":");
  // Two dots in the name check that "-patched" goes before the last extension only.
  WriteWholeFile(dir / "archive.2024.json", "{\"x\":true}");
  // An unknown dash word before the patch document is passed over.
  const QuorriResult r =
      RunQuorri({"-patch", "-x", "patch.json", "orders.json", "broken.json", "archive.2024.json"},
                dir.path());
  // The last file is patched successfully, yet the run still reports the failure of the one before
  // it.
  EXPECT_EQ(r.status, 110);
  EXPECT_EQ(r.err,
            "The JSON data file can't be parsed. Maybe the JSON is not well-formed.\n"
            "Line 1, Col 5: Unexpected character(s): <EOF>\n");
  // The three lines must be adjacent and in argument order. The broken file is announced too, so
  // the line doesn't mean that its patch succeeded.
  EXPECT_NE(
      r.out.find("Patching: orders.json\nPatching: broken.json\nPatching: archive.2024.json\n"),
      std::string::npos)
      << r.out;
  // Patched files are indented by one space per level and put array items on their own lines,
  // unlike the -jspp layout in kPrettyDocument.
  EXPECT_EQ(ReadWholeFile(dir / "orders-patched.json"), "{\n \"a\": 1,\n \"b\": [\n  2\n ]\n}");
  EXPECT_EQ(ReadWholeFile(dir / "archive.2024-patched.json"),
            "{\n \"x\": true,\n \"b\": [\n  2\n ]\n}");
  EXPECT_FALSE(std::filesystem::exists(dir / "broken-patched.json"));
  // The result goes to a sibling file; the source keeps its exact bytes.
  EXPECT_EQ(ReadWholeFile(dir / "orders.json"), "{\"a\":1}");
}

TEST(QuorriPatch, UnusablePatchDocumentsTouchNoDataFile) {
  TempFolder dir;
  // Well-formed JSON, but a single operation without the array around it.
  WriteWholeFile(dir / "object.json", "{\"op\":\"remove\",\"path\":\"/a\"}");
  // The closing bracket is missing, so the error is at the end of the text, 28 characters in.
  WriteWholeFile(dir / "broken.json", "[{\"op\":\"remove\",\"path\":\"/a\"}");
  WriteWholeFile(dir / "data.json", "{\"a\":1}");
  const std::string unusable =
      "The JSONPatch document can't be parsed successfully. Maybe the JSON is not well-formed or "
      "there is no top-level array.\n";
  // The second line says which.
  const struct {
    const char* patch;
    const char* reason;
  } cases[] = {{"object.json", "The top level is no array.\n"},
               {"broken.json", "Line 1, Col 28: Unexpected character(s): <EOF>\n"}};
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri({"-patch", c.patch, "data.json"}, dir.path());
    // Both kinds of unusable document share status 100, so only the second line of the error tells
    // them apart. A patch file that can't be read gives 101 instead.
    EXPECT_EQ(r.status, 100) << c.patch;
    EXPECT_EQ(r.err, unusable + c.reason) << c.patch;
  }
  const QuorriResult missing = RunQuorri({"-patch", "none.json", "data.json"}, dir.path());
  EXPECT_EQ(missing.status, 101);
  EXPECT_EQ(missing.err,
            "The JSONPatch file can't be loaded. none.json: No such file or directory\n");
  // Checked once after the three runs, since each of them was given data.json.
  EXPECT_FALSE(std::filesystem::exists(dir / "data-patched.json"));
}

TEST(QuorriPatch, FailingOperationAndMissingDataFile) {
  TempFolder dir;
  // The "test" passes only if it sees the value added just before it. Two operations therefore
  // succeed before the third, index 2 counting from 0, fails.
  WriteWholeFile(dir / "patch.json",
                 "[{\"op\":\"add\",\"path\":\"/b\",\"value\":2},{\"op\":\"test\",\"path\":\"/b\","
                 "\"value\":2},{\"op\":\"remove\",\"path\":\"/nothing\"}]");
  WriteWholeFile(dir / "data.json", "{\"a\":1}");
  // A marker for the later check: if the two successful operations were saved despite the third,
  // this text would be gone.
  WriteWholeFile(dir / "data-patched.json", "from an earlier run");
  WriteWholeFile(dir / "empty.json", "");
  // The missing file comes first, so the patch error for data.json also proves that the run went
  // on past it.
  const QuorriResult r = RunQuorri({"-patch", "patch.json", "none.json", "data.json"}, dir.path());
  EXPECT_EQ(r.status, 110);
  EXPECT_EQ(r.err,
            "The JSON data file can't be loaded.\nnone.json: No such file or directory\n"
            "Unable to apply patch with index 2.\n"
            "Operation \"remove\" at \"/nothing\": Unable to resolve target node from path "
            "property.\n");
  EXPECT_EQ(ReadWholeFile(dir / "data-patched.json"), "from an earlier run");
  // An empty patch array writes the data back re-serialised.
  WriteWholeFile(dir / "nothing.json", " [ ] ");
  const QuorriResult none = RunQuorri({"-patch", "nothing.json", "data.json"}, dir.path());
  EXPECT_EQ(none.status, 0);
  // A successful run replaces the patched file left by an earlier one.
  EXPECT_EQ(ReadWholeFile(dir / "data-patched.json"), "{\n \"a\": 1\n}");
}

TEST(QuorriPatch, PatchDocumentFromAUrl) {
  testsupport::TestHttpServer server;
  // Stops the test here if the server didn't start, as the URL below would lead nowhere.
  ASSERT_TRUE(server.running());
  TempFolder dir;
  WriteWholeFile(dir / "data.json", "{\"a\":1}");
  // The server answers with the two bytes "[]".
  const QuorriResult r =
      RunQuorri({"-patch", server.Url("/bytes/2?prefix=5b5d"), "data.json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "data-patched.json"), "{\n \"a\": 1\n}");
}

TEST(QuorriPrettyPrint, InPlaceAndToAnOutputFile) {
  TempFolder dir;
  const std::string& expected = kPrettyDocument;
  WriteWholeFile(dir / "in.json", kDocument);
  // This run has to come before the in-place one, which overwrites in.json and with it the
  // unformatted input.
  QuorriResult r = RunQuorri({"-jspp", "-oj", "out.json", "in.json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadWholeFile(dir / "out.json"), expected);
  EXPECT_EQ(ReadWholeFile(dir / "in.json"), kDocument);
  // Without -oj the input file is itself the output.
  r = RunQuorri({"-jspp", "in.json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "in.json"), expected);
  // Five arguments without "-oj" in third place name an output that would be
  // ignored: an argument error that writes nothing.
  WriteWholeFile(dir / "in.json", kDocument);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-jspp", "in.json", "-oj", "other.json"}, {"-jsm", "in.json", "-oj", "other.json"}}) {
    r = RunQuorri(args, dir.path());
    // The program name counts as the first of the five arguments. The two modes have separate
    // codes for the same mistake: 204 fits into a byte, while 304 arrives as 48.
    EXPECT_EQ(r.status, args[0] == "-jspp" ? 204 : Shell(304)) << args[0];
    EXPECT_EQ(ReadWholeFile(dir / "in.json"), kDocument);
  }
  // The full listing shows that other.json was never created and that no temporary file stayed
  // behind.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.json", "out.json"}));
}

TEST(QuorriPrettyPrint, FailuresLeaveTheInputAsItWas) {
  TempFolder dir;
  WriteWholeFile(dir / "broken.json", kBroken);
  QuorriResult r = RunQuorri({"-jspp", "broken.json"}, dir.path());
  EXPECT_EQ(r.status, 203);
  EXPECT_EQ(r.err,
            "Input parsing error on running pretty-print for JSON.\n"
            "Line 1, Col 14: Unexpected character(s): \"missing\"\n");
  EXPECT_EQ(ReadWholeFile(dir / "broken.json"), kBroken);
  r = RunQuorri({"-jspp", "-oj", "out.json", "broken.json"}, dir.path());
  EXPECT_EQ(r.status, 203);
  // A parse failure must not leave even an empty out.json.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"broken.json"});

  r = RunQuorri({"-jspp", "none.json"}, dir.path());
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.err, "The JSON input file can't be loaded: none.json: No such file or directory\n");
  // With -oj and a single name it is unclear which file is meant, so this is an argument error and
  // broken.json isn't parsed.
  r = RunQuorri({"-jspp", "-oj", "broken.json"}, dir.path());
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.err, "Wrong number of arguments for JSON pretty-print operation.\n");

  // Valid input, so that saving is the only step that can fail below.
  WriteWholeFile(dir / "good.json", "[1]");
  r = RunQuorri({"-jspp", "-oj", "missing/out.json", "good.json"}, dir.path());
  EXPECT_EQ(r.status, 202);
  EXPECT_EQ(r.err,
            "Error on saving JSON pretty-print output: missing/out.json\n"
            "No such file or directory\n");
  // The missing folder isn't created for the output either.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"broken.json", "good.json"}));
}

TEST(QuorriMinify, InPlaceToAnOutputFileAndFromAUrl) {
  TempFolder dir;
  const std::string& expected = kMinifiedDocument;
  WriteWholeFile(dir / "in.json", kDocument);
  QuorriResult r = RunQuorri({"-jsm", "-oj", "out.json", "in.json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.json"), expected);
  EXPECT_EQ(ReadWholeFile(dir / "in.json"), kDocument);
  r = RunQuorri({"-jsm", "in.json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "in.json"), expected);

  testsupport::TestHttpServer server;
  ASSERT_TRUE(server.running());
  // The server answers with {"a": 1}.
  r = RunQuorri({"-jsm", "-oj", "url.json", server.Url("/bytes/8?prefix=7b2261223a20317d")},
                dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // The eight bytes served become seven: the space after the colon is gone, so the response was
  // minified and not just copied.
  EXPECT_EQ(ReadWholeFile(dir / "url.json"), "{\"a\":1}");
}

TEST(QuorriMinify, FailuresLeaveTheInputAsItWas) {
  TempFolder dir;
  WriteWholeFile(dir / "broken.json", kBroken);
  QuorriResult r = RunQuorri({"-jsm", "broken.json"}, dir.path());
  EXPECT_EQ(r.status, Shell(303));
  EXPECT_EQ(r.err,
            "Parser error on running minify operation for JSON.\n"
            "Line 1, Col 14: Unexpected character(s): \"missing\"\n");
  EXPECT_EQ(ReadWholeFile(dir / "broken.json"), kBroken);
  r = RunQuorri({"-jsm", "-oj", "out.json", "broken.json"}, dir.path());
  EXPECT_EQ(r.status, Shell(303));

  // Lexical errors fail the minify as they fail pretty-printing.
  for (const char* text : {"[++1]", "{\"a\":1}garbage", "[1]/**/"}) {
    // In turn: a malformed number, text after the end of the document, and a comment, which JSON
    // doesn't allow.
    WriteWholeFile(dir / "lexical.json", text);
    r = RunQuorri({"-jsm", "-oj", "out.json", "lexical.json"}, dir.path());
    EXPECT_EQ(r.status, Shell(303)) << text;
    // The first error's place follows.
    EXPECT_EQ(r.err.rfind("Parser error on running minify operation for JSON.\nLine 1, Col ", 0),
              0u)
        << text << ": " << r.err;
    EXPECT_EQ(ReadWholeFile(dir / "lexical.json"), text);
    // Checked on each pass, so a file created for one text can't be blamed on the next.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.json"));
  }
  // Removed so that the exact folder listing at the end holds only the two expected names.
  std::filesystem::remove(dir / "lexical.json");

  r = RunQuorri({"-jsm", "none.json"}, dir.path());
  EXPECT_EQ(r.status, Shell(301));
  EXPECT_EQ(r.err, "The JSON input file can't be loaded: none.json: No such file or directory\n");
  // Two names without -oj are refused instead of the second being taken as the output.
  r = RunQuorri({"-jsm", "a", "b"}, dir.path());
  EXPECT_EQ(r.status, Shell(304));
  EXPECT_EQ(r.err, "Wrong number of arguments for JSON minify operation.\n");

  WriteWholeFile(dir / "good.json", "[ 1 ]");
  r = RunQuorri({"-jsm", "-oj", "missing/out.json", "good.json"}, dir.path());
  EXPECT_EQ(r.status, Shell(302));
  EXPECT_EQ(r.err,
            "Error on saving JSON minified output: missing/out.json\nNo such file or directory\n");
  // Also covers the earlier -oj run on broken.json: no out.json may exist.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"broken.json", "good.json"}));
}
