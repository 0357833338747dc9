/*
 * Turns XML into its canonical octets along two paths that must agree: a walk over a DOM document
 * or subtree, and a stream of parse events. Both keep one scope of the declarations met and
 * another of those already written, and a start tag writes just the declarations in which the two
 * differ. Each start tag records the heights of both scopes and the matching end tag restores
 * them, so starts and ends must pair up. All output goes through one buffering UTF-8 writer, whose
 * last octets reach the sink on a flush or on destruction.
 */
#include "dsig/Canonicalizer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMCharacterData.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

#include "dsig/SignatureNamespaces.h"

using namespace xercesc;

namespace {

// Code point order of UTF-16 texts: surrogates sort above U+E000..U+FFFF.
int CompareCodePoints(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    // Moves surrogates above the rest of the 16-bit range: U+FFFF becomes 0xF7FF and the lead unit
    // 0xD800 becomes 0xF800, so U+FFFF sorts before U+10000. Comparing raw units would give the
    // opposite order.
    auto key = [](char16_t c) -> unsigned {
      if (c >= 0xD800 && c <= 0xDFFF) return c + 0x2000u;
      if (c >= 0xE000) return c - 0x800u;
      return c;
    };
    return key(a[i]) < key(b[i]) ? -1 : 1;
  }
  // With equal beginnings the shorter text comes first, so an empty prefix or namespace precedes
  // any other.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// UTF-8 octets gathered in a buffer that is handed to the sink when full.
class Writer {
public:
  // The eight spare bytes cover the overshoot before a flush: the size is tested after each piece,
  // and the longest pieces are the seven bytes of " xmlns:" and the six of an escaped quote.
  explicit Writer(LOctetSink& sink) : sink_(sink) { buffer_.reserve(kCapacity + 8); }
  // CanonicalizeSubtree relies on this flush for its last octets, so the sink must outlive the
  // writer.
  ~Writer() { Flush(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Ascii(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kCapacity) Flush();
  }
  void Plain(std::u16string_view text) { Encode(text, nullptr); }
  void TextContent(std::u16string_view text) { Encode(text, &TextEscape); }
  void AttributeValue(std::u16string_view text) { Encode(text, &AttributeEscape); }
  void Flush() {
    if (buffer_.empty()) return;
    sink_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

private:
  using Escape = const char* (*)(char16_t);
  // A carriage return is written as a reference because a parser would otherwise turn it into a
  // line feed when the output is read again.
  static const char* TextEscape(char16_t c) {
    switch (c) {
      case u'&':
        return "&amp;";
      case u'<':
        return "&lt;";
      case u'>':
        return "&gt;";
      case u'\r':
        return "&#xD;";
      default:
        return nullptr;
    }
  }
  // Tabs and line breaks are written as references because attribute value normalization would
  // turn the bare characters into spaces. A '>' stays as it is here, unlike in text.
  static const char* AttributeEscape(char16_t c) {
    switch (c) {
      case u'&':
        return "&amp;";
      case u'<':
        return "&lt;";
      case u'"':
        return "&quot;";
      case u'\t':
        return "&#x9;";
      case u'\n':
        return "&#xA;";
      case u'\r':
        return "&#xD;";
      default:
        return nullptr;
    }
  }

  // Escapes are looked up for ASCII characters alone; a null escape function, as for names and
  // comments, copies them unchanged.
  void Encode(std::u16string_view text, Escape escape) {
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
      const char16_t c = text[i];
      if (c < 0x80) {
        const char* replacement = escape ? escape(c) : nullptr;
        if (replacement) {
          buffer_.append(replacement);
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
      } else if (c < 0x800) {
        // Two bytes up to U+07FF: U+00E9 becomes C3 A9.
        buffer_.push_back(static_cast<char>(0xC0 | (c >> 6)));
        buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 &&
                 text[i + 1] <= 0xDFFF) {
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, written as F0 9F 98 80.
        const char32_t point =
            0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        // The low surrogate is used up here, or the loop would encode it a second time.
        ++i;
        buffer_.push_back(static_cast<char>(0xF0 | (point >> 18)));
        buffer_.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        buffer_.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        buffer_.push_back(static_cast<char>(0x80 | (point & 0x3F)));
      } else {
        buffer_.push_back(static_cast<char>(0xE0 | (c >> 12)));
        buffer_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
      if (buffer_.size() >= kCapacity) Flush();
    }
  }

  static constexpr std::size_t kCapacity = 1 << 16;
  LOctetSink& sink_;
  std::string buffer_;
};

using Binding = std::pair<std::u16string_view, std::u16string_view>;  // prefix, namespace URI

// Bindings of open elements, innermost last; views into the document.
class Scope {
public:
  // Searches from the innermost binding outwards, so a redeclared prefix yields its nearest URI.
  // No value means the prefix was never bound, while an empty value means it was bound to nothing,
  // as by xmlns="".
  std::optional<std::u16string_view> Find(std::u16string_view prefix) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->first == prefix) return it->second;
    }
    return std::nullopt;
  }
  void Push(const Binding& binding) { bindings_.push_back(binding); }
  const Binding& At(std::size_t index) const { return bindings_[index]; }
  std::size_t Mark() const { return bindings_.size(); }
  // Drops the bindings pushed since Mark returned this height.
  void Restore(std::size_t mark) { bindings_.resize(mark); }

private:
  std::vector<Binding> bindings_;
};

std::u16string_view LocalNameOf(const DOMNode* node) {
  const std::u16string_view local = Text(node->getLocalName());
  // Nodes created without namespace support have no local name, so their whole name stands in.
  return local.empty() ? Text(node->getNodeName()) : local;
}

bool IsNamespaceDeclaration(const DOMNode* attribute) {
  return Text(attribute->getNamespaceURI()) == kXMLNSNamespace;
}

// The prefix a namespace declaration binds: empty for xmlns itself.
std::u16string_view DeclaredPrefix(const DOMNode* attribute) {
  return Text(attribute->getPrefix()).empty() ? std::u16string_view() : LocalNameOf(attribute);
}

// The walk over a DOM. An instance serves one Document or Subtree call, since the bindings
// gathered above the apex are not taken off the scope afterwards.
class Canonicalizer {
public:
  Canonicalizer(const DOMNode* excluded, const LCanonicalOptions& options, LOctetSink& sink)
      : excluded_(excluded), options_(options), out_(sink) {
    for (const std::u16string& prefix : options.inclusivePrefixes) {
      // The default namespace is kept as the empty prefix, the same form DeclaredPrefix returns,
      // so that scope lookups match.
      inclusive_.push_back(prefix == u"#default" ? std::u16string_view()
                                                 : std::u16string_view(prefix));
    }
  }

