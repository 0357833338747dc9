/*
 * Puts together the help text from two tables and a few fixed lines. UsageText only returns the
 * string, so the dispatch can print it to standard output when help was asked for, while
 * PrintUsage sends the same text to standard error. The tables are not used to read arguments: the
 * mode words are matched in ConsoleMain.cpp, so a new mode needs an entry in both places.
 */
#include "console/ConsoleUsage.h"

#include "console/ConsoleOutput.h"
#include "foundation/TextFormat.h"

namespace {

// Each entry brings its own leading line break, since UsageText joins them without a separator.
// Neighbouring literals with no comma between them form one entry, as in both "-dsigverify" forms.
constexpr std::u16string_view kCallForms[] = {
    u"\n | [<settings-xml>]",
    u"\n | -patch <patches.json> <file 1> ... <file n>",
    u"\n | -jsl [-ox <output.xml> | -oj <output.json>] <json-schema.json>",
    u"\n | -jsdoc -o <output.html> <json-schema.json>",
    u"\n | -jspp [-oj <output.json>] <json-input.json>",
    u"\n | -jsm [-oj <output.json>] <json-input.json>",
    u"\n | -jst <Name of JSON Schema test>",
    u"\n | -jsv -s <json-schema.json> -oj <output.json> <json-instance.json>",
    u"\n | -j2csv -config <configuration.json> -o <output.csv> <json-instance.json>",
    u"\n | -dsigverify [-verbose] [-diagnostics normal|failure|verbose] [-expert "
    u"<report.json|report.xml|report.html>] <xml-file>",
    u"\n | -dsigverify [-verbose] [-diagnostics normal|failure|verbose] [-expert-folder <folder> "
    u"[-expert-format json|xml|html]] <file 1> ... <file n>",
};

// Entries carry no line end; the loop in UsageText adds it. Names are padded to 15 characters to
// keep the colons in one column.
constexpr std::u16string_view kOptionLines[] = {
    u"-v             : Validate one or more XML or JSON files.",
    u"-wf            : Well-formed check on one or more files.",
    u"-verbose       : Verbose output. A list of all errors is provided.",
    u"-s             : Validate against specific W3C or JSON Schema. First file parameter is taken "
    u"as path to schema.",
    u"<settings-xml> : Settings in XML format to run batch validation and create log file.",
    u"-patch         : Apply JSONPatch operations to documents.",
    u"-jsl           : Apply JSON Schema linter.",
    u"-jsdoc         : Generate self-contained HTML documentation from a JSON Schema.",
    u"-jspp          : Pretty-print JSON input of any size. Input is overwritten if no output path "
    u"is set.",
    u"-jsm           : Minify JSON input. Input is overwritten if no output path is set.",
    u"-jst           : Run JSON Schema test. A JSON Schema test can be configured in the Tesloom "
    u"desktop application.",
    u"-j2csv         : Convert JSON to CSV. A configuration can be created using the desktop "
    u"application.",
    u"-jsv           : Use streaming JSON validator.",
    u"-dsigverify    : Verify XML Digital Signature and optionally write expert diagnostics "
    u"reports.",
};

}  // namespace

std::u16string UsageText(std::u16string_view programName) {
  // Only this line is a format string; the table texts are appended as they stand.
  std::u16string text =
      FormatText(u"Usage: %s [-v | -wf [-verbose] [-s] <file 1> ... <file n>]", programName);
  for (std::u16string_view form : kCallForms) text += form;
  // The first break ends the last call form, the second leaves an empty line.
  text += u"\n\n";
  for (std::u16string_view line : kOptionLines) {
    text += line;
    text += u'\n';
  }
  text += u"\n";
  text +=
      u"Settings XML batch mode also accepts: <settings-xml> [-logformat xml|junit|markdown]\n\n";
  text +=
      u"Return code is -1 if any file is not valid, not well-formed or has no schema assigned.\n\n";
  text += u"Online help: see README.md and HACKING.md in the Tesloom source tree.\n";
  return text;
}

void PrintUsage(std::u16string_view programName) {
  // PrintErr adds a line end to text that already has one, so an empty line follows.
  PrintErr(UsageText(programName));
}
