/*
 * Receives the parser's events one at a time and turns each into tree nodes, path-map entries or
 * XML text. The container and scalar events test the mode first and return early, so the XML code
 * comes last in them. Tree mode keeps its place in currentNode, while the other two modes push and
 * pop the shared level stack. A member name is parked by OnMemberName and taken by the value event
 * that follows, so whatever reads the name, its place or the containing level must run before the
 * step that clears or changes it.
 */
#include "json/JSONInterfaceImpl.h"

#include <cstdint>
#include <new>
#include <utility>

#include "json/JSONNameUtils.h"
#include "json/JSONToXMLText.h"

namespace {

// The text between one leading and one trailing double quote.
std::u16string_view StripQuotesView(std::u16string_view view) {
  if (!view.empty() && view.front() == u'"') view.remove_prefix(1);
  // Emptiness is tested again because a lone quote character is already used up by the first cut,
  // and back() on an empty view is undefined.
  if (!view.empty() && view.back() == u'"') view.remove_suffix(1);
  return view;
}

std::u16string StripQuotes(std::u16string_view view) {
  return std::u16string(StripQuotesView(view));
}

// An element name from a member name as written in the JSON text. A colon
// would make the name's first part a namespace prefix that nothing declares,
// which no namespace-aware reader accepts, so colons are left out.
std::u16string ElementName(std::u16string name) {
  int decoded = 0;
  UnescapeJSONString(name, decoded);
  std::erase(name, u':');
  return MakeXMLElementName(std::u16string_view(name));
}

// A line or column of the parser as a node keeps it (0: none).
uint32_t ClampPlace(int64_t value) {
  // Example: -3 gives 0, and 5000000000 gives 4294967295, where a bare cast would wrap round to
  // 705032704.
  return value <= 0 ? 0 : value >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

const char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

}  // namespace

LJSON_ANTLR_InterfaceImpl::LJSON_ANTLR_InterfaceImpl(LMemChunkBuffer* outputBuffer)
    : LJSON_ANTLR_ImplBase(outputBuffer) {}

LJSON_ANTLR_InterfaceImpl::~LJSON_ANTLR_InterfaceImpl() = default;

// Has no effect on the output while buildsTree is set, because tree mode is tested first.
void LJSON_ANTLR_InterfaceImpl::SetInstanceDataCallback(
    bool mode, LJSON_ANTLR_InterfaceImplInstanceDataCallback* callback) {
  instanceDataMode = mode;
  instanceDataCallback = callback;
}

// Must run before the pending name is taken, since hasPendingName decides which place is used.
void LJSON_ANTLR_InterfaceImpl::NoteNodePlace(const LJSONParsePosition* pos) {
  if (hasPendingName) {
    nodeLine_ = pendingNameLine_;
    nodeColumn_ = pendingNameColumn_;
  } else {
    nodeLine_ = pos ? ClampPlace(pos->line) : 0;
    nodeColumn_ = pos ? ClampPlace(pos->column) : 0;
  }
}

// Needs a current node, which the callers check. The name is taken and the parent linked before
// currentNode moves down, so that both still refer to the enclosing container.
void LJSON_ANTLR_InterfaceImpl::OpenNode(LJSONNode* node) {
  node->textLine = nodeLine_;
  node->textColumn = nodeColumn_;
  node->name = TakePendingTreeName();
  node->parent = currentNode;
  currentNode->AddChild(node);
  currentNode = node;
  ++treeDepth;
}

void LJSON_ANTLR_InterfaceImpl::CloseNode() {
  if (!currentNode) return;
  // The container is complete here, so its child list no longer changes through parse events.
  nodeBlocks.PlaceChildren(currentNode->children);
  currentNode = currentNode->parent;
  if (treeDepth > 0) --treeDepth;
}

void LJSON_ANTLR_InterfaceImpl::PushNamedObjectLevel() {
  LJSONParseLevel& level = PushObjectLevel();
  // Reached for an object with neither a pending name nor an enclosing array, such as the
  // outermost one. It needs some name because XML mode writes it as an element.
  if (!level.hasName) level.name = u"JSON";
}

void LJSON_ANTLR_InterfaceImpl::AddInstanceEntry(std::u16string path, int32_t kind,
                                                 std::u16string text) {
  LJSONInstanceValueInfo info;
  info.kind = kind;
  info.text = std::move(text);
  // emplace keeps an existing entry, so of two values with the same path the first stays:
  // {"a":1,"a":2} records 1. The callback may empty the map, so no reference to the entry is held
  // across it.
  instancePaths.emplace(std::move(path), std::move(info));
  if (instanceDataCallback) instanceDataCallback->OnInstanceData();
}

void LJSON_ANTLR_InterfaceImpl::OnMemberName(const char16_t* text, const LJSONParsePosition* pos) {
  // Assigned, not replaced: the string keeps its room from name to name.
  pendingName.assign(StripQuotesView(EventText(text, pos)));
  hasPendingName = true;
  pendingNameLine_ = pos ? ClampPlace(pos->line) : 0;
  pendingNameColumn_ = pos ? ClampPlace(pos->column) : 0;
}

void LJSON_ANTLR_InterfaceImpl::OnBeginObject(const LJSONParsePosition* pos) {
  // Counts in the innermost level, so it has to come before the new level is pushed; afterwards
  // the enclosing array would no longer be innermost.
  CountContainerItem();
  if (InTreeMode()) {
    if (!currentNode) {
      // With no container to receive the object, its name is dropped as well, or the next value
      // would pick it up.
      pendingName.clear();
      hasPendingName = false;
      return;
    }
    NoteNodePlace(pos);
    if (auto* node = nodeBlocks.Make<LJSONNodeObject>()) OpenNode(node);
    return;
  }
  PushNamedObjectLevel();
  if (InInstanceMode()) {
    AddInstanceEntry(BuildCurrentPath(u"", false, quotePathNames), kJSONValueObject, {});
    return;
  }
  // The level was pushed just above, so a size of 1 means the outermost object. The buffer test
  // leaves the declaration out when something has already been written.
  if (levels.size() == 1 && output->GetTotalSize() == 0) Write(kDeclaration);
  WriteIndent(xmlDepth, output);
  // Example: {"a":{"b":1}} writes <JSON>, then <a> one level in, then <b>1</b> two levels in;
  // OnEndObject closes them in reverse.
  Write(u"<" + ElementName(levels.back().name) + u">\n");
  ++xmlDepth;
}

void LJSON_ANTLR_InterfaceImpl::OnEndObject(const LJSONParsePosition*) {
  if (InTreeMode()) {
    CloseNode();
    return;
  }
  if (levels.empty()) return;
  if (InInstanceMode()) {
    PopLevel();
    return;
  }
  // A copy, because PopLevel destroys the level that holds the name and the closing tag is written
  // after it.
  const std::u16string name = levels.back().name;
  Write(u"\n");
  PopLevel();
  // Lowered before the indentation is written, so that the closing tag lines up with its opening
  // tag.
  if (xmlDepth > 0) --xmlDepth;
  WriteIndent(xmlDepth, output);
  Write(u"</" + ElementName(name) + u">");
}

void LJSON_ANTLR_InterfaceImpl::OnBeginArray(const LJSONParsePosition* pos) {
  CountContainerItem();
  if (InTreeMode()) {
    if (!currentNode) {
      pendingName.clear();
      hasPendingName = false;
      return;
    }
    NoteNodePlace(pos);
    if (auto* node = nodeBlocks.Make<LJSONNodeArray>()) OpenNode(node);
    return;
  }
  if (InInstanceMode()) {
    PushArrayLevel();
    AddInstanceEntry(BuildCurrentPath(u"", false, quotePathNames), kJSONValueArray, {});
    return;
  }
  // An array that is an object's member writes no element of its own; each item repeats the
  // array's name, so {"a":[1,2]} gives two <a> elements. An array within an array is itself such
  // an item and needs the outer name as a wrapper: {"a":[[1]]} puts
  // <array_element>1</array_element> inside <a>. An outermost array is wrapped in <JSON>.
  if (!levels.empty() && levels.back().isArray) {
    WriteIndent(xmlDepth, output);
    Write(u"<" + ElementName(levels.back().name) + u">\n");
  } else if (levels.empty()) {
    Write(u"<JSON>\n");
  }
  PushArrayLevel();
}

void LJSON_ANTLR_InterfaceImpl::OnEndArray(const LJSONParsePosition*) {
  if (InTreeMode()) {
    CloseNode();
    return;
  }
  if (levels.empty()) return;
  if (InInstanceMode()) {
    PopLevel();
    return;
  }
  // -1 means that no item was counted. Since items write the array's elements, an empty array
  // would otherwise leave no trace; here it becomes a single empty element.
  if (levels.back().itemIndex == -1) {
    WriteIndent(xmlDepth, output);
    Write(u"<" + ElementName(levels.back().name) + u"/>");
  }
  // From here levels.back() is the enclosing level, so the tests below mirror those in
  // OnBeginArray and close just the wrapper opened there.
  PopLevel();
  if (levels.empty()) {
    Write(u"\n</JSON>\n");
  } else if (levels.back().isArray) {
    Write(u"\n");
    WriteIndent(xmlDepth, output);
    Write(u"</" + ElementName(levels.back().name) + u">");
  }
}

void LJSON_ANTLR_InterfaceImpl::OnComma(const LJSONParsePosition*) {
  // Elements are written without a line end of their own, so the comma supplies the break between
  // neighbours.
  if (InXMLMode()) Write(u"\n");
}

void LJSON_ANTLR_InterfaceImpl::TreeScalar(int subtype, std::u16string_view text,
                                           const LJSONParsePosition* pos) {
  CountContainerItem();
  NoteNodePlace(pos);
  // The name is taken even when there is no current node and no value node results, so it can't
  // stick to a later value.
  if (LJSONNodeValue* node = AddValueNode(TakeTreeMemberName(), text, subtype)) {
    node->textLine = nodeLine_;
    node->textColumn = nodeColumn_;
  }
}

void LJSON_ANTLR_InterfaceImpl::Scalar(int subtype, std::u16string text, bool isString,
                                       const LJSONParsePosition* pos) {
  if (InTreeMode()) {
    TreeScalar(subtype, text, pos);
    return;
  }
  CountContainerItem();
  std::u16string name = TakeCurrentMemberName();
  if (InInstanceMode()) {
    AddInstanceEntry(BuildCurrentPath(name, false, quotePathNames), subtype, std::move(text));
    return;
  }
  const std::u16string element = ElementName(std::move(name));
  std::u16string line;
  // Two names, the text and five units of markup; the 8 leaves a little room. Converting a string
  // may still outgrow it, and then the line just reallocates.
  line.reserve(element.size() * 2 + text.size() + 8);
  line += u"<";
  line += element;
  line += u">";
  if (isString) {
    // Strings still hold JSON escapes and may contain characters that are markup in XML, so they
    // are converted; numbers and literals can be appended as they are.
    AppendXMLTextFromJSONString(line, text);
  } else {
    line += text;
  }
  line += u"</";
  line += element;
  line += u">";
  WriteIndent(xmlDepth, output);
  Write(line);
}

void LJSON_ANTLR_InterfaceImpl::OnString(const char16_t* text, const LJSONParsePosition* pos) {
  // Passes a view, since AddValueNode copies the text into the node's block; the other modes need
  // a string of their own to move from.
  if (InTreeMode()) return TreeScalar(kJSONValueString, StripQuotesView(EventText(text, pos)), pos);
  Scalar(kJSONValueString, StripQuotes(EventText(text, pos)), true, pos);
}

void LJSON_ANTLR_InterfaceImpl::OnInteger(const char16_t* text, const LJSONParsePosition* pos) {
  if (InTreeMode()) return TreeScalar(kJSONValueInteger, EventText(text, pos), pos);
  Scalar(kJSONValueInteger, std::u16string(EventText(text, pos)), false, pos);
}

void LJSON_ANTLR_InterfaceImpl::OnDouble(const char16_t* text, const LJSONParsePosition* pos) {
  if (InTreeMode()) return TreeScalar(kJSONValueDouble, EventText(text, pos), pos);
  Scalar(kJSONValueDouble, std::u16string(EventText(text, pos)), false, pos);
}

void LJSON_ANTLR_InterfaceImpl::OnTrue(const LJSONParsePosition* pos) {
  if (InTreeMode()) return TreeScalar(kJSONValueBoolean, u"true", pos);
  Scalar(kJSONValueBoolean, u"true", false, pos);
}

void LJSON_ANTLR_InterfaceImpl::OnFalse(const LJSONParsePosition* pos) {
  if (InTreeMode()) return TreeScalar(kJSONValueBoolean, u"false", pos);
  Scalar(kJSONValueBoolean, u"false", false, pos);
}

void LJSON_ANTLR_InterfaceImpl::OnNull(const LJSONParsePosition* pos) {
  if (InTreeMode()) return TreeScalar(kJSONValueNull, u"null", pos);
  Scalar(kJSONValueNull, u"null", false, pos);
}

void LJSON_ANTLR_InterfaceImpl::OnParserError(bool, const char16_t*,
                                              const LJSONParsePosition* pos) {
  // Later errors don't replace the first place. An error without a position still sets hasError,
  // but leaves the place open for the next one that has it.
  if (!firstErrorSeen && pos) {
    firstError = *pos;
    firstErrorSeen = true;
  }
  hasError = true;
}

void LJSON_ANTLR_InterfaceImpl::OnLexerError(const char16_t*, const LJSONParsePosition*) {
  // The place isn't recorded, so after lexer errors alone HasError is true while GetErrorPosition
  // is still all zero.
  hasError = true;
}
