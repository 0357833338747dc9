// The units that carry a task: signing, verification and web service, run
// through RunBatchUnit as a batch settings file describes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchUnitKinds.h"
#include "batch/LBatchValidation.h"
#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "platform/UserRegistry.h"
#include "tasks/LCallWebServiceTask.h"
#include "tests/batch/BatchTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"
#include "xml/parsers/DOMPositions.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

// The settings of `xml`, a batch_settings document.
std::unique_ptr<LBatchSettings> Settings(const std::string& xml) {
  const auto parser = ParseXMLText(xml);
  auto settings = std::make_unique<LBatchSettings>();
  EXPECT_TRUE(settings->ReadXML(parser->getDocument()));
  return settings;
}

std::string Folder(const fs::path& path) {
  return "<folder_settings folder='" + path.string() + "' subfolders='true'/>";
}

bool RunSettings(const LBatchSettings& settings, RecordingSink& sink,
                 std::u16string* message = nullptr) {
  LTaskEngine engine;
  LBatchValidation validation(&engine);
  const bool ok = RunBatchUnit(validation, settings, &sink, LSchematronSettings(), nullptr);
  if (message) *message = validation.message;
  return ok;
}

// A private user registry, so that the download limit is the default.
class TaskUnits : public ::testing::Test {
protected:
  void SetUp() override {
    configHome_.emplace("XDG_CONFIG_HOME", (dir_ / "config").string());
    platform::UserRegistry::UseFileForCurrentUser((dir_ / "registry.txt").string());
  }
  void TearDown() override {
    platform::UserRegistry::UseFileForCurrentUser(platform::UserRegistry::DefaultFilePath());
    configHome_.reset();
  }

  TempFolder dir_{"task-units"};
  std::optional<testsupport::ScopedEnv> configHome_;
};

}  // namespace

// Signed copies go below the output folder with the postfix before the
// extension; the verification unit then checks them with the same password.
TEST_F(TaskUnits, SigningAndVerificationUnitsHandleEveryFile) {
  fs::create_directories(dir_ / "in" / "sub");
  WriteWholeFile(dir_ / "in" / "a.xml", "<order id='1'><item>x</item></order>");
  WriteWholeFile(dir_ / "in" / "sub" / "b.xml", "<order id='2'/>");
  WriteWholeFile(dir_ / "in" / "broken.xml", "<order>");
  const std::string out = (dir_ / "out").string();
  auto settings = Settings(
      "<batch_settings><batch_units>"
      "<batch_unit type='dsigsign' output_folder='" +
      out + "'>" + Folder(dir_ / "in") +
      "<file_extensions><extension>xml</extension></file_extensions>"
      "<parameters password='secret' output_postfix='_signed'/></batch_unit>"
      "<batch_unit type='dsigverify'>" +
      Folder(dir_ / "out") +
      "<parameters signature_diagnostics='failure'/></batch_unit>"
      "</batch_units></batch_settings>");
  ASSERT_EQ(settings->GetBatchUnits().size(), 2u);
  auto* sign = dynamic_cast<LDSIGSignBatchUnit*>(settings->GetBatchUnits()[0].get());
  auto* verify = dynamic_cast<LDSIGVerifyBatchUnit*>(settings->GetBatchUnits()[1].get());
  ASSERT_TRUE(sign && verify);
  EXPECT_EQ(sign->GetSignTask()->outputPostfix, u"_signed");
  verify->GetVerifyTask()->password = u"secret";

  RecordingSink sink;
  ASSERT_TRUE(RunSettings(*settings, sink));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "a_signed.xml"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "sub" / "b_signed.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "broken_signed.xml"));
  EXPECT_NE(ReadWholeFile(dir_ / "out" / "a_signed.xml").find("SignatureValue"), std::string::npos);

  ASSERT_EQ(sink.events.front(), "begin 33");
  std::size_t verifyBegin = 0;
  for (std::size_t i = 0; i < sink.events.size(); ++i)
    if (sink.events[i] == "begin 65") verifyBegin = i;
  ASSERT_EQ(verifyBegin, 4u) << "three signing records before the verification unit";
  for (std::size_t i = 1; i < verifyBegin; ++i) {
    const LValidateResults& record = *sink.records[i - 1];
    if (record.path == Utf8ToUtf16((dir_ / "in" / "broken.xml").string())) {
      EXPECT_FALSE(record.done);
      // The task's text and why it failed, each once, with no blank line.
      const std::string general = Utf16ToUtf8(record.general);
      EXPECT_EQ(general.rfind("Unexpected exception during parsing: ", 0), 0u) << general;
      EXPECT_NE(general.find("\nInput document: unable to load XML document for signing."),
                std::string::npos)
          << general;
      EXPECT_EQ(general.find("Unexpected exception", 1), std::string::npos) << general;
      EXPECT_EQ(general.find("\n\n"), std::string::npos) << general;
    } else {
      EXPECT_TRUE(record.done && record.valid)
          << Utf16ToUtf8(record.path) << ": " << Utf16ToUtf8(record.general);
    }
  }
  ASSERT_EQ(sink.records.size(), 5u);
  for (std::size_t i = 3; i < 5; ++i) {
    EXPECT_TRUE(sink.records[i]->done) << Utf16ToUtf8(sink.records[i]->path);
    EXPECT_TRUE(sink.records[i]->valid) << Utf16ToUtf8(sink.records[i]->path);
  }
  EXPECT_EQ(sign->GetSignTask()->certificate, nullptr);

  // A test run lists the files and signs nothing.
  fs::remove_all(dir_ / "out");
  settings->SetRunAsTest(true);
  RecordingSink test;
  ASSERT_TRUE(RunSettings(*settings, test));
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  ASSERT_EQ(test.records.size(), 3u);
  for (const auto& record : test.records) EXPECT_FALSE(record->done);
}

