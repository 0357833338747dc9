/*
 * Describes one certificate as readable findings for a validation run.
 * AppendCertificateDiagnostics drives it: it asks the text functions for names, validity,
 * thumbprint and usages, then has ChainFinding build the chain and put it into words. The text
 * functions mostly answer an unreadable value with an empty text, and the caller then leaves that
 * line or finding out. Where an OpenSSL call fails here, the thread's error queue is usually
 * cleared, so that a later call does not report a stale error. Text taken from certificates or
 * OpenSSL is escaped as it is joined to the fixed wording.
 */
#include "dsig/CertificateDiagnostics.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <array>
#include <ctime>
#include <memory>

#include "dsig/CertificateChain.h"
#include "dsig/DiagnosticFindings.h"
#include "foundation/MarkupEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

// OpenSSL's getters for extension flags and key usage take a non-const pointer because they may
// parse the extensions and cache the result inside the certificate. The cast serves only those
// calls.
X509* Mutable(const X509* certificate) {
  return const_cast<X509*>(certificate);
}

// Takes the first entry of type `nid`. A failed conversion gives the same empty text as a missing
// entry, so callers simply try the next type.
std::u16string EntryText(const X509_NAME* name, int nid) {
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) {
    ERR_clear_error();
    return {};
  }
  std::u16string text = Utf8ToUtf16(
      std::string_view(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length)));
  OPENSSL_free(utf8);
  return text;
}

bool TimeParts(const ASN1_TIME* time, std::tm& parts) {
  return time && ASN1_TIME_to_tm(time, &parts) == 1;
}

// One row of a bit-to-text table; key usages and chain status share the type.
struct UsageBit {
  std::uint32_t bit;
  std::u16string_view name;
};
// The values are those of OpenSSL's KU_ flags, and the row order is the order in which
// KeyUsageText lists the names.
constexpr UsageBit kKeyUsageNames[] = {
    {0x80, u"digitalSignature"}, {0x40, u"nonRepudiation/contentCommitment"},
    {0x20, u"keyEncipherment"},  {0x10, u"dataEncipherment"},
    {0x08, u"keyAgreement"},     {0x04, u"keyCertSign"},
    {0x02, u"cRLSign"},
};

// The values must stay equal to the kChain constants in CertificateChain.h, since ChainStatusText
// matches on the numbers alone. kChainOtherError has no row and therefore appears as an unknown
// flag.
constexpr UsageBit kChainStatusNames[] = {
    {0x00000001, u"certificate is not time valid"},
    {0x00000002, u"certificate validity is not nested in issuer validity"},
    {0x00000004, u"certificate is revoked"},
    {0x00000008, u"certificate signature is not valid"},
    {0x00000010, u"certificate is not valid for the requested usage"},
    {0x00000020, u"certificate chain terminates in an untrusted root"},
    {0x00000040, u"revocation status is unknown"},
    {0x00000080, u"certificate chain is cyclic"},
    {0x00000100, u"certificate has an invalid extension"},
    {0x00000200, u"certificate has invalid policy constraints"},
    {0x00000400, u"certificate has invalid basic constraints"},
    {0x00000800, u"certificate has invalid name constraints"},
    {0x00001000, u"certificate has an unsupported name constraint"},
    {0x00002000, u"certificate has an undefined name constraint"},
    {0x00004000, u"certificate violates a permitted name constraint"},
    {0x00008000, u"certificate violates an excluded name constraint"},
    {0x01000000, u"revocation server was offline"},
    {0x02000000, u"no issuance chain policy"},
    {0x04000000, u"certificate is explicitly distrusted"},
    {0x08000000, u"certificate has an unsupported critical extension"},
    {0x00100000, u"certificate chain has a weak signature"},
};

bool HasKeyUsage(const X509* certificate) {
  return (X509_get_extension_flags(Mutable(certificate)) & EXFLAG_KUSAGE) != 0;
}

