#include "convert/LXML2JSON_SAXDocumentHandler.h"

#include <algorithm>
#include <xercesc/sax2/Attributes.hpp>

#include "convert/ChunkTextMove.h"
#include "convert/XML2JSONText.h"
#include "foundation/JSONEscape.h"
#include "foundation/LStringInputSource.h"
#include "platform/LargeBuffer.h"

using namespace xercesc;

namespace {

// Node buffers grow in small steps: most members are short.
constexpr std::uint32_t kNodeChunkBytes = 2048;
// A spare node keeps text chunks up to this size.
constexpr std::uint32_t kKeptNodeChunkBytes = 4096;
// Buffers whose chunk list grows past this are merged.
constexpr std::size_t kMergeChunkCount = 10000;
// A parent with more listed children than this is written early.
constexpr std::size_t kFlushChildCount = 5000;
// Names made once and kept; a document's vocabulary is mostly smaller.
constexpr std::size_t kKnownNames = 64;
// Released nodes kept for reuse: a node costs several allocations.
constexpr std::size_t kSpareNodes = 1024;

std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

std::u16string_view Trim(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsXML2JSONSpace(text[begin])) ++begin;
  while (end > begin && IsXML2JSONSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// ClearKeepingRoom(kKeptNodeChunkBytes) without the call for a buffer that is
// empty already: most node buffers are, and nodes are recycled by the million.
void EmptyKeepingRoom(LMemChunkBuffer& buffer) {
  if (buffer.GetTotalSize() != 0 || buffer.GetChunkCount() > 1)
    buffer.ClearKeepingRoom(kKeptNodeChunkBytes);
}

// A text grown past this takes chunks big enough to be mapped at once.
constexpr std::uint64_t kLargeTextBytes = 1u << 20;

// Keeps a growing text cheap: once large, its new chunks are mapped at once
// (platform::PrepareLargeBuffer) instead of a page fault for every 4 KB
// filled, which on some machines was most of the time of a long run of
// members; a chunk list grown too long is merged.
void TendGrowingText(LMemChunkBuffer& buffer) {
  if (buffer.GetTotalSize() >= kLargeTextBytes &&
      buffer.GetChunkSize() < platform::kLargeBufferBytes)
    buffer.SetChunkSize(platform::kLargeBufferBytes);
  if (buffer.GetChunkCount() > kMergeChunkCount) buffer.MergeChunks();
}

}  // namespace

LXML2JSONNode::LXML2JSONNode() {
  ownText.SetChunkSize(kNodeChunkBytes);
  childrenText.SetChunkSize(kNodeChunkBytes);
}

LXML2JSON_SAXDocumentHandler::LXML2JSON_SAXDocumentHandler(LMemChunkBuffer& output,
                                                           const LXML2JSONSettings& settings,
                                                           SAX2XMLReader* parser,
                                                           LXML2JSONCallbacks* callbacks)
    : output_(output), settings_(settings), parser_(parser), callbacks_(callbacks) {
  if (settings.Indentation > 0)
    indentUnit_.assign(static_cast<std::size_t>(settings.Indentation), u' ');
  else if (settings.Indentation < 0)
    indentUnit_ = u"\t";
  if (!settings.MinifyOutput) {
    nl_ = u"\n";
    sp_ = u" ";
  }
}

LXML2JSON_SAXDocumentHandler::~LXML2JSON_SAXDocumentHandler() = default;

std::unique_ptr<LXML2JSONNode> LXML2JSON_SAXDocumentHandler::NewNode(std::int32_t kind) {
  std::unique_ptr<LXML2JSONNode> node;
  if (spareNodes_.empty()) {
    node = std::make_unique<LXML2JSONNode>();
  } else {
    node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
  }
  node->kind = kind;
  return node;
}

void LXML2JSON_SAXDocumentHandler::Recycle(std::unique_ptr<LXML2JSONNode> node) {
  if (!node) return;
  for (std::unique_ptr<LXML2JSONNode>& child : node->children) {
    if (child) Recycle(std::move(child));
  }
  if (node->openMember) Recycle(std::move(node->openMember));
  if (spareNodes_.size() >= kSpareNodes) return;
  // As constructed, but the texts keep their room.
  LXML2JSONNode& n = *node;
  n.kind = 5;
  n.name.clear();
  n.runMember = false;
  n.startsRun = true;
  n.complex = false;
  n.hasValue = false;
  n.value.clear();
  EmptyKeepingRoom(n.ownText);
  EmptyKeepingRoom(n.childrenText);
  // A text that grew large took large chunks; the next one starts small.
  if (n.ownText.GetChunkSize() != kNodeChunkBytes) n.ownText.SetChunkSize(kNodeChunkBytes);
  if (n.childrenText.GetChunkSize() != kNodeChunkBytes)
    n.childrenText.SetChunkSize(kNodeChunkBytes);
  n.writtenLength = 0;
  n.written = false;
  n.children.clear();
  n.releasedChildren = 0;
  n.runHead = nullptr;
  n.memberCount = 0;
  n.headLength = 0;
  n.runBreaks.clear();
  spareNodes_.push_back(std::move(node));
}

InputSource* LXML2JSON_SAXDocumentHandler::resolveEntity(const XMLCh* const publicId,
                                                         const XMLCh* const systemId) {
  auto* source = new LStringInputSource(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  if (publicId) source->setPublicId(publicId);
  if (systemId) source->setSystemId(systemId);
  return source;
}

std::u16string_view LXML2JSON_SAXDocumentHandler::Indent(std::int32_t depth) const {
  if (settings_.MinifyOutput || depth <= 0 || indentUnit_.empty()) return {};
  const std::size_t length = static_cast<std::size_t>(depth) * indentUnit_.size();
  while (indentRun_.size() < length) indentRun_ += indentUnit_;
  return std::u16string_view(indentRun_).substr(0, length);
}

std::u16string LXML2JSON_SAXDocumentHandler::ElementName(const XMLCh* localname,
                                                         const XMLCh* qname) const {
  std::u16string name =
      settings_.StripNamespace && localname && *localname ? Text(localname) : Text(qname);
  if (const std::size_t colon = name.find(u':'); colon != std::u16string::npos) {
    if (settings_.StripNamespace) {
      name.erase(0, colon + 1);
    } else {
      std::u16string replaced;
      for (char16_t c : name) {
        if (c == u':')
          replaced += settings_.ColonReplacement;
        else
          replaced += c;
      }
      name.swap(replaced);
    }
  }
  // XML names need no escaping, but the colon replacement is the user's.
  EscapeJSONStringValue(name);
  return name;
}

std::u16string LXML2JSON_SAXDocumentHandler::AttributeName(const XMLCh* localname,
                                                           const XMLCh* qname) const {
  std::u16string name = Text(localname);
  if (name.empty()) {
    name = Text(qname);
    if (const std::size_t colon = name.find(u':'); colon != std::u16string::npos)
      name.erase(0, colon + 1);
  }
  if (settings_.AddAttributePrefix) name = settings_.AttributePrefix + name;
  EscapeJSONStringValue(name);
  return name;
}

const std::u16string& LXML2JSON_SAXDocumentHandler::MemberName(const XMLCh* localname,
                                                               const XMLCh* qname, bool attribute) {
  const XMLCh* const qualified = qname ? qname : u"";
  // Compared against the terminated text as it is: measuring the names
  // first cost more than the rest of the look-up. A name holds no U+0000, so
  // the loop stops at the text's end.
  const auto same = [](const std::u16string& known, const XMLCh* text) {
    for (const char16_t c : known) {
      if (*text++ != c) return false;
    }
    return *text == 0;
  };
  // Within one parse the local name follows from the qualified one.
  const auto matches = [&](const KnownName& known) {
    return known.attribute == attribute && same(known.qname, qualified);
  };
  // A document repeats its order of names: the name that came after the
  // last one the previous time is tried first, then the last one again.
  const std::size_t previous = lastKnownName_;
  const auto found = [&](std::size_t i) -> const std::u16string& {
    if (previous < knownNames_.size()) knownNames_[previous].next = i;
    lastKnownName_ = i;
    return knownNames_[i].name;
  };
  if (previous < knownNames_.size()) {
    const std::size_t guess = knownNames_[previous].next;
    if (guess < knownNames_.size() && matches(knownNames_[guess])) return found(guess);
    if (matches(knownNames_[previous])) return found(previous);
  }
  for (std::size_t i = 0; i < knownNames_.size(); ++i) {
    if (matches(knownNames_[i])) return found(i);
  }
  // A document with many names keeps the first ones.
  KnownName made{attribute, std::u16string(qualified),
                 attribute ? AttributeName(localname, qname) : ElementName(localname, qname)};
  if (knownNames_.size() >= kKnownNames) {
    scratch_ = std::move(made.name);
    return scratch_;
  }
  knownNames_.push_back(std::move(made));
  return found(knownNames_.size() - 1);
}

void LXML2JSON_SAXDocumentHandler::startElement(const XMLCh* const, const XMLCh* const localname,
                                                const XMLCh* const qname, const Attributes& attrs) {
  FlushPendingText();
  ++depth_;
  deepest_ = std::max(deepest_, depth_);
  std::unique_ptr<LXML2JSONNode> node = NewNode(LXML2JSONNode::kMember);
  node->name = MemberName(localname, qname, false);
  const bool forceAttributeStrings =
      settings_.ForceStringType || settings_.ForceAttributesStringType;
  for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
    std::unique_ptr<LXML2JSONNode> attribute = NewNode(LXML2JSONNode::kMember);
    attribute->name = MemberName(attrs.getLocalName(i), attrs.getQName(i), true);
    const XMLCh* value = attrs.getValue(i);
    AddTextValue(value ? std::u16string_view(value) : std::u16string_view(), true,
                 forceAttributeStrings, settings_.PreserveWhitespace, *attribute);
    WriteNode(*attribute, depth_, false);
    node->complex = true;
    node->children.push_back(std::move(attribute));
  }
  LXML2JSONNode* raw = node.get();
  if (stack_.empty()) {
    root_ = std::move(node);
    stack_.push_back(raw);
    return;
  }
  LXML2JSONNode& parent = *stack_.back();
  LXML2JSONNode* last = parent.LastListed();
  if (last && last->name == raw->name) {
    raw->startsRun = false;
    if (!last->runMember) {
      last->runMember = true;
      RewriteAsRunMember(*last, depth_);
    }
    raw->runMember = true;
    raw->runHead = last;
    ++last->memberCount;
  }
  if (parent.ListedCount() > kFlushChildCount && !raw->runMember)
    WriteNode(parent, depth_ - 1, true);
  if (raw->runMember)
    last->openMember = std::move(node);
  else
    parent.children.push_back(std::move(node));
  parent.complex = true;
  stack_.push_back(raw);
}

void LXML2JSON_SAXDocumentHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
  if (stack_.empty() || !chars) return;
  pendingText_.append(chars, length);
}