// A file the signature reader refuses is logged with its reason and the
// files after it are still handled; the signing unit logs where its password
// came from when others can read that.
TEST_F(TaskUnits, SignatureUnitsLogEveryFileAndThePasswordWarning) {
  fs::create_directories(dir_ / "in");
  std::string laughs = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'j'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += "\">";
  }
  WriteWholeFile(dir_ / "in" / "a-laughs.xml", laughs + "]><r>&j;</r>");
  WriteWholeFile(dir_ / "in" / "b-order.xml", "<order id='1'><item>x</item></order>");
  const std::string out = (dir_ / "out").string();
  const fs::path settingsFile = dir_ / "settings.xml";
  WriteWholeFile(settingsFile,
                 "<batch_settings><batch_units>"
                 "<batch_unit type='dsigsign' output_folder='" +
                     out + "'>" + Folder(dir_ / "in") +
                     "<file_extensions><extension>xml</extension></file_extensions>"
                     "<parameters password='secret' output_postfix='_signed'/></batch_unit>"
                     "<batch_unit type='dsigverify'>" +
                     Folder(dir_ / "in") +
                     "<parameters signature_diagnostics='failure'/></batch_unit>"
                     "</batch_units></batch_settings>");
  fs::permissions(settingsFile,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  std::u16string error;
  LDOMDocumentPtr document = ParseXMLFileToDOM(Utf8ToUtf16(settingsFile.string()), error);
  ASSERT_TRUE(document) << Utf16ToUtf8(error);
  LBatchSettings settings;
  ASSERT_TRUE(settings.ReadXML(document.get()));
  RecordingSink sink;
  ASSERT_TRUE(RunSettings(settings, sink));
  ASSERT_EQ(sink.records.size(), 4u);
  for (std::size_t i : {0u, 2u}) {
    SCOPED_TRACE(i);
    EXPECT_NE(Utf16ToUtf8(sink.records[i]->path).find("a-laughs.xml"), std::string::npos);
    EXPECT_FALSE(sink.records[i]->done);
    EXPECT_FALSE(sink.records[i]->valid);
    EXPECT_NE(Utf16ToUtf8(sink.records[i]->general).find("a-laughs.xml"), std::string::npos)
        << Utf16ToUtf8(sink.records[i]->general);
  }
  EXPECT_TRUE(sink.records[1]->done && sink.records[1]->valid)
      << Utf16ToUtf8(sink.records[1]->general);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "b-order_signed.xml"));
  EXPECT_NE(Utf16ToUtf8(sink.records[3]->path).find("b-order.xml"), std::string::npos);
  for (std::size_t i : {0u, 1u}) {
    SCOPED_TRACE(i);
    bool warned = false;
    for (const auto& finding : sink.records[i]->findings)
      warned |=
          finding->kind == kValidateResultWarning &&
          Utf16ToUtf8(finding->description).rfind("Password warning: the batch file ", 0) == 0;
    EXPECT_TRUE(warned);
  }
}

