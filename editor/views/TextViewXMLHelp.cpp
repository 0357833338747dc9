// The text view's editing help for XML: the open elements at the caret and
// under the mouse, the parent path, the element's schema information in the
// Schema Info and Elements panes and as a call tip, completion of elements,
// attributes and enumerated values, the closing of a typed start tag, the
// selection of an element's fold block, and XPath to and from the caret.

#include <wx/utils.h>

#include <algorithm>
#include <xercesc/dom/DOMAttr.hpp>

#include "editor/document/DocumentContextPanes.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/SchemaSuggestionLists.h"
#include "editor/views/LQuorriTextView.h"
#include "editor/views/ScintillaMessages.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "xml/parsers/DOMPositions.h"

namespace {

constexpr unsigned int kCallTipShow = 2200;
constexpr unsigned int kGetLastChild = 2224;
// Budget in milliseconds for the one scan made straight after an end tag has been inserted.
constexpr int kClosedTagSliceMs = 50;

std::uintptr_t W(std::int64_t value) {
  return static_cast<std::uintptr_t>(value);
}

LDocumentContextPanes* PanesOf(LQuorriDocument& document) {
  // Null both without a host and with a host that has no panes, so callers test a single pointer.
  return document.Host() ? document.Host()->ContextPanes() : nullptr;
}

// Names sorted without regard to case, each once (the first spelling met),
// joined by '~'.
std::string JoinCaseInsensitive(const std::vector<std::u16string>& names) {
  // The set does the sorting and the dropping of repeats: "b", "A", "a" give "A~b". No usable name
  // gives an empty string, which callers take as nothing to show.
  LCaseInsensitiveTextSet set;
  for (const std::u16string& name : names)
    if (!name.empty()) set.insert(name);
  std::u16string joined;
  for (const std::u16string& name : set) {
    if (!joined.empty()) joined += u'~';
    joined += name;
  }
  return Utf16ToUtf8(joined);
}

}  // namespace

void LQuorriTextView::ComputeXMLCaretContext(LXMLCaretContext& context, std::int32_t position,
                                             int budgetMs) {
  if (!component_.IsAttached()) return;
  // The schema information is looked up once per context.
  bool unused = false;
  // The flag is chosen by the context's address. The two contexts kept by the view have a flag
  // each; a caller's local context gets a throwaway one, so its lookup is tried on every call.
  bool& tried = &context == &xmlCaret_   ? xmlCaretInfoTried_
                : &context == &xmlHover_ ? xmlHoverInfoTried_
                                         : unused;
  // Compared before the scan is handed the new position and version. A moved caret or changed text
  // permits one new lookup.
  if (context.caretPosition != position || context.contentVersion != Document().ContentVersion())
    tried = false;
  ComputeXMLCaretScan(componentText_, context, position, Document().ContentVersion(),
                      SteadyClockMilliseconds, budgetMs);
  // The innermost element is enough for its schema information.
  if (!tried && !context.openElements.empty() && !context.elementInfoValid &&
      (!context.inTagName || context.nearestTagIsStartTag)) {
    // Set before the lookup, so that a failed one is not repeated by later calls for the same
    // position and content.
    tried = true;
    context.elementInfoValid = Document().CollectXMLElementInfo(context);
  }
}

void LQuorriTextView::UpdateXMLCaretContext() {
  // The scan gets one time slice and may end incomplete; scanComplete goes to the status display
  // along with the path found so far.
  ComputeXMLCaretContext(xmlCaret_, static_cast<std::int32_t>(component_.SelectionStart()),
                         kCaretScanSliceMs);
  ShowStatusParentPath(xmlCaret_.scanComplete, xmlCaret_.scanStartTick, xmlCaret_.scanPosition,
                       xmlCaret_.caretPosition, BuildXMLParentPathText(xmlCaret_));
  // A negative position means there is no hover to serve. Otherwise the hover gets its own slice
  // until its schema information is valid, and from then on each call shows the tip again if it
  // has text.
  if (xmlHover_.caretPosition < 0) return;
  if (!xmlHover_.elementInfoValid)
    ComputeXMLCaretContext(xmlHover_, xmlHover_.caretPosition, kCaretScanSliceMs);
  if (!xmlHover_.elementInfoValid) return;
  std::u16string text;
  BuildXMLSchemaHoverText(xmlHover_, text, true);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  if (text.empty()) return;
  UseCallTipStyle();
  ShowCallTip(xmlHover_.caretPosition, WideToUTF8Buffer(text));
}

