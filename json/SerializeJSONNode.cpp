#include "json/SerializeJSONNode.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace {

class TreeWriter {
public:
  TreeWriter(std::u16string& out, std::u16string_view indentUnit, bool noteRanges)
      : out_(out), indentUnit_(indentUnit), noteRanges_(noteRanges) {}

  void Write(LJSONNode* root, int depth) {
    Enter(root, depth);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.next < frame.node->children.size()) {
        LJSONNode* child = frame.node->children[frame.next++];
        if (!child) continue;
        bool isDocument = frame.node->kind == kJSONNodeKindDocument;
        if (!isDocument && frame.written++ > 0) out_ += u",\n";
        // Enter may grow the stack, which moves `frame`: take what it needs first.
        Enter(child, isDocument ? frame.depth : frame.depth + 1);
        continue;
      }
      LJSONNode* node = frame.node;
      if (node->kind == kJSONNodeKindObject || node->kind == kJSONNodeKindArray) {
        out_ += u'\n';
        Indent(frame.depth);
        out_ += node->kind == kJSONNodeKindObject ? u'}' : u']';
      }
      if (noteRanges_) node->SetOutputEnd(Position());
      stack_.pop_back();
    }
  }

private:
  struct Frame {
    LJSONNode* node;
    int depth;
    size_t next = 0;     // index of the next child to write
    size_t written = 0;  // children written so far
  };

  // Offsets are 32-bit; a text beyond that range pins them at the largest value.
  int32_t Position() const {
    constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(out_.size() < kMax ? out_.size() : kMax);
  }

  void Indent(int depth) {
    if (indentUnit_.empty()) return;  // deep trees written without indent stay linear
    for (int i = 0; i < depth; ++i) out_ += indentUnit_;
  }

  static bool HasChild(const LJSONNode* node) {
    for (const LJSONNode* child : node->children)
      if (child) return true;
    return false;
  }

  // Writes the node's opening text; objects, arrays and documents go on the
  // stack to have their children written, the others are finished at once.
  void Enter(LJSONNode* node, int depth) {
    if (noteRanges_) node->SetOutputStart(Position());
    if (node->kind == kJSONNodeKindDocument) {
      stack_.push_back({node, depth});
      return;
    }
    Indent(depth);
    if (node->parent && node->parent->kind == kJSONNodeKindObject) {
      out_ += u'"';
      out_ += node->name;
      out_ += u"\": ";
    }
    if ((node->kind == kJSONNodeKindObject || node->kind == kJSONNodeKindArray) &&
        !HasChild(node)) {
      out_ += node->kind == kJSONNodeKindObject ? u"{}" : u"[]";
      if (noteRanges_) node->SetOutputEnd(Position());
      return;
    }
    switch (node->kind) {
      case kJSONNodeKindObject:
        out_ += u"{\n";
        stack_.push_back({node, depth});
        return;
      case kJSONNodeKindArray:
        out_ += u"[\n";
        stack_.push_back({node, depth});
        return;
      case kJSONNodeKindValue: {
        const auto* value = static_cast<const LJSONNodeValue*>(node);
        if (value->valueSubtype == kJSONValueString) {
          out_ += u'"';
          out_ += value->valueText;
          out_ += u'"';
        } else {
          out_ += value->valueText;
        }
        break;
      }
      default:
        break;
    }
    if (noteRanges_) node->SetOutputEnd(Position());
  }

  std::u16string& out_;
  std::u16string_view indentUnit_;
  bool noteRanges_;
  std::vector<Frame> stack_;
};

}  // namespace

void SerializeJSONNode(LJSONNode* node, std::u16string& out, int depth,
                       std::u16string_view indentUnit, bool noteOutputRanges) {
  if (!node) return;
  TreeWriter(out, indentUnit, noteOutputRanges).Write(node, depth < 0 ? 0 : depth);
}
