#include "batch/ResultLogXML.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include "foundation/FormatTime.h"
#include "foundation/LValidateResults.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PlainText.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "xml/XMLLibraryScope.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"

using namespace xercesc;

namespace {

const char16_t* TrueFalse(bool value) {
  return value ? u"true" : u"false";
}

// Findings without a log name of their own are written as "undefined".
const char16_t* FindingType(std::int32_t kind) {
  const char16_t* name = ValidateResultKindLogName(kind);
  return name ? name : u"undefined";
}

void SetText(DOMElement* element, const char16_t* name, std::u16string_view value) {
  element->setAttribute(name, ReplaceNonXMLCharacters(value).c_str());
}

DOMElement* AppendTextChild(DOMDocument* document, DOMElement* parent, const char16_t* name,
                            std::u16string_view text) {
  DOMElement* child = document->createElement(name);
  if (!text.empty())
    child->appendChild(document->createTextNode(ReplaceNonXMLCharacters(text).c_str()));
  parent->appendChild(child);
  return child;
}

// A CDATA section cannot hold "]]>": such a text goes into consecutive
// sections split inside it, which read back as the one text.
void AppendCDATA(DOMDocument* document, DOMElement* parent, const std::u16string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(u"]]>", start);
    const std::size_t cut = end == std::u16string::npos ? text.size() : end + 2;
    parent->appendChild(document->createCDATASection(text.substr(start, cut - start).c_str()));
    start = cut;
  }
}

DOMElement* BuildResultElement(DOMDocument* document, const LValidateResult& finding,
                               const LResultLogFileStyle& style) {
  DOMElement* result = document->createElement(u"result");
  result->setAttribute(u"type", FindingType(finding.kind));
  if (style.resultPathAttribute && !finding.file.empty()) SetText(result, u"path", finding.file);
  DOMElement* position = document->createElement(u"position");
  position->setAttribute(u"line", FormatText(u"%d", finding.line).c_str());
  position->setAttribute(u"col", FormatText(u"%d", finding.column).c_str());
  result->appendChild(position);
  // The log holds the description's plain text, not its HTML.
  DOMElement* description = document->createElement(u"description");
  AppendCDATA(document, description, ReplaceNonXMLCharacters(HTMLToPlainText(finding.description)));
  result->appendChild(description);
  if (!finding.xpath.empty()) AppendTextChild(document, result, u"xpath", finding.xpath);
  if (!finding.jsonpointerInstance.empty())
    AppendTextChild(document, result, style.instancePointerName, finding.jsonpointerInstance);
  if (!finding.jsonpointerSchema.empty())
    AppendTextChild(document, result, style.schemaPointerName, finding.jsonpointerSchema);
  return result;
}

// Whether the serialiser writes `text` as it is: characters XML allows that
// are no control characters, outside CDATA also no markup characters.
bool IsPlainLogText(std::u16string_view text, bool inCDATA) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF) return false;
    if (c >= 0xD800 && c <= 0xDFFF) {
      // Only a whole pair: a high surrogate followed by a low one.
      if (c > 0xDBFF || i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
        return false;
      ++i;
      continue;
    }
    if (inCDATA) {
      if (c == u'>' && i >= 2 && text[i - 1] == u']' && text[i - 2] == u']') return false;
    } else if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'') {
      return false;
    }
  }
  return true;
}

// Appends `text` in UTF-8 when IsPlainLogText holds for it; false otherwise,
// with part of it perhaps appended. Runs of ASCII are checked as they are
// copied, the rest by IsPlainLogText.
bool AppendPlainLogText(std::u16string_view text, bool inCDATA, std::string& out) {
  std::size_t ascii = 0;
  for (; ascii < text.size(); ++ascii) {
    const char16_t c = text[ascii];
    if (c < 0x20 || c >= 0x7F) break;
    if (inCDATA ? c == u'>' && ascii >= 2 && text[ascii - 1] == u']' && text[ascii - 2] == u']'
                : c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
      return false;
  }
  if (ascii < text.size() && !IsPlainLogText(text, inCDATA)) return false;
  const std::size_t at = out.size();
  out.resize(at + ascii);
  for (std::size_t i = 0; i < ascii; ++i) out[at + i] = static_cast<char>(text[i]);
  if (ascii < text.size()) AppendUtf16AsUtf8(text.substr(ascii), out);
  return true;
}

void AppendIndent(int level, std::string& out) {
  out.append(static_cast<std::size_t>(level > 0 ? level : 0) * 2, ' ');
}

// "<name>text</name>" on a line of its own; false when the text is not plain.
bool AppendTextLine(int level, std::u16string_view name, std::u16string_view text,
                    std::string& out) {
  AppendIndent(level, out);
  out += '<';
  AppendUtf16AsUtf8(name, out);
  out += '>';
  if (!AppendPlainLogText(text, false, out)) return false;
  out += "</";
  AppendUtf16AsUtf8(name, out);
  out += ">\n";
  return true;
}

// What the serializer writes around the "file" elements of a log.
constexpr std::string_view kLogHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>";
constexpr std::string_view kLogTail = "\n</log>\n";

}  // namespace

