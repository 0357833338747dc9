/*
 * Keeps two lists that map a namespace to a schema location, loads them from XML files and writes
 * the user's one back. File content passes through a Xerces DOM in both directions:
 * ReadCatalogEntries turns elements into entries, CreateElement turns entries into elements. The
 * mutex guards the paths and the list pointers, not the contents of the lists; a change therefore
 * builds a fresh list and swaps the pointer. Load and Save do their file work outside the lock, so
 * a slow file does not hold up other threads. Paths must be set before Load or Save has anything
 * to work on.
 */
#include "xml/catalog/LXMLCatalog.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "foundation/XMLFormatTargets.h"
#include "platform/ReplacementFile.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"
#include "xml/parsers/SafeDOMFileParse.h"

using namespace xercesc;

namespace {

std::u16string Attribute(const DOMElement* element, const XMLCh* name) {
  const XMLCh* value = element->getAttribute(name);
  return value ? std::u16string(value) : std::u16string();
}

// The entries sit behind unique_ptr, so the vector cannot be copied; cloning each one also keeps
// an edit of the copy from reaching the published list.
LXMLCatalogEntryList CloneEntries(const LXMLCatalogEntryList& list) {
  LXMLCatalogEntryList copy;
  copy.reserve(list.size());
  for (const auto& entry : list) copy.push_back(entry->Clone());
  return copy;
}

template <class Releasable>
struct Releaser {
  void operator()(Releasable* object) const {
    if (object) object->release();
  }
};

}  // namespace

bool LXMLCatalog_uri::ReadFromElement(const DOMElement* element) {
  if (!element) return false;
  name = Attribute(element, u"name");
  uri = Attribute(element, u"uri");
  return true;
}

// The element belongs to `document` from its creation, but stays outside the tree until the caller
// appends it.
DOMElement* LXMLCatalog_uri::CreateElement(DOMDocument* document) const {
  if (!document) return nullptr;
  DOMElement* element = document->createElement(u"uri");
  if (!element) return nullptr;
  element->setAttribute(u"name", name.c_str());
  element->setAttribute(u"uri", uri.c_str());
  return element;
}

std::unique_ptr<LXMLCatalog_entry> LXMLCatalog_uri::Clone() const {
  return std::make_unique<LXMLCatalog_uri>(name, uri);
}

const LXMLCatalog_uri* FindCatalogEntryByName(const LXMLCatalogEntryList& list,
                                              std::u16string_view name) {
  for (const auto& entry : list) {
    if (entry->GetKind() != kXMLCatalogEntryURI) continue;
    const auto* uri = static_cast<const LXMLCatalog_uri*>(entry.get());
    if (uri->name == name) return uri;
  }
  return nullptr;
}

LXMLCatalog_uri* FindCatalogEntryByName(LXMLCatalogEntryList& list, std::u16string_view name) {
  // The cast to a const list selects the other overload; without it the function would call itself
  // without end. Taking const off again is allowed because the caller's list is not const.
  return const_cast<LXMLCatalog_uri*>(
      FindCatalogEntryByName(static_cast<const LXMLCatalogEntryList&>(list), name));
}

bool AddXMLCatalogURIEntry(LXMLCatalogEntryList& list, std::u16string_view name,
                           std::u16string_view location, bool replace) {
  if (LXMLCatalog_uri* existing = FindCatalogEntryByName(list, name)) {
    if (!replace) return false;
    // The entry keeps its place in the list. Of several entries with one name only the first is
    // changed, which is also the one lookups return.
    existing->uri = location;
    return true;
  }
  list.push_back(std::make_unique<LXMLCatalog_uri>(name, location));
  return true;
}

void ClearCatalogEntries(LXMLCatalogEntryList& list) {
  list.clear();
}

bool ReadCatalogEntries(LXMLCatalogEntryList& list, const DOMElement* element) {
  if (!element) return false;
  ClearCatalogEntries(list);
  for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
    // Node names are compared with their prefix, so "c:uri" does not count as "uri"; text and
    // comments between the elements are skipped.
    if (child->getNodeType() != DOMNode::ELEMENT_NODE ||
        !XMLString::equals(child->getNodeName(), u"uri"))
      continue;
    auto entry = std::make_unique<LXMLCatalog_uri>();
    if (entry->ReadFromElement(static_cast<const DOMElement*>(child)))
      list.push_back(std::move(entry));
  }
  return true;
}

// ---------------------------------------------------------------------------

LXMLCatalog::LXMLCatalog()
    : userEntries_(std::make_shared<const LXMLCatalogEntryList>()),
      standardEntries_(std::make_shared<const LXMLCatalogEntryList>()) {}

