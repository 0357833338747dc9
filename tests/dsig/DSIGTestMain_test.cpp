// Starts the XML and signature libraries once for every test of this program,
// the way both programs do: through the XML library scope alone.
#include <gtest/gtest.h>

#include "xml/XMLLibraryScope.h"

namespace {

class SignatureLibraryEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    LXMLLibraryOptions options;
    options.makeCatalog = false;
    ASSERT_TRUE(scope_.Initialize(options));
  }
  void TearDown() override { scope_.Terminate(); }

private:
  LXMLLibraryScope scope_;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new SignatureLibraryEnvironment);

}  // namespace

// The signature library's DSA and EC keys lose the small signature record of
// every signature they make (XML-Security-C 2.0.4). The leak checker is told
// about those two places only; it needs whole stacks to see them, since
// OpenSSL is built without frame pointers.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
  return "leak:OpenSSLCryptoKeyDSA::signBase64Signature\n"
         "leak:OpenSSLCryptoKeyEC::signBase64SignatureDSA\n";
}
