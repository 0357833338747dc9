#include <gtest/gtest.h>

#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "dsig/SignatureKeys.h"
#include "tests/dsig/SignatureRoundTrip.h"
#include "xml/XMLLibraryScope.h"

namespace {

// This program starts the libraries through one XML library scope only (see
// DSIGTestMain_test.cpp); a scope for a piece of work inside it, started and
// ended, must leave the signature library and its provider to the program.
TEST(SignatureLibraryStartTest, NestedScopeLeavesTheProgramsSignatureLibraryRunning) {
  for (const bool nestedStartsSignatures : {true, false}) {
    {
      LXMLLibraryOptions nested;
      nested.startSignatureLibrary = nestedStartsSignatures;
      nested.registerTranscoder = false;
      nested.installNetAccessor = false;
      nested.makeCatalog = false;
      LXMLLibraryScope scope;
      ASSERT_TRUE(scope.Initialize(nested));
    }
    ASSERT_NE(XSECPlatformUtils::g_cryptoProvider, nullptr) << nestedStartsSignatures;
    XSECCryptoProvider& provider = *XSECPlatformUtils::g_cryptoProvider;
    std::u16string keyError;
    dsigtest::SignedDocument document;
    std::string message;
    ASSERT_TRUE(
        document.Sign(CreateHMACKeyFromPassword(provider, u"sesame", u"", keyError).release(),
                      DSIGConstants::s_unicodeStrURIHMAC_SHA256, message))
        << message;
    EXPECT_TRUE(document.Verify(
        CreateHMACKeyFromPassword(provider, u"sesame", u"", keyError).release(), message))
        << message;
  }
}

}  // namespace
