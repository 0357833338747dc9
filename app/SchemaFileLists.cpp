/*
 * Supports choosing a schema and starting an XML document from it. A chosen path goes into a
 * history list, the loaded Xerces model is read for its namespaces and then for the root elements
 * of one of them, and the path, root and namespace are finally combined into the document text.
 * The functions share no state; the caller passes the results from one to the next. Model queries
 * accept a null model and return an empty list.
 */
#include "app/SchemaFileLists.h"

#include <algorithm>
#include <xercesc/framework/psvi/XSElementDeclaration.hpp>
#include <xercesc/framework/psvi/XSNamedMap.hpp>
#include <xercesc/util/XMLString.hpp>

#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "xml/XMLNamespaces.h"
#include "xml/validators/LXercesValidator.h"

namespace {

std::u16string Slashed(std::u16string_view path) {
  std::u16string text(path);
  std::replace(text.begin(), text.end(), u'\\', u'/');
  return text;
}

// Xerces may hand out a null pointer for an absent string, from which a view must not be built; it
// reads as empty here.
std::u16string_view TextOf(const XMLCh* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Attribute values are written between double quotes.
std::u16string EscapeAttribute(std::u16string_view text) {
  // Only the characters that would break a double-quoted value are replaced; '>' and the
  // apostrophe may stand as they are.
  std::u16string escaped;
  for (char16_t c : text) {
    switch (c) {
      case u'&':
      case u'<':
      case u'"':
        escaped += MarkupEntity(c, MarkupDialect::XML);
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

void AddPathToHistory(std::u16string_view path, std::vector<std::u16string>& list) {
  const std::u16string entry = PathIsURL(path) ? std::u16string(path) : Slashed(path);
  // Both sides are slashed for the comparison, since the list may hold entries added elsewhere
  // with backslashes: "C:\a\X.xsd" counts as "c:/A/x.xsd", and the list stays unchanged.
  for (const std::u16string& known : list)
    if (EqualsNoCase(Slashed(known), Slashed(entry))) return;
  list.insert(list.begin(), entry);
}

std::vector<std::u16string> SchemaNamespaces(xercesc::XSModel* model) {
  std::vector<std::u16string> namespaces;
  if (!model) return namespaces;
  const xercesc::StringList* list = model->getNamespaces();
  for (XMLSize_t i = 0; list && i < list->size(); ++i) {
    const std::u16string_view name = TextOf(list->elementAt(i));
    // Components without a namespace yield an empty name, which is not offered; their elements are
    // still found by SchemaRootElements with an empty ns.
    if (name.empty() || name == LXercesValidator::kPlaceholderNamespace) continue;
    namespaces.emplace_back(name);
  }
  return namespaces;
}

std::vector<std::u16string> SchemaRootElements(xercesc::XSModel* model, std::u16string_view ns) {
  std::vector<std::u16string> names;
  if (!model) return names;
  // The view need not end in a null character, so it is copied for the call; the temporary lives
  // until the call is over.
  xercesc::XSNamedMap<xercesc::XSObject>* elements =
      ns.empty() ? model->getComponents(xercesc::XSConstants::ELEMENT_DECLARATION)
                 : model->getComponentsByNamespace(xercesc::XSConstants::ELEMENT_DECLARATION,
                                                   std::u16string(ns).c_str());
  for (XMLSize_t i = 0; elements && i < elements->getLength(); ++i) {
    auto* element = static_cast<xercesc::XSElementDeclaration*>(elements->item(i));
    // An abstract element cannot occur in a document itself, so it is no use as a root.
    if (!element || element->getAbstract()) continue;
    if (TextOf(element->getNamespace()) == LXercesValidator::kPlaceholderNamespace) continue;
    names.emplace_back(TextOf(element->getName()));
  }
  // With an empty ns, two namespaces can declare the same name. unique drops adjacent repeats
  // only, hence the sort before it.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::u16string FileURLOfPath(std::u16string_view path) {
  if (PathIsURL(path)) return std::u16string(path);
  static const char kHex[] = "0123456789ABCDEF";
  std::u16string url = u"file://";
  // The byte must be unsigned: a negative char would give a negative index into kHex below.
  for (unsigned char byte : Utf16ToUtf8(Slashed(path))) {
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') ||
                       std::string_view("/-._~:@!$&'()*+,;=").find(static_cast<char>(byte)) !=
                           std::string_view::npos;
    if (plain) {
      url += static_cast<char16_t>(byte);
    } else {
      // Each UTF-8 byte is written on its own: a blank becomes %20, and "é" (C3 A9) becomes
      // %C3%A9.
      url += u'%';
      url += static_cast<char16_t>(kHex[byte >> 4]);
      url += static_cast<char16_t>(kHex[byte & 15]);
    }
  }
  return url;
}

std::u16string XMLDocumentFromSchema(std::u16string_view schemaPath, std::u16string_view root,
                                     std::u16string_view targetNamespace) {
  // Percent-encoding comes first and leaves '&' plain; the markup escaping then turns it into an
  // entity.
  const std::u16string url = EscapeAttribute(FileURLOfPath(schemaPath));
  std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
  text += root;
  text += u" xmlns:xsi=\"";
  text += kSchemaInstanceNamespace;
  text += u"\"";
  if (!targetNamespace.empty()) {
    const std::u16string ns = EscapeAttribute(targetNamespace);
    // The attribute holds pairs separated by white space, so a blank inside the URL would split
    // it; FileURLOfPath has encoded those of a file path.
    text += u"\n\txsi:schemaLocation=\"" + ns + u" " + url + u"\"";
    text += u"\n\txmlns=\"" + ns + u"\"";
  } else {
    text += u"\n\txsi:noNamespaceSchemaLocation=\"" + url + u"\"";
  }
  text += u">\n</";
  text += root;
  text += u">\n";
  return text;
}
