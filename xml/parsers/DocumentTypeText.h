#pragma once
// The document type declaration of an XML document as its source wrote it
// (internal subset included), for writers that rewrite the document and must
// keep the entities it declares.

#include <string>
#include <string_view>

// The "<!DOCTYPE ... >" of `text`, from "<!DOCTYPE" to its closing ">",
// when it comes before the root element after the XML declaration,
// comments and processing instructions; empty when there is none or it does
// not end.
std::u16string FindDocumentTypeDeclaration(std::u16string_view text);

// The same for the file at `path`, read in the encoding its byte-order mark
// or XML declaration names; only the head of the file is read.
std::u16string ReadDocumentTypeDeclaration(std::u16string_view path);
