#include <gtest/gtest.h>

#include <memory>
#include <xercesc/dom/DOM.hpp>

#include "batch/LTaskFactory.h"
#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"

using namespace xercesc;

namespace {

// The factory builds the signing and verification tasks with their
// defaults; Load then reads the same element.
TEST(SignatureTaskFactory, BuildsSigningAndVerificationTasks) {
  DOMDocument* document = DOMImplementationRegistry::getDOMImplementation(u"Core")->createDocument(
      nullptr, u"batch_settings", nullptr);
  DOMElement* sign = document->createElement(u"task");
  sign->setAttribute(u"type", u"dsigsign");
  DOMElement* signParameters = document->createElement(u"parameters");
  signParameters->setAttribute(u"signature_type", u"enveloping");
  sign->appendChild(signParameters);
  DOMElement* verify = document->createElement(u"task");
  verify->setAttribute(u"type", u"dsigverify");
  DOMElement* verifyParameters = document->createElement(u"parameters");
  verifyParameters->setAttribute(u"signature_diagnostics", u"verbose");
  verify->appendChild(verifyParameters);

  std::unique_ptr<LTaskElement> signing = CreateTaskElement(sign);
  ASSERT_NE(signing, nullptr);
  EXPECT_EQ(signing->GetTaskType(), kTaskTypeDSIGSign);
  auto& signTask = static_cast<LDSIGSignTask&>(*signing);
  EXPECT_EQ(signTask.signatureType, kSignatureEnveloped);
  EXPECT_TRUE(signTask.Load(sign));
  EXPECT_EQ(signTask.signatureType, kSignatureEnveloping);

  std::unique_ptr<LTaskElement> verification = CreateTaskElement(verify);
  ASSERT_NE(verification, nullptr);
  EXPECT_EQ(verification->GetTaskType(), kTaskTypeDSIGVerify);
  auto& verifyTask = static_cast<LDSIGVerifyTask&>(*verification);
  EXPECT_EQ(verifyTask.diagnosticsLevel, kDiagnosticsFailure);
  EXPECT_TRUE(verifyTask.Load(verify));
  EXPECT_EQ(verifyTask.diagnosticsLevel, kDiagnosticsVerbose);
  document->release();
}

}  // namespace
