#pragma once
// Writing an XML grid again so that everything the edits left alone keeps
// its bytes: the counterpart of the JSON text layout (json/JSONTextLayout.h)
// for the boxes of an XML grid. While the boxes stand for a text, the layout
// knows where each box's node stood in it and what the box held then; the
// writer copies the text of every name, value, attribute, tag and node that
// still holds what it was read with, and the white space between nodes that
// are still neighbours, and writes only what changed: a changed value in
// the quotes it had (escaped as it must be there), a new node in the
// indentation of its neighbours.
//
// Whether a box still holds what it was read with is told by a digest of
// its type, name and value taken when it was read, so the layout keeps no
// second copy of the document's texts. The walks keep their own stacks, so
// documents of any depth are safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class LGridBox;

// Where one box's node stood in the text (offsets in UTF-16 code units).
struct LXMLTextSpan {
  const void* parent = nullptr;  // the parent's data node when read
  std::int32_t index = 0;        // among the parent's nodes (attributes: among its attributes)
  std::int32_t start = 0;        // attributes: their name; else the node's "<" or text
  std::int32_t end = 0;          // just after the node (attributes: after the closing quote)
  // Where the white space before the node starts (the end of the node
  // before it, or of the start tag); it belongs to the node.
  std::int32_t lead = 0;
  // Elements, the declaration and attributes: the end of the name ("<name",
  // "<?xml", "name").
  std::int32_t nameEnd = 0;
  // Attributes: inside the quotes. Elements without nodes in the grid: their
  // content, which is their value. Text: the text without the line breaks
  // the grid does not show at its ends.
  std::int32_t valueStart = 0;
  std::int32_t valueEnd = 0;
  // Elements and the declaration: where the close of the start tag starts
  // (the blanks before ">", "/>" or "?>"), and the content between the tags.
  std::int32_t tagClose = 0;
  std::int32_t contentStart = 0;
  std::int32_t contentEnd = 0;
  // Elements and the document: their nodes when read.
  std::int32_t childCount = 0;
  std::int32_t firstChildStart = 0;
  std::int32_t lastChildEnd = 0;
  std::uint64_t nameDigest = 0;
  std::uint64_t valueDigest = 0;
  std::int32_t type = 0;
  char16_t quote = u'"';
  bool empty = false;  // written "<name/>"
};

class LXMLTextLayout {
public:
  // Walks `text` along the boxes built from it. False, with nothing kept,
  // when the two do not agree (boxes of no bytes in the text, such as the
  // attributes a DTD defaults).
  bool Record(std::u16string_view text, LGridBox* root);
  void Clear();
  bool Empty() const { return spans_.empty(); }
  // Appends the boxes' XML text to `out`; `text` is the text recorded.
  void Write(std::u16string_view text, LGridBox* root, std::u16string& out) const;

private:
  const LXMLTextSpan* Find(const void* node) const {
    auto found = spans_.find(node);
    return found == spans_.end() ? nullptr : &found->second;
  }
  void InferStyle(std::u16string_view text);

  std::unordered_map<const void*, LXMLTextSpan> spans_;
  std::u16string newline_ = u"\n";
  std::u16string unit_ = u"\t";
  // No white space between any two nodes of the text.
  bool compact_ = false;
};
