#include "dsig/StreamedSignature.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include "dsig/Canonicalizer.h"
#include "dsig/LDSIGSignTransform.h"
#include "dsig/ReferenceDigest.h"
#include "dsig/SignatureNamespaces.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/InputFile.h"
#include "xml/parsers/XMLInputFiles.h"
#include "xml/parsers/XMLParseBounds.h"
#include "xml/parsers/XMLParseSafety.h"

using namespace xercesc;

namespace {

bool IsDeclaration(std::u16string_view qualifiedName) {
  return qualifiedName == u"xmlns" || qualifiedName.starts_with(u"xmlns:");
}

bool IsSignatureElement(std::u16string_view uri, std::u16string_view localName) {
  return (uri == kSignatureNamespace || uri == kSignature11Namespace) && localName == u"Signature";
}

// Thrown by a listener when the file is not one for this road.
struct Abandon {};
// Thrown by a listener that has heard all it needs.
struct Stop {};

using Attribute = LEventCanonicalizer::Attribute;

// What a pass hears of the document: the events a DOM would be built from.
class Listener {
public:
  virtual void Start(std::u16string_view qualifiedName, std::u16string_view uri,
                     std::u16string_view localName, std::span<const Attribute> attributes) = 0;
  virtual void End(std::u16string_view qualifiedName) = 0;
  virtual void Characters(std::u16string_view text, bool cdata) = 0;
  virtual void Comment(std::u16string_view text) = 0;
  virtual void ProcessingInstruction(std::u16string_view target, std::u16string_view data) = 0;
  virtual void EntityReference(bool start) = 0;

protected:
  ~Listener() = default;
};

// A reader whose scanner reports straight to a listener, with the names and
// attributes as the DOM parser makes them (white space the DOM keeps as
// ignorable is text here too). Comments and processing instructions of the
// document type declaration never reach it.
class EventReader : public SAX2XMLReaderImpl {
public:
  explicit EventReader(Listener& listener)
      : SAX2XMLReaderImpl(XMLPlatformUtils::fgMemoryManager, nullptr), listener_(listener) {
    setFeature(XMLUni::fgSAX2CoreValidation, false);
    setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    setFeature(XMLUni::fgXercesSchema, false);
    setFeature(XMLUni::fgXercesSchemaFullChecking, false);
    setFeature(XMLUni::fgXercesLoadSchema, false);
    setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    setProperty(XMLUni::fgXercesSecurityManager, GetXMLSecurityManager());
    setXMLEntityResolver(GetNoExternalEntityResolver());
    setErrorHandler(&errors_);
    // The scanner reports to the reader only while it has a content handler.
    setContentHandler(&ignoring_);
  }

  // Makes the reader note where the end tag of the document element ends in
  // the file (an offset in bytes) in `rootEnd`.
  void KeepRootEnd() {
    setFeature(XMLUni::fgXercesCalculateSrcOfs, true);
    keepRootEnd_ = true;
  }

  // The encoding the document element was read in.
  std::u16string encoding;
  XMLFilePos rootEnd = 0;

