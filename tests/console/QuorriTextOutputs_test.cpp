// One hostile text through every output of Quorri, each read back by a
// parser of its format: the text must come back as it was, escaped exactly
// once, with control characters never reaching a terminal raw.

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "platform/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// Quote, markup, the end of a CDATA section, ESC and BEL, a character
// outside the Basic Multilingual Plane.
const std::string kHostile = "q\"<&]]>\x1B\x07 \xF0\x9F\x98\x80";
const std::string kHostileJSON = "q\\\"<&]]>\\u001b\\u0007 \\ud83d\\ude00";
// The terminal and the Markdown log show the controls as escapes.
const std::string kShown = "q\"<&]]>\\u001B\\u0007 \xF0\x9F\x98\x80";
// XML cannot hold them: they become U+FFFD.
const std::string kInXML = "q\"<&]]>\xEF\xBF\xBD\xEF\xBF\xBD \xF0\x9F\x98\x80";
// A file name with a line feed and an ESC.
const std::string kFileName = "i\n\x1B.json";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every text and attribute value of the file as its format's reader gives
// it, one per line ("xml", "json"), or the Markdown text as a renderer shows
// it (entities and backslash escapes decoded).
std::string ReadBack(const std::string& format, const fs::path& file) {
  const char* script = R"(
import sys, json, html, xml.etree.ElementTree as ET
kind, path = sys.argv[1], sys.argv[2]
out = []
if kind == 'xml':
    for e in ET.parse(path).getroot().iter():
        out.extend(e.attrib.values())
        out.append(e.text or '')
elif kind == 'json':
    def walk(v):
        if isinstance(v, dict): [walk(x) for x in v.values()]
        elif isinstance(v, list): [walk(x) for x in v]
        elif isinstance(v, str): out.append(v)
    walk(json.load(open(path, encoding='utf-8')))
else:
    out.append(html.unescape(open(path, encoding='utf-8').read().replace('\\|', '|')))
sys.stdout.buffer.write('\n'.join(out).encode('utf-8', 'surrogatepass'))
)";
  platform::ChildProcessOptions options;
  options.timeoutMs = 60000;
  const auto run =
      platform::RunChildProcess({"/usr/bin/python3", "-c", script, format, file.string()}, options);
  EXPECT_EQ(run.exitCode, 0) << file << ": " << run.output;
  return run.output;
}

std::string BatchSettings(const fs::path& folder, const std::string& format) {
  return "<batch_settings><batch_units><log_document path='log." + format + "' format='" + format +
         "'/><batch_unit type='validation' validator='JSONSchema' external_schema='" +
         (folder / "s.json").string() + "'><folder_settings folder='" + (folder / "docs").string() +
         "'/><file_extensions><extension>json</extension></file_extensions></batch_unit>"
         "</batch_units></batch_settings>";
}

}  // namespace

TEST(QuorriTextOutputs, AHostileTextComesBackFromEveryOutput) {
  TempFolder dir;
  fs::create_directories(dir / "docs");
  // The missing member's name goes into the description, the file's name
  // into paths, test names and headings.
  WriteWholeFile(dir / "s.json",
                 "{\"$schema\":\"http://json-schema.org/draft-07/schema#\","
                 "\"required\":[\"" +
                     kHostileJSON + "\"]}");
  WriteWholeFile(dir / "docs" / kFileName, "{}");
  // The unknown type's name goes into the lint finding's description.
  WriteWholeFile(dir / "lint.json", "{\"type\":\"" + kHostileJSON + "\"}");
  for (const char* format : {"xml", "junit", "markdown"}) {
    WriteWholeFile(dir / (std::string(format) + ".settings.xml"),
                   BatchSettings(dir.path(), format));
  }

  const struct {
    const char* output;
    std::vector<std::string> args;
    std::string file;    // the output file, empty for standard output
    const char* reader;  // "xml", "json", "markdown"; for standard output unused
    std::vector<std::string> expected;
  } cases[] = {
      {"terminal",
       {"-v", "-verbose", "-s", "s.json", "docs/" + kFileName},
       "",
       "",
       {kShown, "docs/i\n\\u001B.json; invalid"}},
      {"terminal lint", {"-jsl", "lint.json"}, "", "", {kShown}},
      {"XML log", {"xml.settings.xml"}, "log.xml", "xml", {kInXML, "i\n\xEF\xBF\xBD.json"}},
      {"JUnit log", {"junit.settings.xml"}, "log.junit", "xml", {kInXML, "i\n\xEF\xBF\xBD.json"}},
      {"Markdown log",
       {"markdown.settings.xml"},
       "log.markdown",
       "markdown",
       {kShown, "i \\u001B.json"}},
      {"streaming XML log",
       {"-jsv", "-s", "s.json", "-oj", "jsv.xml", "docs/" + kFileName},
       "jsv.xml",
       "xml",
       {kInXML}},
      {"lint XML log", {"-jsl", "-ox", "lint.xml", "lint.json"}, "lint.xml", "xml", {kInXML}},
      {"lint JSON log",
       {"-jsl", "-oj", "lint.out.json", "lint.json"},
       "lint.out.json",
       "json",
       {kHostile}},
  };
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri(c.args, dir.path());
    ASSERT_NE(r.status, -1) << c.output;
    std::string text = r.out;
    if (!c.file.empty()) {
      ASSERT_TRUE(fs::exists(dir / c.file)) << c.output << ": " << r.out << r.err;
      text = ReadBack(c.reader, dir / c.file);
      if (std::string(c.reader) == "markdown") {
        EXPECT_FALSE(Contains(ReadWholeFile(dir / c.file), "\x1B")) << c.output;
        EXPECT_FALSE(Contains(ReadWholeFile(dir / c.file), "\x07")) << c.output;
      }
    } else {
      EXPECT_FALSE(Contains(text, "\x1B")) << c.output;
    }
    for (const std::string& expected : c.expected) {
      EXPECT_TRUE(Contains(text, expected)) << c.output << ": " << expected << "\nin:\n" << text;
    }
    // Escaped once: no entity is left over after reading.
    for (const char* leftover : {"&quot;", "&amp;", "&lt;", "&#"}) {
      EXPECT_FALSE(Contains(text, leftover)) << c.output << ": " << leftover << "\nin:\n" << text;
    }
  }
}
