#include "xml/parsers/XMLParseBounds.h"

#include <algorithm>
#include <cstring>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/internal/ReaderMgr.hpp>
#include <xercesc/internal/XMLReader.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLMsgLoader.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "xml/parsers/XMLParseSafety.h"

using namespace xercesc;

namespace {

constexpr std::u16string_view kEntityTooLarge =
    u"The entity '%s' expands to more than %d characters (its text and every entity it "
    u"references); such an entity is refused.";
constexpr std::u16string_view kTooDeep = u"Elements nest deeper than %d levels.";
constexpr std::u16string_view kTooManyExpansions =
    u"Expanding the parameter entity '%s' once more passes the bound of %d parameter-entity "
    u"expansions and %d characters they bring in; the document is refused.";
// The shared start of our messages, for IsParseBoundError.
constexpr std::u16string_view kBoundMarks[] = {u"The entity '", u"Elements nest deeper than ",
                                               u"Expanding the parameter entity '"};

// The library's limit on general entity references lives in the scanner's
// protected part; member pointers taken through a
// derived class reach them on any scanner.
struct ScannerAccess : XMLScanner {
  static XMLSize_t& ReferenceLimit(XMLScanner& scanner) {
    return scanner.*(&ScannerAccess::fEntityExpansionLimit);
  }
  static SecurityManager* Security(XMLScanner& scanner) {
    return scanner.*(&ScannerAccess::fSecurityManager);
  }
  static ReaderMgr& Readers(XMLScanner& scanner) { return scanner.*(&ScannerAccess::fReaderMgr); }
};

struct SAXParserAccess : SAXParser {
  static XMLScanner& Scanner(SAXParser& parser) {
    return const_cast<XMLScanner&>((parser.*(&SAXParserAccess::getScanner))());
  }
};

struct DOMParserAccess : AbstractDOMParser {
  static XMLScanner& Scanner(AbstractDOMParser& parser) {
    return *(parser.*(&DOMParserAccess::getScanner))();
  }
};

// SAX2XMLReaderImpl keeps its scanner private and offers no accessor. An
// explicit instantiation may name a private member; this one hands the
// member's pointer out through a friend function.
struct SAX2ScannerTag {
  using Type = XMLScanner* SAX2XMLReaderImpl::*;
  friend Type MemberOf(SAX2ScannerTag);
};
template <class Tag, typename Tag::Type Member>
struct ExposeMember {
  friend typename Tag::Type MemberOf(Tag) { return Member; }
};
template struct ExposeMember<SAX2ScannerTag, &SAX2XMLReaderImpl::fScanner>;

// The reader manager's memory manager and a memory stream's text, both
// private, the same way.
struct ReaderMemoryTag {
  using Type = MemoryManager* ReaderMgr::*;
  friend Type MemberOf(ReaderMemoryTag);
};
template struct ExposeMember<ReaderMemoryTag, &ReaderMgr::fMemoryManager>;
struct StreamTextTag {
  using Type = const XMLByte* BinMemInputStream::*;
  friend Type MemberOf(StreamTextTag);
};
template struct ExposeMember<StreamTextTag, &BinMemInputStream::fBuffer>;

// An internal entity, general or parameter, is expanded by the reader
// manager making a BinMemInputStream over its text and, right after it, an
// XMLReader over that stream, both through its memory manager; the library
// offers no other sign of an expansion, and none at all for an expansion in
// the internal subset that holds no declaration. This memory manager stands
// in front of the process's for the reader manager of a bounded parse: it
// passes everything on and shows the bounds of its thread each reader
// before it is allocated, with the block allocated just before it. Blocks
// it hands out may be freed after the parse, so it keeps no state of a parse.
class LExpansionWatch : public MemoryManager {
public:
  MemoryManager* getExceptionMemoryManager() override {
    return XMLPlatformUtils::fgMemoryManager->getExceptionMemoryManager();
  }
  void* allocate(XMLSize_t size) override;
  void deallocate(void* block) override;
};

thread_local LXMLParseBounds* tActiveBounds = nullptr;
thread_local void* tLastBlock = nullptr;
thread_local XMLSize_t tLastSize = 0;

// XMemory's operator new puts the manager's address before each object.
XMLSize_t ObjectHeader() {
  return XMLPlatformUtils::alignPointerForNewBlockAllocation(sizeof(MemoryManager*));
}

void* LExpansionWatch::allocate(XMLSize_t size) {
  if (tActiveBounds && size == ObjectHeader() + sizeof(XMLReader))
    tActiveBounds->BeforeReader(tLastSize == ObjectHeader() + sizeof(BinMemInputStream) ? tLastBlock
                                                                                        : nullptr);
  void* block = XMLPlatformUtils::fgMemoryManager->allocate(size);
  tLastBlock = block;
  tLastSize = size;
  return block;
}

void LExpansionWatch::deallocate(void* block) {
  if (block == tLastBlock) tLastBlock = nullptr;
  XMLPlatformUtils::fgMemoryManager->deallocate(block);
}

LExpansionWatch& ExpansionWatch() {
  static LExpansionWatch watch;
  return watch;
}

// The memory stream in `block`, or null when the block holds something
// else: an object's first word is its class's virtual table.
BinMemInputStream* MemoryStreamIn(void* block) {
  static const void* const streamTable = [] {
    BinMemInputStream probe(nullptr, 0, BinMemInputStream::BufOpt_Reference);
    const void* table;
    std::memcpy(&table, static_cast<const void*>(&probe), sizeof table);
    return table;
  }();
  void* object = static_cast<char*>(block) + ObjectHeader();
  const void* table;
  std::memcpy(&table, object, sizeof table);
  return table == streamTable ? static_cast<BinMemInputStream*>(object) : nullptr;
}

// Names of the entities of one kind that a replacement text references:
// "&name;" for general entities (not character references), "%name;" for
// parameter entities.
std::vector<std::u16string> References(std::u16string_view text, char16_t lead) {
  std::vector<std::u16string> names;
  for (std::size_t at = text.find(lead); at != std::u16string_view::npos;
       at = text.find(lead, at + 1)) {
    const std::size_t end = text.find(u';', at + 1);
    if (end == std::u16string_view::npos) break;
    const std::u16string_view name = text.substr(at + 1, end - at - 1);
    if (name.empty() || name.front() == u'#') continue;
    if (name.find_first_of(u" \t\r\n&%<>\"'") != std::u16string_view::npos) continue;
    names.emplace_back(name);
  }
  return names;
}

std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace

XMLScanner& ScannerOf(SAXParser& parser) {
  return SAXParserAccess::Scanner(parser);
}

XMLScanner& ScannerOf(SAX2XMLReaderImpl& parser) {
  return *(parser.*MemberOf(SAX2ScannerTag{}));
}

XMLScanner& ScannerOf(AbstractDOMParser& parser) {
  return DOMParserAccess::Scanner(parser);
}

bool IsParseBoundError(const SAXParseException& error) {
  if (IsEntityExpansionLimitError(error)) return true;
  const XMLCh* message = error.getMessage();
  if (!message) return false;
  const std::u16string_view text(message);
  for (std::u16string_view mark : kBoundMarks)
    if (text.substr(0, mark.size()) == mark) return true;
  return false;
}

LXMLParseBounds::LXMLParseBounds(XMLScanner& scanner, ErrorHandler* errors)
    : scanner_(scanner),
      errors_(errors),
      documentHandler_(scanner.getDocHandler()),
      docTypeHandler_(scanner.getDocTypeHandler()),
      savedReferenceLimit_(ScannerAccess::ReferenceLimit(scanner)) {
  scanner_.setDocHandler(this);
  scanner_.setDocTypeHandler(this);
  // The watch forwards to the process's memory manager, so it only stands
  // in for that one.
  MemoryManager*& readerMemory = ScannerAccess::Readers(scanner_).*MemberOf(ReaderMemoryTag{});
  savedReaderMemory_ = readerMemory;
  if (readerMemory == XMLPlatformUtils::fgMemoryManager) readerMemory = &ExpansionWatch();
  outerBounds_ = tActiveBounds;
  tActiveBounds = this;
}

LXMLParseBounds::~LXMLParseBounds() {
  scanner_.setDocHandler(documentHandler_);
  scanner_.setDocTypeHandler(docTypeHandler_);
  ScannerAccess::ReferenceLimit(scanner_) = savedReferenceLimit_;
  ScannerAccess::Readers(scanner_).*MemberOf(ReaderMemoryTag{}) = savedReaderMemory_;
  tActiveBounds = outerBounds_;
}

void LXMLParseBounds::BeforeReader(void* justMade) {
  BinMemInputStream* stream = justMade ? MemoryStreamIn(justMade) : nullptr;
  if (!stream) return;  // an external entity or the document itself
  const auto text = reinterpret_cast<const XMLCh*>(stream->*MemberOf(StreamTextTag{}));
  const auto found = parameterTexts_.find(text);
  if (found == parameterTexts_.end()) return;  // general entities are counted by the library
  ++parameterExpansions_;
  parameterCharacters_ += static_cast<std::size_t>(stream->getSize() / sizeof(XMLCh));
  if (parameterExpansions_ <= kXMLEntityExpansionLimit &&
      parameterCharacters_ <= kXMLEntityTextLimit)
    return;
  // The reader manager has not handed the stream to anyone yet: without
  // its reader nothing would free it.
  tLastBlock = nullptr;
  delete stream;
  Fail(FormatText(kTooManyExpansions, EscapeHTMLText(found->second),
                  static_cast<long long>(kXMLEntityExpansionLimit),
                  static_cast<long long>(kXMLEntityTextLimit)));
}

void LXMLParseBounds::Fail(const std::u16string& message) {
  const Locator* where = scanner_.getLocator();
  const SAXParseException error = where ? SAXParseException(message.c_str(), *where)
                                        : SAXParseException(message.c_str(), u"", u"", 0, 0);
  if (errors_) errors_->fatalError(error);
  throw error;
}

std::size_t LXMLParseBounds::Cost(EntityTable& table, const std::u16string& name,
                                  std::unordered_set<std::u16string>& open) {
  auto found = table.find(name);
  if (found == table.end()) return 0;
  Entity& entity = found->second;
  if (entity.cost != 0) return entity.cost;
  // A reference back into itself is the library's error to report.
  if (!open.insert(name).second) return 1;
  std::size_t cost = entity.value.size() + 1;
  for (const std::u16string& ref : entity.refs) {
    cost += 1 + Cost(table, ref, open);
    if (cost > kXMLEntityTextLimit) break;
  }
  open.erase(name);
  entity.cost = std::min(cost, kXMLEntityTextLimit + 1);
  return entity.cost;
}

void LXMLParseBounds::Declare(EntityTable& table, const DTDEntityDecl& decl, bool parameter) {
  const std::u16string name = Text(decl.getName());
  Entity entity;
  if (!decl.isExternal()) {
    entity.value.assign(decl.getValue() ? decl.getValue() : u"", decl.getValueLen());
    entity.refs = References(entity.value, parameter ? u'%' : u'&');
  }
  // Entities declared before this one may reference it: their costs are
  // worked out again, with every cost that may depend on it.
  bool referenced = false;
  for (auto& [other, declared] : table) {
    if (std::find(declared.refs.begin(), declared.refs.end(), name) != declared.refs.end())
      referenced = true;
  }
  table[name] = std::move(entity);
  if (referenced)
    for (auto& [other, declared] : table) declared.cost = 0;
  std::unordered_set<std::u16string> open;
  std::vector<std::u16string> check = {name};
  if (referenced)
    for (const auto& [other, declared] : table) check.push_back(other);
  for (const std::u16string& each : check) {
    const std::size_t cost = Cost(table, each, open);
    if (cost > kXMLEntityTextLimit)
      Fail(FormatText(kEntityTooLarge, EscapeHTMLText(each),
                      static_cast<long long>(kXMLEntityTextLimit)));
    if (!parameter) largestGeneral_ = std::max(largestGeneral_, cost);
  }
  if (!parameter && ScannerAccess::Security(scanner_)) {
    // All references together stay within the text limit.
    const XMLSize_t allowed = std::max<XMLSize_t>(1, kXMLEntityTextLimit / largestGeneral_);
    XMLSize_t& limit = ScannerAccess::ReferenceLimit(scanner_);
    limit = std::min(limit, allowed);
  }
}

// ---------------------------------------------------------------------------
// Events, passed on.

void LXMLParseBounds::docCharacters(const XMLCh* const chars, const XMLSize_t length,
                                    const bool cdataSection) {
  if (documentHandler_) documentHandler_->docCharacters(chars, length, cdataSection);
}

void LXMLParseBounds::docComment(const XMLCh* const comment) {
  if (documentHandler_) documentHandler_->docComment(comment);
}

void LXMLParseBounds::docPI(const XMLCh* const target, const XMLCh* const data) {
  if (documentHandler_) documentHandler_->docPI(target, data);
}

void LXMLParseBounds::endDocument() {
  if (documentHandler_) documentHandler_->endDocument();
}

void LXMLParseBounds::endElement(const XMLElementDecl& elemDecl, const unsigned int uriId,
                                 const bool isRoot, const XMLCh* const prefixName) {
  if (depth_ > 0) --depth_;
  if (documentHandler_) documentHandler_->endElement(elemDecl, uriId, isRoot, prefixName);
}

void LXMLParseBounds::endEntityReference(const XMLEntityDecl& entDecl) {
  if (documentHandler_) documentHandler_->endEntityReference(entDecl);
}

void LXMLParseBounds::ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length,
                                          const bool cdataSection) {
  if (documentHandler_) documentHandler_->ignorableWhitespace(chars, length, cdataSection);
}

