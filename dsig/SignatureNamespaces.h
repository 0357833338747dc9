#pragma once
// The namespaces the signature code tells Signature elements and namespace
// declarations by (kSignatureNamespace, kSignature11Namespace,
// kXMLNSNamespace), and the text of a library string that may be null.

#include <string_view>
#include <xercesc/util/XercesDefs.hpp>

#include "xml/XMLNamespaces.h"

// `text` as a view; empty for null.
inline std::u16string_view Text(const XMLCh* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}
