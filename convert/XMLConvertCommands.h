#pragma once
// The XML conversion services: XML to JSON and the SAX pretty print. Each sets
// up an XML reader around its handler, runs it over a text in memory or a
// file and collects the parser's findings. Neither fetches or opens anything
// the document refers to (external DTDs, external entities), and an entity
// expansion bomb ends the parse with a finding.

#include <memory>
#include <string_view>

#include "convert/LXML2JSON_SAXDocumentHandler.h"
#include "convert/LXML2PrettyPrint_SAXDocumentHandler.h"
#include "foundation/LMemChunkBuffer.h"
#include "xml/validators/LXercesValidateResults.h"

class LStringInputSource;

// Converts the text of `source` (null: the file at `path`; with a source,
// `path` names the document) into JSON text in `output`. `results` receives
// a new results record with the parser's findings. True when the parse ran to
// its end without an error and the JSON nests no deeper than a JSON reader
// accepts (kJSONMaxNestingDepth); a deeper one is an error finding, and
// `output` is left empty.
bool ConvertXMLToJSON(const LStringInputSource* source, std::u16string_view path,
                      LMemChunkBuffer& output, std::unique_ptr<LXercesValidateResults>& results,
                      const LXML2JSONSettings& settings, LXML2JSONCallbacks* callbacks);

// Pretty-prints the text of `source` (null: the file at `path`) into
// `output`, leaving entity and character references as written and keeping
// the source's document type declaration. Same conventions as above.
bool PrettyPrintXMLWithSAX(const LStringInputSource* source, std::u16string_view path,
                           LMemChunkBuffer& output,
                           std::unique_ptr<LXercesValidateResults>& results,
                           const LXML2PrettyPrintSettings& settings,
                           LXML2PrettyPrintCallbacks* callbacks);
