/*
 * Writes distinguished names and serial numbers as text through OpenSSL's own printers. Missing
 * input and failed conversions give an empty text, and temporary OpenSSL objects are freed by
 * their smart pointers.
 */
#include "dsig/CertificateNames.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>

#include <memory>

#include "foundation/StringConvert.h"

std::u16string CertNameBlobToString(const X509_NAME* name) {
  if (!name) return {};
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio) return {};
  // RFC 2253 form, but UTF-8 characters stay characters instead of becoming
  // \XX escapes, as RFC 4514 allows.
  const unsigned long flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
  if (X509_NAME_print_ex(bio.get(), name, 0, flags) < 0) {
    ERR_clear_error();
    return {};
  }
  char* data = nullptr;
  // `data` points into the BIO's own memory, so the text is copied before the BIO is freed on
  // return.
  const long length = BIO_get_mem_data(bio.get(), &data);
  return Utf8ToUtf16(std::string_view(data, length > 0 ? static_cast<std::size_t>(length) : 0));
}

std::u16string CertificateSerialNumberText(const X509* certificate) {
  if (!certificate) return {};
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  if (!serial) return {};
  // The magnitude as an unsigned integer, most significant byte first.
  std::unique_ptr<BIGNUM, decltype(&BN_free)> number(
      BN_bin2bn(ASN1_STRING_get0_data(serial), ASN1_STRING_length(serial), nullptr), BN_free);
  if (!number) return {};
  // The bytes 01 00 become "256", and leading zero bytes change nothing. OpenSSL allocates the
  // digits, so OPENSSL_free must release them; being a macro, it needs the lambda.
  std::unique_ptr<char, void (*)(char*)> text(BN_bn2dec(number.get()),
                                              [](char* p) { OPENSSL_free(p); });
  if (!text) return {};
  return Utf8ToUtf16(text.get());
}