  // Children of the document other than elements, processing instructions and wanted comments
  // write nothing, so a document type is dropped.
  void Document(const DOMNode* document) {
    const DOMNode* root = nullptr;
    for (const DOMNode* child = document->getFirstChild(); child; child = child->getNextSibling()) {
      const DOMNode::NodeType type = child->getNodeType();
      if (type == DOMNode::ELEMENT_NODE) {
        root = child;
        Subtree(static_cast<const DOMElement*>(child));
      } else if (type == DOMNode::PROCESSING_INSTRUCTION_NODE ||
                 (type == DOMNode::COMMENT_NODE && options_.comments)) {
        // The line feed stands after a node before the root and before a node behind it:
        // <?a?><r/><?b?> gives <?a?>, line feed, <r></r>, line feed, <?b?>. Nothing follows the
        // last node.
        if (root) out_.Ascii("\n");
        Leaf(child);
        if (!root) out_.Ascii("\n");
      }
    }
  }

  // Walks without recursion, following child, sibling and parent links, so deep nesting does not
  // use up the call stack.
  void Subtree(const DOMElement* apex) {
    if (apex == excluded_) return;
    // Must precede the first StartTag, which renders the bindings and xml: attributes collected
    // here.
    BeginApex(apex);
    const DOMNode* node = apex;
    while (node) {
      bool descend = false;
      switch (node->getNodeType()) {
        case DOMNode::ELEMENT_NODE:
          // The excluded element gets no start tag and no descent, and so no Close, which would
          // otherwise take its parent's entry off marks_.
          if (node != excluded_) {
            StartTag(static_cast<const DOMElement*>(node), node == apex);
            descend = true;
          }
          break;
        case DOMNode::ENTITY_REFERENCE_NODE:
          // An entity reference writes nothing itself; its children are walked as if they stood in
          // its place.
          descend = true;
          break;
        case DOMNode::TEXT_NODE:
        case DOMNode::CDATA_SECTION_NODE:
          // CDATA sections lose their markers and are escaped like ordinary text.
          out_.TextContent(Text(static_cast<const DOMCharacterData*>(node)->getData()));
          break;
        default:
          Leaf(node);
          break;
      }
      if (descend && node->getFirstChild()) {
        node = node->getFirstChild();
        continue;
      }
      // An element without children ends at once, since the climb below closes only the parents it
      // reaches.
      if (descend) Close(node);
      // Up to the next node in document order, closing what ends.
      while (node != apex && !node->getNextSibling()) {
        node = node->getParentNode();
        Close(node);
      }
      node = node == apex ? nullptr : node->getNextSibling();
    }
  }

private:
  // Comments and processing instructions.
  void Leaf(const DOMNode* node) {
    if (node->getNodeType() == DOMNode::COMMENT_NODE) {
      // Document filters comments before calling, but Subtree passes them on unchecked, so the
      // option is tested here too.
      if (!options_.comments) return;
      out_.Ascii("<!--");
      out_.Plain(Text(node->getNodeValue()));
      out_.Ascii("-->");
    } else if (node->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE) {
      const auto* instruction = static_cast<const DOMProcessingInstruction*>(node);
      out_.Ascii("<?");
      out_.Plain(Text(instruction->getTarget()));
      const std::u16string_view data = Text(instruction->getData());
      // The separating space is written only before data, so an instruction without data becomes
      // <?a?>.
      if (!data.empty()) {
        out_.Ascii(" ");
        out_.Plain(data);
      }
      out_.Ascii("?>");
    }
  }