// A web-service unit runs its task once; when a URL fails the unit reports
// it could not start, with the task's reason, and the next unit still runs.
TEST_F(TaskUnits, AFailingWebServiceUnitSaysWhyAndTheBatchGoesOn) {
  testsupport::TestHttpServer server;
  ASSERT_TRUE(server.running());
  WriteWholeFile(dir_ / "a.xml", "<a/>");
  const std::string good = (dir_ / "good.txt").string();
  const std::string bad = (dir_ / "bad.txt").string();
  auto settings = Settings(
      "<batch_settings><batch_units>"
      "<batch_unit type='call-web-service' overwrite='false'>" +
      Folder(dir_.path()) + "<parameters output-path='" + good + "'><urls><url>" +
      server.Url("/ok") +
      "</url></urls></parameters></batch_unit>"
      "<batch_unit type='call-web-service'>" +
      Folder(dir_.path()) + "<parameters output-path='" + bad + "'><urls><url>" +
      server.Url("/ok") +
      "</url><url>http://user:hidden@127.0.0.1:1/x</url></urls></parameters></batch_unit>"
      "<batch_unit type='well_formed_check'>" +
      Folder(dir_.path()) +
      "<file_extensions><extension>xml</extension></file_extensions></batch_unit>"
      "</batch_units></batch_settings>");
  RecordingSink sink;
  ASSERT_TRUE(RunSettings(*settings, sink));
  ASSERT_EQ(sink.events.size(), 6u) << ::testing::PrintToString(sink.events);
  EXPECT_EQ(sink.events[0], "begin 129");
  EXPECT_EQ(sink.events[1], "begin 129");
  EXPECT_EQ(sink.events[2], "message Unable to start batch at " + dir_.path().string());
  EXPECT_EQ(sink.events[3].rfind("message Not requested: http://", 0), 0u) << sink.events[3];
  EXPECT_EQ(sink.events[3].find("hidden"), std::string::npos) << sink.events[3];
  EXPECT_EQ(sink.events[4], "begin 5");
  EXPECT_EQ(sink.events[5], "results " + (dir_ / "a.xml").string() + " done");
  EXPECT_FALSE(ReadWholeFile(good).empty());
  EXPECT_FALSE(dynamic_cast<LCallWebServiceBatchUnit&>(*settings->GetBatchUnits()[0])
                   .GetWebServiceTask()
                   ->GetOverwrite())
      << "the unit's overwrite flag is handed to its task";
}

// The settings' task runs after the last unit; a web-service task that
// fails makes the batch fail with its reason.
TEST_F(TaskUnits, AFailingTaskAfterTheBatchFailsIt) {
  WriteWholeFile(dir_ / "a.xml", "<a/>");
  auto settings = Settings(
      "<batch_settings><batch_units><log_document><task type='call-web-service'><parameters>"
      "<urls><url>http://127.0.0.1:1/x</url></urls></parameters></task></log_document>"
      "<batch_unit type='well_formed_check'>" +
      Folder(dir_.path()) +
      "</batch_unit>"
      "</batch_units></batch_settings>");
  ASSERT_NE(settings->GetTask(), nullptr);
  RecordingSink sink;
  std::u16string message;
  EXPECT_FALSE(RunSettings(*settings, sink, &message));
  EXPECT_EQ(sink.events.size(), 2u) << "the unit ran first";
  EXPECT_EQ(message.rfind(u"Request to http://127.0.0.1:1/x failed", 0), 0u)
      << Utf16ToUtf8(message);
}