void LXML2JSON_SAXDocumentHandler::FlushPendingText() {
  if (pendingText_.empty()) return;
  const bool blank = std::all_of(pendingText_.begin(), pendingText_.end(), IsXML2JSONSpace);
  if (!blank && !stack_.empty())
    AddTextValue(pendingText_, false, settings_.ForceStringType, settings_.PreserveWhitespace,
                 *stack_.back());
  pendingText_.clear();
}

void LXML2JSON_SAXDocumentHandler::AddTextValue(std::u16string_view text, bool isAttribute,
                                                bool forceString, bool preserveWhitespace,
                                                LXML2JSONNode& parent) {
  const std::u16string_view trimmed = Trim(text);
  if (!forceString) {
    std::int32_t kind = 0;
    if (trimmed == u"true" || trimmed == u"false")
      kind = LXML2JSONNode::kBoolean;
    else if (trimmed == u"null")
      kind = LXML2JSONNode::kNull;
    else if (!trimmed.empty() && IsXML2JSONNumber(trimmed))
      kind = LXML2JSONNode::kNumber;
    if (kind != 0) {
      std::unique_ptr<LXML2JSONNode> value = NewNode(kind);
      value->value = trimmed;
      parent.children.push_back(std::move(value));
      parent.hasValue = true;
      return;
    }
  }
  LXML2JSONNode* target = nullptr;
  if (!isAttribute && parent.LastListed() && parent.LastListed()->kind == LXML2JSONNode::kString)
    target = parent.LastListed();
  if (!target) {
    std::unique_ptr<LXML2JSONNode> value = NewNode(LXML2JSONNode::kString);
    target = value.get();
    parent.children.push_back(std::move(value));
  }
  AppendEscapedXML2JSONText(target->value, isAttribute || preserveWhitespace ? text : trimmed);
  parent.hasValue = true;
}

