/*
 * Parser events become indented XML text here, with nodes kept only for what is not written yet. A
 * start event pushes an open node on stack_, and texts, comments and other markup become children
 * of the node on top. When an element ends, WriteNode folds its children into its own text and
 * frees them; the parent takes that text over at its own next write. The document node and a
 * parent with a long child list are also written early, just before another child is added.
 * endDocument hands the document node's remaining text to the output.
 */
#include "convert/LXML2PrettyPrint_SAXDocumentHandler.h"

#include <xercesc/sax2/Attributes.hpp>

#include "convert/ChunkTextMove.h"
#include "foundation/LStringInputSource.h"
#include "platform/WorkerThread.h"

using namespace xercesc;

namespace {

constexpr std::uint32_t kNodeChunkBytes = 512;
// A parent with more children than this is written early when a child starts.
constexpr std::size_t kEarlyWriteChildCount = 2000;
// A buffer whose chunk list grows past this is merged.
constexpr std::size_t kMergeChunkCount = 10000;
// Content below this many bytes (40 characters) stays on the start tag's line.
constexpr std::uint64_t kShortContentBytes = 80;
// The stack the freeing worker asks for (the platform gives at least 1 MiB).
constexpr std::size_t kFreeWorkerStackBytes = 32000;

constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A SAX string may be null, such as the data of a processing instruction without any, and a
// std::u16string must not be built from a null pointer.
std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

using NodeList = std::vector<std::unique_ptr<LXML2PrettyPrintNode>>;

// Takes ownership of `list`, on the worker or on the calling thread. Little recursion is needed:
// WriteNode has already emptied each finished element, and an attribute holds just one text child.
void FreePrettyPrintNodesThreadProc(NodeList* list) {
  list->clear();
  delete list;
}

std::u16string BufferText(const LMemChunkBuffer& buffer) {
  std::u16string text;
  buffer.ReadWholeString(text);
  return text;
}

}  // namespace

LXML2PrettyPrintNode::LXML2PrettyPrintNode() {
  ownText.SetChunkSize(kNodeChunkBytes);
}

void LXML2PrettyPrintNode::DeleteChildren() {
  if (children.size() < kChildrenFreedOnWorker) {
    children.clear();
    return;
  }
  // The list moves to the heap because the detached worker can outlive this node; the lambda
  // carries only the pointer. Either the worker or the fallback call below deletes it, so it must
  // not be used after this point.
  auto* list = new NodeList(std::move(children));
  children.clear();
  if (!platform::WorkerThread::StartDetached([list] { FreePrettyPrintNodesThreadProc(list); },
                                             kFreeWorkerStackBytes))
    FreePrettyPrintNodesThreadProc(list);
}

LXML2PrettyPrint_SAXDocumentHandler::LXML2PrettyPrint_SAXDocumentHandler(
    LMemChunkBuffer& output, const LXML2PrettyPrintSettings& settings, SAX2XMLReader* parser,
    LXML2PrettyPrintCallbacks* callbacks)
    : output_(output), settings_(settings), parser_(parser), callbacks_(callbacks) {
  if (settings.Indentation < 0)
    indentUnit_ = u"\t";
  else
    indentUnit_.assign(static_cast<std::size_t>(settings.Indentation), u' ');
  // An empty nl_ also stops WriteNode from breaking the line after a start tag, so startLineBroken
  // stays false in single-line output.
  if (!settings.SingleLine) nl_ = u"\n";
  document_ = std::make_unique<LXML2PrettyPrintNode>();
  document_->kind = LXML2PrettyPrintNode::kDocument;
  // The declaration always ends its line, also in single-line output.
  AddTextNode(std::u16string(kDeclaration) + u"\n", true, false, *document_);
  // The document node stays at the bottom until endDocument, so a stack of size 1 means the parse
  // is outside the root element. Several methods below test for that.
  stack_.push_back(document_.get());
}

LXML2PrettyPrint_SAXDocumentHandler::~LXML2PrettyPrint_SAXDocumentHandler() = default;

void LXML2PrettyPrint_SAXDocumentHandler::SetDocumentTypeDeclaration(
    std::u16string_view declaration, std::size_t markupBefore) {
  documentType_ = declaration;
  markupBeforeDocumentType_ = markupBefore;
}

