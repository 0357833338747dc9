/*
 * Turns the results of a verification into one text and stores it as a file.
 * WriteDSIGDiagnosticsReport has the whole report formatted in memory first, then creates the
 * folder, then replaces the file, so an unknown format leaves the disk untouched. The three
 * formatters append to the caller's string and share the same counts, severity names and time
 * text; they differ in escaping and in how they treat empty fields. Null findings are skipped both
 * when counting and when writing.
 */
#include "dsig/DiagnosticsReport.h"

#include "foundation/FormatTime.h"
#include "foundation/JSONEscape.h"
#include "foundation/LValidateResult.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "foundation/TextFormat.h"
#include "platform/ReplacementFile.h"

namespace {

struct Summary {
  int total = 0;
  int messages = 0;
  int warnings = 0;
  int errors = 0;
};

// Whatever is neither a warning nor an error counts as a message, so the total is the sum of the
// other three. Two errors, one warning and one finding of an undefined kind give total 4, messages
// 1, warnings 1, errors 2.
Summary Count(const LValidateResults& results) {
  Summary summary;
  for (const auto& finding : results.findings) {
    // The formatters skip null findings too, which keeps the total equal to the number of entries
    // they write.
    if (!finding) continue;
    ++summary.total;
    if (finding->kind == kValidateResultWarning) {
      ++summary.warnings;
    } else if (finding->kind == kValidateResultError) {
      ++summary.errors;
    } else {
      ++summary.messages;
    }
  }
  return summary;
}

std::u16string Json(std::u16string_view text) {
  std::u16string escaped(text);
  // Descriptions are markup: their references become the characters again.
  EscapeJSONStringValue(escaped, LEscapeSource::XMLEscapedText);
  return escaped;
}

std::u16string_view Flag(bool value) {
  return value ? u"true" : u"false";
}

std::u16string TimeText(const LValidateResults& results) {
  std::u16string text;
  // Date and time are joined by a T and go down to seconds; no time zone is written.
  return FormatTime(results.time, text, u"%Y-%m-%dT%H:%M:%S");
}

void FormatJSON(const LValidateResults& results, std::u16string& out) {
  const Summary summary = Count(results);
  out += u"{\r\n  \"type\": \"xml-digital-signature-diagnostics\",\r\n";
  out += u"  \"path\": \"" + Json(results.path) + u"\",\r\n";
  // The flags stand without quotation marks and so become JSON booleans; the XML form writes the
  // same words as attribute values.
  out += FormatText(u"  \"done\": %s,\r\n  \"valid\": %s,\r\n", Flag(results.done),
                    Flag(results.valid));
  out += u"  \"time\": \"" + Json(TimeText(results)) + u"\",\r\n";
  // The general text is written even when it is empty, so a reader of the JSON finds the member in
  // each report. The XML and HTML forms leave it out then.
  out += u"  \"general\": \"" + Json(results.general) + u"\",\r\n";
  out += FormatText(
      u"  \"summary\": {\r\n    \"total\": %d,\r\n    \"messages\": %d,\r\n    \"warnings\": "
      u"%d,\r\n"
      u"    \"errors\": %d\r\n  },\r\n",
      summary.total, summary.messages, summary.warnings, summary.errors);
  out += u"  \"results\": [\r\n";
  const std::size_t count = results.findings.size();
  for (std::size_t i = 0; i < count; ++i) {
    const LValidateResult* finding = results.findings[i].get();
    if (!finding) continue;
    // The index is the position in the findings, counted from 1, and not a running number of
    // written entries. With findings A, null, B the indexes are 1 and 3, while the total is 2. The
    // XML and HTML forms number the same way, so an index means the same finding in all three.
    out += FormatText(u"    {\r\n      \"index\": %u,\r\n      \"severity\": \"%s\",\r\n", i + 1,
                      DSIGSeverityName(finding->kind));
    out += u"      \"xpath\": \"" + Json(finding->xpath) + u"\",\r\n";
    out += FormatText(u"      \"line\": %u,\r\n      \"column\": %u,\r\n", finding->line,
                      finding->column);
    out += u"      \"message\": \"" + Json(finding->description) + u"\"\r\n    }";
    if (i + 1 < count) out += u",";
    out += u"\r\n";
  }
  out += u"  ]\r\n}\r\n";
}

void FormatXML(const LValidateResults& results, std::u16string& out) {
  const Summary summary = Count(results);
  out += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  // The path goes through the escaping because a quotation mark or ampersand in it would otherwise
  // break the attribute.
  out += u"<xml-signature-diagnostics path=\"" + EscapeHTMLText(results.path) + u"\"";
  out += FormatText(u" done=\"%s\" valid=\"%s\"", Flag(results.done), Flag(results.valid));
  out += u" time=\"" + EscapeHTMLText(TimeText(results)) + u"\">\r\n";
  if (!results.general.empty())
    out += u"  <general>" + EscapeHTMLText(results.general) + u"</general>\r\n";
  out += FormatText(u"  <summary total=\"%d\" messages=\"%d\" warnings=\"%d\" errors=\"%d\" />\r\n",
                    summary.total, summary.messages, summary.warnings, summary.errors);
  out += u"  <results>\r\n";
  for (std::size_t i = 0; i < results.findings.size(); ++i) {
    const LValidateResult* finding = results.findings[i].get();
    if (!finding) continue;
    out += FormatText(u"    <result index=\"%u\" severity=\"%s\" line=\"%u\" column=\"%u\">\r\n",
                      i + 1, DSIGSeverityName(finding->kind), finding->line, finding->column);
    // The xpath element is left out when there is no path; line and column are written in either
    // case, also as 0.
    if (!finding->xpath.empty())
      out += u"      <xpath>" + EscapeHTMLText(finding->xpath) + u"</xpath>\r\n";
    out += u"      <message>" + EscapeHTMLText(finding->description) +
           u"</message>\r\n    </result>\r\n";
  }
  out += u"  </results>\r\n</xml-signature-diagnostics>\r\n";
}

void FormatHTML(const LValidateResults& results, std::u16string& out) {
  const Summary summary = Count(results);
  out +=
      u"<!doctype html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\" />\r\n"
      u"<title>XML Digital Signature Expert Diagnostics</title>\r\n";
  out +=
      u"<style>body{font-family:Segoe UI,Arial,sans-serif;margin:24px;color:#1f2933}"
      u"h1{font-size:22px;margin:0 0 16px}.meta{margin:0 0 18px;color:#52606d}"
      u".summary{display:flex;gap:12px;margin:16px 0 24px}.summary div{border:1px solid "
      u"#d9e2ec;padding:10px 14px}"
      u"table{border-collapse:collapse;width:100%}"
      u"th,td{border:1px solid #d9e2ec;padding:8px;vertical-align:top;text-align:left}"
      u"th{background:#f0f4f8}.error{color:#b42318}.warning{color:#b54708}.message{color:#166534}"
      u"pre{white-space:pre-wrap;margin:0;font-family:Consolas,monospace}</style>\r\n</"
      u"head>\r\n<body>\r\n";
  out += u"<h1>XML Digital Signature Expert Diagnostics</h1>\r\n";
  // A file without any signature is done false and valid true: it is not valid.
  const bool valid = results.done && results.valid;
  out += u"<p class=\"meta\"><strong>File:</strong> " + EscapeHTMLText(results.path) +
         u"<br /><strong>Status:</strong> " + EscapeHTMLText(valid ? u"Valid" : u"Not valid") +
         u"<br /><strong>Created:</strong> " + EscapeHTMLText(TimeText(results)) + u"</p>\r\n";
  if (!results.general.empty()) {
    out += u"<p><strong>General result:</strong> " + EscapeHTMLText(results.general) + u"</p>\r\n";
  }
  out += FormatText(
      u"<div class=\"summary\"><div><strong>%d</strong><br "
      u"/>Total</div><div><strong>%d</strong><br />"
      u"Messages</div><div><strong>%d</strong><br />Warnings</div><div><strong>%d</strong><br />"
      u"Errors</div></div>\r\n",
      summary.total, summary.messages, summary.warnings, summary.errors);
  out +=
      u"<table><thead><tr><th>#</th><th>Severity</th><th>Location</th><th>Details</th></tr></"
      u"thead><tbody>\r\n";
  for (std::size_t i = 0; i < results.findings.size(); ++i) {
    const LValidateResult* finding = results.findings[i].get();
    if (!finding) continue;
    std::u16string location = finding->xpath;
    if (location.empty() && (finding->line || finding->column)) {
      location = FormatText(u"Line %u, column %u", finding->line, finding->column);
    }
    // The severity serves both as the visible text and as the CSS class of its cell. The style
    // sheet above colours "error", "warning" and "message", so a renamed severity loses its colour
    // unless the style is changed with it; "undefined" and "info" have no rule and keep the colour
    // of the body.
    const std::u16string severity = EscapeHTMLText(DSIGSeverityName(finding->kind));
    out += FormatText(
        u"<tr><td>%u</td><td class=\"%s\">%s</td><td>%s</td><td><pre>%s</pre></td></tr>\r\n", i + 1,
        severity, severity, EscapeHTMLText(location), EscapeHTMLText(finding->description));
  }
  out += u"</tbody></table>\r\n</body>\r\n</html>\r\n";
}

}  // namespace