bool AppendPlainResultLogText(const LValidateResult& finding, const LResultLogFileStyle& style,
                              int level, std::string& out) {
  if (finding.line > INT32_MAX || finding.column > INT32_MAX) return false;
  // Written while checked: a text that is not plain takes back what was
  // written of the finding.
  const std::size_t start = out.size();
  const auto notPlain = [&] {
    out.resize(start);
    return false;
  };
  const bool withPath = style.resultPathAttribute && !finding.file.empty();
  // The serialiser writes attributes in the order of their names.
  AppendIndent(level, out);
  out += "<result";
  if (withPath) {
    out += " path=\"";
    if (!AppendPlainLogText(finding.file, false, out)) return notPlain();
    out += '"';
  }
  out += " type=\"";
  AppendUtf16AsUtf8(FindingType(finding.kind), out);
  out += "\">\n";
  AppendIndent(level + 1, out);
  out += "<position col=\"";
  out += std::to_string(finding.column);
  out += "\" line=\"";
  out += std::to_string(finding.line);
  out += "\"/>\n";
  AppendIndent(level + 1, out);
  if (finding.description.empty()) {
    out += "<description/>\n";
  } else {
    out += "<description><![CDATA[";
    // Only a description with a tag or a reference differs from its plain text.
    const bool markup = finding.description.find_first_of(u"<&") != std::u16string::npos;
    if (!AppendPlainLogText(markup ? HTMLToPlainText(finding.description) : finding.description,
                            true, out))
      return notPlain();
    out += "]]></description>\n";
  }
  if (!finding.xpath.empty() && !AppendTextLine(level + 1, u"xpath", finding.xpath, out))
    return notPlain();
  if (!finding.jsonpointerInstance.empty() &&
      !AppendTextLine(level + 1, style.instancePointerName, finding.jsonpointerInstance, out))
    return notPlain();
  if (!finding.jsonpointerSchema.empty() &&
      !AppendTextLine(level + 1, style.schemaPointerName, finding.jsonpointerSchema, out))
    return notPlain();
  AppendIndent(level, out);
  out += "</result>\n";
  return true;
}

bool AppendPlainResultLogFileText(const LValidateResults& results, const LResultLogFileStyle& style,
                                  int level, std::string& out) {
  const std::size_t start = out.size();
  const auto notPlain = [&] {
    out.resize(start);
    return false;
  };
  // The serialiser skips a text of white space alone and keeps line ends
  // pending after one that ends in it: such texts are left to it.
  const auto plainText = [](std::u16string_view text) {
    return text.empty() || (text.front() != u' ' && text.back() != u' ');
  };
  if (!plainText(results.general)) return false;
  // Files checked one after another mostly share their second: its text
  // is made once.
  thread_local std::int64_t lastTime = 0;
  thread_local bool lastIso = false;
  thread_local std::u16string lastText;
  std::u16string_view time;
  if (style.includeTime) {
    if (lastText.empty() || lastTime != results.time || lastIso != style.isoTime) {
      FormatTime(results.time, lastText, style.isoTime ? u"%Y-%m-%dT%H:%M:%S" : u"%c");
      lastTime = results.time;
      lastIso = style.isoTime;
    }
    time = lastText;
  }
  const auto flag = [&](const char* name, bool value) {
    out += ' ';
    out += name;
    out += value ? "=\"true\"" : "=\"false\"";
  };
  // Lines as the serialiser writes them at `level`, joined as its pieces
  // are: a line feed before the element and none after it.
  out += '\n';
  AppendIndent(level, out);
  // The serialiser writes attributes in the order of their names.
  out += "<file";
  flag("done", results.done);
  if (!results.wellFormedMode) flag("is_schema", results.isSchema);
  out += " path=\"";
  if (!AppendPlainLogText(results.path, false, out)) return notPlain();
  out += '"';
  if (!results.wellFormedMode) flag("schema_dtd_ref", results.schemaDtdRef);
  if (style.includeTime) {
    out += " time=\"";
    if (!AppendPlainLogText(time, false, out)) return notPlain();
    out += '"';
  }
  if (results.wellFormedMode) {
    flag("well_formed", results.wellFormed);
  } else {
    flag("valid", results.valid);
  }
  out += ">\n";
  if (results.general.empty()) {
    AppendIndent(level + 1, out);
    out += "<general/>\n";
  } else if (!AppendTextLine(level + 1, u"general", results.general, out)) {
    return notPlain();
  }
  if (style.includeFindings && results.GetCount() > 0) {
    AppendIndent(level + 1, out);
    const std::size_t open = out.size();
    out += "<results>\n";
    bool any = false;
    for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
      if (style.findingsLimit >= 0 && i >= static_cast<std::uint32_t>(style.findingsLimit)) break;
      const LValidateResultRef finding = results.GetAt(i);
      if (!finding) continue;
      if (!AppendPlainResultLogText(*finding, style, level + 2, out)) return notPlain();
      any = true;
    }
    if (any) {
      AppendIndent(level + 1, out);
      out += "</results>\n";
    } else {
      out.resize(open);
      out += "<results/>\n";
    }
  }
  AppendIndent(level, out);
  out += "</file>";
  return true;
}

