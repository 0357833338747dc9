#pragma once
// The result log as XML: the "file" element of one result set, shared by the
// batch log writer, the editor's report document and the console's small
// logs, which differ only in the choices below; and the one writer of a
// whole small log.

#include <span>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

class LValidateResult;
class LValidateResults;

struct LResultLogFileStyle {
  bool includeTime = true;
  bool isoTime = false;  // "%Y-%m-%dT%H:%M:%S" instead of "%c"
  bool includeFindings = true;
  int findingsLimit = -1;  // most "result" elements; negative = all
  // A "path" attribute on each "result" that names a file.
  bool resultPathAttribute = true;
  // Names of the elements holding a finding's JSON Pointers.
  const char16_t* instancePointerName = u"jsonpointer_instance";
  const char16_t* schemaPointerName = u"jsonpointer_schema";
};

// The unattached "file" element of `results`; null when `document` is null or
// the element cannot be built. Every text is made safe for XML first (see
// ReplaceNonXMLCharacters); the serializer escapes markup characters. A
// finding's description is written as its plain text (HTMLToPlainText).
xercesc::DOMElement* BuildResultLogFileElement(xercesc::DOMDocument* document,
                                               const LValidateResults& results,
                                               const LResultLogFileStyle& style);

// Appends the text that the serialiser of a whole log writes for the
// "result" element of `finding` at nesting `level` (two blanks of indent per
// level, each line ending in a line feed), without building the element,
// when that text is plain: its pointers, XPath and path need no escaping
// (printable characters other than & < > " '), its description has no
// control character and no "]]>", and no text holds a character that XML
// forbids. False, with `out` unchanged, otherwise; the element then has to be
// built (BuildResultLogFileElement).
bool AppendPlainResultLogText(const LValidateResult& finding, const LResultLogFileStyle& style,
                              int level, std::string& out);

// Appends the text that SerializeDOMNodeToUTF8AtLevel gives for the "file"
// element of `results` at `level` (a line feed and the indent before it,
// nothing after it), without building the element, when its texts are plain
// as AppendPlainResultLogText requires and its general text neither starts
// nor ends with a blank. False, with `out` unchanged, otherwise.
bool AppendPlainResultLogFileText(const LValidateResults& results, const LResultLogFileStyle& style,
                                  int level, std::string& out);

// A whole result log as text: a "log" element holding the "file" element of
// each set of `sets`, serialised as UTF-8 XML. The console's small logs and
// the Results pane's copy as XML write it. It starts the XML library for the
// time it needs it when the program has not (the library counts its
// initialisations). False, with `text` empty, when the log cannot be built.
bool WriteResultLogText(std::span<const LValidateResults* const> sets,
                        const LResultLogFileStyle& style, std::string& text);
// The same log, always built as a document and serialised. WriteResultLogText
// writes the sets whose texts are all plain (AppendPlainResultLogFileText)
// directly, the same bytes; this is the road for the others, and what that
// writing is checked against.
bool WriteResultLogTextWithDOM(std::span<const LValidateResults* const> sets,
                               const LResultLogFileStyle& style, std::string& text);
