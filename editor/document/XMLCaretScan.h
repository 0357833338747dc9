#pragma once
// The open elements around a position of an XML text, found by a backward
// scan over the tags that the editing component's XML lexer styled, in time
// slices like the JSON scan; the parent path, the tag at the caret and the
// schema information text built from them.

#include <cstdint>
#include <string>

#include "editor/document/StyledTextReader.h"
#include "editor/document/XMLCaretContext.h"

// The XML lexer's styles the scans read.
inline constexpr int kXMLStyleTag = 1;
inline constexpr int kXMLStyleAttribute = 3;
inline constexpr int kXMLStyleDoubleString = 6;
inline constexpr int kXMLStyleOther = 8;
inline constexpr int kXMLStyleTagEnd = 11;

// Tag and attribute names longer than this many bytes are cut.
inline constexpr int kXMLLongestTagNameBytes = 510;

// Brings `context` up to date for `position` of a text at `contentVersion`
// (restarting it for another position or content) and runs one scan step of
// at most `budgetMs` (0: no limit). The schema half is the caller's.
void ComputeXMLCaretScan(const LStyledTextReader& text, LXMLCaretContext& context,
                         std::int32_t position, std::uint64_t contentVersion,
                         const LMillisecondClock& clock, int budgetMs);

// One backward scan step.
void ScanXMLAncestors(const LStyledTextReader& text, LXMLCaretContext& context, int budgetMs,
                      const LMillisecondClock& clock);

// Removes one matched start and end tag, or one empty-element tag, from the
// ends of the two lists; false when there is nothing to remove.
bool PopMatchedXMLTags(std::vector<LCaretPathEntry>& openElements,
                       std::vector<LCaretPathEntry>& pendingEndTags, bool nearestIsStart);

// The parent path of a complete scan: each open element from the outermost
// on as its tag characters (with '>' added when missing) and one space.
std::u16string BuildXMLParentPathText(const LXMLCaretContext& context);

// The tag the caret (or `position` when above 0) stands in, on its line.
struct LXMLTagAtCaret {
  std::u16string name;
  int nameOffset = -1;  // characters of the name before the position; -1 not in the name
  std::u16string attribute;
  int attributeOffset = 0;  // attribute characters before the position
  bool endTag = false;
};
bool GetXMLTagAtPosition(const LStyledTextReader& text, std::int64_t position, LXMLTagAtCaret& tag);

// The information text of the element of a context whose element
// information is valid: namespace and name, type, documentation, the
// enumeration (ten values a line), the patterns and, unless left out, the
// content model. Empty for a context without valid information.
void BuildXMLSchemaHoverText(const LXMLCaretContext& context, std::u16string& text,
                             bool withoutContentModel);
