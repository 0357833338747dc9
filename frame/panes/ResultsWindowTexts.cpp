/*
 * Derives the results window's texts from result sets, paths and findings, without keeping any
 * state. The status of the run chooses the cell, title and empty-view texts, with a missing set
 * treated as a validation run. The preview joins markup with escaped plain text and turns line
 * feeds into breaks as its last step.
 */
#include "frame/panes/ResultsWindowTexts.h"

#include "foundation/LValidateResults.h"
#include "foundation/MarkupEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

std::size_t LastSeparator(std::u16string_view path) {
  return path.find_last_of(u"/\\");
}

std::u16string LineFeedsToBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops the carriage return of a CR LF pair, so that the pair gives one break; a lone carriage
    // return is kept.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (text[i] == u'\n') {
      out += u"<br/>";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::u16string ResultsFileStatusText(const LValidateResults& r) {
  switch (r.status) {
    case kValidateStatusValidation:
      // The order of the tests decides. Well-formedness mode answers first, then a finished run by
      // its validity.
      if (r.wellFormedMode) return r.wellFormed ? u"well-formed" : u"not well-formed";
      if (r.done) return r.valid ? u"valid" : u"not valid";
      // An unfinished run with findings gives "other errors". Without findings, a schema or DTD
      // reference, an external schema, a schema file or a run that could not start gives
      // "unknown"; only with none of these is it "no schema/DTD".
      if (r.schemaDtdRef || r.externalSchema || r.isSchema || r.couldNotRun || r.GetCount() > 0)
        return r.GetCount() > 0 ? u"other errors" : u"unknown";
      return u"no schema/DTD";
    case kValidateStatusSignatureVerification:
      if (!r.done) return u"no verification";
      return r.valid ? u"valid" : u"invalid";
    case kValidateStatusSigning:
      if (!r.done) return {};
      return r.valid ? u"signed" : u"not signed";
    case kValidateStatusConversion:
    case kValidateStatusJSONToCSV:
      if (!r.done) return u"no conversion";
      // Conversions are judged by their error count, not by the valid flag.
      return r.GetErrorCount() > 0 ? u"failed" : u"success";
    case kValidateStatusJSONPatch:
      if (!r.done) return {};
      return r.valid ? u"applied" : u"not applied";
    default:
      return {};
  }
}

const char16_t* ResultsCountColumnTitle(const LValidateResults* first) {
  switch (first ? first->status : kValidateStatusValidation) {
    case kValidateStatusSignatureVerification:
    case kValidateStatusConversion:
    case kValidateStatusSigning:
    case kValidateStatusJSONToCSV:
    case kValidateStatusJSONPatch:
      return u"Message count";
    default:
      return u"Error count";
  }
}

const char16_t* ResultsEmptyViewText(const LValidateResults* first) {
  switch (first ? first->status : kValidateStatusValidation) {
    case kValidateStatusSignatureVerification:
      return u"No signature verification result available.";
    case kValidateStatusSigning:
      return u"No signature signing result available.";
    case kValidateStatusConversion:
      return u"No JSON conversion result available.";
    case kValidateStatusJSONPatch:
      return u"No JSONPatch result available.";
    case kValidateStatusJSONToCSV:
      return u"No JSON to CSV conversion result available.";
    default:
      return u"No validation result available.";
  }
}

std::u16string ResultsFileRowText(std::u16string_view path, bool fullPaths) {
  if (fullPaths) return std::u16string(path);
  const std::size_t slash = LastSeparator(path);
  // Either separator counts, whichever comes last: "a/b\c.xml" gives "c.xml". A path ending in a
  // separator gives an empty text.
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string ResultsFilesRootText(const LValidateResults* first, bool fullPaths) {
  if (fullPaths) return u"Files";
  if (!first) return {};
  const std::size_t slash = LastSeparator(first->path);
  // The separator itself is left out, so "/a.xml" gives an empty text, just like a path without a
  // folder.
  return slash == std::u16string_view::npos ? std::u16string() : first->path.substr(0, slash);
}

std::u16string ResultsSourceLine(const LValidateResults& results, const LValidateResult& finding) {
  const auto it = results.sourceLines.find(finding.line);
  if (it == results.sourceLines.end()) return {};
  const std::u16string line = Utf8ToUtf16(it->second);
  // Spaces are not in the trimmed set, so indentation by spaces stays: a tab, a space, "<a/>" and
  // CR LF leave the space and "<a/>". A line of nothing but trimmed characters gives an empty
  // text.
  const std::size_t first = line.find_first_not_of(u"\t\r\n");
  if (first == std::u16string::npos) return {};
  const std::size_t last = line.find_last_not_of(u"\t\r\n");
  return line.substr(first, last - first + 1);
}

std::u16string ResultsPreviewMarkup(const LValidateResults& results, const LValidateResult* finding,
                                    long rowData, std::u16string_view colour) {
  std::u16string markup;
  if (rowData == -1) {
    // Without a summary the run's general message says what happened; like
    // validator output it is plain text, not markup.
    if (!results.summary.empty()) {
      // The summary is taken as markup and goes in unescaped, unlike the general message.
      markup = results.summary;
    } else if (!results.general.empty()) {
      markup = EscapeHTMLText(results.path + u": " + results.general);
    }
  } else if (rowData == -2) {
    markup =
        EscapeHTMLText(results.validatorOutput.empty() ? results.general : results.validatorOutput);
  } else if (finding) {
    finding->ToHTML(markup, colour);
  }
  // Breaks are put in after the escaping, which would otherwise turn their tags into visible text.
  return LineFeedsToBreaks(markup);
}

std::u16string HexColourText(int red, int green, int blue) {
  // The mask keeps each part to two digits: 255, 128, 0 gives "#ff8000", and 256 would give "00".
  return FormatText(u"#%02x%02x%02x", red & 0xFF, green & 0xFF, blue & 0xFF);
}
