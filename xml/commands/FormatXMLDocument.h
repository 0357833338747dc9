#pragma once
// Re-indents the text of an XML document, keeping the document's own XML
// declaration, its document type declaration as written, every reference as
// written, and mixed content and xml:space="preserve" content as they are.

#include <memory>
#include <string>
#include <string_view>

#include "xml/validators/LXercesValidateResults.h"

// Returns the parse's findings, or null when the parse raised an exception
// (`errorText` then says which) or the parser could not be made. `formatted`
// is written only when the document parsed without an error and the
// formatted text, read again, holds the same content but for the blank text
// between elements; otherwise the findings say why. Nothing the
// document refers to is fetched or opened; an entity expansion bomb ends the
// parse with a finding.
std::unique_ptr<LXercesValidateResults> FormatXMLDocument(std::u16string_view text,
                                                          std::u16string& formatted,
                                                          std::u16string& errorText);
