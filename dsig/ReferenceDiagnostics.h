#pragma once
// What signing and verification runs say about the parts of a document that
// signatures name: elements and their location paths, the targets of
// Reference URIs, the transforms of References and of signing tasks, and the
// digests of every Reference of a loaded signature.

#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>

#include "dsig/LDSIGSignTransform.h"
#include "foundation/LValidateResults.h"

// The local name of a node, else its node name; empty for none.
std::u16string DOMNodeName(const xercesc::DOMNode* node);

// "/a[1]/b[2]": one step per element from the root element down, each the
// element's name ("*" when it has none) and 1 plus the number of preceding
// sibling elements of that name. Empty for no node or one that is not an
// element.
std::u16string ElementLocationPath(const xercesc::DOMNode* element);

// The first element in document order whose attribute ID, Id or id (without
// namespace) or xml:id equals `id` exactly; null without a document or id.
xercesc::DOMElement* FindElementByIdAttributes(const xercesc::DOMDocument* document,
                                               std::u16string_view id);

// The id a same-document Reference URI names: "#name" gives "name",
// "#xpointer(id('name'))" gives "name"; empty for every other URI.
std::u16string ReferenceIdFromURI(std::u16string_view uri);

// What a Reference URI points at in `document`, as one text.
std::u16string AppendReferenceTargetDiagnostics(const xercesc::DOMDocument* document,
                                                std::u16string_view uri);

// "Transforms: N item(s)." and one line per transform of the Reference.
std::u16string AppendTransformDiagnostics(const DSIGReference* reference);

// "Configured transforms: N item(s)." and one line per configured transform.
std::u16string DescribeConfiguredTransforms(const LDSIGSignTransformList& transforms);

// Describes every Reference of a loaded signature and checks its digest,
// each finding with `xpath`. True when every digest matched (also when there
// is nothing to check). `raised`, when given, tells whether a digest check
// ended in an exception. With the signature's element, the digests of the
// References this system reads itself are computed without the library.
// `documentDigest`, when given, is the digest of the whole document that a
// signature read without its DOM (whose one Reference names the document)
// compares with.
bool AppendReferenceDiagnostics(const DSIGSignature* signature,
                                const xercesc::DOMDocument* document, LValidateResults* results,
                                std::u16string_view xpath, bool* raised = nullptr,
                                const xercesc::DOMElement* signatureElement = nullptr,
                                const std::vector<unsigned char>* documentDigest = nullptr);