std::u16string_view DSIGSeverityName(std::int32_t kind) {
  // The log names of the kinds; a kind without one is "info".
  const char16_t* name = ValidateResultKindLogName(kind);
  return name ? std::u16string_view(name) : std::u16string_view(u"info");
}

bool FormatDSIGDiagnosticsReport(const LValidateResults& results, int format, std::u16string& out) {
  // Cleared before the format is looked at, because the formatters only append and an unknown
  // format has to leave the text empty.
  out.clear();
  switch (format) {
    case kDiagnosticsReportJSON:
      FormatJSON(results, out);
      return true;
    case kDiagnosticsReportXML:
      FormatXML(results, out);
      return true;
    case kDiagnosticsReportHTML:
      FormatHTML(results, out);
      return true;
    default:
      return false;
  }
}

bool DiagnosticsReportFormatFromPath(std::u16string_view path, int& format) {
  // The last dot of the whole path decides, so "a.xml.html" is HTML. A dot in a folder name counts
  // as well: "out.d/report" gives the extension "d/report", which matches nothing and returns
  // false.
  const std::size_t dot = path.rfind(u'.');
  if (path.empty() || dot == std::u16string_view::npos) return false;
  // Lower case lets "report.JSON" match. A path that ends in a dot gives an empty extension and
  // falls through to false.
  const std::u16string extension = LowerCaseText(path.substr(dot + 1));
  if (extension == u"json") {
    format = kDiagnosticsReportJSON;
  } else if (extension == u"xml") {
    format = kDiagnosticsReportXML;
  } else if (extension == u"html" || extension == u"htm") {
    format = kDiagnosticsReportHTML;
  } else {
    return false;
  }
  return true;
}

