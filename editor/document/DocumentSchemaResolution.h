#pragma once
// Which schema checks a document. A JSON document takes, in this order, the
// schema its association names, the schema pool its association names, for a
// schema document the meta-schema of its draft, or the catalog entry or
// file-extension type that matches its name. An XML document takes the schema
// or DTD it references itself. The rules need no window: the application's
// stores are lent through LSchemaResolutionServices, and a store that is
// missing answers "no schema".

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/DocumentRecords.h"
#include "jsonschema/validator/sources/JSONSchemaSource.h"

class LAppOptions;
class LDocumentLoader;
class LFileExtensionTable;
class LJSONSchemaCatalog;
class LJSONSchemaPoolsContainer;
class LXMLInfo;

// The application's stores that schema resolution reads, all lent; null
// where the application has none (yet).
struct LSchemaResolutionServices {
  const LAppOptions* options = nullptr;
  const LJSONSchemaPoolsContainer* pools = nullptr;
  const LJSONSchemaCatalog* catalog = nullptr;
  const LFileExtensionTable* fileExtensions = nullptr;
  // The meta-schemas of 2019-09 and 2020-12 with their vocabularies.
  const LJSONSchemaPool* vocabularyPool201909 = nullptr;
  const LJSONSchemaPool* vocabularyPool202012 = nullptr;
};

// The schema source of a JSON document: its associations, its draft (for a
// schema document; kSchemaDraft04 ... kSchemaDraftUnknown) and the name it
// is shown by. Kind 4 (none) without services or when nothing applies.
LJSONSchemaSource ResolveSchemaSource(const LDocumentAssociations& associations,
                                      std::int32_t draftNumber, std::u16string_view displayName,
                                      const LSchemaResolutionServices* services);

// The schema an XML document names for itself.
struct LXMLSchemaLocation {
  std::u16string location;  // absolute path or URL; empty: none
  bool isDTD = false;       // the location is the DOCTYPE's system identifier
  // No reference, but the document is a schema, a stylesheet or a Schematron
  // schema: the application's built-in grammars check it.
  bool useBuiltInGrammars = false;
};

// From the document's XML information: the first schemaLocation hint (its
// file part), else the first noNamespaceSchemaLocation hint, else the DTD's
// system identifier; a relative location is taken from the folder of
// `documentPath`. `isSchematron`: the document's type is Schematron.
LXMLSchemaLocation ResolveXMLSchemaLocation(const LXMLInfo& info, bool isSchematron,
                                            std::u16string_view documentPath);

// The file part of a schemaLocation value: the text after the first blank of
// a namespace-and-location pair, or the whole value when it is no pair.
std::u16string SchemaLocationFilePart(std::u16string_view value);

// The path of the schema a document is checked against, for display and for
// opening it: the XML schema location when there is one, else the schema path
// of a pool's root entry, else the source's location; a relative result is
// taken from the folder of `documentPath`.
std::u16string GetAssignedRootSchemaPath(std::u16string_view xmlSchemaLocation,
                                         const LJSONSchemaSource& source,
                                         std::u16string_view documentPath);

// A pool of a meta-schema folder laid out as the installation has it: the
// meta-schema "schema.json" as root entry, then the vocabularies of "meta/".
// Files that cannot be read or built are left out; without the root file the
// pool has no root (index -1).
LJSONSchemaPool LoadMetaSchemaPool(std::u16string_view folder, std::u16string_view poolId,
                                   LDocumentLoader* loader);
