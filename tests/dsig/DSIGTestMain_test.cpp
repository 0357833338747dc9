// Starts the XML and signature libraries once for every test of this program.
#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

namespace {

class SignatureLibraryEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    xercesc::XMLPlatformUtils::Initialize();
    XSECPlatformUtils::Initialise();
  }
  void TearDown() override {
    XSECPlatformUtils::Terminate();
    xercesc::XMLPlatformUtils::Terminate();
  }
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new SignatureLibraryEnvironment);

}  // namespace

// The signature library's DSA and EC keys lose the small signature record of
// every signature they make (XML-Security-C 2.0.4). The leak checker is told
// about those two places only; it needs whole stacks to see them, since
// OpenSSL is built without frame pointers.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:OpenSSLCryptoKeyDSA::signBase64Signature\n"
         "leak:OpenSSLCryptoKeyEC::signBase64SignatureDSA\n";
}