bool WriteDSIGDiagnosticsReport(const LValidateResults* results, std::u16string_view outputPath,
                                int format, std::u16string& errorText) {
  errorText.clear();
  if (outputPath.empty()) {
    errorText = u"No output path was specified for the expert diagnostics report.";
    return false;
  }
  std::u16string text;
  // The null test has to come first, since the second operand dereferences the results. Missing
  // results and an unknown format share one error text.
  if (!results || !FormatDSIGDiagnosticsReport(*results, format, text)) {
    errorText = u"Unable to create expert diagnostics report.";
    return false;
  }
  std::u16string folder;
  SplitPathFileAndFolder(outputPath, folder);
  // The tests run from left to right: with an empty folder part nothing is checked or created, and
  // an existing folder is not created again.
  if (!folder.empty() && !PathExists(folder) && !CreateFolderPath(folder)) {
    errorText = u"Error on creating folder " + folder;
    return false;
  }
  std::string reason;
  // The path and the text are converted separately: the path to the bytes of a file name, the
  // report to UTF-8, as its XML declaration and HTML meta element state.
  if (!platform::ReplaceFileContent(FileNameToBytes(outputPath), Utf16ToUtf8(text), reason)) {
    errorText = u"Error on writing " + std::u16string(outputPath) + u"\n" + Utf8ToUtf16(reason);
    return false;
  }
  return true;
}
