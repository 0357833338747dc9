#pragma once
// Re-indents the text of an XML document: parses it into a DOM and writes the
// DOM back pretty-printed, keeping the document's own XML declaration.

#include <memory>
#include <string>
#include <string_view>

#include "xml/validators/LXercesValidateResults.h"

// Returns the parse's findings, or null when the parse raised an exception
// (`errorText` then says which) or the parser could not be made. `formatted`
// is written only when the document parsed without an error. Nothing the
// document refers to is fetched or opened; an entity expansion bomb ends the
// parse with a finding.
std::unique_ptr<LXercesValidateResults> FormatXMLDocument(std::u16string_view text,
                                                          std::u16string& formatted,
                                                          std::u16string& errorText);
