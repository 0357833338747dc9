/*
 * Turns the References of a loaded signature into readable findings and checks their digests.
 * AppendReferenceDiagnostics drives the run: for a Reference it gathers the URI, target and
 * transform texts, adds them as one details finding, then has CheckDigest compare the digest and
 * adds the outcome. The target text comes from ReferenceIdFromURI, FindElementByIdAttributes and
 * ElementLocationPath, used in that order. The helpers keep no state and return their text; the
 * run changes just the results object and the raised flag. Document text is escaped where it
 * enters a message, so finished parts are joined without escaping them again.
 */
#include "dsig/ReferenceDiagnostics.h"

#include <algorithm>
#include <vector>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMTreeWalker.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGTransform.hpp>
#include <xsec/dsig/DSIGTransformList.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/framework/XSECException.hpp>

#include "dsig/DiagnosticFindings.h"
#include "dsig/ReferenceDigest.h"
#include "dsig/SignatureNamespaces.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextCase.h"
#include "foundation/TextFormat.h"

using namespace xercesc;

namespace {

// The element of a transform, which the library keeps to itself: a pointer to
// the protected member, formed in a class derived from the transform base,
// reads it from any transform.
struct TransformNode : DSIGTransform {
  static const DOMNode* Of(const DSIGTransform* transform) {
    // Naming the member through TransformNode satisfies the protected access check, while the
    // pointer's type still belongs to the base, so it applies to a transform that is not a
    // TransformNode.
    constexpr DOMNode* DSIGTransform::*node = &TransformNode::mp_txfmNode;
    return transform ? transform->*node : nullptr;
  }
};

// Returns a view of a string literal, so the result outlives the transform. A missing Algorithm
// attribute matches no row and ends as an unknown transform, just like an unlisted URI.
std::u16string_view TransformName(const DSIGTransform* transform) {
  const DOMNode* node = TransformNode::Of(transform);
  if (!node || node->getNodeType() != DOMNode::ELEMENT_NODE) return u"Unknown transform";
  const std::u16string_view algorithm =
      Text(static_cast<const DOMElement*>(node)->getAttribute(u"Algorithm"));
  struct Row {
    std::u16string_view uri;
    std::u16string_view name;
  };
  // The variants with and without comments share a name here, whereas ConfiguredTransformName
  // tells them apart. The URIs are compared exactly, including case.
  static constexpr Row kNames[] = {
      {kURIBase64Transform, u"Base64"},
      {kURIC14N, u"Canonical XML"},
      {kURIC14NWithComments, u"Canonical XML"},
      {kURIC14N11, u"Canonical XML 1.1"},
      {kURIC14N11WithComments, u"Canonical XML 1.1"},
      {kURIExcC14N, u"Exclusive Canonical XML"},
      {kURIExcC14NWithComments, u"Exclusive Canonical XML"},
      {u"http://www.w3.org/2000/09/xmldsig#enveloped-signature", u"Enveloped signature"},
      {kURIXPathTransform, u"XPath"},
      {u"http://www.w3.org/TR/1999/REC-xslt-19991116", u"XSLT"},
      {u"http://www.w3.org/2002/06/xmldsig-filter2", u"XPath Filter 2"},
  };
  for (const Row& row : kNames) {
    if (row.uri == algorithm) return row.name;
  }
  return u"Unknown transform";
}

// Works from the kind number of a signing task's transform, where no DOM element exists yet to
// read an algorithm from. A kind without a case falls to the default text.
std::u16string_view ConfiguredTransformName(int kind) {
  switch (kind) {
    case kTransformC14N:
      return u"Canonical XML without comments";
    case kTransformC14NWithComments:
      return u"Canonical XML with comments";
    case kTransformExcC14N:
      return u"Exclusive Canonical XML without comments";
    case kTransformExcC14NWithComments:
      return u"Exclusive Canonical XML with comments";
    case kTransformC14N11:
      return u"Canonical XML 1.1 without comments";
    case kTransformC14N11WithComments:
      return u"Canonical XML 1.1 with comments";
    case kTransformBase64:
      return u"Base64";
    case kTransformXPath:
      return u"XPath";
    default:
      return u"Unknown transform";
  }
}

// Goes by attribute names alone, so an ID type declared in a DTD or schema plays no part. The
// comparison is exact and case-sensitive.
bool HasIdValue(const DOMElement* element, std::u16string_view id) {
  for (const XMLCh* name : {u"ID", u"Id", u"id"}) {
    // The null namespace limits the match to unprefixed attributes: Id="a" counts, p:Id="a" does
    // not.
    const DOMAttr* attribute = element->getAttributeNodeNS(nullptr, name);
    if (attribute && Text(attribute->getValue()) == id) return true;
  }
  // data() drops the view's length, so the namespace constant has to stay null-terminated for this
  // call.
  const DOMAttr* xmlId = element->getAttributeNodeNS(kXMLNamespace.data(), u"id");
  return xmlId && Text(xmlId->getValue()) == id;
}

// The URI and the target description as the digest findings repeat them.
std::u16string UriAndTarget(std::u16string_view uri, std::u16string_view target) {
  // The URI arrives raw and is escaped here; the target was escaped when it was built, and a
  // second pass would garble it. Both parts bring their own leading line break, so an empty one
  // leaves no blank line.
  std::u16string text;
  if (!uri.empty()) text += u"\nURI: " + EscapeHTMLText(uri);
  if (!target.empty()) text += u"\n" + std::u16string(target);
  return text;
}

std::u16string ExceptionMessage(const XSECException& error) {
  return LibraryStringText(error.getMsg());
}
// Unlike XSECException, this type carries a narrow char message, which FormatText widens; a null
// message becomes an empty string that callers leave out.
std::u16string ExceptionMessage(const XSECCryptoException& error) {
  return error.getMsg() ? FormatText(u"%s", error.getMsg()) : std::u16string();
}

// The digest check of one Reference: computed here when this system reads
// the Reference itself, else by the library.
bool CheckDigest(const DSIGReference& reference, const DOMElement* element,
                 const DOMElement* signatureElement,
                 const std::vector<unsigned char>* documentDigest) {
  // Stays unfilled when documentDigest is given, because the condition below then skips
  // PlanDirectReference; the plan is read only in the case where that call succeeded.
  LDirectReference plan;
  if (documentDigest || (element && PlanDirectReference(element, signatureElement, plan))) {
    const std::vector<unsigned char> computed =
        documentDigest ? *documentDigest : DigestDirectReference(plan);
    // An empty result means no digest was obtained here, so control falls through to the library's
    // check instead of reporting a mismatch.
    if (!computed.empty()) {
      // Room for more than any digest, so that a longer value cannot match
      // by its first bytes.
      std::vector<XMLByte> stored(1024);
      const unsigned int size =
          reference.readHash(stored.data(), static_cast<unsigned int>(stored.size()));
      // The length is compared first: 32 computed bytes against 20 stored ones fail at once, and
      // std::equal then runs over exactly the bytes that readHash delivered.
      return size == computed.size() &&
             std::equal(computed.begin(), computed.end(), stored.begin());
    }
  }
  // May throw a library exception; AppendReferenceDiagnostics catches it and turns it into a
  // finding.
  return reference.checkHash();
}

}  // namespace

