#pragma once
// Where the caret of an XML document stands: the open elements around it,
// innermost first (from the text view's backward tag scan or from the grid's
// box tree), and, once those are known, what the document's schema or DTD
// says of the element there: its own information, the child elements its
// content model allows and the attributes it may carry. The records are
// plain values; nothing in them points into the grammar pool.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/DocumentRecords.h"

// A name or value met by a scanner: its characters in reverse text order,
// each the UTF-8 bytes of one character packed into 32 bits, and a text form
// that is used instead when it is not empty.
struct LCaretPathName {
  std::vector<std::uint32_t> characters;
  std::u16string text;

  // The text form, or the characters read back into text.
  std::u16string ToText() const;
};

// One open element (or, during a scan, one end tag not yet matched).
struct LCaretPathEntry {
  std::int32_t sequence = 0;  // the tag's number within the step that found it
  std::int32_t second = 0;
  LCaretPathName tagName;
  std::uint64_t lexerStyle = 0;
  // Index-aligned; the scanner puts the tag's last attribute first.
  std::vector<LCaretPathName> attributeNames;
  std::vector<LCaretPathName> attributeValues;
};

// The tag name of an open element: its text form, else its characters
// without '<', '>' and '/'.
std::u16string CaretPathNameToTagName(const LCaretPathName& name);

struct LXMLAttributeInfo : LXMLElementInfoBase {
  std::u16string name;
  bool required = false;
  std::vector<std::u16string> enumerationValues;
};

struct LXMLCaretContext {
  std::int32_t caretPosition = -1;
  std::int32_t scanPosition = 0;
  bool inTagName = false;
  bool nearestTagIsStartTag = false;
  std::uint64_t contentVersion = 0;
  std::uint32_t scanStartTick = 0;
  std::uint32_t lastScanTick = 0;
  bool scanComplete = false;
  bool elementInfoValid = false;
  std::vector<LCaretPathEntry> openElements;
  std::vector<LCaretPathEntry> pendingEndTags;
  // Namespace text to prefix, from the "xmlns" attributes of the open
  // elements; an empty prefix is a default namespace declaration.
  std::map<std::u16string, std::u16string> namespacePrefixes;
  LXMLElementInfo element;
  // Compositor of the model group that holds the child elements: 1 sequence,
  // 2 choice, 3 all; -1 when unknown.
  std::int32_t compositor = -1;
  std::vector<LXMLElementInfo> childElements;
  std::u16string grammarLocation;
  std::vector<LXMLAttributeInfo> attributes;

  // Back to the empty context (every list, map and text cleared).
  void Clear() { *this = LXMLCaretContext(); }
};