void LXMLParseBounds::resetDocument() {
  depth_ = 0;
  if (documentHandler_) documentHandler_->resetDocument();
}

void LXMLParseBounds::startDocument() {
  if (documentHandler_) documentHandler_->startDocument();
}

void LXMLParseBounds::startElement(const XMLElementDecl& elemDecl, const unsigned int uriId,
                                   const XMLCh* const prefixName,
                                   const RefVectorOf<XMLAttr>& attrList, const XMLSize_t attrCount,
                                   const bool isEmpty, const bool isRoot) {
  if (!isEmpty && ++depth_ > kXMLElementDepthLimit)
    Fail(FormatText(kTooDeep, static_cast<long long>(kXMLElementDepthLimit)));
  if (documentHandler_)
    documentHandler_->startElement(elemDecl, uriId, prefixName, attrList, attrCount, isEmpty,
                                   isRoot);
}

void LXMLParseBounds::startEntityReference(const XMLEntityDecl& entDecl) {
  if (documentHandler_) documentHandler_->startEntityReference(entDecl);
}

void LXMLParseBounds::XMLDecl(const XMLCh* const versionStr, const XMLCh* const encodingStr,
                              const XMLCh* const standaloneStr,
                              const XMLCh* const autoEncodingStr) {
  if (documentHandler_)
    documentHandler_->XMLDecl(versionStr, encodingStr, standaloneStr, autoEncodingStr);
}