LXMLCatalog::~LXMLCatalog() = default;

void LXMLCatalog::SetPath(std::u16string_view path) {
  std::lock_guard lock(mutex_);
  path_ = path;
}

void LXMLCatalog::SetStandardPath(std::u16string_view path) {
  std::lock_guard lock(mutex_);
  standardPath_ = path;
}

std::u16string LXMLCatalog::GetPath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

std::u16string LXMLCatalog::GetStandardPath() const {
  std::lock_guard lock(mutex_);
  return standardPath_;
}

LXMLCatalogEntries LXMLCatalog::GetUserEntries() const {
  std::lock_guard lock(mutex_);
  return userEntries_;
}

LXMLCatalogEntries LXMLCatalog::GetStandardEntries() const {
  std::lock_guard lock(mutex_);
  return standardEntries_;
}

bool LXMLCatalog::HasEntries() const {
  return !GetUserEntries()->empty();
}

void LXMLCatalog::ChangeUserEntries(const std::function<void(LXMLCatalogEntryList&)>& change) {
  std::lock_guard lock(mutex_);
  // Readers may hold the current list, so `change` gets a deep copy. It runs with the mutex held:
  // calling a method of this catalog that locks from inside it would deadlock. If it throws, the
  // old list stays published.
  auto copy = std::make_shared<LXMLCatalogEntryList>(CloneEntries(*userEntries_));
  change(*copy);
  userEntries_ = std::move(copy);
}

// The result tells whether the file parsed, not whether it was a catalog: a file without errors
// but with another root element returns true and leaves `entries` alone. `entries` is assigned
// only after the whole list is built.
bool LXMLCatalog::LoadFile(const std::u16string& path, LXMLCatalogEntries& entries) {
  if (!DOMImplementationRegistry::getDOMImplementation(u"LS")) return false;
  XercesDOMParser parser;
  parser.resetDocumentPool();
  if (!ParseXMLFileSafely(parser, path)) return false;
  const DOMDocument* document = parser.getDocument();
  if (!document) return false;
  const DOMElement* root = document->getDocumentElement();
  // A file that does not parse to a catalog leaves the list as it was.
  if (parser.getErrorCount() != 0 || !root || !XMLString::equals(root->getNodeName(), u"catalog"))
    return parser.getErrorCount() == 0 && root;
  auto list = std::make_shared<LXMLCatalogEntryList>();
  ReadCatalogEntries(*list, root);
  entries = std::move(list);
  return true;
}

bool LXMLCatalog::Load() {
  const std::u16string userPath = GetPath(), standardPath = GetStandardPath();
  bool ok = true;
  // Starting from the present lists means that a failed or skipped load publishes the same list
  // again.
  LXMLCatalogEntries user = GetUserEntries(), standard = GetStandardEntries();
  // A failure here does not stop the standard catalog from being loaded; &= only remembers it.
  if (!userPath.empty()) ok &= LoadFile(userPath, user);
  if (!standardPath.empty()) ok &= LoadFile(standardPath, standard);
  std::lock_guard lock(mutex_);
  userEntries_ = std::move(user);
  standardEntries_ = std::move(standard);
  return ok;
}

bool LXMLCatalog::Save(std::u16string& message) const {
  const std::u16string path = GetPath();
  // `message` is set only when writing fails; the earlier returns leave it as the caller passed
  // it.
  if (path.empty()) return false;
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  if (!implementation) return false;
  std::unique_ptr<DOMDocument, Releaser<DOMDocument>> document(implementation->createDocument());
  if (!document) return false;
  DOMElement* root = document->createElement(u"catalog");
  for (const auto& entry : *GetUserEntries()) {
    if (DOMElement* element = entry->CreateElement(document.get())) root->appendChild(element);
  }
  document->appendChild(root);

  // The whole text is made in memory first, so when serialising fails the file is not even opened.
  std::string text;
  const bool written = SerializeDOMNodeToUTF8(document.get(), text);
  const std::string target8 = Utf16ToUtf8(path);
  platform::ReplacementFile file;
  if (!written || !file.Open(target8) || !file.Write(text) || !file.Commit()) {
    file.Discard();
    message = FormatText(u"Error: Unable to write catalog XML file to %s\n", path);
    return false;
  }
  return true;
}

std::u16string LXMLCatalog::GetStandardSchemasFolder() const {
  std::u16string folder;
  SplitPathFileAndFolder(GetStandardPath(), folder);
  if (folder.empty()) return folder;
  return ResolveRelativePath(folder, u"Schemas");
}