std::u16string DOMNodeName(const DOMNode* node) {
  if (!node) return {};
  const std::u16string_view local = Text(node->getLocalName());
  // Elements created by DOM calls without namespace support have no local name, hence the
  // fallback. With a local name the prefix is lost, so p:Item and q:Item both give "Item".
  return std::u16string(local.empty() ? Text(node->getNodeName()) : local);
}

// Climbs from the element to the root and puts each step in front of the path: for the second b in
// a, "/b[2]" comes first and then becomes "/a[1]/b[2]". The climb ends at the document node, which
// is not an element.
std::u16string ElementLocationPath(const DOMNode* element) {
  if (!element || element->getNodeType() != DOMNode::ELEMENT_NODE) return {};
  std::u16string path;
  for (const DOMNode* node = element; node && node->getNodeType() == DOMNode::ELEMENT_NODE;
       node = node->getParentNode()) {
    std::u16string name = DOMNodeName(node);
    if (name.empty()) name = u"*";
    int position = 1;
    for (const DOMNode* sibling = node->getPreviousSibling(); sibling;
         sibling = sibling->getPreviousSibling()) {
      // Names are compared without prefix, so after the siblings p:b and c, an element q:b gets
      // position 2.
      if (sibling->getNodeType() == DOMNode::ELEMENT_NODE && DOMNodeName(sibling) == name)
        ++position;
    }
    path.insert(0, FormatText(u"/%s[%d]", name, position));
  }
  return path;
}