  // The bindings in scope above the apex; nothing of them is rendered yet.
  void BeginApex(const DOMElement* apex) {
    // Collected from the nearest ancestor upwards, then read backwards, because the scope needs
    // the outermost bindings first for Find to meet the nearest one.
    std::vector<const DOMNode*> ancestors;
    for (const DOMNode* up = apex->getParentNode();
         up && up->getNodeType() == DOMNode::ELEMENT_NODE; up = up->getParentNode()) {
      ancestors.push_back(up);
    }
    inheritedXMLAttributes_.clear();
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      const DOMNamedNodeMap* attributes = (*it)->getAttributes();
      for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (IsNamespaceDeclaration(attribute)) {
          inScope_.Push({DeclaredPrefix(attribute), Text(attribute->getNodeValue())});
        } else if (Text(attribute->getNamespaceURI()) == kXMLNamespace) {
          // Nearest ancestor wins: a later one replaces an earlier one.
          auto same = std::find_if(
              inheritedXMLAttributes_.begin(), inheritedXMLAttributes_.end(),
              [&](const DOMNode* kept) { return LocalNameOf(kept) == LocalNameOf(attribute); });
          if (same != inheritedXMLAttributes_.end()) {
            *same = attribute;
          } else {
            inheritedXMLAttributes_.push_back(attribute);
          }
        }
      }
    }
  }

  // Adds a declaration to the current tag's list if the output needs it; nothing is written yet.
  // The first call for a prefix decides, so callers must pass the binding that is in force.
  void Render(std::vector<Binding>& rendered, std::u16string_view prefix, std::u16string_view uri) {
    if (std::find_if(rendered.begin(), rendered.end(),
                     [&](const Binding& b) { return b.first == prefix; }) != rendered.end())
      return;
    // Compared with what the output ancestors wrote, not with what the document declares, because
    // in exclusive form a declaration may have been left out further up.
    const std::optional<std::u16string_view> before = rendered_.Find(prefix);
    // xmlns="" is needed only to cancel a non-empty default namespace already written by an output
    // ancestor; without one it is dropped.
    if (prefix.empty() && uri.empty()) {
      if (!before || before->empty()) return;
    } else if (before && *before == uri) {
      return;
    }
    rendered.push_back({prefix, uri});
  }

  void StartTag(const DOMElement* element, bool apex) {
    // Taken before any push, so that Close removes exactly this element's bindings. Those
    // BeginApex pushed lie below the first mark.
    marks_.push_back({inScope_.Mark(), rendered_.Mark()});
    const DOMNamedNodeMap* attributes = element->getAttributes();
    const XMLSize_t count = attributes ? attributes->getLength() : 0;
    attributes_.clear();
    for (XMLSize_t i = 0; i < count; ++i) {
      const DOMNode* attribute = attributes->item(i);
      if (IsNamespaceDeclaration(attribute)) {
        inScope_.Push({DeclaredPrefix(attribute), Text(attribute->getNodeValue())});
      } else {
        attributes_.push_back(attribute);
      }
    }
    // An inclusive subtree takes over the xml: attributes of ancestors that are not written:
    // xml:lang="en" on the parent appears on the apex unless the apex has its own xml:lang. The
    // exclusive form does not import them.
    if (apex && !options_.exclusive) {
      for (const DOMNode* inherited : inheritedXMLAttributes_) {
        const std::u16string_view name = LocalNameOf(inherited);
        if (std::none_of(attributes_.begin(), attributes_.end(), [&](const DOMNode* own) {
              return Text(own->getNamespaceURI()) == kXMLNamespace && LocalNameOf(own) == name;
            }))
          attributes_.push_back(inherited);
      }
    }

    std::vector<Binding>& rendered = namespaces_;
    rendered.clear();
    if (!options_.exclusive) {
      // Everything in scope that the output ancestors did not render so:
      // at the apex all bindings, below it the element's own declarations.
      for (std::size_t i = apex ? 0 : marks_.back().first; i < inScope_.Mark(); ++i) {
        const std::u16string_view prefix = inScope_.At(i).first;
        // Shadowed entries must be skipped because Render keeps the first binding it gets: with p
        // bound to u1 on an outer ancestor and to u2 on a nearer one, u1 would win otherwise.
        if (!RenderedLater(i, prefix)) Render(rendered, prefix, inScope_.At(i).second);
      }
    } else {
      // The prefixes the element and its attributes use, and the inclusive ones.
      const std::u16string_view own = Text(element->getPrefix());
      // An unprefixed element looks up the default namespace. When none is bound the URI is empty,
      // which makes Render cancel a default that an output ancestor wrote.
      Render(rendered, own, inScope_.Find(own).value_or(std::u16string_view()));
      for (const DOMNode* attribute : attributes_) {
        const std::u16string_view prefix = Text(attribute->getPrefix());
        // An attribute without a prefix is in no namespace, whatever the default is, and the xml
        // prefix needs no declaration.
        if (prefix.empty() || prefix == u"xml") continue;
        Render(rendered, prefix, inScope_.Find(prefix).value_or(std::u16string_view()));
      }
      for (std::u16string_view prefix : inclusive_) {
        // A listed prefix that is not bound here is passed over, with nothing rendered for it.
        if (const std::optional<std::u16string_view> uri = inScope_.Find(prefix))
          Render(rendered, prefix, *uri);
      }
    }
    // Declarations go by prefix; the empty prefix sorts first, so xmlns precedes every xmlns:p.
    std::sort(rendered.begin(), rendered.end(), [](const Binding& a, const Binding& b) {
      return CompareCodePoints(a.first, b.first) < 0;
    });
    // Attributes go by namespace URI and then local name, not by the prefix seen in the text.
    // Those in no namespace have an empty URI and come first.
    std::sort(attributes_.begin(), attributes_.end(), [](const DOMNode* a, const DOMNode* b) {
      const int byNamespace =
          CompareCodePoints(Text(a->getNamespaceURI()), Text(b->getNamespaceURI()));
      return byNamespace != 0 ? byNamespace < 0
                              : CompareCodePoints(LocalNameOf(a), LocalNameOf(b)) < 0;
    });

    out_.Ascii("<");
    out_.Plain(Text(element->getNodeName()));
    for (const Binding& binding : rendered) {
      // Pushed above this element's mark, so that descendants find it as already written and Close
      // drops it again.
      rendered_.Push(binding);
      out_.Ascii(binding.first.empty() ? " xmlns" : " xmlns:");
      out_.Plain(binding.first);
      out_.Ascii("=\"");
      out_.AttributeValue(binding.second);
      out_.Ascii("\"");
    }
    for (const DOMNode* attribute : attributes_) {
      out_.Ascii(" ");
      out_.Plain(Text(attribute->getNodeName()));
      out_.Ascii("=\"");
      out_.AttributeValue(Text(attribute->getNodeValue()));
      out_.Ascii("\"");
    }
    // Empty elements also get a separate end tag, so <a/> comes out as <a></a>.
    out_.Ascii(">");
  }

  // Whether a later binding of the same prefix in the scope shadows entry i.
  bool RenderedLater(std::size_t i, std::u16string_view prefix) const {
    for (std::size_t j = i + 1; j < inScope_.Mark(); ++j) {
      if (inScope_.At(j).first == prefix) return true;
    }
    return false;
  }

  void Close(const DOMNode* node) {
    // The climb in Subtree also passes entity references, which wrote no tag and pushed no mark.
    if (node->getNodeType() != DOMNode::ELEMENT_NODE) return;
    out_.Ascii("</");
    out_.Plain(Text(node->getNodeName()));
    out_.Ascii(">");
    inScope_.Restore(marks_.back().first);
    rendered_.Restore(marks_.back().second);
    marks_.pop_back();
  }

  // May be null, which equals no node, so nothing is left out.
  const DOMNode* excluded_;
  // Held by reference, as are the prefix texts that inclusive_ views; the options must outlive
  // this object.
  const LCanonicalOptions& options_;
  Writer out_;
  std::vector<std::u16string_view> inclusive_;
  // Every declaration met in the document on the way to the current element, written or not.
  Scope inScope_;
  // Just the declarations written on the open output elements. It can differ from inScope_ in
  // exclusive form, where unused prefixes are not written.
  Scope rendered_;
  // One pair per open output element: the height of inScope_, then that of rendered_, before its
  // start tag.
  std::vector<std::pair<std::size_t, std::size_t>> marks_;
  // Filled once by BeginApex, one attribute per local name, and used for the apex tag alone.
  std::vector<const DOMNode*> inheritedXMLAttributes_;
  // Per start tag, kept to reuse their room.
  std::vector<const DOMNode*> attributes_;
  // The declarations chosen for the current start tag, filled by Render and sorted before writing.
  std::vector<Binding> namespaces_;
};

}  // namespace

