#pragma once
// The namespaces the signature code tells Signature elements and namespace
// declarations by, and the text of a library string that may be null.

#include <string_view>
#include <xercesc/util/XercesDefs.hpp>

inline constexpr std::u16string_view kSignatureNamespace = u"http://www.w3.org/2000/09/xmldsig#";
inline constexpr std::u16string_view kSignature11Namespace = u"http://www.w3.org/2009/xmldsig11#";
inline constexpr std::u16string_view kXMLNSNamespace = u"http://www.w3.org/2000/xmlns/";

// `text` as a view; empty for null.
inline std::u16string_view Text(const XMLCh* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}
