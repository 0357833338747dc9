/*
 * Walks backwards from the caret over bytes and lexer styles to find the elements open around it,
 * cancelling start tags against the end tags already met. The walk can be cut into time slices:
 * ComputeXMLCaretScan chooses between continuing and starting afresh, ScanXMLAncestors runs one
 * slice, and the context carries the position and both tag lists to the next. Separate helpers
 * turn the context into path and hover text, or read the one tag at a position within its line.
 */
#include "editor/document/XMLCaretScan.h"

#include <algorithm>

#include "foundation/StringConvert.h"

namespace {

constexpr int kClockEveryCharacters = 64;

bool IsTagStyle(int style) {
  return style == kXMLStyleTag || style == kXMLStyleTagEnd;
}

// A run of `style` ending at `p`, read backwards into `name` (bytes, last
// first); `p` ends before the run.
void CollectRun(const LStyledTextReader& text, std::int64_t& p, int style, LCaretPathName& name) {
  for (; p >= 0 && text.StyleAt(p) == style; --p)
    name.characters.push_back(static_cast<unsigned char>(text.CharAt(p)));
}

// A tag's name bytes in reading order without '<', '/' and '>'.
std::string BareTagName(const LCaretPathEntry& entry) {
  // Dropping the slash as well makes a start tag and its end tag compare equal; the comparison is
  // by byte, so letter case counts.
  std::string name;
  for (auto c = entry.tagName.characters.rbegin(); c != entry.tagName.characters.rend(); ++c)
    if (*c != '<' && *c != '/' && *c != '>') name += static_cast<char>(*c);
  return name;
}

bool IsEmptyElementTag(const LCaretPathEntry& entry) {
  // Last first: the tag's end comes first.
  for (std::uint32_t c : entry.tagName.characters) {
    if (c == '>') continue;
    // For an empty element "br" the stored order is '>', '/', 'r', 'b', '<', so the first
    // character after '>' decides. The size test keeps a bare '<' and '/' from counting as one.
    return c == '/' && entry.tagName.characters.size() > 2;
  }
  return false;
}

// The bytes of `line` from `from` on while they have `style`, at most the
// longest name.
std::string ForwardRun(const LStyledTextReader& text, std::int64_t from, std::int64_t lineEnd,
                       int style) {
  std::string bytes;
  for (std::int64_t p = from; p < lineEnd && text.StyleAt(p) == style; ++p) {
    if (static_cast<int>(bytes.size()) >= kXMLLongestTagNameBytes) break;
    bytes += text.CharAt(p);
  }
  return bytes;
}

}  // namespace

void ComputeXMLCaretScan(const LStyledTextReader& text, LXMLCaretContext& context,
                         std::int32_t position, std::uint64_t contentVersion,
                         const LMillisecondClock& clock, int budgetMs) {
  const auto now = static_cast<std::uint32_t>(clock());
  // Same caret and same text version: the lists and scanPosition of the previous slice stay valid
  // and the scan goes on from there. A change of either makes them meaningless, so everything is
  // cleared.
  if (context.caretPosition == position && context.contentVersion == contentVersion) {
    context.lastScanTick = now;
  } else {
    context.Clear();
    context.caretPosition = position;
    context.scanPosition = position;
    context.contentVersion = contentVersion;
    context.scanStartTick = context.lastScanTick = now;
  }
  ScanXMLAncestors(text, context, budgetMs, clock);
  if (context.scanPosition < 1) context.scanComplete = true;
}

