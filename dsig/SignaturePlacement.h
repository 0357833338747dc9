#pragma once
// Where a signing run puts its Signature and what its References carry.

#include <string_view>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xsec/dsig/DSIGReference.hpp>

#include "dsig/LDSIGSignTransform.h"

// The one element of the document whose attribute id, Id or xml:id equals
// `value` exactly; null when none or several do, or without value or document.
xercesc::DOMElement* FindElementsById(std::u16string_view value,
                                      const xercesc::DOMDocument* document);

// Appends the transforms to the Reference in list order: canonicalizations
// with their identifiers, Base64, and XPath with its expression (an empty one
// is skipped). The library raises its exception for a transform it lacks.
void AppendSignatureTransforms(DSIGReference* reference, const LDSIGSignTransformList& transforms);
