/*
 * Decides where the text of a schema, DTD or entity that a parse asks for comes from.
 * resolveEntity tries the open documents, then the catalog, then the rules for what the library
 * would read by itself. A null result hands the request back to the library, a source takes its
 * place, and Refuse supplies an empty source so that nothing is read. BeginParse must run before
 * each parse, because the flag about local entities lasts from one request to the next. When a
 * record is attached, it collects the schema files used or notes that other sources took part.
 */
#include "xml/catalog/LXercesXMLEntityResolver.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLURL.hpp>

#include "foundation/DocumentLoader.h"
#include "foundation/LStringInputSource.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/InputFile.h"
#include "xml/catalog/LXMLCatalog.h"
#include "xml/parsers/XMLInputFiles.h"
#include "xml/validators/SchemaTextBounds.h"

using namespace xercesc;

namespace {

std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty: it would be found at every position and the loop
  // would not end.
  for (std::size_t at = text.find(from); at != std::u16string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// An absolute URL's protocol is not "file".
bool IsNetworkURL(std::u16string_view text) {
  if (text.empty()) return false;
  const std::u16string copy(text);
  try {
    XMLURL url;
    if (!XMLURL::parse(copy.c_str(), url) || url.isRelative()) return false;
    return url.getProtocol() != XMLURL::File;
  } catch (const XMLException&) {
    return false;
  }
}

bool IsAbsoluteURL(std::u16string_view text) {
  if (text.empty()) return false;
  const std::u16string copy(text);
  try {
    XMLURL url;
    return XMLURL::parse(copy.c_str(), url) && !url.isRelative();
  } catch (const XMLException&) {
    return false;
  }
}

bool IsSchemaResource(const XMLResourceIdentifier& resource) {
  switch (resource.getResourceIdentifierType()) {
    case XMLResourceIdentifier::SchemaGrammar:
    case XMLResourceIdentifier::SchemaImport:
    case XMLResourceIdentifier::SchemaInclude:
    case XMLResourceIdentifier::SchemaRedefine:
      return true;
    default:
      return false;
  }
}

// A local schema document checked for shapes the library cannot bound
// (SchemaTextBounds.h): null to let the library read the file as it is, or
// the rewritten text; `refusal` is set when it must not be read at all.
// Warnings go to `errors`.
InputSource* CheckSchemaDocument(const XMLResourceIdentifier& resource, const std::u16string& path,
                                 ErrorHandler* errors, std::u16string& refusal) {
  // Larger schema files are left to the library as they are.
  constexpr std::uint64_t kCheckedSchemaBytes = 64ull << 20;
  platform::InputFile file;
  std::string bytes;
  // A file that cannot be read here is no error at this point: null leaves it to the library. The
  // limit of 64 << 20 is 67,108,864 bytes.
  if (path.empty() || !file.Open(FileNameToBytes(path)) ||
      !file.ReadAll(bytes, kCheckedSchemaBytes))
    return nullptr;
  const LSchemaTextCheck check = CheckSchemaText(bytes);
  if (!check.refusal.empty()) {
    // Null alone means that the file is read as it is; the caller has to look at `refusal` first
    // to tell the two cases apart.
    refusal = check.refusal;
    return nullptr;
  }
  for (const std::u16string& note : check.notes) {
    if (!errors) break;
    if (const Locator* where = resource.getLocator())
      errors->warning(SAXParseException(note.c_str(), *where));
    else
      errors->warning(SAXParseException(note.c_str(), resource.getPublicId(), path.c_str(), 0, 0));
  }
  // The rewritten text is served as UTF-16, which only a UTF-8 text becomes
  // without a guess; any other one is read as it is.
  if (!check.changed || !IsWellFormedUtf8(bytes)) return nullptr;
  auto* source = new LStringInputSource(Utf8ToUtf16(bytes));
  source->SetSystemId(path);
  return source;
}

constexpr std::u16string_view kEntityNotFetched =
    u"The external entity '%s' was not read: entities are read from local files only, never "
    u"over the network.";
constexpr std::u16string_view kNothingFetchedAfterLocalEntity =
    u"'%s' was not fetched: an entity was read from a local file before it, and no text of a "
    u"local file may reach the network.";

}  // namespace

// An absolute id decides alone; a relative one takes the nature of its base. "types.xsd" under an
// http base is a network location, while a file URL under the same base is not.
bool IsNetworkLocation(std::u16string_view systemId, std::u16string_view baseURI) {
  if (IsAbsoluteURL(systemId)) return IsNetworkURL(systemId);
  return IsNetworkURL(baseURI);
}

void LXercesXMLEntityResolver::BeginParse(std::u16string_view documentTypeSystemId,
                                          ErrorHandler* errorHandler) {
  documentTypeSystemId_ = documentTypeSystemId;
  errorHandler_ = errorHandler;
  readLocalEntity_ = false;
}

void LXercesXMLEntityResolver::RecordSchemaFile(const XMLResourceIdentifier& resource,
                                                const std::u16string& path) {
  if (!record) return;
  if (resource.getResourceIdentifierType() == XMLResourceIdentifier::SchemaGrammar)
    record->documentSchemaLocations.push_back(Text(resource.getSystemId()));
  platform::FileIdentity identity;
  if (path.empty() || !platform::ReadFileIdentity(FileNameToBytes(path), identity)) {
    record->onlyLocalFiles = false;
    return;
  }
  record->schemaFiles.emplace_back(path, identity);
}

void LXercesXMLEntityResolver::RecordOtherSource() {
  if (record) record->onlyLocalFiles = false;
}

InputSource* LXercesXMLEntityResolver::Refuse(const XMLResourceIdentifier& resource,
                                              const std::u16string& message) {
  RecordOtherSource();
  if (errorHandler_) {
    if (const Locator* where = resource.getLocator()) {
      errorHandler_->error(SAXParseException(message.c_str(), *where));
    } else {
      errorHandler_->error(
          SAXParseException(message.c_str(), resource.getPublicId(), resource.getSystemId(), 0, 0));
    }
  }
  // Null would make the library open the resource itself, so a refusal needs a real source of
  // length 0. The buffer is static and passed as not adopted, hence it outlives the source and is
  // not freed by it.
  static const XMLByte kEmpty[] = {0};
  return new MemBufInputSource(kEmpty, 0, resource.getSystemId(), false);
}

std::u16string FileURLFromPath(std::u16string_view path) {
  if (path.empty() || path.front() != u'/') return std::u16string(path);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string url = u"file://";
  // `c` is unsigned so that c >> 4 stays within 0 to 15 for bytes from 0x80 on. A space (0x20)
  // becomes %20, and U+00E9, two bytes in UTF-8, becomes %C3%A9.
  for (unsigned char c : Utf16ToUtf8(path)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char16_t>(c);
    } else {
      url += u'%';
      url += static_cast<char16_t>(kHex[c >> 4]);
      url += static_cast<char16_t>(kHex[c & 15]);
    }
  }
  return url;
}