void CanonicalizeSubtree(const DOMNode* apex, const DOMNode* excluded,
                         const LCanonicalOptions& options, LOctetSink& sink) {
  // A null apex writes nothing, and neither does a node that is neither a document nor an element.
  if (!apex) return;
  // The buffered rest is flushed as this local object is destroyed on return.
  Canonicalizer canonicalizer(excluded, options, sink);
  if (apex->getNodeType() == DOMNode::DOCUMENT_NODE) {
    canonicalizer.Document(apex);
  } else if (apex->getNodeType() == DOMNode::ELEMENT_NODE) {
    canonicalizer.Subtree(static_cast<const DOMElement*>(apex));
  }
}

// ---------------------------------------------------------------------------
// The same canonical forms of a whole document read as parse events.

namespace {

using OwnedBinding = std::pair<std::u16string, std::u16string>;  // prefix, namespace URI

// Bindings of open elements, innermost last; the events' texts do not
// outlive their calls, so the bindings own theirs.
class OwnedScope {
public:
  // Looks only below the current size, since entries above it are leftovers of closed elements.
  // The returned view points into the stored text, and a later Push on the same scope may
  // invalidate it.
  std::optional<std::u16string_view> Find(std::u16string_view prefix) const {
    for (std::size_t i = size_; i-- > 0;) {
      if (bindings_[i].first == prefix) return bindings_[i].second;
    }
    return std::nullopt;
  }
  void Push(std::u16string_view prefix, std::u16string_view uri) {
    // Entries past the size keep their room for the next declarations.
    if (size_ == bindings_.size()) bindings_.emplace_back();
    bindings_[size_].first.assign(prefix);
    bindings_[size_].second.assign(uri);
    ++size_;
  }
  const OwnedBinding& At(std::size_t index) const { return bindings_[index]; }
  std::size_t Mark() const { return size_; }
  // Only the count goes down; the strings stay allocated for Push to overwrite.
  void Restore(std::size_t mark) { size_ = mark; }

private:
  std::vector<OwnedBinding> bindings_;
  std::size_t size_ = 0;
};

// Gives "a" for "a:b" and an empty prefix for "b".
std::u16string_view PrefixOf(std::u16string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(u':');
  return colon == std::u16string_view::npos ? std::u16string_view()
                                            : qualifiedName.substr(0, colon);
}

// The prefix an attribute declares ("" for xmlns), or nothing when it is no
// declaration.
std::optional<std::u16string_view> DeclaredPrefixOfName(std::u16string_view qualifiedName) {
  if (qualifiedName == u"xmlns") return std::u16string_view();
  // The length test demands a prefix after the colon: "xmlns:p" declares "p", while a bare
  // "xmlns:" counts as no declaration.
  if (qualifiedName.size() > 6 && qualifiedName.substr(0, 6) == u"xmlns:")
    return qualifiedName.substr(6);
  return std::nullopt;
}

}  // namespace