void LXML2JSON_SAXDocumentHandler::AppendSimpleText(const LXML2JSONNode& node,
                                                    std::u16string& text) const {
  if (!node.runMember) {
    text += u'"';
    text += node.name;
    text += u"\":";
    text += sp_;
  }
  if (node.children.empty()) {
    text += u"\"\"";
  } else {
    const LXML2JSONNode& value = *node.children.front();
    if (value.kind == LXML2JSONNode::kString) {
      text += u'"';
      text += value.value;
      text += u'"';
    } else {
      text += value.value;
    }
  }
}

void LXML2JSON_SAXDocumentHandler::WriteSimple(LXML2JSONNode& node) {
  std::u16string& text = scratch_;
  text.clear();
  AppendSimpleText(node, text);
  node.ownText.AppendString(text);
}

void LXML2JSON_SAXDocumentHandler::WriteComplexHead(LXML2JSONNode& node, std::int32_t depth) {
  std::u16string& head = scratch_;
  head.assign(Indent(depth));
  if (!node.runMember) {
    head += u'"';
    head += node.name;
    head += u"\":";
    head += nl_;
    head += Indent(depth);
  }
  head += node.hasValue ? u'[' : u'{';
  head += nl_;
  node.ownText.AppendString(head);
  node.headLength = node.ownText.GetTotalSize();
}

