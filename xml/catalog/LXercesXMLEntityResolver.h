#pragma once
// LXercesXMLEntityResolver: where a validator's parser reads an external
// resource (a DTD, an entity, a schema named by a location, an import or an
// include) from. In this order: a document open in the editor, the location
// the XML catalog gives for the resource's namespace, or nothing, in which
// case the library reads the system id itself (local files, and http and
// https through the installed net accessor).
//
// A document is outside input, and what it names must not carry text of this
// machine out of it. Over the network the parser reads only what the job
// names: the DTD of the document's DOCTYPE, schemas (schema locations,
// imports, includes, redefines) and what the catalog maps. Entities, general
// or parameter, are read from local files only. Once an entity has been read
// from a local file, nothing more is fetched in that parse, since a location
// may have been built from the entity's text. Each refused resource is
// reported to the parse's error handler as an error naming it, and the
// parser reads it as an empty text.

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include "platform/FileIdentity.h"

class LDocumentLoader;
class LXMLCatalog;

// What one parse read through the resolver, for a caller that keeps what the
// parse loaded and has to know when that is out of date.
struct LXMLReadRecord {
  // Local files read as schemas (locations, imports, includes, redefines),
  // each with its identity when it was resolved.
  std::vector<std::pair<std::u16string, platform::FileIdentity>> schemaFiles;
  // Schema locations the parsed document named, as written.
  std::vector<std::u16string> documentSchemaLocations;
  // False once anything came from elsewhere than a local file that could be
  // looked at: an open document, the network, an entity, a refusal.
  bool onlyLocalFiles = true;
};

class LXercesXMLEntityResolver : public xercesc::XMLEntityResolver {
public:
  // A new source that the library adopts, or null.
  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resourceIdentifier) override;

  // Starts a parse: `documentTypeSystemId` is the system id of the parsed
  // document's DOCTYPE as written (empty: none); `errorHandler` (lent, may be
  // null) hears of refused resources.
  void BeginParse(std::u16string_view documentTypeSystemId, xercesc::ErrorHandler* errorHandler);
  void EndParse() { BeginParse(u"", nullptr); }

  LDocumentLoader* documentLoader = nullptr;  // lent; may be null
  LXMLCatalog* catalog = nullptr;             // lent; may be null
  // When set (lent), every resolution of the parses is noted in it.
  LXMLReadRecord* record = nullptr;

private:
  // The location the catalog maps the resource's namespace to, or null.
  xercesc::InputSource* ResolveFromCatalog(const xercesc::XMLResourceIdentifier& resource,
                                           const std::u16string& baseURI);
  xercesc::InputSource* Refuse(const xercesc::XMLResourceIdentifier& resource,
                               const std::u16string& message);
  // Notes a schema read from the local file `path` in the record.
  void RecordSchemaFile(const xercesc::XMLResourceIdentifier& resource, const std::u16string& path);
  void RecordOtherSource();

  std::u16string documentTypeSystemId_;
  xercesc::ErrorHandler* errorHandler_ = nullptr;
  bool readLocalEntity_ = false;
};

// A "file://" URL for an absolute path, its bytes outside the unreserved set
// percent-encoded; other texts come back unchanged.
std::u16string FileURLFromPath(std::u16string_view path);

// True when the library would read `systemId` (relative to `baseURI`) over
// the network: it, or the base it is relative to, is a URL with a protocol
// other than "file".
bool IsNetworkLocation(std::u16string_view systemId, std::u16string_view baseURI);