void LQuorriTextView::RefreshXMLContextPanes() {
  LDocumentContextPanes* panes = PanesOf(Document());
  const bool shown = panes != nullptr && Document().IsShownInContextPanes();
  // Emptied before the scan is checked, so that the previous element's information does not stay
  // while the new scan is unfinished.
  if (shown) panes->SetSchemaInfo(u"", u"", u"");
  if (!xmlCaret_.scanComplete) return;
  // Reached only after a complete scan; an unfinished one leaves the flag set. It is cleared even
  // if this document is not the one in the panes.
  contextDirty_ = false;
  if (!shown) return;
  // Information collected below goes into this copy and leaves xmlCaret_ and its lookup flag as
  // they are.
  LXMLCaretContext copy = xmlCaret_;
  // With no open element, or inside the name of a tag that is not a start tag, the schema text
  // stays empty and the Elements pane keeps its content.
  if (copy.openElements.empty() || (copy.inTagName && !copy.nearestTagIsStartTag)) return;
  if (!copy.elementInfoValid) copy.elementInfoValid = Document().CollectXMLElementInfo(copy);
  if (!copy.elementInfoValid) {
    panes->ClearElements();
    return;
  }
  std::u16string text;
  BuildXMLSchemaHoverText(copy, text, false);
  std::erase(text, u'\t');
  panes->SetSchemaInfo(text, u"", u"");
  panes->ClearElements();
  panes->ShowXMLElements(copy);
}

void LQuorriTextView::ShowXMLEnumeration(const std::vector<std::u16string>& values) {
  const std::string list = JoinCaseInsensitive(values);
  if (!list.empty()) ShowCompletionList(list, "", 0);
}

