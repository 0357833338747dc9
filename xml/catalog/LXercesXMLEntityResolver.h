#pragma once
// LXercesXMLEntityResolver: where a validator's parser reads an external
// resource (a DTD, an entity, a schema named by a location, an import or an
// include) from. In this order: a document open in the editor, the location
// the XML catalog gives for the resource's namespace, or nothing, in which
// case the library reads the system id itself (local files, and http and
// https through the installed net accessor).

#include <string>
#include <string_view>
#include <xercesc/util/XMLEntityResolver.hpp>

class LDocumentLoader;
class LXMLCatalog;

class LXercesXMLEntityResolver : public xercesc::XMLEntityResolver {
public:
  // A new source that the library adopts, or null.
  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resourceIdentifier) override;

  LDocumentLoader* documentLoader = nullptr;  // lent; may be null
  LXMLCatalog* catalog = nullptr;             // lent; may be null
};

// A "file://" URL for an absolute path, its bytes outside the unreserved set
// percent-encoded; other texts come back unchanged.
std::u16string FileURLFromPath(std::u16string_view path);
