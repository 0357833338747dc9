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