void LXML2PrettyPrint_SAXDocumentHandler::WritePendingDocumentType() {
  // Clearing the text afterwards is what makes this happen once: both AddMarkupNode and
  // startElement call it, and the later call finds nothing to write.
  if (documentType_.empty() || !document_) return;
  AddTextNode(documentType_ + u"\n", true, false, *document_);
  documentType_.clear();
}

InputSource* LXML2PrettyPrint_SAXDocumentHandler::resolveEntity(const XMLCh* const publicId,
                                                                const XMLCh* const systemId) {
  // The parser takes ownership of the returned source and deletes it. Returning null instead would
  // make it open the system id itself, so external entities and DTD subsets are read as this one
  // declaration.
  auto* source = new LStringInputSource(kDeclaration);
  if (publicId) source->setPublicId(publicId);
  if (systemId) source->setSystemId(systemId);
  return source;
}

LMemChunkBuffer* LXML2PrettyPrint_SAXDocumentHandler::GetPendingDocumentText() {
  return document_ ? &document_->ownText : nullptr;
}

// A level of 0 or less gives no indentation. With two spaces per level, level 3 gives six spaces.
std::u16string LXML2PrettyPrint_SAXDocumentHandler::Indent(std::int32_t level) const {
  std::u16string text;
  if (settings_.SingleLine) return text;
  for (std::int32_t i = 0; i < level; ++i) text += indentUnit_;
  return text;
}

void LXML2PrettyPrint_SAXDocumentHandler::AddTextNode(std::u16string_view text, bool doNotJoin,
                                                      bool whitespaceOnly,
                                                      LXML2PrettyPrintNode& parent) {
  LXML2PrettyPrintNode* node = nullptr;
  // The parser may deliver one run of text in several calls; joining them keeps the run in one
  // node. A comment, CDATA section or element in between ends the run, as the last child is then
  // no text node.
  if (!doNotJoin && !parent.children.empty() &&
      parent.children.back()->kind == LXML2PrettyPrintNode::kText)
    node = parent.children.back().get();
  if (!node) {
    auto created = std::make_unique<LXML2PrettyPrintNode>();
    created->kind = LXML2PrettyPrintNode::kText;
    node = created.get();
    parent.children.push_back(std::move(created));
  }
  if (!text.empty()) node->ownText.AppendString(text);
  node->whitespaceOnly = whitespaceOnly;
  // Only character data counts as content. The declaration, the document type and attribute values
  // are added with doNotJoin, so an attribute alone does not give its element a body.
  if (!doNotJoin) parent.hasContent = true;
}

void LXML2PrettyPrint_SAXDocumentHandler::AddMarkupNode(std::int32_t kind, std::u16string name,
                                                        std::u16string_view text) {
  if (stack_.empty()) return;
  // The count is compared before it is raised, and only at document level. With
  // markupBeforeDocumentType_ at 1, the first comment compares 0 and passes, the second compares 1
  // and puts the document type in front of itself. If no second one comes, startElement writes it
  // before the root.
  if (stack_.size() == 1 && prologMarkup_++ == markupBeforeDocumentType_)
    WritePendingDocumentType();
  auto node = std::make_unique<LXML2PrettyPrintNode>();
  node->kind = kind;
  node->name = std::move(name);
  if (!text.empty()) node->ownText.AppendString(text);
  LXML2PrettyPrintNode& parent = *stack_.back();
  parent.children.push_back(std::move(node));
  parent.hasContent = true;
}

