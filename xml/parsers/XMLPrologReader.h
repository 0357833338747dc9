#pragma once
// A quick reading of what LXMLInfoReader's progressive pass learns, straight
// from a document's bytes: the XML declaration, the comments and blanks
// before the root, and the root's start tag with its attributes.
//
// It reads only the plain form most documents have: ASCII text (after an
// optional UTF-8 byte-order mark) up to the end of the root's start tag, an
// XML declaration of version 1.0 in UTF-8, ISO-8859-1 or US-ASCII, no
// DOCTYPE, no processing instruction, no reference in an attribute value, and
// names whose prefixes the root declares itself. As the library decodes
// ahead of what it reads, the first 128 KB must decode, and an empty root
// may be followed by blanks only. Everything else, and every fault, is left
// to the library's pass, which says the last word on it.

#include <string_view>

class LXMLInfo;

// True with `info` filled as the library's progressive pass over the same
// bytes fills it (and would succeed); false, with `info` cleared, when the
// bytes hold anything this reading leaves to that pass.
bool ReadXMLInfoFromPrologBytes(std::string_view bytes, LXMLInfo& info);
