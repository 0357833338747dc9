/*
 * Turns X.509 certificates into plain display records. Both the listing of a store and the lookup
 * of a configured entry pass the certificates they find through CertificateChoiceOf, which takes
 * its names from SimpleDisplayName. A record holds its own strings and bytes, so it stays usable
 * after the store and the certificate objects are gone.
 */
#include "dsig/CertificateChoices.h"

#include <openssl/asn1.h>

#include <ctime>

#include "dsig/CertificateNames.h"
#include "dsig/CertificateStores.h"
#include "foundation/StringConvert.h"

namespace {

constexpr std::size_t kMaxNameLength = 256;

// Gives the first entry of type `nid`, or an empty text when there is none or it cannot be
// converted. OpenSSL allocates the UTF-8 buffer, so it is freed once the text has been copied.
std::u16string EntryText(const X509_NAME* name, int nid) {
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return {};
  std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<char*>(utf8), length));
  OPENSSL_free(utf8);
  return text;
}

// A missing or unreadable time gives 0, the same value as the start of 1970. timegm takes the
// parts as UTC, so the local time zone does not shift the result.
std::int64_t ToUnixTime(const ASN1_TIME* time) {
  std::tm parts{};
  if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return 0;
  return static_cast<std::int64_t>(timegm(&parts));
}

}  // namespace

std::u16string SimpleDisplayName(const X509_NAME* name) {
  if (!name) return {};
  std::u16string text;
  for (const int nid : {NID_commonName, NID_organizationName, NID_organizationalUnitName}) {
    text = EntryText(name, nid);
    if (!text.empty()) break;
  }
  // A name with none of the three entries, such as one made only of domain components, shows its
  // whole distinguished name.
  if (text.empty()) text = CertNameBlobToString(name);
  if (text.size() > kMaxNameLength) text.resize(kMaxNameLength);
  return text;
}

LCertificateChoice CertificateChoiceOf(const X509* certificate) {
  LCertificateChoice choice;
  if (!certificate) return choice;
  choice.subject = SimpleDisplayName(X509_get_subject_name(certificate));
  choice.issuer = SimpleDisplayName(X509_get_issuer_name(certificate));
  int aliasLength = 0;
  if (const unsigned char* alias = X509_alias_get0(const_cast<X509*>(certificate), &aliasLength);
      alias && aliasLength > 0)
    choice.friendlyName = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(alias),
                                                       static_cast<std::size_t>(aliasLength)));
  choice.notAfter = ToUnixTime(X509_get0_notAfter(certificate));
  choice.keyIdentifier = platform::CertificateKeyIdentifier(certificate);
  return choice;
}

std::vector<LCertificateChoice> ListStoreCertificates(std::u16string_view storePath) {
  std::vector<LCertificateChoice> choices;
  const std::unique_ptr<platform::CertificateStore> store = OpenCertificateStoreByPath(storePath);
  if (!store) return choices;
  for (const auto& context : store->Certificates())
    choices.push_back(CertificateChoiceOf(context->Certificate()));
  return choices;
}

bool CertificateDetailsOf(const LCertificateID& entry, LCertificateChoice& details) {
  if (entry.IDLen == 0) return false;
  const std::unique_ptr<platform::CertificateContext> found = entry.FindCertificate();
  if (!found) return false;
  details = CertificateChoiceOf(found->Certificate());
  return true;
}