// The last argument of OBJ_obj2txt asks for the dotted number even where OpenSSL knows a name. The
// returned length is that of the full text, which may exceed the buffer: for 150 characters the
// buffer holds 127 and a terminator, so the view is cut to 127.
std::u16string ObjectIdentifierText(const ASN1_OBJECT* object) {
  std::array<char, 128> buffer{};
  const int length = OBJ_obj2txt(buffer.data(), static_cast<int>(buffer.size()), object, 1);
  if (length <= 0) return {};
  return Utf8ToUtf16(std::string_view(
      buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(length), buffer.size() - 1)));
}

// Returns the text and sets `kind` on both paths: a message only when the chain was built with no
// status bit set, otherwise a warning. When building fails, the build error is the whole finding,
// without status or element lines.
std::u16string ChainFinding(const X509* certificate, const std::vector<const X509*>& untrusted,
                            int& kind) {
  const LCertificateChain chain = BuildCertificateChain(certificate, untrusted);
  if (!chain.built) {
    kind = kValidateResultWarning;
    return u"Certificate chain: unable to build certificate chain.\n" +
           EscapeHTMLText(Utf8ToUtf16(chain.buildError));
  }
  std::u16string text = u"Certificate chain: 1 simple chain(s).";
  if (chain.status == 0) {
    text += u"\nChain status: trusted by OpenSSL chain verification against the system CA bundle.";
  } else {
    const std::u16string status = ChainStatusText(chain.status);
    if (!status.empty()) text += u"\nChain status: " + status;
  }
  // The status line above uses this program's wording for the bits, while this line carries
  // OpenSSL's own text of the first error.
  text += chain.firstError.empty()
              ? u"\nBase policy: valid."
              : u"\nBase policy: " + EscapeHTMLText(Utf8ToUtf16(chain.firstError));
  text += FormatText(u"\nChain elements: %d.", chain.elements.size());
  int number = 0;
  for (const LCertificateChainElement& element : chain.elements) {
    ++number;
    std::u16string name = CertificateDisplayName(element.certificate.get(), false);
    if (name.empty()) name = u"<unnamed certificate>";
    text += FormatText(u"\n  %d. %s", number, EscapeHTMLText(name));
    // Each element shows only its own bits, so the reader can tell which certificate caused the
    // combined status. An element without errors ends after its name.
    const std::u16string status = ChainStatusText(element.status);
    if (!status.empty()) text += u" - " + status;
  }
  kind = chain.status == 0 ? kValidateResultMessage : kValidateResultWarning;
  return text;
}

}  // namespace

// Tries the entry types in this order and stops at the first with text. Unlike SimpleDisplayName
// it does not fall back to the whole distinguished name, so a name without these four types gives
// an empty text.
std::u16string CertificateDisplayName(const X509* certificate, bool issuer) {
  if (!certificate) return {};
  const X509_NAME* name =
      issuer ? X509_get_issuer_name(certificate) : X509_get_subject_name(certificate);
  if (!name) return {};
  for (int nid :
       {NID_commonName, NID_organizationName, NID_organizationalUnitName, NID_pkcs9_emailAddress}) {
    std::u16string text = EntryText(name, nid);
    if (!text.empty()) return text;
  }
  return {};
}

std::u16string CertificateValidityText(const X509* certificate) {
  if (!certificate) return {};
  std::tm from{};
  std::tm to{};
  if (!TimeParts(X509_get0_notBefore(certificate), from) ||
      !TimeParts(X509_get0_notAfter(certificate), to)) {
    ERR_clear_error();
    return {};
  }
  // std::tm counts years from 1900 and months from 0, so 31 January 2026 is held as 126, 0 and 31
  // and is printed as 2026-01-31.
  return FormatText(u"%04d-%02d-%02d to %04d-%02d-%02d UTC", from.tm_year + 1900, from.tm_mon + 1,
                    from.tm_mday, to.tm_year + 1900, to.tm_mon + 1, to.tm_mday);
}