void LXMLParseBounds::attDef(const DTDElementDecl& elemDecl, const DTDAttDef& attDef,
                             const bool ignoring) {
  if (docTypeHandler_) docTypeHandler_->attDef(elemDecl, attDef, ignoring);
}

void LXMLParseBounds::doctypeComment(const XMLCh* const comment) {
  if (docTypeHandler_) docTypeHandler_->doctypeComment(comment);
}

void LXMLParseBounds::doctypeDecl(const DTDElementDecl& elemDecl, const XMLCh* const publicId,
                                  const XMLCh* const systemId, const bool hasIntSubset,
                                  const bool hasExtSubset) {
  if (docTypeHandler_)
    docTypeHandler_->doctypeDecl(elemDecl, publicId, systemId, hasIntSubset, hasExtSubset);
}

void LXMLParseBounds::doctypePI(const XMLCh* const target, const XMLCh* const data) {
  if (docTypeHandler_) docTypeHandler_->doctypePI(target, data);
}

void LXMLParseBounds::doctypeWhitespace(const XMLCh* const chars, const XMLSize_t length) {
  if (docTypeHandler_) docTypeHandler_->doctypeWhitespace(chars, length);
}

void LXMLParseBounds::elementDecl(const DTDElementDecl& decl, const bool isIgnored) {
  if (docTypeHandler_) docTypeHandler_->elementDecl(decl, isIgnored);
}