// Carries the walk's state from one event to the next. It mirrors the DOM class above, and a
// change to the rendering rules there must be repeated here for both to give the same octets.
struct LEventCanonicalizer::State {
  State(const LCanonicalOptions& options, LOctetSink& sink) : options(options), out(sink) {
    for (const std::u16string& prefix : options.inclusivePrefixes) {
      inclusive.push_back(prefix == u"#default" ? std::u16string_view()
                                                : std::u16string_view(prefix));
    }
  }

  // Same rule as in the DOM walk: one entry per prefix, left out if the output ancestors already
  // wrote the same binding.
  void Render(std::u16string_view prefix, std::u16string_view uri) {
    if (std::find_if(namespaces.begin(), namespaces.end(),
                     [&](const Binding& b) { return b.first == prefix; }) != namespaces.end())
      return;
    const std::optional<std::u16string_view> before = rendered.Find(prefix);
    if (prefix.empty() && uri.empty()) {
      if (!before || before->empty()) return;
    } else if (before && *before == uri) {
      return;
    }
    namespaces.push_back({prefix, uri});
  }

  // Comments and processing instructions outside the document element are
  // set apart from it by a line feed.
  void BeforeLeaf() {
    // With depth 0, rootSeen tells the two sides of the document element apart: after it the line
    // feed goes before the node, ahead of it behind the node.
    if (depth == 0 && rootSeen) out.Ascii("\n");
  }
  void AfterLeaf() {
    if (depth == 0 && !rootSeen) out.Ascii("\n");
  }

