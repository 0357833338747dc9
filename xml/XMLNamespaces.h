#pragma once
// The namespace URIs the program tells documents and their parts by, each
// written once: the reader of a document's start, the checks, the preview,
// the schema lists and the signature code all compare with these.

#include <string_view>

// Reserved by XML itself: the "xml" prefix and namespace declarations.
inline constexpr std::u16string_view kXMLNamespace = u"http://www.w3.org/XML/1998/namespace";
inline constexpr std::u16string_view kXMLNSNamespace = u"http://www.w3.org/2000/xmlns/";

// XML Schema, and its instance namespace with the two earlier drafts'
// forms that documents still declare.
inline constexpr std::u16string_view kSchemaNamespace = u"http://www.w3.org/2001/XMLSchema";
inline constexpr std::u16string_view kSchemaInstanceNamespace =
    u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::u16string_view kSchemaInstanceNamespaces[] = {
    u"http://www.w3.org/1999/XMLSchema-instance",
    u"http://www.w3.org/2000/10/XMLSchema-instance",
    kSchemaInstanceNamespace,
};

inline constexpr std::u16string_view kRelaxNGNamespace = u"http://relaxng.org/ns/structure/1.0";
inline constexpr std::u16string_view kXSLTNamespace = u"http://www.w3.org/1999/XSL/Transform";
// ISO Schematron and Schematron 1.5.
inline constexpr std::u16string_view kSchematronNamespace = u"http://purl.oclc.org/dsdl/schematron";
inline constexpr std::u16string_view kSchematron15Namespace = u"http://www.ascc.net/xml/schematron";

// XML Signature 1.0 and 1.1; a declared URI that begins with one of them
// belongs to it.
inline constexpr std::u16string_view kSignatureNamespace = u"http://www.w3.org/2000/09/xmldsig#";
inline constexpr std::u16string_view kSignature11Namespace = u"http://www.w3.org/2009/xmldsig11#";
inline constexpr std::u16string_view kSignatureNamespaces[2] = {kSignatureNamespace,
                                                                kSignature11Namespace};