  void startElement(const XMLElementDecl& elemDecl, const unsigned int uriId,
                    const XMLCh* const prefixName, const RefVectorOf<XMLAttr>& attrList,
                    const XMLSize_t attrCount, const bool isEmpty, const bool) override {
    XMLScanner& scanner = ScannerOf(*this);
    if (depth_ == 0) encoding = Text(scanner.getReaderMgr()->getCurrentEncodingStr());
    const std::u16string_view local = Text(elemDecl.getBaseName());
    std::u16string_view uri;
    if (depth_ == names_.size()) names_.emplace_back();
    std::u16string& name = names_[depth_];
    name.clear();
    if (uriId != scanner.getEmptyNamespaceId()) {
      uri = Text(scanner.getURIText(uriId));
      const std::u16string_view prefix = Text(prefixName);
      if (!prefix.empty()) {
        name.append(prefix);
        name.push_back(u':');
      }
    }
    name.append(local);
    attributes_.clear();
    for (XMLSize_t i = 0; i < attrCount; ++i) {
      const XMLAttr* attribute = attrList.elementAt(i);
      const std::u16string_view qualified = Text(attribute->getQName());
      // The DOM parser holds a defaulted attribute with a prefix twice; a
      // defaulted namespace declaration is left to it as well.
      if (!attribute->getSpecified() &&
          (!Text(attribute->getPrefix()).empty() || qualified == u"xmlns"))
        throw Abandon();
      std::u16string_view attributeURI;
      if (IsDeclaration(qualified)) {
        attributeURI = kXMLNSNamespace;
      } else if (attribute->getURIId() != scanner.getEmptyNamespaceId()) {
        attributeURI = Text(scanner.getURIText(attribute->getURIId()));
      }
      attributes_.push_back(
          {qualified, attributeURI, Text(attribute->getName()), Text(attribute->getValue())});
    }
    ++depth_;
    listener_.Start(name, uri, local, attributes_);
    if (isEmpty) Close();
  }
  void endElement(const XMLElementDecl&, const unsigned int, const bool,
                  const XMLCh* const) override {
    // The scanner is past the ">" of the end tag, in the document's own
    // reader: an element ends in the entity it started in.
    if (depth_ == 1 && keepRootEnd_) rootEnd = ScannerOf(*this).getSrcOffset();
    Close();
  }
  void docCharacters(const XMLCh* const chars, const XMLSize_t length,
                     const bool cdataSection) override {
    if (depth_ > 0) listener_.Characters(std::u16string_view(chars, length), cdataSection);
  }
  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length,
                           const bool cdataSection) override {
    docCharacters(chars, length, cdataSection);
  }
  void docComment(const XMLCh* const comment) override { listener_.Comment(Text(comment)); }
  void docPI(const XMLCh* const target, const XMLCh* const data) override {
    listener_.ProcessingInstruction(Text(target), Text(data));
  }
  void startEntityReference(const XMLEntityDecl&) override { listener_.EntityReference(true); }
  void endEntityReference(const XMLEntityDecl&) override { listener_.EntityReference(false); }

private:
  void Close() {
    --depth_;
    listener_.End(names_[depth_]);
  }

  Listener& listener_;
  LStopAtFatalErrorHandler errors_;
  DefaultHandler ignoring_;
  std::size_t depth_ = 0;
  std::vector<std::u16string> names_;  // of the open elements, kept for their room
  std::vector<Attribute> attributes_;
  bool keepRootEnd_ = false;
};

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view name) const {
    return std::hash<std::u16string_view>()(name);
  }
};
using NameCounts = std::unordered_map<std::u16string, int, NameHash, std::equal_to<>>;

