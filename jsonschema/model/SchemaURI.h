#pragma once
// Splitting and decoding of URIs and JSON Schema references, and the joining of
// a reference to the base it is resolved against.

#include <string>
#include <string_view>

// Splits `text` with the RFC 3986 (appendix B) expression: `scheme` without its
// colon; `base` the scheme with colon, "//" with the authority, the path and
// the query with its "?" (everything before "#"); `hasFragment` true when the
// text holds "#"; `fragment` the text after "#". A text that does not match
// (a line break in the fragment) leaves the outputs unchanged. False only when
// the regular expression machinery fails (including a hit match limit).
bool SplitURIWithRegex(std::u16string_view text, std::u16string& scheme, std::u16string& base,
                       bool& hasFragment, std::u16string& fragment);

// True when the text starts with a URI scheme (a scheme of two characters or
// more, so that a drive letter does not count).
bool HasURIScheme(std::u16string_view text);

// Joins `reference` to the folder part of `base` (everything up to and
// including its last separator) and turns backslashes into slashes. The root
// '/' of an absolute path and the "//" of a URL or network path are kept; only
// separators that the joining itself put in front are dropped. An absolute
// file path or a URL given as `reference` comes back as it is (with slashes).
std::u16string JoinReferenceToBase(std::u16string_view base, std::u16string_view reference);