  // The caller's options are referenced, not copied, and must live as long as the canonicalizer.
  const LCanonicalOptions& options;
  Writer out;
  std::vector<std::u16string_view> inclusive;
  OwnedScope inScope;
  OwnedScope rendered;
  std::vector<std::pair<std::size_t, std::size_t>> marks;
  // Number of open elements; 0 both before and after the document element.
  std::size_t depth = 0;
  bool rootSeen = false;
  // Per start tag, kept to reuse their room.
  std::vector<const Attribute*> attributes;
  // Views into inScope's strings, the event's names or the options, valid only while the current
  // start tag is handled.
  std::vector<Binding> namespaces;
};

LEventCanonicalizer::LEventCanonicalizer(const LCanonicalOptions& options, LOctetSink& sink)
    : state_(std::make_unique<State>(options, sink)) {}

// Defined here, where State is complete, as the unique_ptr needs. Octets not yet flushed go to the
// sink at this point, so it must still exist.
LEventCanonicalizer::~LEventCanonicalizer() = default;

void LEventCanonicalizer::StartElement(std::u16string_view qualifiedName,
                                       std::span<const Attribute> attributes) {
  State& s = *state_;
  s.marks.push_back({s.inScope.Mark(), s.rendered.Mark()});
  s.attributes.clear();
  for (const Attribute& attribute : attributes) {
    if (const std::optional<std::u16string_view> prefix =
            DeclaredPrefixOfName(attribute.qualifiedName)) {
      // All pushes to inScope must be done before Render runs, because the views Render stores
      // would dangle if the scope grew or reused an entry.
      s.inScope.Push(*prefix, attribute.value);
    } else {
      // Points into the caller's span, which need only last for this call; the list is cleared at
      // the next start tag.
      s.attributes.push_back(&attribute);
    }
  }

  s.namespaces.clear();
  if (!s.options.exclusive) {
    // The element's own declarations that its output ancestors did not
    // render so; at the document element that is everything in scope.
    for (std::size_t i = s.marks.back().first; i < s.inScope.Mark(); ++i) {
      // No check for shadowed entries is needed as in the DOM walk, since only this element's own
      // declarations are visited and a well-formed element declares a prefix once.
      s.Render(s.inScope.At(i).first, s.inScope.At(i).second);
    }
  } else {
    // The prefixes the element and its attributes use, and the inclusive ones.
    const std::u16string_view own = PrefixOf(qualifiedName);
    // An unbound prefix is passed with an empty URI; for an unprefixed element this yields
    // xmlns="" when an output ancestor wrote a non-empty default.
    s.Render(own, s.inScope.Find(own).value_or(std::u16string_view()));
    for (const Attribute* attribute : s.attributes) {
      const std::u16string_view prefix = PrefixOf(attribute->qualifiedName);
      if (prefix.empty() || prefix == u"xml") continue;
      s.Render(prefix, s.inScope.Find(prefix).value_or(std::u16string_view()));
    }
    for (std::u16string_view prefix : s.inclusive) {
      if (const std::optional<std::u16string_view> uri = s.inScope.Find(prefix))
        s.Render(prefix, *uri);
    }
  }
  std::sort(s.namespaces.begin(), s.namespaces.end(), [](const Binding& a, const Binding& b) {
    return CompareCodePoints(a.first, b.first) < 0;
  });
  // Same order as in the DOM walk. It relies on the caller giving resolved namespace URIs, since
  // the prefix alone does not decide the order.
  std::sort(s.attributes.begin(), s.attributes.end(), [](const Attribute* a, const Attribute* b) {
    const int byNamespace = CompareCodePoints(a->namespaceURI, b->namespaceURI);
    return byNamespace != 0 ? byNamespace < 0 : CompareCodePoints(a->localName, b->localName) < 0;
  });

  s.out.Ascii("<");
  s.out.Plain(qualifiedName);
  for (const Binding& binding : s.namespaces) {
    // The scope copies both texts, so they stay usable after this event's views are gone.
    s.rendered.Push(binding.first, binding.second);
    s.out.Ascii(binding.first.empty() ? " xmlns" : " xmlns:");
    s.out.Plain(binding.first);
    s.out.Ascii("=\"");
    s.out.AttributeValue(binding.second);
    s.out.Ascii("\"");
  }
  for (const Attribute* attribute : s.attributes) {
    s.out.Ascii(" ");
    s.out.Plain(attribute->qualifiedName);
    s.out.Ascii("=\"");
    s.out.AttributeValue(attribute->value);
    s.out.Ascii("\"");
  }
  s.out.Ascii(">");
  ++s.depth;
  s.rootSeen = true;
}

