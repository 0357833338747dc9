#pragma once
// The one equality of JSON values that the patch "test" operation, "enum",
// "const" and "uniqueItems" share, and the canonical text that encodes it.
//
// Equality: same kind; numbers by their exact decimal value (1, 1.0, 1e0 and
// 10e-1 are equal, 0.0000001 and 0.0000002 are not, integers keep all their
// digits); strings and member names by their decoded characters ("\u0041"
// equals "A"); booleans and null by text; arrays item by item in order; object
// members without regard to their order.
//
// Canonical text: one entry per value of a JSON value (the value itself and
// every value inside it), each holding the value's JSON Pointer relative to
// the outermost value (names decoded), its kind and its canonical value, every
// variable part length-prefixed so that entries cannot run into each other.
// The entries are sorted and joined. Two values are equal exactly when their
// canonical texts are equal (for objects without duplicate member names).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class LJSONNode;

// The characters a JSON string text (escapes undecoded, no quotes) stands
// for: the two-character escapes and \uXXXX are decoded; a backslash that
// starts no valid escape is kept as written.
std::u16string DecodeJSONStringText(std::u16string_view escaped);
// True when both escaped texts stand for the same characters.
bool JSONStringTextsEqual(std::u16string_view a, std::u16string_view b);

// The canonical form of a number text: "0" for zero, otherwise an optional
// "-", the significant digits without leading or trailing zeros, "e" and the
// power of ten that the digits (read as a whole number) are multiplied by:
// 1.50 gives "15e-1", 100 gives "1e2", -0 gives "0". False, with `out`
// untouched, when the text is no decimal number (sign, digits, optional
// fraction, optional exponent; leading zeros are accepted).
bool MakeCanonicalJSONNumber(std::u16string_view text, std::u16string& out);
// True when both texts are numbers of the same value; two texts that are not
// both numbers are equal only when they are the same text.
bool JSONNumberTextsEqual(std::u16string_view a, std::u16string_view b);

// Value kinds as the path-tracking sinks report them (kJSONValueString ...
// kJSONValueArray of json/JSONNode.h); any other kind is kept apart by its
// number.
//
// Appends one canonical entry: `pointer` is an RFC 6901 pointer relative to
// the outermost value whose tokens are already decoded (escaped with ~0 and ~1
// only); `text` is the value text as the parser reports it (strings without
// quotes and with escapes undecoded, numbers as written).
// Appends "/" and one decoded token, with "~" and "/" escaped as ~0 and ~1.
void AppendCanonicalPointerToken(std::u16string& pointer, std::u16string_view token);
// Appends the kind and value part of an entry (what follows the pointer).
void AppendCanonicalJSONValue(std::u16string& out, int kind, std::u16string_view text);
void AppendCanonicalJSONEntry(std::u16string& out, std::u16string_view pointer, int kind,
                              std::u16string_view text);
// Joins entries made by AppendCanonicalJSONEntry (each one a separate string)
// in sorted order; the vector is sorted in place.
std::u16string JoinCanonicalJSONEntries(std::vector<std::u16string>& entries);

// The canonical text of a node's content (the node itself as the root: its own
// name is not part of it). Documents count as arrays of their children.
std::u16string MakeCanonicalJSONNodeText(const LJSONNode* node);

// The first pair of equal items of an array or document (LJSONNode::IsEqualTo):
// the smallest `first` that has an equal later item, and the smallest such
// `second`. False when all items differ. Linear in the items for items that
// differ: each is compared only with items of the same canonical hash.
bool FindFirstEqualItems(const LJSONNode* array, size_t& first, size_t& second);