InputSource* LXercesXMLEntityResolver::resolveEntity(XMLResourceIdentifier* resource) {
  if (!resource || !resource->getSystemId()) return nullptr;
  const std::u16string systemId = Text(resource->getSystemId());
  const std::u16string baseURI = Text(resource->getBaseURI());
  const bool schema = IsSchemaResource(*resource);
  // An external DTD is recognised only by the system id given to BeginParse. Whatever is neither
  // that nor a schema counts as an entity, so a resource of unknown type falls under the strictest
  // rules.
  const bool documentType =
      !schema && !documentTypeSystemId_.empty() && systemId == documentTypeSystemId_;
  const bool entity = !schema && !documentType;

  if (documentLoader && !systemId.empty()) {
    std::u16string requested = systemId;
    if (IsRelativePath(systemId) && !baseURI.empty()) {
      std::u16string folder;
      SplitPathFileAndFolder(baseURI, folder);
      requested = ResolveRelativePath(folder, systemId);
    }
    std::u16string text, error;
    if (documentLoader->LoadDocument(requested, text, error, kOpenDocumentsOnly, kNoSizeLimit)) {
      auto* source = new LStringInputSource(text);
      // The document's own location, so that its relative references and the
      // findings inside it name it rather than the document that asked for it.
      source->SetSystemId(requested);
      if (entity) readLocalEntity_ = true;
      RecordOtherSource();
      return source;
    }
  }

  // Asked before the network rules, so a schema named by an http location can come from a mapped
  // local file. A refused mapping also returns a source and ends the search.
  if (InputSource* mapped = ResolveFromCatalog(*resource, baseURI)) return mapped;

  // What the library would read itself.
  if (IsNetworkLocation(systemId, baseURI)) {
    RecordOtherSource();
    if (entity) return Refuse(*resource, FormatText(kEntityNotFetched, EscapeHTMLText(systemId)));
    // Text of the entity could have become part of this address, so a schema or DTD that would
    // otherwise be fetched is refused too.
    if (readLocalEntity_)
      return Refuse(*resource,
                    FormatText(kNothingFetchedAfterLocalEntity, EscapeHTMLText(systemId)));
    return nullptr;
  }
  // Only regular files are read: a FIFO would keep the parser waiting.
  const std::u16string localPath = LocalPathOfSystemId(systemId, baseURI);
  std::u16string unreadable;
  if (!IsReadableAsXMLFile(localPath, unreadable))
    return Refuse(*resource, EscapeHTMLText(unreadable));
  // Set only after the check above, since a refused file hands over no text, and before the null
  // return, after which the library reads the file.
  if (entity) readLocalEntity_ = true;
  if (!schema) {
    RecordOtherSource();
    return nullptr;
  }
  RecordSchemaFile(*resource, localPath);
  std::u16string refusal;
  InputSource* checked = CheckSchemaDocument(*resource, localPath, errorHandler_, refusal);
  if (!refusal.empty()) return Refuse(*resource, refusal);
  return checked;
}

