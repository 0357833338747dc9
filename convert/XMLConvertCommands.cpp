#include "convert/XMLConvertCommands.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <xercesc/framework/XMLBuffer.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/TextFormat.h"
#include "json/JSONEventParser.h"
#include "xml/parsers/DocumentTypeText.h"
#include "xml/parsers/LQuorriXMLScanner.h"
#include "xml/parsers/LSAXParser.h"
#include "xml/parsers/XMLParseSafety.h"
#include "xml/validators/LXercesValidationInputSource.h"

using namespace xercesc;

namespace {

void AddError(LXercesValidateResults& results, std::u16string_view text) {
  auto finding = std::make_unique<LXercesValidateResult>();
  finding->kind = kValidateResultError;
  finding->SetDescription(text);
  results.AddFinding(std::move(finding));
}

// Runs the parse and judges it. The library's out-of-memory exception is
// passed on; every other exception makes the result false, with a finding
// unless the error handler has reported it already.
bool RunParse(SAX2XMLReaderImpl& reader, const LStringInputSource* source, std::u16string_view path,
              LXercesValidateResults& results) {
  const std::u16string name(path);
  results.path = name;
  results.wellFormedMode = true;
  reader.setErrorHandler(&results.saxHandler);
  bool ran = false;
  try {
    if (source) {
      LXercesValidationInputSource input(*source, name);
      reader.parse(input);
    } else {
      reader.parse(name.c_str());
    }
    ran = true;
  } catch (const OutOfMemoryException&) {
    throw;
  } catch (const SAXParseException&) {
    // Reported by the error handler, which ends the parse on an expansion bomb.
  } catch (const XMLException& exception) {
    AddError(results, exception.getMessage() ? exception.getMessage() : u"");
  } catch (const std::bad_alloc&) {
    AddError(results, u"Out of memory.");
  } catch (...) {
    AddError(results, u"Unexpected exception during parsing.");
  }
  const bool ok = ran && results.GetErrorCount() == 0;
  results.wellFormed = ok;
  results.done = ran;
  return ok;
}

// The deepest nesting of objects and arrays in the JSON text of `output`.
// Every piece of text lies whole inside one chunk, so chunks hold whole code
// units.
std::uint32_t JSONTextNestingDepth(const LMemChunkBuffer& output) {
  std::uint32_t depth = 0;
  std::uint32_t deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const auto& chunk : output.GetChunks()) {
    if (!chunk || !chunk->data) continue;
    const std::size_t units = chunk->used / sizeof(char16_t);
    for (std::size_t i = 0; i < units; ++i) {
      char16_t c;
      std::memcpy(&c, chunk->data.get() + i * sizeof(char16_t), sizeof c);
      if (inString) {
        if (escaped)
          escaped = false;
        else if (c == u'\\')
          escaped = true;
        else if (c == u'"')
          inString = false;
      } else if (c == u'"') {
        inString = true;
      } else if (c == u'{' || c == u'[') {
        deepest = std::max(deepest, ++depth);
      } else if ((c == u'}' || c == u']') && depth > 0) {
        --depth;
      }
    }
  }
  return deepest;
}

}  // namespace

bool ConvertXMLToJSON(const LStringInputSource* source, std::u16string_view path,
                      LMemChunkBuffer& output, std::unique_ptr<LXercesValidateResults>& results,
                      const LXML2JSONSettings& settings, LXML2JSONCallbacks* callbacks) {
  std::unique_ptr<LSAXParser> reader;
  std::unique_ptr<LXML2JSON_SAXDocumentHandler> handler;
  try {
    reader = std::make_unique<LSAXParser>();
    handler =
        std::make_unique<LXML2JSON_SAXDocumentHandler>(output, settings, reader.get(), callbacks);
    reader->setContentHandler(handler.get());
    reader->setDTDHandler(handler.get());
    SetReadOnlyFeatures(*reader);
    results = std::make_unique<LXercesValidateResults>();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const OutOfMemoryException&) {
    return false;
  }
  const bool ok = RunParse(*reader, source, path, *results);
  // The reader goes first: it refers to the handler until it is gone.
  reader.reset();
  if (!ok) return false;
  // A JSON reader takes no deeper text: such an output could not be read back.
  // An element level opens at most two objects or arrays (the array of a
  // run or the object around a member inside an array, and its own), so
  // only the text of a document that deep is looked at.
  const std::uint64_t mostDepth = 2 * static_cast<std::uint64_t>(handler->GetDeepestLevel()) + 1;
  if (mostDepth > kJSONMaxNestingDepth && JSONTextNestingDepth(output) > kJSONMaxNestingDepth) {
    AddError(*results, FormatText(u"The JSON of this document would nest objects and arrays "
                                  u"deeper than %d levels, more than a JSON reader accepts.",
                                  static_cast<int>(kJSONMaxNestingDepth)));
    output.Clear();
    return false;
  }
  return true;
}

bool PrettyPrintXMLWithSAX(const LStringInputSource* source, std::u16string_view path,
                           LMemChunkBuffer& output,
                           std::unique_ptr<LXercesValidateResults>& results,
                           const LXML2PrettyPrintSettings& settings,
                           LXML2PrettyPrintCallbacks* callbacks) {
  std::unique_ptr<LSAXParser> reader;
  std::unique_ptr<LXML2PrettyPrint_SAXDocumentHandler> handler;
  std::unique_ptr<LXML2PrettyPrintAdvDocHandler> forwarder;
  try {
    reader = std::make_unique<LSAXParser>();
    // References reach the printer as written: the scanner expands none.
    ReplaceSAX2ReaderScanner(*reader);
    handler = std::make_unique<LXML2PrettyPrint_SAXDocumentHandler>(output, settings, reader.get(),
                                                                    callbacks);
    forwarder = std::make_unique<LXML2PrettyPrintAdvDocHandler>(handler.get());
    reader->installAdvDocHandler(forwarder.get());
    reader->setContentHandler(handler.get());
    reader->setDTDHandler(handler.get());
    SetReadOnlyFeatures(*reader);
    results = std::make_unique<LXercesValidateResults>();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const OutOfMemoryException&) {
    return false;
  }
  // The printer writes its own declaration and no document type, except
  // where the references it writes back as written need it: references to
  // entities other than the predefined ones, and character references where
  // attribute-list declarations may give attributes a type that normalizes
  // their values.
  std::size_t markupBefore = 0;
  const std::u16string doctype = source
                                     ? FindDocumentTypeDeclaration(source->GetText(), &markupBefore)
                                     : ReadDocumentTypeDeclaration(path, &markupBefore);
  if (!doctype.empty()) {
    const LReferencesFound found =
        source ? FindReferences(source->GetText()) : FindFileReferences(path);
    if (found.declaredEntities ||
        (found.characters && doctype.find(u"<!ATTLIST") != std::u16string::npos))
      handler->SetDocumentTypeDeclaration(doctype, markupBefore);
  }
  const bool ok = RunParse(*reader, source, path, *results);
  reader.reset();
  return ok;
}
