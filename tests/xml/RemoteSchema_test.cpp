// Schemas and DTDs fetched over http through the installed net accessor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/StringConvert.h"
#include "platform/WinInetBinInputStream.h"
#include "tests/support/TestHttpServer.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// The documents are local files and name their schema or DTD by an http address, so a verdict
// depends on the fetch having worked.
class RemoteSchemaTest : public XMLFileTest {
protected:
  void SetUp() override {
    XMLFileTest::SetUp();
    platform::InstallWinInetNetAccessor();
  }

  // No external schema is set on the request, so the grammar can only come from what the document
  // itself names.
  std::unique_ptr<LValidateResults> Validate(const std::u16string& path) {
    LXercesValidator validator;
    validator.SetSAXMode(true);
    EXPECT_TRUE(validator.Initialize(nullptr, nullptr, false));
    LValidateRequest request;
    request.path = path;
    return validator.Validate(request);
  }
};

TEST_F(RemoteSchemaTest, SchemaAndItsIncludeComeFromTheServer) {
  Write("site/types.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
        "<xs:simpleType name='n'><xs:restriction base='xs:integer'/></xs:simpleType></xs:schema>");
  // The include gives a relative location, which is resolved against the address of main.xsd. Type
  // 'n' is therefore found only if a second request, for types.xsd, succeeds.
  Write("site/main.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:include "
        "schemaLocation='types.xsd'/><xs:element name='r' type='n'/></xs:schema>");
  // The server is a local object of the test and must outlive the validations below, which fetch
  // from it.
  const testsupport::TestHttpServer server({"--files", root_ + "/site"});
  ASSERT_TRUE(server.running());
  EXPECT_EQ(std::u16string(xercesc::XMLPlatformUtils::fgNetAccessor->getId()),
            u"WinInetNetAccessor");
  auto document = [&](const std::string& name, const std::string& schema,
                      const std::string& value) {
    return Write(name,
                 "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                 "xsi:noNamespaceSchemaLocation='" +
                     server.Url("/files/" + schema) + "'>" + value + "</r>");
  };
  auto good = Validate(document("good.xml", "main.xsd", "12"));
  EXPECT_TRUE(good->valid) << Utf16ToUtf8(good->general);
  auto bad = Validate(document("bad.xml", "main.xsd", "twelve"));
  // A completed run with exactly one error means that the schema was loaded and 'twelve' was
  // refused as an integer. Checking only for an invalid result would also accept a schema that
  // failed to load.
  EXPECT_TRUE(bad->done);
  EXPECT_FALSE(bad->valid);
  EXPECT_EQ(bad->GetErrorCount(), 1);
  // A schema the server does not have is reported, not taken for valid.
  auto missing = Validate(document("missing.xml", "absent.xsd", "12"));
  EXPECT_FALSE(missing->valid);
  bool named = false;
  // The absent file may be named in a finding or in the general text, and either is accepted.
  for (const auto& f : missing->findings)
    named |= f->description.find(u"absent.xsd") != std::u16string::npos;
  EXPECT_TRUE(named || missing->general.find(u"absent.xsd") != std::u16string::npos);
}

TEST_F(RemoteSchemaTest, ExternalDTDOverHttp) {
  // The DTD asks for exactly one 'n' inside 'r'. An empty 'n' satisfies #PCDATA, so the first
  // document is valid, while the bare 'r' of the second lacks its child.
  Write("site/r.dtd", "<!ELEMENT r (n)><!ELEMENT n (#PCDATA)>");
  const testsupport::TestHttpServer server({"--files", root_ + "/site"});
  ASSERT_TRUE(server.running());
  auto good = Validate(
      Write("d.xml", "<!DOCTYPE r SYSTEM '" + server.Url("/files/r.dtd") + "'><r><n/></r>"));
  EXPECT_TRUE(good->valid) << Utf16ToUtf8(good->general);
  auto bad =
      Validate(Write("e.xml", "<!DOCTYPE r SYSTEM '" + server.Url("/files/r.dtd") + "'><r/>"));
  EXPECT_FALSE(bad->valid);
}

}  // namespace
