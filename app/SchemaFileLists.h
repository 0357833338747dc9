#pragma once
// Window-free pieces of the schema dialogs and of new XML documents made from
// an XML Schema: the recent-schema list, the namespaces and root elements a
// loaded schema offers, and the text of the new document.

#include <string>
#include <string_view>
#include <vector>
#include <xercesc/framework/psvi/XSModel.hpp>

// Puts `path` at the front of `list` unless an entry names it already (every
// '\' read as '/', letter case ignored); such an entry stays where it is. A
// path that is no URL keeps '/' separators only.
void AddPathToHistory(std::u16string_view path, std::vector<std::u16string>& list);

// The namespaces of the schema model's components, not empty, in the model's
// order (the grammar pool's own placeholder left out).
std::vector<std::u16string> SchemaNamespaces(xercesc::XSModel* model);
// The names of the global, not abstract element declarations of `ns` (empty:
// of every namespace), sorted and without repeats.
std::vector<std::u16string> SchemaRootElements(xercesc::XSModel* model, std::u16string_view ns);

// "file://" and the absolute path, with characters that a URL cannot carry
// (blanks, '%', '#', '?', non-ASCII) percent-encoded as UTF-8; a URL stays
// as it is.
std::u16string FileURLOfPath(std::u16string_view path);

// The text of a new XML document whose root element `root` points to the
// schema: with a target namespace by "xsi:schemaLocation" (the namespace
// also becomes the default one), without by "xsi:noNamespaceSchemaLocation".
std::u16string XMLDocumentFromSchema(std::u16string_view schemaPath, std::u16string_view root,
                                     std::u16string_view targetNamespace);
