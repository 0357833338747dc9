#include "grid/docview/GridXMLLayout.h"

#include <functional>
#include <vector>

#include "foundation/MarkupEscape.h"
#include "foundation/MarkupReferences.h"
#include "grid/docview/GridXMLWriter.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"
#include "grid/engine/LGridBox.h"

namespace {

using Text = std::u16string_view;

const void* NodeOf(const LGridBox* box) {
  return box->Data();
}

std::uint64_t Digest(Text text) {
  return std::hash<Text>{}(text);
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsBreak(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\r';
}

bool AllBlank(Text text) {
  for (char16_t c : text)
    if (!IsBlank(c)) return false;
  return true;
}

bool StartsAt(Text text, size_t at, Text what) {
  return text.substr(at, what.size()) == what;
}

// The nodes of a box that are written between its tags (not its attributes).
std::vector<LGridBox*> ContentOf(const LGridBox* box) {
  std::vector<LGridBox*> nodes;
  for (LGridBox* child : box->children)
    if (child->Data() && XMLBoxKind(child) != kXMLTypeAttribute) nodes.push_back(child);
  return nodes;
}

std::vector<LGridBox*> AttributesOf(const LGridBox* box) {
  std::vector<LGridBox*> attributes;
  for (LGridBox* child : box->children)
    if (child->Data() && XMLBoxKind(child) == kXMLTypeAttribute) attributes.push_back(child);
  return attributes;
}

// The first reference to an entity a DTD declares in `text` from `at` (the
// grid shows it as a node of its own), or npos; the five predefined
// entities and character references are part of the text.
size_t FindDeclaredReference(Text text, size_t at, size_t end) {
  for (at = text.find(u'&', at); at < end; at = text.find(u'&', at + 1)) {
    char16_t c = 0;
    if (MarkupEntityAt(text, at, c) > 0 || StartsAt(text, at, u"&#")) continue;
    return at;
  }
  return Text::npos;
}

// The end of a name from `at`.
size_t NameEnd(Text text, size_t at) {
  while (at < text.size() && !IsBlank(text[at]) && text[at] != u'=' && text[at] != u'/' &&
         text[at] != u'>' && text[at] != u'?' && text[at] != u'<')
    ++at;
  return at;
}

// Just after the "DOCTYPE" declaration starting at `at`: its quoted texts,
// internal subset, comments and instructions may hold ">".
size_t DoctypeEnd(Text text, size_t at) {
  int depth = 0;
  for (at += 9; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (c == u'"' || c == u'\'') {
      at = text.find(c, at + 1);
    } else if (StartsAt(text, at, u"<!--")) {
      at = text.find(u"-->", at + 4);
      if (at != Text::npos) at += 2;
    } else if (StartsAt(text, at, u"<?")) {
      at = text.find(u"?>", at + 2);
      if (at != Text::npos) ++at;
    } else if (c == u'[') {
      ++depth;
    } else if (c == u']') {
      --depth;
    } else if (c == u'>' && depth == 0) {
      return at + 1;
    }
    if (at == Text::npos) return Text::npos;
  }
  return Text::npos;
}

// Character data escaped for element content.
void AppendEscapedText(std::u16string& out, Text value) {
  for (char16_t c : value) {
    if (c == u'&' || c == u'<' || c == u'>')
      out += MarkupEntity(c, MarkupDialect::XML);
    else if (c == u'\r')
      out += u"&#13;";
    else
      out += c;
  }
}

// An attribute value escaped for its quotes; line breaks and tabs as
// references, which the value's normalisation keeps.
void AppendEscapedAttribute(std::u16string& out, Text value, char16_t quote) {
  for (char16_t c : value) {
    if (c == u'&' || c == u'<' || c == quote)
      out += MarkupEntity(c, MarkupDialect::XML);
    else if (c == u'\t')
      out += u"&#9;";
    else if (c == u'\n')
      out += u"&#10;";
    else if (c == u'\r')
      out += u"&#13;";
    else
      out += c;
  }
}

// The blanks that start the line `at` is on, when only blanks stand before
// it there.
bool LineIndent(Text text, size_t at, std::u16string& indent) {
  size_t from = at;
  while (from > 0 && (text[from - 1] == u' ' || text[from - 1] == u'\t')) --from;
  if (from > 0 && text[from - 1] != u'\n') return false;
  indent.assign(text.substr(from, at - from));
  return true;
}

}  // namespace

void LXMLTextLayout::Clear() {
  spans_.clear();
  newline_ = u"\n";
  unit_ = u"\t";
  compact_ = false;
}

bool LXMLTextLayout::Record(Text text, LGridBox* root) {
  Clear();
  if (!root || root->kind != kGridBoxRoot || !NodeOf(root)) return false;
  struct Frame {
    LGridBox* box;
    const void* node;
    std::vector<LGridBox*> nodes;
    size_t next;
  };
  auto fail = [this] {
    Clear();
    return false;
  };
  bool sawGap = false;
  // A byte order mark stays with the white space before the first node.
  size_t at = !text.empty() && text[0] == u'\uFEFF' ? 1 : 0;
  {
    LXMLTextSpan& document = spans_[NodeOf(root)];
    document.end = static_cast<std::int32_t>(text.size());
    document.contentStart = 0;
    document.contentEnd = document.end;
    document.type = kXMLTypeNotSet;
  }
  std::vector<Frame> stack;
  stack.push_back({root, NodeOf(root), ContentOf(root), 0});
  auto i32 = [](size_t value) { return static_cast<std::int32_t>(value); };
  // A node read: its parent's first and last node.
  auto childRead = [&](const void* parent, const LXMLTextSpan& span) {
    LXMLTextSpan& parentSpan = spans_[parent];
    if (span.index == 0) parentSpan.firstChildStart = span.start;
    parentSpan.childCount = span.index + 1;
    parentSpan.lastChildEnd = span.end;
  };
  // The attributes of a start tag (or of the declaration) from `at`, each
  // matched to the attribute box of its name; `at` ends before the close.
  auto readAttributes = [&](LGridBox* box, size_t& position) {
    std::vector<LGridBox*> attributes = AttributesOf(box);
    std::vector<bool> matched(attributes.size(), false);
    std::int32_t index = 0;
    for (;;) {
      const size_t lead = position;
      while (position < text.size() && IsBlank(text[position])) ++position;
      if (position >= text.size()) return false;
      if (text[position] == u'>' || text[position] == u'/' || text[position] == u'?') {
        position = lead;
        break;
      }
      const size_t nameStart = position;
      const size_t nameEnd = NameEnd(text, position);
      if (nameEnd == nameStart) return false;
      position = nameEnd;
      while (position < text.size() && IsBlank(text[position])) ++position;
      if (position >= text.size() || text[position] != u'=') return false;
      ++position;
      while (position < text.size() && IsBlank(text[position])) ++position;
      if (position >= text.size() || (text[position] != u'"' && text[position] != u'\''))
        return false;
      const char16_t quote = text[position];
      const size_t valueStart = position + 1;
      const size_t valueEnd = text.find(quote, valueStart);
      if (valueEnd == Text::npos) return false;
      position = valueEnd + 1;
      const Text name = text.substr(nameStart, nameEnd - nameStart);
      size_t found = 0;
      while (found < attributes.size() && (matched[found] || XMLBoxName(attributes[found]) != name))
        ++found;
      if (found == attributes.size()) return false;
      matched[found] = true;
      LXMLTextSpan span;
      span.parent = NodeOf(box);
      span.index = index++;
      span.lead = i32(lead);
      span.start = i32(nameStart);
      span.nameEnd = i32(nameEnd);
      span.valueStart = i32(valueStart);
      span.valueEnd = i32(valueEnd);
      span.end = i32(position);
      span.quote = quote;
      span.type = kXMLTypeAttribute;
      span.nameDigest = Digest(XMLBoxName(attributes[found]));
      span.valueDigest = Digest(XMLBoxValue(attributes[found]));
      spans_[NodeOf(attributes[found])] = span;
    }
    // An attribute the text does not hold (a DTD's default) has no bytes.
    for (bool done : matched)
      if (!done) return false;
    return true;
  };
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const bool atDocument = frame.box == root;
    // White space between nodes has no box: it is the lead of the next.
    const size_t lead = at;
    size_t runEnd = text.find(u'<', at);
    if (runEnd == Text::npos) runEnd = text.size();
    const size_t reference = FindDeclaredReference(text, at, runEnd);
    if (reference != Text::npos) runEnd = reference;
    if (runEnd > at && AllBlank(text.substr(at, runEnd - at))) {
      sawGap = true;
      at = runEnd;
    }
    if (at == text.size()) {
      if (!atDocument || frame.next != frame.nodes.size()) return fail();
      stack.pop_back();
      continue;
    }
    if (StartsAt(text, at, u"</")) {
      // The end tag of the frame's element.
      if (atDocument || frame.next != frame.nodes.size()) return fail();
      const size_t close = text.find(u'>', at);
      if (close == Text::npos) return fail();
      LXMLTextSpan& span = spans_[frame.node];
      span.contentEnd = i32(at);
      span.end = i32(close + 1);
      at = close + 1;
      const void* parent = span.parent;
      const LXMLTextSpan done = span;
      stack.pop_back();
      childRead(parent, done);
      continue;
    }
    if (frame.next >= frame.nodes.size()) return fail();
    LGridBox* box = frame.nodes[frame.next];
    const void* parent = frame.node;
    LXMLTextSpan span;
    span.parent = parent;
    span.index = i32(frame.next++);
    span.lead = i32(lead);
    span.start = i32(at);
    span.type = XMLBoxKind(box);
    span.nameDigest = Digest(XMLBoxName(box));
    span.valueDigest = Digest(XMLBoxValue(box));
    auto leaf = [&](int type, size_t end) {
      if (span.type != type || end == Text::npos) return false;
      span.end = i32(end);
      at = end;
      spans_[NodeOf(box)] = span;
      childRead(parent, span);
      return true;
    };
    if (StartsAt(text, at, u"<!--")) {
      const size_t end = text.find(u"-->", at + 4);
      if (!leaf(kXMLTypeComment, end == Text::npos ? end : end + 3)) return fail();
      continue;
    }
    if (StartsAt(text, at, u"<![CDATA[")) {
      const size_t end = text.find(u"]]>", at + 9);
      if (!leaf(kXMLTypeCDATA, end == Text::npos ? end : end + 3)) return fail();
      continue;
    }
    if (StartsAt(text, at, u"<!DOCTYPE")) {
      if (!leaf(kXMLTypeDocumentType, DoctypeEnd(text, at))) return fail();
      continue;
    }
    if (StartsAt(text, at, u"<?")) {
      const size_t targetEnd = NameEnd(text, at + 2);
      if (atDocument && text.substr(at + 2, targetEnd - at - 2) == u"xml") {
        if (span.type != kXMLTypeDeclaration) return fail();
        span.nameEnd = i32(targetEnd);
        size_t position = targetEnd;
        if (!readAttributes(box, position)) return fail();
        span.tagClose = i32(position);
        while (position < text.size() && IsBlank(text[position])) ++position;
        if (!StartsAt(text, position, u"?>") || !leaf(kXMLTypeDeclaration, position + 2))
          return fail();
        continue;
      }
      const size_t end = text.find(u"?>", at + 2);
      if (!leaf(kXMLTypeInstruction, end == Text::npos ? end : end + 2)) return fail();
      continue;
    }
    if (text[at] == u'<') {
      if (span.type != kXMLTypeElement) return fail();
      span.nameEnd = i32(NameEnd(text, at + 1));
      size_t position = static_cast<size_t>(span.nameEnd);
      if (!readAttributes(box, position)) return fail();
      span.tagClose = i32(position);
      while (position < text.size() && IsBlank(text[position])) ++position;
      const std::vector<LGridBox*> nodes = ContentOf(box);
      if (StartsAt(text, position, u"/>")) {
        if (!nodes.empty()) return fail();
        span.empty = true;
        span.contentStart = span.contentEnd = i32(position + 2);
        if (!leaf(kXMLTypeElement, position + 2)) return fail();
        continue;
      }
      if (position >= text.size() || text[position] != u'>') return fail();
      span.contentStart = i32(position + 1);
      at = position + 1;
      if (!nodes.empty()) {
        spans_[NodeOf(box)] = span;
        // `frame` may move when the stack grows.
        stack.push_back({box, NodeOf(box), nodes, 0});
        continue;
      }
      // No nodes in the grid: the content is one text, the element's value.
      const size_t contentEnd = text.find(u'<', at);
      if (contentEnd == Text::npos || !StartsAt(text, contentEnd, u"</")) return fail();
      if (FindDeclaredReference(text, at, contentEnd) != Text::npos) return fail();
      const size_t close = text.find(u'>', contentEnd);
      if (close == Text::npos) return fail();
      span.valueStart = span.contentStart;
      span.valueEnd = span.contentEnd = i32(contentEnd);
      if (!leaf(kXMLTypeElement, close + 1)) return fail();
      continue;
    }
    if (reference == at) {
      const size_t end = text.find(u';', at);
      if (!leaf(kXMLTypeEntityReference, end == Text::npos ? end : end + 1)) return fail();
      continue;
    }
    // Character data up to the next markup or declared reference.
    size_t valueStart = at;
    size_t valueEnd = runEnd;
    while (valueStart < valueEnd && IsBreak(text[valueStart])) ++valueStart;
    while (valueEnd > valueStart && IsBreak(text[valueEnd - 1])) --valueEnd;
    span.valueStart = i32(valueStart);
    span.valueEnd = i32(valueEnd);
    if (!leaf(kXMLTypeText, runEnd)) return fail();
  }
  compact_ = !sawGap;
  InferStyle(text);
  return true;
}

