#pragma once
// The "Show providers" listing: what the crypto library offers for signing.

#include <string>

// Appends to `output` the key types, the loaded providers, the default
// provider and the digest and signature algorithms of OpenSSL, under the
// headings of the listing; what cannot be read is appended to `errorText`.
void ListCryptoProviders(std::u16string& output, std::u16string& errorText);