void LQuorriTextView::OnXMLCharAdded(int ch, std::int64_t position) {
  // Styles the text around the typed character at once, because its style is read further down.
  // The range is clamped to the text: typing at the end of 5 bytes styles 4 to 5.
  Send(sci::kColourise, W(std::max<std::int64_t>(position - 1, 0)),
       static_cast<std::intptr_t>(std::min<std::int64_t>(position + 1, component_.Length())));
  LXMLTagAtCaret tag;
  if (!GetXMLTagAtPosition(componentText_, component_.SelectionEnd(), tag)) {
    // Outside a tag only a '>' matters, as it may just have completed a start tag.
    if (ch != '>') return;
    LXMLTagAtCaret before;
    // An empty-element tag ("<br/>") needs no end tag.
    if (position < 2 || component_.CharAt(position - 2) == '/' ||
        !GetXMLTagAtPosition(componentText_, position - 1, before) || before.endTag)
      return;
    std::u16string name = before.name;
    while (!name.empty() && name.back() == u'>') name.pop_back();
    // Declarations, comments and processing instructions take no end tag.
    if (name.empty() || name.front() == u'!' || name.front() == u'?') return;
    InsertText(u"</" + name + u">", -1);
    // Puts the caret back between the tags: typing '>' after "<item" leaves "<item>", the caret,
    // then "</item>".
    Send(sci::kSetSel, W(position), static_cast<std::intptr_t>(position));
    // A separate context scans the text as it stands after the insertion, to offer the new
    // element's enumerated values as its content.
    LXMLCaretContext fresh;
    ComputeXMLCaretContext(fresh, static_cast<std::int32_t>(component_.SelectionStart()),
                           kClosedTagSliceMs);
    if (fresh.elementInfoValid && !fresh.element.enumeration.empty())
      ShowXMLEnumeration(fresh.element.enumeration);
    return;
  }
  if (ch == '"') {
    std::u16string name, value;
    int nameStart = 0, charBeforeCaret = 0;
    // Only a quote that follows '=' opens a value and gets its partner; other quotes go on to the
    // checks below.
    if (GetAttributeAtCaret(name, value, nameStart, charBeforeCaret) && charBeforeCaret == '=') {
      InsertText(u"\"", -1);
      Send(sci::kSetSel, W(position), static_cast<std::intptr_t>(position));
      // The attributes come from the last caret scan and are matched by exact spelling. Without a
      // match the quote pair is still inserted, but no list appears.
      for (const LXMLAttributeInfo& attribute : xmlCaret_.attributes)
        if (attribute.name == name) ShowXMLEnumeration(attribute.enumerationValues);
      return;
    }
  }
  const int style = componentText_.StyleAt(position - 1);
  if (!tag.endTag && (style == kXMLStyleAttribute || (style == kXMLStyleOther && ch == ' '))) {
    ShowXMLAttributeCompletion(tag.attributeOffset);
  } else if (ch == '<' || ch == '/') {
    // A '<' or '/' lists elements only while the tag has no name yet, with nothing counted as
    // entered.
    if (tag.name.empty()) ShowXMLElementCompletion(0);
  } else if (tag.nameOffset >= 0 &&
             tag.nameOffset == static_cast<int>(Utf16ToUtf8(tag.name).size()) - 1) {
    // Reached only with the offset on the name's last byte. "item" has 4 UTF-8 bytes, so offset 3
    // qualifies and 4 bytes count as already entered.
    ShowXMLElementCompletion(tag.nameOffset + 1);
  }
}

void LQuorriTextView::ShowXMLElementCompletion(int lengthEntered) {
  // With the scan unfinished, the lookup works from what has been scanned so far. Its answer is
  // not needed, since an empty list ends the call below.
  if (!xmlCaret_.scanComplete) Document().CollectXMLElementInfo(xmlCaret_);
  std::vector<std::u16string> names;
  for (const LXMLElementInfo& child : xmlCaret_.childElements) names.push_back(child.name);
  const std::string list = JoinCaseInsensitive(names);
  if (list.empty()) return;
  ShowCompletionList(list, ">", std::max(lengthEntered, 0));
}

void LQuorriTextView::ShowXMLAttributeCompletion(int lengthEntered) {
  std::vector<std::u16string> names;
  // Uses the attributes already held in xmlCaret_ and starts no lookup of its own.
  for (const LXMLAttributeInfo& attribute : xmlCaret_.attributes) names.push_back(attribute.name);
  const std::string list = JoinCaseInsensitive(names);
  if (list.empty()) return;
  ShowCompletionList(list, "", std::max(lengthEntered, 0));
}

void LQuorriTextView::SelectXMLFoldBlock(std::int64_t lastCaret) {
  const std::int64_t start = component_.SelectionStart();
  const std::int64_t caret = component_.SelectionEnd();
  LXMLTagAtCaret tag;
  // Acts only when the caret has moved forward past lastCaret and stands at the very start of a
  // start tag's name.
  if (caret <= 0 || start < 0 || caret <= lastCaret ||
      !GetXMLTagAtPosition(componentText_, caret, tag) || tag.endTag || tag.nameOffset != 0)
    return;
  const std::int64_t line = component_.LineFromPosition(caret);
  // For Scintilla, level -1 means the line's own fold level, so this is the last line of the block
  // the tag's line heads.
  const std::int64_t last = Send(kGetLastChild, W(line), -1);
  const std::int64_t end = component_.LineEndPosition(last);
  if (start >= end) return;
  // A negative anchor makes Scintilla drop the selection and leave the caret at `start` before the
  // block is selected.
  Send(sci::kSetSel, static_cast<std::uintptr_t>(-1), static_cast<std::intptr_t>(start));
  SetSelection(static_cast<int>(start), static_cast<int>(end));
}