std::u16string CertificateThumbprintText(const X509* certificate) {
  if (!certificate) return {};
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha1(), digest.data(), &length) != 1) {
    ERR_clear_error();
    return {};
  }
  std::u16string text;
  // SHA-1 gives 20 bytes, so the text has 40 hex digits and 19 blanks. The blank goes before each
  // byte but the first, which leaves none at the end.
  for (unsigned int i = 0; i < length; ++i) {
    if (i) text += u' ';
    text += FormatText(u"%02X", digest[i]);
  }
  return text;
}

// A certificate without the extension is unrestricted and passes. With it, either of the two bits
// is enough: 0x40 alone passes, 0x20 alone does not. There is no null check, so the caller must
// hold a certificate, as AppendCertificateDiagnostics makes sure first.
bool KeyUsageAllowsSigning(const X509* certificate) {
  return !HasKeyUsage(certificate) || (X509_get_key_usage(Mutable(certificate)) &
                                       (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}

std::u16string KeyUsageText(const X509* certificate) {
  if (!certificate) return {};
  if (!HasKeyUsage(certificate))
    return u"Certificate key usage: no Key Usage extension is present.";
  const std::uint32_t usage = X509_get_key_usage(Mutable(certificate)) & 0xFF;
  std::u16string text = u"Certificate key usage:";
  bool any = false;
  // A usage of 0xC0 gives "digitalSignature, nonRepudiation/contentCommitment". A bit without a
  // row, such as 0x01, adds nothing; if it is the only one set, the sentence after the loop is
  // used.
  for (const UsageBit& row : kKeyUsageNames) {
    if (!(usage & row.bit)) continue;
    text += any ? u", " : u" ";
    text += row.name;
    any = true;
  }
  if (!any) text += u" extension is present but no known usage bits were set.";
  return text;
}

std::u16string EnhancedKeyUsageText(const X509* certificate) {
  if (!certificate) return {};
  // Looking for the extension first keeps "absent" apart from "unreadable", since the decoding
  // below returns null for both.
  if (X509_get_ext_by_NID(certificate, NID_ext_key_usage, -1) < 0) {
    return u"Certificate enhanced key usage: no EKU extension is present.";
  }
  // The decoded list is a new object owned here, and the pointer frees it on every return.
  // Decoding also gives null when the extension occurs more than once.
  std::unique_ptr<EXTENDED_KEY_USAGE, decltype(&EXTENDED_KEY_USAGE_free)> usages(
      static_cast<EXTENDED_KEY_USAGE*>(
          X509_get_ext_d2i(certificate, NID_ext_key_usage, nullptr, nullptr)),
      EXTENDED_KEY_USAGE_free);
  if (!usages) {
    ERR_clear_error();
    return u"Certificate enhanced key usage: unable to read EKU extension.";
  }
  const int count = sk_ASN1_OBJECT_num(usages.get());
  if (count <= 0)
    return u"Certificate enhanced key usage: EKU extension is present but contains no usages.";
  std::u16string text = FormatText(u"Certificate enhanced key usage: %d item(s).", count);
  for (int i = 0; i < count; ++i) {
    const ASN1_OBJECT* usage = sk_ASN1_OBJECT_value(usages.get(), i);
    const std::u16string oid = ObjectIdentifierText(usage);
    const int nid = OBJ_obj2nid(usage);
    // OpenSSL has a long name only for identifiers it knows; others are listed by their dotted
    // number alone.
    const char* name = nid == NID_undef ? nullptr : OBJ_nid2ln(nid);
    if (name) {
      text += FormatText(u"\n  %d. %s (%s)", i + 1, name, oid);
    } else {
      text += FormatText(u"\n  %d. %s", i + 1, oid);
    }
  }
  return text;
}

// Makes a real attempt to read the key, but uses only whether it succeeded. On failure `reason` is
// added to the text.
std::u16string PrivateKeyAvailabilityText(const platform::CertificateContext& certificate,
                                          std::u16string_view password) {
  std::string reason;
  if (certificate.ReadPrivateKey(Utf16ToUtf8(password), reason)) {
    return u"Certificate private key: available (OpenSSL, read from the certificate's file).";
  }
  ERR_clear_error();
  return u"Certificate private key: not available or cannot be opened silently.\n" +
         EscapeHTMLText(Utf8ToUtf16(reason));
}

// Names follow the table's order, and each named bit is removed from `rest`, so that no set bit is
// lost silently. For 0x00010021 the result is "certificate is not time valid; certificate chain
// terminates in an untrusted root; unknown chain status flags 0x00010000".
std::u16string ChainStatusText(std::uint32_t bits) {
  std::u16string text;
  std::uint32_t rest = bits;
  for (const UsageBit& row : kChainStatusNames) {
    if (!(bits & row.bit)) continue;
    if (!text.empty()) text += u"; ";
    text += row.name;
    rest &= ~row.bit;
  }
  if (rest) {
    if (!text.empty()) text += u"; ";
    text += FormatText(u"unknown chain status flags 0x%08X", rest);
  }
  return text;
}

void AppendCertificateDiagnostics(const X509* certificate,
                                  const std::vector<const X509*>& untrusted,
                                  LValidateResults* results, std::u16string_view xpath,
                                  std::u16string_view title, std::u16string_view privateKeyText) {
  if (!certificate) return;
  std::u16string header =
      (title.empty() ? std::u16string(u"Certificate") : std::u16string(title)) + u" diagnostics.";
  const std::u16string subject = CertificateDisplayName(certificate, false);
  const std::u16string issuer = CertificateDisplayName(certificate, true);
  const std::u16string validity = CertificateValidityText(certificate);
  const std::u16string thumbprint = CertificateThumbprintText(certificate);
  // Names come from the certificate and may hold markup characters, so they are escaped. Validity
  // and thumbprint are formatted here from numbers and need no escaping.
  if (!subject.empty()) header += u"\nSubject: " + EscapeHTMLText(subject);
  if (!issuer.empty()) header += u"\nIssuer: " + EscapeHTMLText(issuer);
  if (!validity.empty()) header += u"\nValid: " + validity;
  if (!thumbprint.empty()) header += u"\nSHA-1 thumbprint: " + thumbprint;
  AppendDiagnosticFinding(results, kValidateResultMessage, header, xpath);

  const std::u16string keyUsage = KeyUsageText(certificate);
  if (!keyUsage.empty()) AppendDiagnosticFinding(results, kValidateResultMessage, keyUsage, xpath);
  if (!KeyUsageAllowsSigning(certificate)) {
    AppendDiagnosticFinding(results, kValidateResultWarning,
                            u"Certificate key usage warning: Key Usage extension does not include "
                            u"digitalSignature or nonRepudiation/contentCommitment.",
                            xpath);
  }
  const std::u16string enhanced = EnhancedKeyUsageText(certificate);
  if (!enhanced.empty()) AppendDiagnosticFinding(results, kValidateResultMessage, enhanced, xpath);

  // The text is added without escaping because PrivateKeyAvailabilityText has already escaped the
  // reason inside it; a second pass would alter what is shown.
  if (!privateKeyText.empty()) {
    // The kind is read from the wording, so this test and the sentences of
    // PrivateKeyAvailabilityText must change together. "not available" also contains "available",
    // which is why both searches are needed.
    const bool available = privateKeyText.find(u"available") != std::u16string_view::npos &&
                           privateKeyText.find(u"not available") == std::u16string_view::npos;
    AppendDiagnosticFinding(results, available ? kValidateResultMessage : kValidateResultWarning,
                            privateKeyText, xpath);
  }

  int kind = kValidateResultMessage;
  const std::u16string chain = ChainFinding(certificate, untrusted, kind);
  AppendDiagnosticFinding(results, kind, chain, xpath);
}
