/*
 * Fills a signing task from the `parameters` element of its task element and supplies the small
 * text rules that a signing run relies on. Load reads the attributes through the helpers of the
 * unnamed namespace, then the transforms of the task, then one LDSIGSignReference per `reference`
 * element, which LoadReferences fills with its own transforms. Nothing is signed here: algorithm
 * names are matched against fixed lists and the outcome waits in the task's fields.
 * DeriveSignedOutputPath and IsObjectIdFormat work from their arguments alone.
 */
#include "dsig/LDSIGSignTask.h"

#include <cstdlib>
#include <xercesc/dom/DOMNodeList.hpp>

#include "dsig/SignatureKeys.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"

using namespace xercesc;

namespace {

bool HasAttribute(const DOMElement* element, const XMLCh* name) {
  return element->getAttributeNode(name) != nullptr;
}

std::u16string Attribute(const DOMElement* element, const XMLCh* name) {
  return GetAttributeText(element, name);
}

// An absent attribute leaves the field alone, so its default survives; a present one replaces the
// field even when it is empty.
void ReadText(const DOMElement* element, const XMLCh* name, std::u16string& field) {
  if (HasAttribute(element, name)) field = Attribute(element, name);
}

// The first of `choices` that `value` names without regard to case, else
// the empty text.
std::u16string OneOf(std::u16string_view value,
                     std::initializer_list<std::u16string_view> choices) {
  for (std::u16string_view choice : choices) {
    // The result has the list's own spelling, not that of `value`, so a URI typed in another case
    // still reaches the signature exactly as the algorithm is named.
    if (EqualsNoCase(value, choice)) return std::u16string(choice);
  }
  return {};
}

// The file a parsed document came from, from its document URI.
std::u16string DocumentFile(const DOMElement* element) {
  const DOMDocument* document = element->getOwnerDocument();
  if (!document || !document->getDocumentURI()) return {};
  std::u16string uri = document->getDocumentURI();
  constexpr std::u16string_view kFileScheme = u"file://";
  if (uri.compare(0, kFileScheme.size(), kFileScheme) == 0) uri.erase(0, kFileScheme.size());
  if (PathIsURL(uri)) return {};
  return uri;
}

}  // namespace

LDSIGSignTask::LDSIGSignTask() : LTaskElement(kTaskTypeDSIGSign) {}

LDSIGSignTask::~LDSIGSignTask() = default;

bool LDSIGSignTask::Load(const DOMElement* element) {
  const DOMElement* parameters = element ? FindDescendantElement(element, u"parameters") : nullptr;
  if (!parameters) return true;

  // A present attribute replaces the default even when it names none of the choices; the field is
  // then empty.
  if (HasAttribute(parameters, u"canonicalization")) {
    canonicalizationMethod =
        OneOf(Attribute(parameters, u"canonicalization"),
              {kURIC14N, kURIC14NWithComments, kURIExcC14N, kURIExcC14NWithComments});
  }
  if (HasAttribute(parameters, u"digest")) {
    int hash = kHashUnknown;
    signatureMethod =
        SignatureMethodFromCertificate(std::u16string_view(Attribute(parameters, u"digest")), hash);
  }
  if (HasAttribute(parameters, u"hash")) {
    digestMethod = OneOf(Attribute(parameters, u"hash"),
                         {kURIDigestSHA1, kURIDigestSHA256, kURIDigestSHA384, kURIDigestSHA512});
  }
  signIdReferences = EqualsNoCase(Attribute(parameters, u"sign"), u"ids");
  signatureType = EqualsNoCase(Attribute(parameters, u"signature_type"), u"enveloping")
                      ? kSignatureEnveloping
                      : kSignatureEnveloped;
  ReadText(parameters, u"certificate_name", certificateName);
  if (HasAttribute(parameters, u"password")) {
    password = Attribute(parameters, u"password");
    // Remembered so that PasswordWarnings can check who may read the file; an empty password
    // leaves nothing to warn about.
    passwordSourceFile = password.empty() ? std::u16string() : DocumentFile(parameters);
  }
  // A variable named by password_env replaces the attribute.
  if (HasAttribute(parameters, u"password_env") &&
      !Attribute(parameters, u"password_env").empty()) {
    // An unset variable gives an empty password and does not bring the attribute's back; the name
    // stays in passwordVariable for the warning. The source file is forgotten because its password
    // is no longer the one in use.
    passwordVariable = Attribute(parameters, u"password_env");
    const char* value = std::getenv(Utf16ToUtf8(passwordVariable).c_str());
    password = value ? Utf8ToUtf16(value) : std::u16string();
    passwordSourceFile.clear();
  }
  ReadText(parameters, u"create_at", createAtId);
  ReadBoolParameter(parameters, u"add_keyinfo", addKeyInfo);
  ReadBoolParameter(parameters, u"add_x509data", addX509Data);
  ReadBoolParameter(parameters, u"add_keyname", addKeyName);
  ReadText(parameters, u"keyname", keyName);
  ReadText(parameters, u"format_id", idFormat);
  ReadText(parameters, u"namespace_prefix", namespacePrefix);
  ReadText(parameters, u"output_postfix", outputPostfix);

  LoadSignatureTransforms(parameters, transforms);
  // The "*" takes descendants at every depth in document order, and LoadReferences picks by local
  // name, so a `reference` with a namespace prefix is found as well.
  DOMNodeList* descendants = parameters->getElementsByTagName(u"*");
  for (XMLSize_t i = 0; i < descendants->getLength(); ++i) {
    LoadReferences(static_cast<const DOMElement*>(descendants->item(i)));
  }
  return true;
}