// XPath ------------------------------------------------------------------------

namespace {

// The caret's byte position as a character offset of the UTF-16 text.
std::int64_t CharacterOffset(std::string_view utf8, std::int64_t bytePosition) {
  if (bytePosition <= 0) return 0;
  const auto end = std::min<std::size_t>(static_cast<std::size_t>(bytePosition), utf8.size());
  // Converts the text before the position and measures it: after "é", byte 2 gives offset 1; after
  // a four-byte character, byte 4 gives 2.
  return static_cast<std::int64_t>(Utf8ToUtf16(utf8.substr(0, end)).size());
}

}  // namespace

bool LQuorriTextView::GetXPathAtCaret(std::u16string& xpath, bool qualifiedNames,
                                      std::unique_ptr<LValidateResults>& results) {
  wxBusyCursor wait;
  std::u16string text;
  GetText(text);
  std::unique_ptr<LXercesValidateResults> parseResults;
  LTaggedNodePositionMap positions;
  LDOMDocumentPtr dom = ParseXMLToTaggedDOM(text, parseResults, &positions, true, false, false);
  const bool clean = dom && (!parseResults || parseResults->GetCount() == 0);
  // `clean` is worked out first because the move empties parseResults. The caller thus receives
  // the parse messages even when no path is built.
  if (parseResults) results = std::move(parseResults);
  if (!clean) return false;
  // The component counts UTF-8 bytes, while the node search works on the UTF-16 text.
  const std::int64_t offset = CharacterOffset(component_.Text(), component_.SelectionEnd());
  xercesc::DOMNode* node = FindDOMNodeAtPosition(dom.get(), text, offset, 0, 0, &positions);
  std::u16string name, value;
  int nameStart = 0, before = 0;
  // Outside an attribute the name must be empty when it is passed to the path builder.
  if (!GetAttributeAtCaret(name, value, nameStart, before)) name.clear();
  return BuildXPathForDOMNode(dom.get(), node, name, xpath, !qualifiedNames);
}

bool LQuorriTextView::SelectByXPath(bool relativeToCaret, std::u16string_view xpath) {
  std::u16string text;
  GetText(text);
  std::unique_ptr<LXercesValidateResults> parseResults;
  LTaggedNodePositionMap positions;
  LDOMDocumentPtr dom = ParseXMLToTaggedDOM(text, parseResults, &positions, true, false, false);
  // One parse message is enough to give up, before the selection is touched.
  if (!dom || (parseResults && parseResults->GetCount() > 0)) return false;
  // The document node is the starting point, also when a relative search finds no node at the
  // caret.
  xercesc::DOMNode* context = dom.get();
  const std::int64_t caret = component_.SelectionEnd();
  if (relativeToCaret && caret >= 0)
    if (xercesc::DOMNode* atCaret = FindDOMNodeAtPosition(
            dom.get(), text, CharacterOffset(component_.Text(), caret), 0, 0, &positions))
      context = atCaret;
  // A string_view need not end in a null character, which c_str() guarantees.
  std::u16string path(xpath);
  xercesc::DOMNode* node = FindDOMNodeByXPath(context, path.c_str());
  if (node == nullptr) return false;
  // An attribute is represented by its owner element, whose tag is then selected.
  if (node->getNodeType() == xercesc::DOMNode::ATTRIBUTE_NODE)
    node = static_cast<xercesc::DOMAttr*>(node)->getOwnerElement();
  const auto found = positions.find(node);
  // A node without a recorded start line cannot be selected and counts as not found.
  if (found == positions.end() || found->second.startLine <= 0) return false;
  return SelectTagAt(found->second.startLine, found->second.startColumn);
}
