#pragma once
// Builds grid boxes from a JSON node tree or an XML DOM. Both builders walk
// with their own stack, take boxes from the grid (its pool) and follow one
// rule for large documents: once more than 5,000 boxes exist, every further
// box below the top level starts collapsed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMNode.hpp>

class LGridBox;
class LGridViewBase;
class LJSONNode;

// Offered each member name met while building (the grid's name suggestions).
using LGridNameSink = std::function<void(const std::u16string&)>;

// Boxes built after this many start collapsed below the top level.
inline constexpr std::uint64_t kGridCollapseAfterBoxes = 5000;
// Builds of more boxes free their trees in the background.
inline constexpr std::uint64_t kGridFreeInBackgroundBoxes = 150000;

// One box per node of `node`'s subtree. The boxes own the nodes: each node's
// child list is emptied as its children get boxes. With an empty `slot` the
// first box becomes the top of the new tree and is stored there; else it is
// appended to the slot's box. With `lazy` a box that starts collapsed gets
// no boxes for its children: its node keeps them (LGridBox::pendingChildren)
// until BuildPendingGridBoxes; their names are offered at once all the same.
void BuildGridBoxesFromJSON(LJSONNode* node, LGridBox*& slot, LGridViewBase& grid,
                            std::uint64_t& count, const LGridNameSink* names = nullptr,
                            bool lazy = false);
// Boxes for the children that the node of `box` still holds, built as a
// whole build would have made them (collapsed, their children waiting).
void BuildPendingGridBoxes(LGridBox& box, LGridViewBase& grid);

// One box per node of `node`'s subtree, each with an XML accessor of its own;
// text made only of white space makes no box, and an element whose only child
// is a text keeps the text as its own value.
void BuildGridBoxesFromXML(const xercesc::DOMNode* node, LGridBox*& slot, LGridViewBase& grid,
                           std::uint64_t& count);

// A box of kind `boxKind` with a new owned XML accessor of `type`, `name` and
// `value`, appended to `parent` when it is set.
LGridBox* AddXMLAccessorBox(LGridViewBase& grid, LGridBox* parent, int boxKind, int type,
                            std::u16string_view name, std::u16string_view value);
void AddXMLAttributeBox(LGridViewBase& grid, LGridBox* box, std::u16string_view name,
                        std::u16string_view value);
// The declaration box "xml" with version 1.0 and encoding UTF-8.
LGridBox* CreateXMLDeclarationBox(LGridViewBase& grid);

// The whole tree of an XML text: a root box with the declaration box (when the
// text has a declaration) and the document's children. Null when the text is
// not well-formed XML; external entities and DTDs are never read.
LGridBox* BuildXMLGridFromText(std::u16string_view text, LGridViewBase& grid, std::uint64_t& count);
// The tree of a JSON text (a root box of the document node); null when the
// text is not well-formed JSON.
LGridBox* BuildJSONGridFromText(std::u16string_view text, LGridViewBase& grid, std::uint64_t& count,
                                const LGridNameSink* names = nullptr, bool lazy = false);