DOMElement* BuildResultLogFileElement(DOMDocument* document, const LValidateResults& results,
                                      const LResultLogFileStyle& style) {
  if (!document) return nullptr;
  DOMElement* file = nullptr;
  try {
    file = document->createElement(u"file");
    SetText(file, u"path", results.path);
    file->setAttribute(u"done", TrueFalse(results.done));
    if (results.wellFormedMode) {
      file->setAttribute(u"well_formed", TrueFalse(results.wellFormed));
    } else {
      file->setAttribute(u"is_schema", TrueFalse(results.isSchema));
      file->setAttribute(u"schema_dtd_ref", TrueFalse(results.schemaDtdRef));
      file->setAttribute(u"valid", TrueFalse(results.valid));
    }
    if (style.includeTime) {
      std::u16string time;
      FormatTime(results.time, time, style.isoTime ? u"%Y-%m-%dT%H:%M:%S" : u"%c");
      file->setAttribute(u"time", time.c_str());
    }
    AppendTextChild(document, file, u"general", results.general);
    if (style.includeFindings && results.GetCount() > 0) {
      DOMElement* list = document->createElement(u"results");
      file->appendChild(list);
      for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
        if (style.findingsLimit >= 0 && i >= static_cast<std::uint32_t>(style.findingsLimit)) break;
        const LValidateResultRef finding = results.GetAt(i);
        if (!finding) continue;
        list->appendChild(BuildResultElement(document, *finding, style));
      }
    }
    return file;
  } catch (const DOMException&) {
    // What was built stays in the document's memory; the caller gets nothing.
    return nullptr;
  }
}

bool WriteResultLogText(std::span<const LValidateResults* const> sets,
                        const LResultLogFileStyle& style, std::string& text) {
  // Sets whose texts are all plain are written directly, the bytes that
  // serializing their document gives; any other log is built as one.
  text.clear();
  if (!sets.empty()) {
    text = kLogHead;
    bool plain = true;
    for (const LValidateResults* results : sets) {
      if (!results || !AppendPlainResultLogFileText(*results, style, 1, text)) {
        plain = false;
        break;
      }
    }
    if (plain) {
      text += kLogTail;
      return true;
    }
  }
  return WriteResultLogTextWithDOM(sets, style, text);
}

bool WriteResultLogTextWithDOM(std::span<const LValidateResults* const> sets,
                               const LResultLogFileStyle& style, std::string& text) {
  text.clear();
  LXMLLibraryOptions nested;
  nested.registerTranscoder = false;
  nested.installNetAccessor = false;
  nested.makeCatalog = false;
  nested.startSignatureLibrary = false;
  LXMLLibraryScope library;
  if (!library.Initialize(nested)) return false;
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  if (!implementation) return false;
  std::unique_ptr<DOMDocument, void (*)(DOMDocument*)> document(
      nullptr, [](DOMDocument* d) { d->release(); });
  // The library reports a lack of memory with its own exception; callers
  // know the standard one, which tells their user that memory ran out.
  try {
    try {
      document.reset(implementation->createDocument());
      DOMElement* log = document->createElement(u"log");
      document->appendChild(log);
      for (const LValidateResults* results : sets)
        if (DOMElement* file = BuildResultLogFileElement(document.get(), *results, style))
          log->appendChild(file);
    } catch (const DOMException&) {
      return false;
    }
    if (SerializeDOMNodeToUTF8(document.get(), text)) return true;
  } catch (const OutOfMemoryException&) {
    throw std::bad_alloc();
  }
  text.clear();
  return false;
}