void LEventCanonicalizer::EndElement(std::u16string_view qualifiedName) {
  State& s = *state_;
  // An end without an open element is ignored, which keeps marks and depth from underflowing.
  if (s.marks.empty()) return;
  s.out.Ascii("</");
  s.out.Plain(qualifiedName);
  s.out.Ascii(">");
  s.inScope.Restore(s.marks.back().first);
  s.rendered.Restore(s.marks.back().second);
  s.marks.pop_back();
  --s.depth;
}

void LEventCanonicalizer::Characters(std::u16string_view text) {
  // Outside the document element there is only white space, which goes.
  if (state_->depth > 0) state_->out.TextContent(text);
}

void LEventCanonicalizer::Comment(std::u16string_view text) {
  State& s = *state_;
  // Tested before BeforeLeaf, so a comment that is left out leaves no line feed behind either.
  if (!s.options.comments) return;
  s.BeforeLeaf();
  s.out.Ascii("<!--");
  s.out.Plain(text);
  s.out.Ascii("-->");
  s.AfterLeaf();
}

void LEventCanonicalizer::ProcessingInstruction(std::u16string_view target,
                                                std::u16string_view data) {
  State& s = *state_;
  s.BeforeLeaf();
  s.out.Ascii("<?");
  s.out.Plain(target);
  if (!data.empty()) {
    s.out.Ascii(" ");
    s.out.Plain(data);
  }
  s.out.Ascii("?>");
  s.AfterLeaf();
}

void LEventCanonicalizer::Finish() {
  // Lets the caller use the complete output while the canonicalizer still exists.
  state_->out.Flush();
}