void LXMLParseBounds::endAttList(const DTDElementDecl& elemDecl) {
  if (docTypeHandler_) docTypeHandler_->endAttList(elemDecl);
}

void LXMLParseBounds::endIntSubset() {
  if (docTypeHandler_) docTypeHandler_->endIntSubset();
}

void LXMLParseBounds::endExtSubset() {
  if (docTypeHandler_) docTypeHandler_->endExtSubset();
}

void LXMLParseBounds::entityDecl(const DTDEntityDecl& entityDecl, const bool isPEDecl,
                                 const bool isIgnored) {
  // A second declaration of a name does not count: the first one holds.
  if (!isIgnored) {
    Declare(isPEDecl ? parameter_ : general_, entityDecl, isPEDecl);
    if (isPEDecl && !entityDecl.isExternal() && entityDecl.getValue())
      parameterTexts_[entityDecl.getValue()] = Text(entityDecl.getName());
  }
  if (docTypeHandler_) docTypeHandler_->entityDecl(entityDecl, isPEDecl, isIgnored);
}

void LXMLParseBounds::resetDocType() {
  general_.clear();
  parameter_.clear();
  largestGeneral_ = 0;
  parameterTexts_.clear();
  parameterExpansions_ = 0;
  parameterCharacters_ = 0;
  if (docTypeHandler_) docTypeHandler_->resetDocType();
}

void LXMLParseBounds::notationDecl(const XMLNotationDecl& notDecl, const bool isIgnored) {
  if (docTypeHandler_) docTypeHandler_->notationDecl(notDecl, isIgnored);
}

void LXMLParseBounds::startAttList(const DTDElementDecl& elemDecl) {
  if (docTypeHandler_) docTypeHandler_->startAttList(elemDecl);
}

void LXMLParseBounds::startIntSubset() {
  if (docTypeHandler_) docTypeHandler_->startIntSubset();
}

void LXMLParseBounds::startExtSubset() {
  if (docTypeHandler_) docTypeHandler_->startExtSubset();
}

void LXMLParseBounds::TextDecl(const XMLCh* const versionStr, const XMLCh* const encodingStr) {
  if (docTypeHandler_) docTypeHandler_->TextDecl(versionStr, encodingStr);
}