void LXML2JSON_SAXDocumentHandler::WriteNode(LXML2JSONNode& node, std::int32_t depth,
                                             bool partial) {
  // A simple member's text is short: it is made where it goes (IsPending).
  if (!node.complex) return;
  const std::uint64_t before = node.ownText.GetTotalSize();
  if (node.writtenLength == 0) WriteComplexHead(node, depth);
  WriteChildren(node, depth, partial);
  MoveChunkText(node.ownText, node.childrenText);
  if (!partial) {
    std::u16string& tail = scratch_;
    tail.assign(nl_);
    tail += Indent(depth);
    tail += node.hasValue ? u']' : u'}';
    node.ownText.AppendString(tail);
  }
  node.writtenLength += node.ownText.GetTotalSize() - before;
}

void LXML2JSON_SAXDocumentHandler::WriteChildren(LXML2JSONNode& parent, std::int32_t depth,
                                                 bool partial) {
  (void)partial;
  const std::u16string_view indent = Indent(depth + 1);
  const bool inArray = parent.complex && parent.hasValue;
  std::u16string& piece = piece_;
  piece.clear();
  auto flush = [&] {
    if (!piece.empty()) parent.childrenText.AppendString(piece);
    piece.clear();
  };
  bool runOpen = false;
  for (std::size_t j = 0; j < parent.children.size(); ++j) {
    LXML2JSONNode& child = *parent.children[j];
    if (child.written) continue;
    const std::size_t index = parent.releasedChildren + j;
    if (runOpen && child.startsRun) {
      piece += sp_;
      piece += u']';
      runOpen = false;
    }
    if (index > 0) {
      piece += u",";
      piece += child.runMember && !child.complex ? sp_ : nl_;
    }
    if (child.runMember && !runOpen) {
      runOpen = true;
      const std::size_t lineBreak = nl_.size() + indent.size();
      if (lineBreak > 0) {
        // Where the parent's own text will hold this break once the children
        // text is moved into it.
        const std::uint64_t offset = parent.ownText.GetTotalSize() +
                                     parent.childrenText.GetTotalSize() +
                                     piece.size() * sizeof(char16_t);
        parent.runBreaks.emplace_back(offset, lineBreak * sizeof(char16_t));
        piece += nl_;
        piece += indent;
      }
      if (!inArray) {
        piece += u'"';
        piece += child.name;
        piece += u"\":";
        piece += sp_;
      }
      piece += u'[';
      piece += sp_;
    } else if (!child.runMember && !child.complex) {
      piece += indent;
    }
    if (child.IsValue()) {
      if (child.kind == LXML2JSONNode::kString) {
        piece += u'"';
        piece += child.value;
        piece += u'"';
      } else {
        piece += child.value;
      }
    } else {
      const bool wrap = inArray && !runOpen;
      if (wrap) {
        piece += u'{';
        piece += sp_;
      }
      if (IsPending(child)) {
        AppendSimpleText(child, piece);
      } else {
        flush();
        TendGrowingText(child.ownText);
        MoveChunkText(parent.childrenText, child.ownText);
        TendGrowingText(parent.childrenText);
      }
      if (wrap) {
        piece += sp_;
        piece += u'}';
      }
    }
    child.written = true;
    // A child taken over by its parent is never written again (a rewrite of
    // the parent works on the parent's own text), so what it holds can go.
    for (std::unique_ptr<LXML2JSONNode>& grandchild : child.children)
      Recycle(std::move(grandchild));
    child.children.clear();
    child.releasedChildren = 0;
    EmptyKeepingRoom(child.childrenText);
  }
  if (runOpen) {
    piece += sp_;
    piece += u']';
  }
  flush();
  // The last child stays listed: the next sibling compares its name with it,
  // and text may join it.
  if (parent.children.size() > 1) {
    const std::size_t released = parent.children.size() - 1;
    for (std::size_t j = 0; j < released; ++j) Recycle(std::move(parent.children[j]));
    parent.children.erase(parent.children.begin(),
                          parent.children.begin() + static_cast<std::ptrdiff_t>(released));
    parent.releasedChildren += released;
  }
}