// The first pass: finds the one Signature element and copies it.
class SignatureScan final : public Listener {
public:
  void Start(std::u16string_view qualifiedName, std::u16string_view uri,
             std::u16string_view localName, std::span<const Attribute> attributes) override {
    for (const Attribute& attribute : attributes) {
      if (attribute.namespaceURI == kXMLNSNamespace &&
          (attribute.value.starts_with(kSignatureNamespace) ||
           attribute.value.starts_with(kSignature11Namespace)))
        ++declarations;
    }
    if (capturing_ > 0) {
      ++capturing_;
      DOMElement* element = Copy(qualifiedName, uri, attributes);
      parent_->appendChild(element);
      parent_ = element;
      return;
    }
    // Position among the preceding siblings of the same name, for the
    // location path.
    int position = 1;
    if (children_.size() <= depth_) children_.resize(depth_ + 1);
    // An element from an entity is no sibling in the DOM of the elements
    // beside the reference: it is a child of the reference.
    if (depth_ > 0 && frames_[depth_ - 1].entities == entities_) {
      NameCounts& siblings = children_[depth_ - 1];
      auto count = siblings.find(localName);
      if (count == siblings.end()) count = siblings.emplace(std::u16string(localName), 0).first;
      position = ++count->second;
    }
    if (!children_[depth_].empty()) children_[depth_].clear();

    if (IsSignatureElement(uri, localName)) {
      // Another signature, one of the other namespace, the document element
      // itself or one from an entity (whose location path the DOM ends at
      // the reference): the DOM decides.
      if (found || uri != kSignatureNamespace || depth_ == 0 || entities_ > 0) throw Abandon();
      found = true;
      Begin(qualifiedName, uri, localName, attributes, position);
      return;
    }
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_];
    frame.qualifiedName.assign(qualifiedName);
    frame.uri.assign(uri);
    frame.localName.assign(localName);
    frame.position = position;
    frame.entities = entities_;
    frame.kept.clear();
    for (const Attribute& attribute : attributes) {
      if (attribute.namespaceURI == kXMLNSNamespace || attribute.namespaceURI == kXMLNamespace)
        frame.kept.push_back({std::u16string(attribute.qualifiedName),
                              std::u16string(attribute.namespaceURI),
                              std::u16string(attribute.value)});
    }
    ++depth_;
  }
  void End(std::u16string_view) override {
    if (capturing_ > 0) {
      --capturing_;
      parent_ = parent_->getParentNode();
      return;
    }
    --depth_;
  }
  void Characters(std::u16string_view text, bool cdata) override {
    if (capturing_ == 0) return;
    if (cdata) throw Abandon();
    const std::u16string owned(text);
    DOMNode* last = parent_->getLastChild();
    if (last && last->getNodeType() == DOMNode::TEXT_NODE) {
      static_cast<DOMText*>(last)->appendData(owned.c_str());
    } else {
      parent_->appendChild(document->createTextNode(owned.c_str()));
    }
  }
  void Comment(std::u16string_view text) override {
    if (capturing_ > 0) parent_->appendChild(document->createComment(std::u16string(text).c_str()));
  }
  void ProcessingInstruction(std::u16string_view target, std::u16string_view data) override {
    if (capturing_ > 0)
      parent_->appendChild(document->createProcessingInstruction(std::u16string(target).c_str(),
                                                                 std::u16string(data).c_str()));
  }
  void EntityReference(bool start) override {
    if (capturing_ > 0) throw Abandon();
    entities_ += start ? 1 : -1;
  }

  bool found = false;
  int declarations = 0;
  LDOMDocumentPtr document;
  DOMElement* signature = nullptr;
  std::u16string locationPath;

private:
  struct KeptAttribute {
    std::u16string qualifiedName, uri, value;
  };
  struct Frame {
    std::u16string qualifiedName, uri, localName;
    int position = 0;
    int entities = 0;                 // entity references open at its start
    std::vector<KeptAttribute> kept;  // namespace declarations and xml:* attributes
  };

  DOMElement* Copy(std::u16string_view qualifiedName, std::u16string_view uri,
                   std::span<const Attribute> attributes) {
    const std::u16string name(qualifiedName), space(uri);
    DOMElement* element =
        document->createElementNS(space.empty() ? nullptr : space.c_str(), name.c_str());
    for (const Attribute& attribute : attributes) {
      const std::u16string attributeName(attribute.qualifiedName),
          attributeURI(attribute.namespaceURI), value(attribute.value);
      element->setAttributeNS(attributeURI.empty() ? nullptr : attributeURI.c_str(),
                              attributeName.c_str(), value.c_str());
    }
    return element;
  }

  void Begin(std::u16string_view qualifiedName, std::u16string_view uri,
             std::u16string_view localName, std::span<const Attribute> attributes, int position) {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    document.reset(implementation->createDocument());
    DOMNode* parent = document.get();
    for (std::size_t i = 0; i < depth_; ++i) {
      const Frame& frame = frames_[i];
      DOMElement* element = Copy(frame.qualifiedName, frame.uri, {});
      for (const KeptAttribute& attribute : frame.kept) {
        element->setAttributeNS(attribute.uri.c_str(), attribute.qualifiedName.c_str(),
                                attribute.value.c_str());
      }
      parent->appendChild(element);
      parent = element;
      locationPath += FormatText(u"/%s[%d]", frame.localName, frame.position);
    }
    locationPath += FormatText(u"/%s[%d]", localName, position);
    signature = Copy(qualifiedName, uri, attributes);
    parent->appendChild(signature);
    parent_ = signature;
    capturing_ = 1;
  }

  std::size_t depth_ = 0;  // open elements outside the signature
  int entities_ = 0;       // open entity references
  std::vector<Frame> frames_;
  std::vector<NameCounts> children_;  // per open element: its children's names so far
  std::size_t capturing_ = 0;         // open elements of the signature
  DOMNode* parent_ = nullptr;
};