// With duplicate IDs the first element in document order wins. Elements are recognised by
// HasIdValue; other nodes are merely passed through.
DOMElement* FindElementByIdAttributes(const DOMDocument* document, std::u16string_view id) {
  if (!document || id.empty()) return nullptr;
  // Document order without recursion: first child, else next sibling, else
  // the next sibling of the nearest ancestor that has one.
  DOMNode* node = document->getDocumentElement();
  while (node) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE &&
        HasIdValue(static_cast<DOMElement*>(node), id)) {
      return static_cast<DOMElement*>(node);
    }
    // Children come before siblings, which keeps the walk in document order.
    if (DOMNode* child = node->getFirstChild()) {
      node = child;
      continue;
    }
    while (node && !node->getNextSibling()) node = node->getParentNode();
    // The climb passed ancestors that were already tested, so the walk resumes at the sibling. If
    // no ancestor has one, the climb runs past the document node to null and the search ends.
    if (node) node = node->getNextSibling();
  }
  return nullptr;
}

std::u16string ReferenceIdFromURI(std::u16string_view uri) {
  // A lone "#" has no name after it and counts as no ID.
  if (uri.size() < 2 || uri[0] != u'#') return {};
  const std::u16string_view fragment = uri.substr(1);
  // The xpointer prefix, nine characters long, is matched without regard to case; a fragment
  // without it is returned unchanged as the ID.
  if (fragment.size() < 9 || !EqualsNoCase(fragment.substr(0, 9), u"xpointer(")) {
    return std::u16string(fragment);
  }
  const std::size_t call = fragment.find(u"id(");
  if (call == std::u16string_view::npos) return {};
  // A double quote is looked for when no single quote follows "id("; the closing quote must then
  // be the same character as the opening one.
  std::size_t open = fragment.find(u'\'', call);
  if (open == std::u16string_view::npos) open = fragment.find(u'"', call);
  if (open == std::u16string_view::npos) return {};
  const std::size_t close = fragment.find(fragment[open], open + 1);
  if (close == std::u16string_view::npos) return {};
  // For "#xpointer(id('a'))" the fragment has "id(" at 9, the quotes at 12 and 14, and this takes
  // one character from 13, giving "a".
  return std::u16string(fragment.substr(open + 1, close - open - 1));
}

std::u16string AppendReferenceTargetDiagnostics(const DOMDocument* document,
                                                std::u16string_view uri) {
  if (uri.empty()) return u"Target: whole current document (empty URI).";
  // Must come before the ID lookup: ReferenceIdFromURI finds no "id(" in this form and returns
  // empty, which would describe it as an unresolved XPointer expression.
  if (EqualsNoCase(uri, u"#xpointer(/)")) return u"Target: whole current document (#xpointer(/)).";
  if (uri[0] != u'#') return u"Target: external or detached reference.";
  const std::u16string id = ReferenceIdFromURI(uri);
  if (id.empty()) {
    return u"Target: same-document XPointer expression. Automatic target location diagnostics are "
           u"limited to simple ID references.";
  }
  const DOMElement* element = FindElementByIdAttributes(document, id);
  if (!element) {
    return FormatText(u"Target: local ID '%s' was not found using ID, Id, id or xml:id attributes.",
                      EscapeHTMLText(id));
  }
  std::u16string text = FormatText(u"Target: local element with ID '%s'.", EscapeHTMLText(id));
  const std::u16string name = DOMNodeName(element);
  if (!name.empty()) text += u"\nTarget element: " + EscapeHTMLText(name);
  const std::u16string path = ElementLocationPath(element);
  if (!path.empty()) text += u"\nTarget location: " + EscapeHTMLText(path);
  return text;
}

std::u16string AppendTransformDiagnostics(const DSIGReference* reference) {
  if (!reference) return {};
  const DSIGTransformList* transforms = reference->getTransforms();
  // A missing list and an empty one read the same to the user.
  if (!transforms || transforms->getSize() == 0) return u"Transforms: none.";
  std::u16string text = FormatText(u"Transforms: %d item(s).", transforms->getSize());
  for (DSIGTransformList::size_type i = 0; i < transforms->getSize(); ++i) {
    const DSIGTransform* transform = transforms->item(i);
    text += FormatText(u"\n  %d. %s", i + 1,
                       transform ? TransformName(transform) : u"Unknown transform");
  }
  return text;
}