void ScanXMLAncestors(const LStyledTextReader& text, LXMLCaretContext& context, int budgetMs,
                      const LMillisecondClock& clock) {
  std::int64_t p = context.scanPosition;
  if (p <= 0) return;
  const bool firstStep = context.caretPosition == p;
  if (firstStep) {
    // Inside a tag name the scan starts at the name's end.
    const std::int64_t lineEnd = text.LineEndPosition(text.LineFromPosition(p));
    const std::int64_t start = p;
    while (p <= lineEnd && text.StyleAt(p) == kXMLStyleTag && text.CharAt(p) != '>' &&
           text.CharAt(p) != '<')
      ++p;
    // True only if the loop moved, so a caret directly on '>' or '<' does not count as inside a
    // name.
    context.inTagName = p != start;
  }
  // A budget of 0 or less means no time limit, and the clock is then not read here.
  const std::uint64_t stepStart = budgetMs > 0 ? clock() : 0;
  int tagCounter = 0;
  int sinceClock = 0;
  while (p >= 0) {
    if (IsTagStyle(text.StyleAt(p))) {
      const std::int64_t tagEnd = p;
      LCaretPathEntry entry;
      bool firstStyleSet = false;
      // Reads one tag from its end back to '<'. Attribute values and names go to their own lists,
      // and only bytes in a tag style enter tagName, so a tag "a" with attributes still leaves
      // just '>', 'a', '<'.
      while (p >= 0) {
        if (text.StyleAt(p) == kXMLStyleDoubleString) {
          CollectRun(text, p, kXMLStyleDoubleString, entry.attributeValues.emplace_back());
          if (p < 0) break;
        }
        if (text.StyleAt(p) == kXMLStyleAttribute) {
          CollectRun(text, p, kXMLStyleAttribute, entry.attributeNames.emplace_back());
          if (p < 0) break;
        }
        const int style = text.StyleAt(p);
        const char c = text.CharAt(p);
        if (IsTagStyle(style)) {
          entry.tagName.characters.push_back(static_cast<unsigned char>(c));
          if (!firstStyleSet) {
            entry.lexerStyle = static_cast<std::uint64_t>(style);
            firstStyleSet = true;
          }
        }
        --p;
        if (c == '<' && IsTagStyle(style)) break;
      }
      const auto& characters = entry.tagName.characters;
      // The bytes are stored last first, so a tag read to its beginning has '<' at the back, and
      // the character before that tells an end tag by its '/'. A run that never reached '<' is
      // dropped.
      if (characters.size() > 2 && characters.back() == '<') {
        entry.sequence = ++tagCounter;
        const bool endTag = characters[characters.size() - 2] == '/';
        if (endTag) {
          // Going backwards, an end tag is met before its start tag and waits here. With a, b and
          // the end of b before the caret, the end of b waits, b cancels it, and a remains open.
          context.pendingEndTags.push_back(std::move(entry));
        } else {
          context.openElements.push_back(std::move(entry));
          // The nearest tag is kept as the innermost element only when the
          // position lies inside it (an empty-element tag after the caret's
          // position is closed like any other).
          if (firstStep && tagCounter == 1 && tagEnd >= context.caretPosition)
            context.nearestTagIsStartTag = true;
        }
        // Repeated until nothing more cancels, so both lists hold only unmatched tags before the
        // walk goes on.
        while (PopMatchedXMLTags(context.openElements, context.pendingEndTags,
                                 context.nearestTagIsStartTag)) {
        }
      }
    } else {
      --p;
    }
    // The check stands outside the tag loop, so a slice never ends in the middle of a tag, whose
    // half-read entry would be lost. A whole tag counts as one step towards the 64.
    if (budgetMs > 0 && ++sinceClock >= kClockEveryCharacters) {
      sinceClock = 0;
      if (clock() - stepStart >= static_cast<std::uint64_t>(budgetMs)) break;
    }
  }
  // Becomes -1 when the walk passes the first byte, which ComputeXMLCaretScan takes as complete.
  context.scanPosition = static_cast<std::int32_t>(p);
}

bool PopMatchedXMLTags(std::vector<LCaretPathEntry>& openElements,
                       std::vector<LCaretPathEntry>& pendingEndTags, bool nearestIsStart) {
  // When the nearest tag holds the caret, the last remaining element is that tag and must not be
  // cancelled, even if it is an empty-element tag.
  if (openElements.empty() || (openElements.size() == 1 && nearestIsStart)) return false;
  if (IsEmptyElementTag(openElements.back())) {
    openElements.pop_back();
    return true;
  }
  if (pendingEndTags.empty()) return false;
  // The backs of both lists are the tags met most recently, which is what pairs nested tags
  // correctly. Differing names leave both lists untouched and end the caller's loop.
  if (BareTagName(openElements.back()) != BareTagName(pendingEndTags.back())) return false;
  openElements.pop_back();
  pendingEndTags.pop_back();
  return true;
}

