#pragma once
// The document type declaration of an XML document as its source wrote it
// (internal subset included), for writers that rewrite the document and must
// keep the entities it declares.

#include <cstddef>
#include <string>
#include <string_view>

// The "<!DOCTYPE ... >" of `text`, from "<!DOCTYPE" to its closing ">",
// when it comes before the root element after the XML declaration,
// comments and processing instructions; empty when there is none or it does
// not end. `markupBefore`, when given, receives the number of comments and
// processing instructions before it.
std::u16string FindDocumentTypeDeclaration(std::u16string_view text,
                                           std::size_t* markupBefore = nullptr);

// The same for the file at `path`, read in the encoding its byte-order mark
// or XML declaration names; only the head of the file is read.
std::u16string ReadDocumentTypeDeclaration(std::u16string_view path,
                                           std::size_t* markupBefore = nullptr);

// The references a text holds, as far as a rewrite that writes them back
// as written needs the document type declaration for them: references to
// entities other than the five predefined ones need their declarations, and
// character references in attribute values are normalized by the types the
// attribute-list declarations give. Such a reference inside a comment, a
// CDATA section or a declaration counts as well: a text that holds one only
// keeps a declaration it could have done without.
struct LReferencesFound {
  bool declaredEntities = false;  // "&name;", the predefined names aside
  bool characters = false;        // "&#...;"
};
LReferencesFound FindReferences(std::u16string_view text);

// The same for the file at `path`, read block by block: its byte-order mark
// or its first bytes tell 16-bit code units from 8-bit ones. Both found when
// the file cannot be read, so that a caller keeps what it would otherwise
// drop.
LReferencesFound FindFileReferences(std::u16string_view path);