void LXML2PrettyPrint_SAXDocumentHandler::startElement(const XMLCh* const,
                                                       const XMLCh* const localname,
                                                       const XMLCh* const qname,
                                                       const Attributes& attrs) {
  if (stack_.empty()) return;
  ++depth_;
  auto element = std::make_unique<LXML2PrettyPrintNode>();
  element->kind = LXML2PrettyPrintNode::kElement;
  std::u16string name =
      settings_.StripNamespace && localname && *localname ? Text(localname) : Text(qname);
  // Covers names that still carry a prefix, as when no local name was given: "x:item" becomes
  // "item". Attribute names keep their prefixes.
  if (settings_.StripNamespace) {
    if (const std::size_t colon = name.find(u':'); colon != std::u16string::npos)
      name.erase(0, colon + 1);
  }
  element->name = std::move(name);
  for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
    auto attribute = std::make_unique<LXML2PrettyPrintNode>();
    attribute->kind = LXML2PrettyPrintNode::kAttribute;
    attribute->name = Text(attrs.getQName(i));
    AddTextNode(Text(attrs.getValue(i)), true, false, *attribute);
    element->children.push_back(std::move(attribute));
  }
  // Must come before the early write below, which then carries the document type out ahead of the
  // root.
  if (stack_.size() == 1) WritePendingDocumentType();
  // hasElements is set before the early write because WriteNode uses it to close the start tag and
  // break its line; set later, the tag could be written without its end.
  LXML2PrettyPrintNode& parent = *stack_.back();
  parent.hasElements = true;
  if (stack_.size() == 1 || parent.children.size() > kEarlyWriteChildCount) {
    // depth_ already counts the new element, so the parent's level is two less: when a child of
    // the root starts, depth_ is 2 and the root is written at level 0.
    const std::int32_t level = stack_.size() == 1 ? 0 : depth_ - 2;
    WriteNode(parent, parent.ownText, level, true, false);
    // Merging after every early write would copy the whole text written so
    // far each time; a merge once the list is long keeps it short enough.
    if (parent.ownText.GetChunkCount() > kMergeChunkCount) parent.ownText.MergeChunks();
  }
  // The element joins the list only after the early write, since that write frees every child in
  // it and would leave the stack pointing at a deleted node. The raw pointer stays valid when the
  // list grows, as only the unique_ptr moves.
  LXML2PrettyPrintNode* raw = element.get();
  parent.children.push_back(std::move(element));
  stack_.push_back(raw);
}

void LXML2PrettyPrint_SAXDocumentHandler::OnDocCharacters(const XMLCh* text, XMLSize_t length,
                                                          bool isCDATA) {
  if (stack_.empty() || !text) return;
  const std::u16string_view chars(text, length);
  if (isCDATA) {
    AddMarkupNode(LXML2PrettyPrintNode::kCDATA, std::u16string(), chars);
    return;
  }
  // Zero-length text counts as blank too.
  bool blank = true;
  for (char16_t c : chars) blank = blank && IsBlank(c);
  AddTextNode(chars, false, blank, *stack_.back());
}

void LXML2PrettyPrint_SAXDocumentHandler::OnDocComment(const XMLCh* text) {
  AddMarkupNode(LXML2PrettyPrintNode::kComment, std::u16string(), Text(text));
}

void LXML2PrettyPrint_SAXDocumentHandler::processingInstruction(const XMLCh* const target,
                                                                const XMLCh* const data) {
  AddMarkupNode(LXML2PrettyPrintNode::kProcessingInstruction, Text(target), Text(data));
}

void LXML2PrettyPrint_SAXDocumentHandler::endElement(const XMLCh* const, const XMLCh* const,
                                                     const XMLCh* const) {
  if (stack_.size() < 2) return;
  --depth_;
  LXML2PrettyPrintNode& element = *stack_.back();
  // depth_ was lowered first, so it now equals the element's own level, 0 for the root. isLast is
  // false even for a last child, as the parser has not yet told what follows.
  WriteNode(element, element.ownText, depth_, false, false);
  stack_.pop_back();
  // Called after the pop, so the callback sees only nodes that are still open; the ended element's
  // text is not among them until its parent is written.
  if (callbacks_) callbacks_->OnElementEnd(*this);
}

void LXML2PrettyPrint_SAXDocumentHandler::endDocument() {
  output_.Clear();
  // Anything but the document node alone means elements were left open, and the output then stays
  // empty.
  if (stack_.size() == 1 && document_) {
    WriteNode(*document_, document_->ownText, 0, false, true);
    output_.AppendChunksFrom(document_->ownText, false);
    document_.reset();
  }
  // The stack must not keep a pointer to the released document node. Empty, it also makes later
  // element, text and markup events return at once.
  stack_.clear();
}

