#pragma once
// The transforms a signing task puts on its References, and the identifiers
// of the XML signature standards that signing tasks name. The identifiers are
// written out here (not taken from the signature library's tables) so that a
// task can be made and read before the library is started.

#include <string>
#include <string_view>
#include <vector>

#include "xml/XMLNamespaces.h"

// Canonical XML 1.0, 1.1 and Exclusive XML Canonicalization.
inline constexpr std::u16string_view kURIC14N = u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr std::u16string_view kURIC14NWithComments =
    u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments";
inline constexpr std::u16string_view kURIExcC14N = u"http://www.w3.org/2001/10/xml-exc-c14n#";
inline constexpr std::u16string_view kURIExcC14NWithComments =
    u"http://www.w3.org/2001/10/xml-exc-c14n#WithComments";
inline constexpr std::u16string_view kURIC14N11 = u"http://www.w3.org/2006/12/xml-c14n11";
inline constexpr std::u16string_view kURIC14N11WithComments =
    u"http://www.w3.org/2006/12/xml-c14n11#WithComments";
inline constexpr std::u16string_view kURIBase64Transform =
    u"http://www.w3.org/2000/09/xmldsig#base64";
inline constexpr std::u16string_view kURIXPathTransform =
    u"http://www.w3.org/TR/1999/REC-xpath-19991116";
// Digests (XML Signature, XML Encryption, RFC 6931) and the default HMAC method.
inline constexpr std::u16string_view kURIDigestSHA1 = u"http://www.w3.org/2000/09/xmldsig#sha1";
inline constexpr std::u16string_view kURIDigestSHA256 = u"http://www.w3.org/2001/04/xmlenc#sha256";
inline constexpr std::u16string_view kURIDigestSHA384 =
    u"http://www.w3.org/2001/04/xmldsig-more#sha384";
inline constexpr std::u16string_view kURIDigestSHA512 = u"http://www.w3.org/2001/04/xmlenc#sha512";
inline constexpr std::u16string_view kURIHMACSHA1 = u"http://www.w3.org/2000/09/xmldsig#hmac-sha1";

// Kinds of configured transforms.
enum : int {
  kTransformC14N = 0,
  kTransformC14NWithComments = 1,
  kTransformExcC14N = 2,
  kTransformExcC14NWithComments = 3,
  kTransformC14N11 = 4,
  kTransformC14N11WithComments = 5,
  kTransformBase64 = 6,
  kTransformXPath = 7,
};

struct LDSIGSignTransform {
  int kind = kTransformC14N;
  std::u16string value;  // the XPath expression of kTransformXPath
};

using LDSIGSignTransformList = std::vector<LDSIGSignTransform>;

// The algorithm identifier of a canonicalization kind (0 to 5); empty for
// the others.
std::u16string_view CanonicalizationURIOfKind(int kind);