void LXMLTextLayout::InferStyle(Text text) {
  const size_t lineFeed = text.find(u'\n');
  if (lineFeed != Text::npos && lineFeed > 0 && text[lineFeed - 1] == u'\r') newline_ = u"\r\n";
  // The indentation unit: that of the first element in the text whose first
  // node starts a line deeper than the element's own line.
  std::int32_t first = -1;
  for (const auto& [node, span] : spans_) {
    (void)node;
    if (span.type != kXMLTypeElement || span.childCount == 0 || span.empty) continue;
    if (first >= 0 && span.start > first) continue;
    const Text gap = text.substr(span.contentStart, span.firstChildStart - span.contentStart);
    const size_t lastBreak = gap.rfind(u'\n');
    if (lastBreak == Text::npos || !AllBlank(gap)) continue;
    std::u16string own;
    if (!LineIndent(text, static_cast<size_t>(span.start), own)) continue;
    const Text inner = gap.substr(lastBreak + 1);
    if (inner.size() <= own.size() || inner.substr(0, own.size()) != own) continue;
    unit_.assign(inner.substr(own.size()));
    first = span.start;
  }
}

void LXMLTextLayout::Write(Text text, LGridBox* root, std::u16string& out) const {
  auto copy = [&](std::int32_t from, std::int32_t to) {
    if (to > from) out.append(text.substr(from, to - from));
  };
  // The span of a box that still has the type it was read with.
  auto spanOf = [this](const LGridBox* box) -> const LXMLTextSpan* {
    const LXMLTextSpan* span = Find(NodeOf(box));
    return span && span->type == XMLBoxKind(box) ? span : nullptr;
  };
  auto sameName = [](const LXMLTextSpan* span, const LGridBox* box) {
    return span && span->nameDigest == Digest(XMLBoxName(box));
  };
  auto sameValue = [](const LXMLTextSpan* span, const LGridBox* box) {
    return span && span->valueDigest == Digest(XMLBoxValue(box));
  };
  auto ownLine = [](int type) {
    return type == kXMLTypeElement || type == kXMLTypeComment || type == kXMLTypeInstruction ||
           type == kXMLTypeDocumentType || type == kXMLTypeDeclaration;
  };
  // "<name" and the attributes of an element or of the declaration.
  auto writeTagStart = [&](const LGridBox* box, const LXMLTextSpan* span, Text fresh) {
    if (sameName(span, box))
      copy(span->start, span->nameEnd);
    else
      out.append(fresh);
    for (const LGridBox* attribute : AttributesOf(box)) {
      const LXMLTextSpan* read = spanOf(attribute);
      if (read && read->parent != NodeOf(box)) read = nullptr;
      if (read)
        copy(read->lead, read->start);
      else
        out += u' ';
      if (sameName(read, attribute))
        copy(read->start, read->nameEnd);
      else
        out += XMLBoxName(attribute);
      const char16_t quote = read ? read->quote : u'"';
      if (read)
        copy(read->nameEnd, read->valueStart);
      else
        (out += u'=') += quote;
      if (sameValue(read, attribute))
        copy(read->valueStart, read->valueEnd);
      else
        AppendEscapedAttribute(out, XMLBoxValue(attribute), quote);
      out += quote;
    }
  };
  auto writeEndTag = [&](const LGridBox* box, const LXMLTextSpan* span) {
    if (span && !span->empty && sameName(span, box))
      copy(span->contentEnd, span->end);
    else
      out += u"</" + XMLBoxName(box) + u">";
  };
  // A node that has no nodes of its own between tags.
  auto writeLeaf = [&](LGridBox* box) {
    const LXMLTextSpan* span = spanOf(box);
    if (span && sameName(span, box) && sameValue(span, box)) {
      copy(span->start, span->end);
      return;
    }
    if (XMLBoxKind(box) == kXMLTypeText) {
      // The line breaks around the text that the grid does not show stay.
      if (span) copy(span->start, span->valueStart);
      AppendEscapedText(out, XMLBoxValue(box));
      if (span) copy(span->valueEnd, span->end);
      return;
    }
    WriteGridAsXML(box, out, 0, kGridBoxObject);
  };

  struct Frame {
    const LGridBox* box;
    const LXMLTextSpan* span;
    std::vector<LGridBox*> nodes;
    size_t next;
    const LXMLTextSpan* previous;  // the last node written, when read under this box
    std::u16string ownIndent;
    std::u16string childIndent;
    // The white space before the last node written.
    std::u16string gap;
    bool haveGap;
    bool wroteOwnLine;
  };
  std::vector<Frame> stack;
  auto enter = [&](const LGridBox* box, const LXMLTextSpan* span, std::vector<LGridBox*> nodes,
                   const std::u16string& parentIndent) {
    Frame frame{box, span, std::move(nodes), 0, nullptr, {}, {}, {}, false, false};
    if (box != root) {
      if (!span || !LineIndent(text, static_cast<size_t>(span->start), frame.ownIndent))
        frame.ownIndent = parentIndent;
      frame.childIndent = frame.ownIndent + unit_;
      if (span && span->childCount > 0) {
        const Text gap =
            text.substr(span->contentStart, span->firstChildStart - span->contentStart);
        const size_t lastBreak = gap.rfind(u'\n');
        if (lastBreak != Text::npos && AllBlank(gap)) frame.childIndent = gap.substr(lastBreak + 1);
      }
    }
    stack.push_back(std::move(frame));
  };
  enter(root, Find(NodeOf(root)), ContentOf(root), {});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const bool atDocument = frame.box == root;
    const LXMLTextSpan* span = frame.span;
    if (frame.next == frame.nodes.size()) {
      // The white space before the end tag, or at the end of the text.
      if (span && frame.previous && frame.previous->index == span->childCount - 1)
        copy(frame.previous->end, span->contentEnd);
      else if (span && span->childCount > 0)
        copy(span->lastChildEnd, span->contentEnd);
      else if (frame.wroteOwnLine && !compact_ && !atDocument)
        out += newline_ + frame.ownIndent;
      if (!atDocument) writeEndTag(frame.box, span);
      stack.pop_back();
      continue;
    }
    const size_t index = frame.next++;
    LGridBox* box = frame.nodes[index];
    const int type = XMLBoxKind(box);
    const LXMLTextSpan* read = spanOf(box);
    const LXMLTextSpan* under = read && read->parent == NodeOf(frame.box) ? read : nullptr;
    // The white space before a node read here is the one it was read with;
    // a new node takes that of the node before it, else of the first node
    // read here, else the indentation of the box's nodes. Text is written
    // without any: white space would become part of it.
    if (under) {
      frame.gap.assign(text.substr(under->lead, under->start - under->lead));
      if (!frame.gap.empty() && frame.gap.front() == u'\uFEFF') frame.gap.erase(0, 1);
      copy(under->lead, under->start);
    } else if (type != kXMLTypeText && type != kXMLTypeCDATA) {
      if (!frame.haveGap) {
        if (span && span->childCount > 0) {
          frame.gap.assign(
              text.substr(span->contentStart, span->firstChildStart - span->contentStart));
          if (!frame.gap.empty() && frame.gap.front() == u'\uFEFF') frame.gap.erase(0, 1);
        } else if (!compact_ && !atDocument) {
          frame.gap = newline_ + frame.childIndent;
        }
      }
      out += frame.gap;
    }
    frame.haveGap = frame.haveGap || under || !frame.gap.empty();
    frame.previous = under;
    if (ownLine(type)) frame.wroteOwnLine = true;
    if (type == kXMLTypeDeclaration) {
      writeTagStart(box, read, u"<?xml");
      if (read)
        copy(read->tagClose, read->end);
      else
        out += u"?>";
      continue;
    }
    if (type != kXMLTypeElement || box->kind != kGridBoxObject) {
      writeLeaf(box);
      continue;
    }
    writeTagStart(box, read, u"<" + XMLBoxName(box));
    std::vector<LGridBox*> nodes = ContentOf(box);
    const std::u16string value = XMLBoxValue(box);
    if (nodes.empty() && value.empty() && (!read || read->empty)) {
      if (read)
        copy(read->tagClose, read->end);
      else
        out += u"/>";
      continue;
    }
    // The start tag's close; "/>" read becomes ">".
    if (read && !read->empty)
      copy(read->tagClose, read->contentStart);
    else if (read)
      copy(read->tagClose, read->end - 2), out += u'>';
    else
      out += u'>';
    if (nodes.empty()) {
      if (read && !read->empty && read->childCount == 0 && sameValue(read, box))
        copy(read->valueStart, read->valueEnd);
      else
        AppendEscapedText(out, value);
      writeEndTag(box, read);
      continue;
    }
    // `frame` may move when the stack grows.
    const std::u16string indent = frame.childIndent;
    enter(box, read, std::move(nodes), indent);
  }
}
