/*
 * Turns a tree of grid boxes into XML text indented with tabs, one tab per depth. Both
 * WriteGridAsXML overloads run the same walk, which keeps its own stack of frames and appends to
 * one string: one overload leaves the result there, the other moves it to a chunk buffer whenever
 * it grows large. Names, kinds and values come through small accessors that accept a box without
 * data, so the walk needs no null checks of its own.
 */
#include "grid/docview/GridXMLWriter.h"

#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/MarkupEscape.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"
#include "grid/engine/LGridBox.h"

// A box without data reports kXMLTypeNotSet, which matches none of the kinds the walk writes, so
// it adds no markup.
int XMLBoxKind(const LGridBox* box) {
  LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
  return data ? data->GetKind() : kXMLTypeNotSet;
}

std::u16string XMLBoxName(const LGridBox* box) {
  LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
  return data ? data->GetName() : std::u16string();
}

std::u16string XMLBoxValue(const LGridBox* box) {
  std::u16string value;
  if (LJSON_XMLGridBoxDataAccessorInterface* data = box->Data()) data->GetValueText(value);
  return value;
}

namespace {

std::u16string Escaped(std::u16string text) {
  EscapeXMLText(text);
  return text;
}

// Text of nothing but blanks gives an empty string: `end` reaches 0 and the second loop never
// runs.
std::u16string TrimmedSpace(const std::u16string& text) {
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  size_t end = text.size();
  while (end > 0 && space(text[end - 1])) --end;
  size_t start = 0;
  while (start < end && space(text[start])) ++start;
  return text.substr(start, end - start);
}

// Attributes are left out because they go into the start tag, not between the tags.
bool Written(const LGridBox* child) {
  return child->Data() && XMLBoxKind(child) != kXMLTypeAttribute;
}

// `flush` may empty `out`, so the walk only appends and never looks back at what it wrote. An
// element's frame is visited once for each child written and once more to close it; its fields
// carry the state between visits.
template <class Flush>
void WriteXMLText(LGridBox* top, int topDepth, int topParentKind, std::u16string& out,
                  Flush flush) {
  struct Frame {
    LGridBox* box;
    int depth;
    int parentKind;
    size_t next;
    bool wroteChild;
    bool lastWasElement;
    bool opened;
  };
  std::vector<Frame> stack{{top, topDepth, topParentKind, 0, false, false, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    LGridBox* box = frame.box;
    const std::u16string prefix(static_cast<size_t>(frame.depth), u'\t');
    const int type = XMLBoxKind(box);
    if (box->kind == kGridBoxRoot) {
      if (frame.next >= box->children.size()) {
        stack.pop_back();
        continue;
      }
      if (frame.next > 0) out += u'\n';
      LGridBox* child = box->children[frame.next++];
      // Children keep the root's depth, since the root has no tag of its own to indent under.
      stack.push_back({child, frame.depth, kGridBoxRoot, 0, false, false, false});
      continue;
    }
    if (box->kind == kGridBoxValue) {
      const std::u16string value = XMLBoxValue(box);
      switch (type) {
        case kXMLTypeText:
          // No indentation here or for CDATA: white space added next to character data would
          // become part of it.
          out += Escaped(value);
          break;
        case kXMLTypeInstruction:
          out += prefix + u"<?" + XMLBoxName(box) + u" " + value + u"?>";
          break;
        case kXMLTypeComment:
          // Trimming first keeps the padding at one space a side, however often a comment is read
          // and written again.
          out += prefix + u"<!-- " + TrimmedSpace(value) + u" -->";
          break;
        case kXMLTypeCDATA:
          out += u"<![CDATA[" + SplitCDATAContent(value) + u"]]>";
          break;
        case kXMLTypeDocumentType:
          out += u"<!DOCTYPE " + XMLBoxName(box) + (value.empty() ? u"" : u" " + value) + u">";
          break;
        case kXMLTypeNotation:
          out += u"<!NOTATION " + XMLBoxName(box) + (value.empty() ? u"" : u" " + value) + u">";
          break;
        default:
          break;
      }
      stack.pop_back();
      // The limit is 65536 code units, tested only after a value box or an element closed here, so
      // `out` can grow past it in between.
      if (out.size() > (1u << 16)) flush();
      continue;
    }
    if (box->kind == kGridBoxObject && type == kXMLTypeDeclaration) {
      out += u"<?xml";
      WriteXMLAttributes(box, out);
      out += u"?>";
      stack.pop_back();
      continue;
    }
    if (box->kind != kGridBoxObject || type != kXMLTypeElement) {
      stack.pop_back();
      continue;
    }
    if (!frame.opened) {
      frame.opened = true;
      {
        if (frame.parentKind != kGridBoxRoot) out += prefix;
        out += u"<" + XMLBoxName(box);
        WriteXMLAttributes(box, out);
        if (!box->HasChildren()) {
          const std::u16string value = XMLBoxValue(box);
          if (value.empty())
            out += u"/>";
          else
            out += u">" + Escaped(value) + u"</" + XMLBoxName(box) + u">";
          stack.pop_back();
          continue;
        }
      }
    }
    // The next child that is written.
    while (frame.next < box->children.size() && !Written(box->children[frame.next])) ++frame.next;
    if (frame.next < box->children.size()) {
      LGridBox* child = box->children[frame.next++];
      const int childType = XMLBoxKind(child);
      const bool ownLine = childType == kXMLTypeElement || childType == kXMLTypeComment ||
                           childType == kXMLTypeInstruction;
      // The start tag stays open until a child to write turns up, because only then is it known
      // not to end in "/>".
      if (!frame.wroteChild) out += u'>';
      if (frame.wroteChild || ownLine) out += u'\n';
      frame.wroteChild = true;
      frame.lastWasElement = childType == kXMLTypeElement;
      const int depth = frame.depth + 1;
      // Growing the stack can move its frames and leave `frame` dangling, so `depth` is worked out
      // first and the loop starts over right after.
      stack.push_back({child, depth, kGridBoxObject, 0, false, false, false});
      continue;
    }
    if (frame.wroteChild) {
      // The end tag gets its own line only after an element; after text a line break would change
      // the content.
      if (frame.lastWasElement) out += u"\n" + prefix;
      out += u"</" + XMLBoxName(box) + u">";
    } else {
      out += u"/>";
    }
    stack.pop_back();
    if (out.size() > (1u << 16)) flush();
  }
}

}  // namespace

// "a]]>b" becomes "a]]]]><![CDATA[>b": the cut falls between "]]" and ">", and a reader joining
// both sections gets the original text back.
std::u16string SplitCDATAContent(const std::u16string& text) {
  std::u16string result;
  size_t from = 0;
  for (size_t at = text.find(u"]]>"); at != std::u16string::npos; at = text.find(u"]]>", from)) {
    // "]]" ends one section, ">" starts the next.
    result += text.substr(from, at + 2 - from);
    result += u"]]><![CDATA[";
    from = at + 2;
  }
  result += text.substr(from);
  return result;
}

// A single "-" at the end passes, as the writer puts a space between the text and "-->".
bool IsValidXMLCommentText(const std::u16string& text) {
  return text.find(u"--") == std::u16string::npos;
}

bool IsValidXMLInstructionData(const std::u16string& text) {
  return text.find(u"?>") == std::u16string::npos;
}

void WriteXMLAttributes(LGridBox* box, std::u16string& out) {
  if (!box) return;
  for (LGridBox* child : box->children) {
    if (!child->Data() || XMLBoxKind(child) != kXMLTypeAttribute) continue;
    out += u" " + XMLBoxName(child) + u"=\"" + Escaped(XMLBoxValue(child)) + u"\"";
  }
}

void WriteGridAsXML(LGridBox* box, std::u16string& out, int depth, int parentKind) {
  if (!box) return;
  WriteXMLText(box, depth, parentKind, out, [] {});
}

void WriteGridAsXML(LGridBox* box, LMemChunkBuffer& buffer, int depth, int parentKind) {
  if (!box) return;
  std::u16string out;
  WriteXMLText(box, depth, parentKind, out, [&] {
    buffer.AppendString(out);
    out.clear();
  });
  // Writes what gathered since the last flush; for small trees that is the whole text.
  if (!out.empty()) buffer.AppendString(out);
}