// The first pass of signing: copies the start tag of the document element,
// its namespace declarations and xml:* attributes, and stops.
class DocumentElementScan final : public Listener {
public:
  void Start(std::u16string_view qualifiedName, std::u16string_view uri,
             std::u16string_view localName, std::span<const Attribute> attributes) override {
    if (IsSignatureElement(uri, localName)) throw Abandon();
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    document.reset(implementation->createDocument());
    const std::u16string name(qualifiedName), space(uri);
    DOMElement* root =
        document->createElementNS(space.empty() ? nullptr : space.c_str(), name.c_str());
    for (const Attribute& attribute : attributes) {
      if (attribute.namespaceURI != kXMLNSNamespace && attribute.namespaceURI != kXMLNamespace)
        continue;
      root->setAttributeNS(std::u16string(attribute.namespaceURI).c_str(),
                           std::u16string(attribute.qualifiedName).c_str(),
                           std::u16string(attribute.value).c_str());
    }
    document->appendChild(root);
    throw Stop();
  }
  void End(std::u16string_view) override {}
  void Characters(std::u16string_view, bool) override {}
  void Comment(std::u16string_view) override {}
  void ProcessingInstruction(std::u16string_view, std::u16string_view) override {}
  void EntityReference(bool) override {}

  LDOMDocumentPtr document;
};

struct SignatureRelease {
  XSECProvider* provider;
  void operator()(DSIGSignature* signature) const {
    if (signature) provider->releaseSignature(signature);
  }
};

// The canonical document without its Signature elements.
class DocumentCanonical final : public Listener {
public:
  DocumentCanonical(const LCanonicalOptions& options, LOctetSink& sink)
      : canonical_(options, sink) {}

  void Start(std::u16string_view qualifiedName, std::u16string_view uri,
             std::u16string_view localName, std::span<const Attribute> attributes) override {
    if (skipping_ > 0) {
      ++skipping_;
      return;
    }
    if (IsSignatureElement(uri, localName)) {
      ++signatures_;
      skipping_ = 1;
      return;
    }
    canonical_.StartElement(qualifiedName, attributes);
  }
  void End(std::u16string_view qualifiedName) override {
    if (skipping_ > 0) {
      --skipping_;
    } else {
      canonical_.EndElement(qualifiedName);
    }
  }
  void Characters(std::u16string_view text, bool) override {
    if (skipping_ == 0) canonical_.Characters(text);
  }
  void Comment(std::u16string_view text) override {
    if (skipping_ == 0) canonical_.Comment(text);
  }
  void ProcessingInstruction(std::u16string_view target, std::u16string_view data) override {
    if (skipping_ == 0) canonical_.ProcessingInstruction(target, data);
  }
  void EntityReference(bool) override {}
  int Finish() {
    canonical_.Finish();
    return signatures_;
  }

private:
  LEventCanonicalizer canonical_;
  std::size_t skipping_ = 0;
  int signatures_ = 0;
};