InputSource* LXercesXMLEntityResolver::ResolveFromCatalog(const XMLResourceIdentifier& resource,
                                                          const std::u16string& baseURI) {
  if (!catalog) return nullptr;
  const std::u16string space = Text(resource.getNameSpace());
  std::u16string location;
  // User entries win; the standard list is asked only when no user entry has the name. A user
  // entry with an empty location also hides the standard one, since the function then returns
  // null.
  bool found = false;
  if (const LXMLCatalog_uri* entry = FindCatalogEntryByName(*catalog->GetUserEntries(), space)) {
    location = entry->uri;
    found = true;
  } else if (const LXMLCatalog_uri* standard =
                 FindCatalogEntryByName(*catalog->GetStandardEntries(), space)) {
    location = standard->uri;
    found = true;
    const std::u16string folder = catalog->GetStandardSchemasFolder();
    // The joined path goes through URL parsing below, so characters such as spaces have to be
    // escaped first.
    if (IsRelativePath(location) && !folder.empty())
      location = FileURLFromPath(ResolveRelativePath(folder, location));
  }
  // Text turns a null namespace into "", which an entry with an empty name would match; the null
  // test keeps such resources out.
  if (!found || resource.getNameSpace() == nullptr || location.empty()) return nullptr;

  try {
    XMLURL url;
    const bool made = baseURI.empty() ? XMLURL::parse(location.c_str(), url)
                                      : url.setURL(baseURI.c_str(), location.c_str(), url);
    std::u16string unreadable;
    const std::u16string localPath = LocalPathOfSystemId(location, baseURI);
    if (!IsReadableAsXMLFile(localPath, unreadable))
      return Refuse(resource, EscapeHTMLText(unreadable));
    if (IsSchemaResource(resource) && !IsNetworkLocation(location, baseURI))
      RecordSchemaFile(resource, localPath);
    else
      RecordOtherSource();
    if (made && !url.isRelative()) return new URLInputSource(url);
    // A location that did not become an absolute URL is used as a file name, where "%20" would be
    // taken literally: "my%20types.xsd" becomes "my types.xsd". Other escapes stay as they are.
    const std::u16string file = ReplaceAll(location, u"%20", u" ");
    if (baseURI.empty()) return new LocalFileInputSource(file.c_str());
    return new LocalFileInputSource(baseURI.c_str(), file.c_str());
  } catch (const XMLException&) {
    // The caller then goes on as if the catalog had no entry.
    return nullptr;
  }
}