void LDSIGSignTask::LoadReferences(const DOMElement* element) {
  if (!element || GetNodeLocalName(element) != u"reference") return;
  LDSIGSignReference reference;
  ReadText(element, u"ref_id", reference.referenceId);
  ReadText(element, u"attribute_name", reference.attributeName);
  LoadSignatureTransforms(element, reference.transforms);
  references.push_back(std::move(reference));
}

// Appends to `transforms` and does not clear it first. An element without a `transformations` list
// is a success that adds nothing.
bool LoadSignatureTransforms(const DOMElement* element, LDSIGSignTransformList& transforms) {
  if (!element) return false;
  const DOMElement* list = FindDescendantElement(element, u"transformations");
  if (!list) return true;
  DOMNodeList* items = list->getElementsByTagName(u"*");
  for (XMLSize_t i = 0; i < items->getLength(); ++i) {
    const DOMElement* item = static_cast<const DOMElement*>(items->item(i));
    if (GetNodeLocalName(item) != u"transformation") continue;
    const std::u16string uri = Attribute(item, u"uri");
    LDSIGSignTransform transform;
    struct Row {
      std::u16string_view uri;
      int kind;
    };
    // The order in which the kinds are tried.
    static constexpr Row kKinds[] = {
        {kURIC14N, kTransformC14N},       {kURIC14NWithComments, kTransformC14NWithComments},
        {kURIC14N11, kTransformC14N11},   {kURIC14N11WithComments, kTransformC14N11WithComments},
        {kURIExcC14N, kTransformExcC14N}, {kURIExcC14NWithComments, kTransformExcC14NWithComments},
    };
    // A uri outside the table leaves `kind` at its default, and the entry is still appended, so
    // the list keeps one entry per `transformation` element in the order they are to be applied.
    for (const Row& row : kKinds) {
      if (EqualsNoCase(uri, row.uri)) {
        transform.kind = row.kind;
        break;
      }
    }
    transform.value = Attribute(item, u"value");
    transforms.push_back(std::move(transform));
  }
  return true;
}

std::u16string DeriveSignedOutputPath(std::u16string_view inputPath, std::u16string_view postfix) {
  std::u16string folder;
  const std::u16string name = SplitPathFileAndFolder(inputPath, folder);
  // With the postfix "-signed", "a.tar.xml" becomes "a.tar-signed.xml" and "notes" becomes
  // "notes-signed". The search covers the file name alone, so a "." in a folder name does not
  // count.
  const std::size_t dot = name.rfind(u'.');
  // A name that starts with its only "." (".profile") has no extension.
  if (dot == std::u16string::npos || dot == 0) return folder + name + std::u16string(postfix);
  return folder + name.substr(0, dot) + std::u16string(postfix) + name.substr(dot);
}

// Each '%' is walked through flag, width and conversion. In "id-%05x" the '0' is the flag, '5' the
// width and 'x' the conversion, so the count is 1 and the format passes. "%d-%d" counts 2 and
// fails, "%s" fails at its letter, a lone '%' at the end fails for want of one, and "%123d" fails
// because the width takes two digits at most.
bool IsObjectIdFormat(std::u16string_view format) {
  int conversions = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') continue;
    ++i;
    if (i < format.size() && format[i] == u'%') continue;
    if (i < format.size() && format[i] == u'0') ++i;
    std::size_t digits = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9' && digits < 2) {
      ++i;
      ++digits;
    }
    if (i >= format.size()) return false;
    const char16_t conversion = format[i];
    if (conversion != u'd' && conversion != u'u' && conversion != u'x' && conversion != u'X')
      return false;
    ++conversions;
  }
  return conversions <= 1;
}