std::u16string DescribeConfiguredTransforms(const LDSIGSignTransformList& transforms) {
  if (transforms.empty()) return u"Configured transforms: none.";
  std::u16string text = FormatText(u"Configured transforms: %d item(s).", transforms.size());
  for (std::size_t i = 0; i < transforms.size(); ++i) {
    text += FormatText(u"\n  %d. %s", i + 1, ConfiguredTransformName(transforms[i].kind));
    // The value follows its name on the same line, as in "1. XPath - " and then the escaped
    // expression.
    if (!transforms[i].value.empty()) text += u" - " + EscapeHTMLText(transforms[i].value);
  }
  return text;
}

bool AppendReferenceDiagnostics(const DSIGSignature* signature, const DOMDocument* document,
                                LValidateResults* results, std::u16string_view xpath, bool* raised,
                                const DOMElement* signatureElement,
                                const std::vector<unsigned char>* documentDigest) {
  // Reset before the early returns, so the caller does not read a stale value when there is
  // nothing to check.
  if (raised) *raised = false;
  if (!signature) return true;
  const DSIGReferenceList* references = signature->getReferenceList();
  if (!references) {
    AppendDiagnosticFinding(
        results, kValidateResultWarning,
        u"Reference diagnostics: no Reference list is available after loading SignedInfo.", xpath);
    return true;
  }
  AppendDiagnosticFinding(
      results, kValidateResultMessage,
      FormatText(u"Reference diagnostics: found %d Reference element(s).", references->getSize()),
      xpath);
  bool allMatched = true;
  // Paired with the library's list by index, so both must keep the same order. Without a signature
  // element the list is empty, and CheckDigest gets a null element.
  const std::vector<const DOMElement*> elements =
      signatureElement ? SignedInfoReferences(signatureElement) : std::vector<const DOMElement*>();
  for (DSIGReferenceList::size_type i = 0; i < references->getSize(); ++i) {
    const DSIGReference* reference = references->item(i);
    if (!reference) continue;
    const int number = static_cast<int>(i) + 1;
    const std::u16string uri = LibraryStringText(reference->getURI());
    const std::u16string digest = LibraryStringText(reference->getAlgorithmURI());
    const std::u16string target = AppendReferenceTargetDiagnostics(document, uri);
    const std::u16string transforms = AppendTransformDiagnostics(reference);

    std::u16string details = FormatText(u"Reference %d details.", number);
    details += uri.empty() ? u"\nURI: <empty>" : u"\nURI: " + EscapeHTMLText(uri);
    if (!target.empty()) details += u"\n" + target;
    if (!digest.empty()) details += u"\nDigest algorithm: " + EscapeHTMLText(digest);
    if (!transforms.empty()) details += u"\n" + transforms;
    AppendDiagnosticFinding(results, kValidateResultMessage, details, xpath);

    // Filled by the handlers and reported once after them; a check that completes adds its own
    // finding and continues past that code.
    std::u16string failure;
    try {
      const bool matched =
          CheckDigest(*reference, i < elements.size() ? elements[i] : nullptr, signatureElement,
                      references->getSize() == 1 ? documentDigest : nullptr);
      AppendDiagnosticFinding(
          results, matched ? kValidateResultMessage : kValidateResultWarning,
          FormatText(u"Reference %d digest %s.", number, matched ? u"is valid" : u"is not valid") +
              UriAndTarget(uri, target),
          xpath);
      // A plain mismatch leaves raised untouched, so the caller can tell a wrong digest from a
      // check that could not be completed.
      if (!matched) allMatched = false;
      continue;
    } catch (const XSECException& error) {
      failure = FormatText(u"Reference %d digest check could not be completed.", number) +
                UriAndTarget(uri, target);
      const std::u16string message = ExceptionMessage(error);
      if (!message.empty()) failure += u"\n" + EscapeHTMLText(message);
    } catch (const XSECCryptoException& error) {
      failure = FormatText(u"Reference %d digest check failed because of a cryptographic error.",
                           number) +
                UriAndTarget(uri, target);
      const std::u16string message = ExceptionMessage(error);
      if (!message.empty()) failure += u"\n" + EscapeHTMLText(message);
    } catch (const std::bad_alloc&) {
      // Has to precede the catch-all, which would otherwise report a lack of memory as a digest
      // failure and carry on.
      throw;
    } catch (...) {
      failure = FormatText(u"Reference %d digest check failed because of an unexpected exception.",
                           number) +
                UriAndTarget(uri, target);
    }
    AppendDiagnosticFinding(results, kValidateResultWarning, failure, xpath);
    // A check that ended in an exception counts as not matched, yet the loop goes on so that later
    // References still get their findings.
    allMatched = false;
    if (raised) *raised = true;
  }
  return allMatched;
}