// Parses the file with the DOM parser's settings and bounds; false for any
// error or abandonment. A listener that stops the parse has read the file
// well as far as it went.
bool Pass(const std::u16string& file, EventReader& reader) {
  try {
    LXMLParseBounds bounds(ScannerOf(reader), nullptr);
    reader.parse(file.c_str());
  } catch (const Stop&) {
    return reader.getErrorCount() == 0;
  } catch (const OutOfMemoryException&) {
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return false;
  }
  return reader.getErrorCount() == 0;
}

// Whether a signature element holds something that could point elsewhere in
// the document.
bool RetrievesKeys(const DOMElement* signature) {
  const DOMNodeList* found = signature->getElementsByTagNameNS(u"*", u"RetrievalMethod");
  return found && found->getLength() > 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

bool CanonicalizeXMLFile(std::u16string_view path, const LCanonicalOptions& options,
                         LOctetSink& sink, int& signatures) {
  DocumentCanonical canonical(options, sink);
  EventReader reader(canonical);
  if (!Pass(std::u16string(path), reader)) return false;
  signatures = canonical.Finish();
  return true;
}

bool ReadStreamedSignature(std::u16string_view path, LStreamedSignature& read) {
  read = LStreamedSignature();
  std::u16string error;
  if (path.empty() || !IsReadableAsXMLFile(path, error)) return false;
  // Both passes read the one file that is open, even when a new one is
  // renamed over its name in between; a change in place shows in its times.
  platform::InputFile input;
  struct stat before {};
  if (!input.Open(FileNameToBytes(path)) || fstat(input.Descriptor(), &before) != 0) return false;
  const std::u16string pinned = Utf8ToUtf16(input.PinnedPath());

  SignatureScan scan;
  EventReader reader(scan);
  if (!Pass(pinned, reader) || !scan.found) return false;
  const std::vector<const DOMElement*> references = SignedInfoReferences(scan.signature);
  LDirectReference plan;
  if (references.size() != 1 || !PlanDirectReference(references[0], scan.signature, plan) ||
      plan.apex != scan.document.get() || plan.excluded != scan.signature ||
      RetrievesKeys(scan.signature))
    return false;

  // The library must read the signature and its digest value as it would
  // read them in the whole document.
  try {
    XSECProvider provider;
    std::unique_ptr<DSIGSignature, SignatureRelease> signature(
        provider.newSignatureFromDOM(scan.document.get(), scan.signature),
        SignatureRelease{&provider});
    if (!signature) return false;
    signature->load();
    const DSIGReferenceList* loaded = signature->getReferenceList();
    if (!loaded || loaded->getSize() != 1 || !loaded->item(0)) return false;
    XMLByte stored[1024];
    loaded->item(0)->readHash(stored, sizeof stored);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return false;
  }

  std::vector<unsigned char> value = DigestOctets(plan.digest, [&](LOctetSink& sink) {
    int signatures = 0;
    return CanonicalizeXMLFile(pinned, plan.options, sink, signatures) && signatures == 1;
  });
  if (value.empty()) return false;

  struct stat after {};
  if (fstat(input.Descriptor(), &after) != 0 || !SameFile(before, after)) return false;
  read.document = std::move(scan.document);
  read.signature = scan.signature;
  read.locationPath = std::move(scan.locationPath);
  read.declarations = scan.declarations;
  read.digest = std::move(value);
  return true;
}

namespace {

bool IsUTF8(std::u16string_view encoding) {
  if (encoding.size() != 5) return false;
  const char16_t* name = u"UTF-8";
  for (std::size_t i = 0; i < 5; ++i) {
    char16_t c = encoding[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != name[i]) return false;
  }
  return true;
}

bool IsSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool LStreamedSigningInput::Open(std::u16string_view path) {
  *this = LStreamedSigningInput();
  std::u16string error;
  if (path.empty() || !IsReadableAsXMLFile(path, error)) return false;
  // Every pass reads the one file that is open, even when a new one is
  // renamed over its name in between; a change in place shows in its times.
  if (!input_.Open(FileNameToBytes(path)) || fstat(input_.Descriptor(), &opened_) != 0)
    return false;
  pinned_ = input_.PinnedPath();
  DocumentElementScan scan;
  EventReader reader(scan);
  // The Signature is written in UTF-8, so it can only join a file in UTF-8.
  if (!Pass(Utf8ToUtf16(pinned_), reader) || !scan.document || !IsUTF8(reader.encoding))
    return false;
  // The parser counts its offsets after a byte order mark.
  char mark[3] = {};
  if (input_.ReadAt(0, mark, 3) == 3 && mark[0] == '\xEF' && mark[1] == '\xBB' && mark[2] == '\xBF')
    byteOrderMark_ = 3;
  document_ = std::move(scan.document);
  rootName_ = Utf16ToUtf8(Text(document_->getDocumentElement()->getTagName()));
  return true;
}

std::vector<unsigned char> LStreamedSigningInput::Digest(const LCanonicalOptions& options,
                                                         const std::string& digest) {
  insertAt_ = 0;
  if (!document_) return {};
  XMLFilePos rootEnd = 0;
  std::vector<unsigned char> value = DigestOctets(digest, [&](LOctetSink& sink) {
    // A Signature already in the document is signed too, so the
    // canonicalization that leaves Signature elements out is not for it.
    DocumentCanonical canonical(options, sink);
    EventReader reader(canonical);
    reader.KeepRootEnd();
    if (!Pass(Utf8ToUtf16(pinned_), reader) || canonical.Finish() != 0) return false;
    rootEnd = reader.rootEnd + byteOrderMark_;
    return true;
  });
  struct stat now {};
  if (value.empty() || fstat(input_.Descriptor(), &now) != 0 || !SameFile(opened_, now)) return {};

  // The end tag, "</" name, white space and ">", read back from where the
  // parser left it: the Signature goes before it.
  if (rootEnd <= byteOrderMark_ || rootEnd > input_.Size()) return {};
  const std::uint64_t start = rootEnd - std::min<std::uint64_t>(rootEnd, rootName_.size() + 258);
  std::string tail(static_cast<std::size_t>(rootEnd - start), '\0');
  if (input_.ReadAt(start, tail.data(), tail.size()) != static_cast<long long>(tail.size()))
    return {};
  std::size_t at = tail.size();
  if (tail[--at] != '>') return {};
  while (at > 0 && IsSpaceByte(tail[at - 1])) --at;
  if (at < rootName_.size() + 2 ||
      tail.compare(at - rootName_.size(), rootName_.size(), rootName_) != 0)
    return {};
  at -= rootName_.size() + 2;
  if (tail.compare(at, 2, "</") != 0) return {};
  insertAt_ = start + at;
  return value;
}

bool LStreamedSigningInput::Write(std::string_view signature,
                                  const std::function<bool(std::string_view)>& write,
                                  std::string& error) {
  if (insertAt_ == 0) {
    error = "the place of the Signature is not known";
    return false;
  }
  constexpr std::size_t kBlockSize = 64 * 1024;
  std::string block(kBlockSize, '\0');
  // Copies the bytes from `offset` to `end`.
  auto copy = [&](std::uint64_t offset, std::uint64_t end) {
    while (offset < end) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, end - offset));
      const long long got = input_.ReadAt(offset, block.data(), want);
      if (got <= 0) {
        error = got < 0 ? input_.ErrorText() : "the file ended early";
        return false;
      }
      if (!write(std::string_view(block.data(), static_cast<std::size_t>(got)))) return false;
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  };
  if (!copy(0, insertAt_) || !write(signature) || !copy(insertAt_, input_.Size())) return false;
  struct stat now {};
  if (fstat(input_.Descriptor(), &now) != 0 || !SameFile(opened_, now)) {
    error = "the file changed while it was signed";
    return false;
  }
  return true;
}