// Folds the children of `node` into its ownText and frees them. A partial write leaves the element
// open: the start tag goes out with the first write, later writes append content, and only the
// final one adds the end tag. `target` matters just for a finished child, whose text moves there.
void LXML2PrettyPrint_SAXDocumentHandler::WriteNode(LXML2PrettyPrintNode& node,
                                                    LMemChunkBuffer& target, std::int32_t level,
                                                    bool partial, bool isLast) {
  if (node.children.empty() && node.writtenLength > 0 && !partial) {
    // A finished child: its parent takes its text over.
    if (&target != &node.ownText) MoveChunkText(target, node.ownText);
    return;
  }
  std::u16string attributes;
  LMemChunkBuffer content;
  content.SetChunkSize(kNodeChunkBytes);
  std::u16string piece;
  // Comments, CDATA sections and processing instructions collect in `piece`; it has to be flushed
  // before a text or element goes into `content`, or document order would be lost.
  auto flush = [&] {
    if (!piece.empty()) content.AppendString(piece);
    piece.clear();
  };
  // After an early write, the remaining children are no longer the first content.
  bool firstContent = node.writtenLength == 0;
  // Level 0 is both the document and the root element, so comments and processing instructions
  // directly in either end their line; deeper ones stay inline.
  const std::u16string lineEnd = level == 0 ? nl_ : std::u16string();
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    LXML2PrettyPrintNode& child = *node.children[i];
    const bool lastChild = i + 1 == node.children.size();
    switch (child.kind) {
      case LXML2PrettyPrintNode::kElement:
        flush();
        WriteNode(child, content, level + 1, false, lastChild);
        firstContent = false;
        break;
      case LXML2PrettyPrintNode::kAttribute: {
        std::u16string value =
            child.children.empty() ? std::u16string() : BufferText(child.children[0]->ownText);
        // Written between double quotes, so a double quote of a value the
        // source delimited with apostrophes becomes a reference.
        std::u16string quoted;
        for (char16_t c : value) {
          if (c == u'"')
            quoted += u"&quot;";
          else
            quoted += c;
        }
        attributes += u" " + child.name + u"=\"" + quoted + u"\"";
        break;
      }
      case LXML2PrettyPrintNode::kText:
        // Blank text is dropped ahead of the first element or markup and at the end of the list,
        // and kept in between. In an early write the end of the list is where the next child
        // starts.
        if (child.whitespaceOnly && (firstContent || lastChild)) break;
        flush();
        MoveChunkText(content, child.ownText);
        break;
      case LXML2PrettyPrintNode::kComment:
        piece += u"<!--" + BufferText(child.ownText) + u"-->" + lineEnd;
        firstContent = false;
        break;
      case LXML2PrettyPrintNode::kCDATA:
        piece += u"<![CDATA[" + BufferText(child.ownText) + u"]]>";
        firstContent = false;
        break;
      case LXML2PrettyPrintNode::kProcessingInstruction:
        piece += u"<?" + child.name + u" " + BufferText(child.ownText) + u"?>" + lineEnd;
        firstContent = false;
        break;
      default:
        break;
    }
  }
  flush();
  node.DeleteChildren();
  // Measured before anything is appended, because a callback may have drained ownText;
  // writtenLength grows by the difference and so keeps counting text that has already left.
  const std::uint64_t before = node.ownText.GetTotalSize();
  if (node.kind == LXML2PrettyPrintNode::kElement) {
    // Dropped blank text still counts as content: an element holding one space gets a start and an
    // end tag with nothing between, while one without any content becomes an empty-element tag.
    const bool hasBody = node.hasElements || node.hasContent;
    // 39 characters make 78 bytes and stay on the line; 40 make 80 and do not. A child element
    // rules this out whatever the size.
    const bool isShort = !node.hasElements && content.GetTotalSize() + before < kShortContentBytes;
    std::u16string head;
    if (!node.startWritten) {
      head = Indent(level) + u"<" + node.name + attributes;
      if (hasBody) {
        head += u">";
        if (!isShort && !nl_.empty()) {
          head += nl_;
          node.startLineBroken = true;
        }
      }
      node.startWritten = true;
      node.ownText.AppendString(head);
    }
    MoveChunkText(node.ownText, content);
    if (!partial) {
      std::u16string tail;
      // The end tag is indented only if the start tag's line was broken; otherwise it directly
      // follows the content.
      if (node.startLineBroken) tail += Indent(level);
      tail += hasBody ? u"</" + node.name + u">" : u"/>";
      if (!isLast) tail += nl_;
      node.ownText.AppendString(tail);
    }
  } else if (node.kind == LXML2PrettyPrintNode::kDocument) {
    MoveChunkText(node.ownText, content);
  }
  node.writtenLength += node.ownText.GetTotalSize() - before;
}

// Text reaches the pretty printer only by this route, as it does not override the SAX `characters`
// event, which carries no CDATA marking.
void LXML2PrettyPrintAdvDocHandler::docCharacters(const XMLCh* const chars, const XMLSize_t length,
                                                  const bool cdataSection) {
  if (handler_) handler_->OnDocCharacters(chars, length, cdataSection);
}

void LXML2PrettyPrintAdvDocHandler::docComment(const XMLCh* const comment) {
  if (handler_) handler_->OnDocComment(comment);
}
