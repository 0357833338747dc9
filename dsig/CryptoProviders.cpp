/*
 * Builds a text listing by letting OpenSSL call back once per key type, provider, digest and
 * signature algorithm. The callbacks share nothing but the container passed as their data pointer,
 * so each must cast it back to exactly the type that ListCryptoProviders hands over. The listing
 * is formatted from those containers after the enumeration has ended. An empty container adds an
 * error text, but the remaining sections are still written.
 */
#include "dsig/CryptoProviders.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/provider.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/TextFormat.h"

namespace {

const std::u16string kStarLine = std::u16string(65, u'*') + u"\n";
constexpr std::u16string_view kTypeHeader = u"     Type        Name\n";

struct Algorithm {
  std::string name;
  int id = 0;
  int bits = 0;
  bool signature = false;
  // Digests sort before signatures, then by name. The set treats entries with equal kind and name
  // as duplicates, whatever their id or bits, so an algorithm offered by two providers is listed
  // once, as first reported.
  bool operator<(const Algorithm& other) const {
    return signature != other.signature ? signature < other.signature : name < other.name;
  }
};

void AddKeyType(EVP_KEYMGMT* keyManagement, void* data) {
  // The set sorts the names and merges a key type offered by several providers.
  static_cast<std::set<std::string>*>(data)->insert(EVP_KEYMGMT_get0_name(keyManagement));
}

int AddProvider(OSSL_PROVIDER* provider, void* data) {
  static_cast<std::vector<std::string>*>(data)->push_back(OSSL_PROVIDER_get0_name(provider));
  // A return of 0 would end the enumeration after this provider.
  return 1;
}

void AddDigest(EVP_MD* digest, void* data) {
  Algorithm algorithm;
  algorithm.name = EVP_MD_get0_name(digest);
  algorithm.id = EVP_MD_get_type(digest);
  // The size is in bytes: SHA-256 gives 32, shown as 256 bits.
  algorithm.bits = EVP_MD_get_size(digest) * 8;
  static_cast<std::set<Algorithm>*>(data)->insert(algorithm);
}

void AddSignature(EVP_SIGNATURE* signature, void* data) {
  Algorithm algorithm;
  algorithm.name = EVP_SIGNATURE_get0_name(signature);
  // A name unknown to the object table gives 0, listed as 00000000h; bits stays 0 for signatures.
  algorithm.id = OBJ_txt2nid(algorithm.name.c_str());
  algorithm.signature = true;
  static_cast<std::set<Algorithm>*>(data)->insert(algorithm);
}

}  // namespace

void ListCryptoProviders(std::u16string& output, std::u16string& errorText) {
  // Kinds of keys stand where the listing names provider types.
  output += u"Listing of available Provider Types.\n";
  output += kTypeHeader;
  output += kStarLine;
  std::set<std::string> keyTypes;
  EVP_KEYMGMT_do_all_provided(nullptr, AddKeyType, &keyTypes);
  int number = 1;
  for (const std::string& type : keyTypes) {
    output += FormatText(u"     %4.0d        %s\n", number++, type);
  }
  if (keyTypes.empty()) errorText += u"ERROR - no key types are available.";

  output += u"\n\nListing of available Providers.\n";
  output += kTypeHeader;
  output += kStarLine;
  std::vector<std::string> providers;
  OSSL_PROVIDER_do_all(nullptr, AddProvider, &providers);
  number = 1;
  for (const std::string& provider : providers) {
    output += FormatText(u"     %4.0d        %s\n", number++, provider);
  }
  if (providers.empty()) errorText += u"ERROR - CryptEnumProviders";

  if (OSSL_PROVIDER_available(nullptr, "default") == 1) {
    output += FormatText(u"\nThe default provider name is \"%s\"\n", "default");
  } else {
    errorText += u"Getting the provider name failed.";
  }

  output += u"\nEnumerating the supported algorithms\n";
  output += u"     Algid      Bits      Type        Length          Name\n";
  output += kStarLine;
  std::set<Algorithm> algorithms;
  EVP_MD_do_all_provided(nullptr, AddDigest, &algorithms);
  EVP_SIGNATURE_do_all_provided(nullptr, AddSignature, &algorithms);
  for (const Algorithm& algorithm : algorithms) {
    output += FormatText(u"    %8.8xh    %-4d    %s       %s\n",
                         static_cast<unsigned>(algorithm.id), algorithm.bits,
                         algorithm.signature ? u"Signature" : u"Hash     ", algorithm.name);
  }
  if (algorithms.empty()) errorText += u"Error reading algorithm!";
}
