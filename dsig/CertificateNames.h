#pragma once
// Texts of a certificate's names and serial number as signatures carry them.

#include <openssl/x509.h>

#include <string>

// The distinguished name as RFC 4514 text ("CN=Signer,O=Example,C=DE"): the
// most specific part first, special characters escaped with '\', characters
// outside ASCII kept as they are.
std::u16string CertNameBlobToString(const X509_NAME* name);

// The serial number as one unsigned decimal integer of any length (serials
// are up to 20 bytes); empty without a certificate.
std::u16string CertificateSerialNumberText(const X509* certificate);
