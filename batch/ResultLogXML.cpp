#include "batch/ResultLogXML.h"

#include <memory>
#include <new>
#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include "foundation/FormatTime.h"
#include "foundation/LValidateResults.h"
#include "foundation/MarkupEscape.h"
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
  DOMElement* description = document->createElement(u"description");
  AppendCDATA(document, description, ReplaceNonXMLCharacters(finding.description));
  result->appendChild(description);
  if (!finding.xpath.empty()) AppendTextChild(document, result, u"xpath", finding.xpath);
  if (!finding.jsonpointerInstance.empty())
    AppendTextChild(document, result, style.instancePointerName, finding.jsonpointerInstance);
  if (!finding.jsonpointerSchema.empty())
    AppendTextChild(document, result, style.schemaPointerName, finding.jsonpointerSchema);
  return result;
}

}  // namespace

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
  text.clear();
  LXMLLibraryOptions nested;
  nested.registerTranscoder = false;
  nested.installNetAccessor = false;
  nested.makeCatalog = false;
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