std::u16string BuildXMLParentPathText(const LXMLCaretContext& context) {
  std::u16string text;
  // The list is innermost first, so it is read in reverse to put the outermost element at the
  // start of the path.
  for (auto entry = context.openElements.rbegin(); entry != context.openElements.rend(); ++entry) {
    std::u16string tag = entry->tagName.ToText();
    if (tag.empty() || tag.back() != u'>') tag += u'>';
    text += tag;
    text += u' ';
  }
  return text;
}

bool GetXMLTagAtPosition(const LStyledTextReader& text, std::int64_t start, LXMLTagAtCaret& tag) {
  tag = LXMLTagAtCaret();
  if (start < 0) return false;
  const std::int64_t line = text.LineFromPosition(start);
  const std::int64_t lineStart = text.PositionFromLine(line);
  const std::int64_t lineEnd = text.LineEndPosition(line);
  std::int64_t p = start;
  // A position just behind the last byte of an attribute name still counts as being on it. The
  // attribute is filled in before the tag is looked for, so it can be set even when the result is
  // false.
  if (text.StyleAt(start) == kXMLStyleAttribute ||
      (start > 0 && text.StyleAt(start - 1) == kXMLStyleAttribute)) {
    std::int64_t first = start;
    while (first > lineStart && text.StyleAt(first - 1) == kXMLStyleAttribute) --first;
    tag.attributeOffset = static_cast<int>(start - first);
    tag.attribute = Utf8ToUtf16(ForwardRun(text, first, lineEnd, kXMLStyleAttribute));
    --p;
  }
  // The search stays on the line of the position; a tag that begins on an earlier line is not
  // found.
  for (; p >= lineStart; --p) {
    if (text.StyleAt(p) != kXMLStyleTag) continue;
    const char c = text.CharAt(p);
    if (c == '>') {
      if (p < start) return false;  // the position lies after a tag
      continue;
    }
    std::int64_t open = p;
    while (open > lineStart && text.CharAt(open) != '<' && text.StyleAt(open - 1) == kXMLStyleTag)
      --open;
    if (text.CharAt(open) != '<') return false;
    // With '<' at 10 and the position at 13 inside "item", the offset is 2. It is -1 when the
    // tag-styled byte found is further back than the one just before the position, as from within
    // the attributes.
    tag.nameOffset = p == start || p == start - 1 ? static_cast<int>(p - open - 1) : -1;
    std::string name = ForwardRun(text, open + 1, lineEnd, kXMLStyleTag);
    tag.endTag = !name.empty() && name.front() == '/';
    if (tag.endTag) name.erase(0, 1);
    tag.name = Utf8ToUtf16(name);
    return true;
  }
  return false;
}

void BuildXMLSchemaHoverText(const LXMLCaretContext& context, std::u16string& text,
                             bool withoutContentModel) {
  text.clear();
  // The text is already cleared here, so without valid element information the caller gets an
  // empty text, not an old one.
  if (!context.elementInfoValid) return;
  const LXMLElementInfo& info = context.element;
  if (!info.namespaceURI.empty()) text += info.namespaceURI + u":";
  text += info.name + u"\n";
  text += info.typeName.empty() ? u"\n" : info.typeName + u"\n\n";
  if (!info.documentation.empty()) text += info.documentation + u"\n\n";
  if (!info.enumeration.empty()) {
    text += u"Enumeration:\n";
    for (std::size_t i = 0; i < info.enumeration.size(); ++i) {
      text += info.enumeration[i] + u", ";
      // Breaks the line after every tenth value: of 12 values, two stand on the second line.
      if ((i + 1) % 10 == 0) text += u"\n";
    }
    while (!text.empty() && (text.back() == u',' || text.back() == u' ')) text.pop_back();
  }
  if (!info.patterns.empty()) {
    text += u"Pattern:\n";
    for (const std::u16string& pattern : info.patterns) text += pattern + u"\n";
  }
  if (!withoutContentModel && !info.contentModel.empty())
    text += u"Content model:\n" + info.contentModel + u"\n";
}