void LXML2JSON_SAXDocumentHandler::RewriteAsRunMember(LXML2JSONNode& node, std::int32_t depth) {
  node.written = false;
  if (!node.complex) {
    // The run's later members join this text.
    node.ownText.Clear();
    WriteSimple(node);
    return;
  }
  // The same text as writing the node afresh without its name: a head
  // without the name, and the children without the line break before each
  // run.
  LMemChunkBuffer rewritten;
  rewritten.SetChunkSize(kNodeChunkBytes);
  std::u16string& head = scratch_;
  head.assign(Indent(depth));
  head += node.hasValue ? u'[' : u'{';
  head += nl_;
  rewritten.AppendString(head);
  const std::uint64_t newHead = rewritten.GetTotalSize();
  std::uint64_t from = node.headLength;
  auto copy = [&](std::uint64_t end) {
    while (from < end) {
      std::uint64_t length = end - from;
      std::unique_ptr<unsigned char[]> bytes = node.ownText.CopyRange(from, length);
      if (!bytes || length == 0) break;
      rewritten.Append(bytes.get(), static_cast<std::size_t>(length));
      from += length;
    }
  };
  for (const auto& [offset, length] : node.runBreaks) {
    copy(offset);
    from = offset + length;
  }
  copy(node.ownText.GetTotalSize());
  node.ownText.Clear();
  MoveChunkText(node.ownText, rewritten);
  node.headLength = newHead;
  node.runBreaks.clear();
  node.writtenLength = node.ownText.GetTotalSize();
}

void LXML2JSON_SAXDocumentHandler::endElement(const XMLCh* const, const XMLCh* const,
                                              const XMLCh* const) {
  FlushPendingText();
  if (stack_.empty()) return;
  LXML2JSONNode* node = stack_.back();
  WriteNode(*node, depth_, false);
  stack_.pop_back();
  LXML2JSONNode* head = node->runHead;
  if (node->runMember && head && head->openMember.get() == node) {
    if (IsPending(*node)) {
      std::u16string& text = scratch_;
      text.assign(u",");
      text += sp_;
      AppendSimpleText(*node, text);
      head->ownText.AppendString(text);
    } else {
      head->ownText.AppendString(u"," + sp_);
      MoveChunkText(head->ownText, node->ownText);
    }
    Recycle(std::move(head->openMember));
    TendGrowingText(head->ownText);
  } else if (stack_.empty()) {
    if (IsPending(*node)) WriteSimple(*node);
    node->ownText.AppendString(nl_ + u"}");
    output_.Clear();
    output_.AppendString(u"{" + nl_);
    output_.AppendChunksFrom(node->ownText, false);
    root_.reset();
  }
  if (!stack_.empty()) TendGrowingText(stack_.back()->ownText);
  if (callbacks_) callbacks_->OnXML2JSONProgress(*this);
  --depth_;
}
