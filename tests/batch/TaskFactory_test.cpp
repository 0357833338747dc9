#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <xercesc/dom/DOM.hpp>

#include "batch/LTaskEngine.h"
#include "batch/LTaskFactory.h"
#include "convert/LJSON2XMLConvertTask.h"
#include "convert/LXML2JSONConvertTask.h"
#include "foundation/StringConvert.h"
#include "tasks/LCallWebServiceTask.h"
#include "tasks/LTaskElementXSLTransformation.h"
#include "tasks/LXS3PSchemaDocTask.h"
#include "tests/support/FakeXSLEngine.h"

using namespace xercesc;

namespace {

class TaskDocument {
public:
  TaskDocument()
      : document_(DOMImplementationRegistry::getDOMImplementation(u"Core")->createDocument(
            nullptr, u"batch_settings", nullptr)) {}
  ~TaskDocument() { document_->release(); }

  // A "task" element with `type` (none for null).
  DOMElement* Task(const char16_t* type) {
    DOMElement* task = document_->createElement(u"task");
    if (type) task->setAttribute(u"type", type);
    document_->getDocumentElement()->appendChild(task);
    return task;
  }
  DOMDocument* get() const { return document_; }

private:
  DOMDocument* document_;
};

TEST(TaskFactory, TypeNamesAreComparedExactly) {
  struct Case {
    const char16_t* type;  // null: no attribute
    std::int32_t code;
  };
  const Case cases[] = {
      {u"transformxsl", kTaskTypeTransformXSL},
      {u"xs3p_schemadoc", kTaskTypeXS3PSchemaDoc},
      {u"dsigsign", kTaskTypeDSIGSign},
      {u"dsigverify", kTaskTypeDSIGVerify},
      {u"xml2json", kTaskTypeXMLToJSON},
      {u"json2xml", kTaskTypeJSONToXML},
      {u"call-web-service", kTaskTypeCallWebService},
      {u"TransformXSL", kTaskTypeNone},
      {u"xml2json ", kTaskTypeNone},
      {u"json-schema-test-suite", kTaskTypeNone},
      {u"", kTaskTypeNone},
      {nullptr, kTaskTypeNone},
  };
  TaskDocument document;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type ? std::string(c.type, c.type + std::char_traits<char16_t>::length(c.type))
                        : std::string("(absent)"));
    DOMElement* task = document.Task(c.type);
    EXPECT_EQ(GetTaskTypeCode(task), c.code);
    if (c.code == kTaskTypeNone) {
      EXPECT_EQ(CreateTaskElement(task), nullptr);
    }
  }
  EXPECT_EQ(GetTaskTypeCode(nullptr), kTaskTypeNone);
  EXPECT_EQ(CreateTaskElement(nullptr), nullptr);
}

TEST(TaskFactory, BuildsTheConversionTasksWithTheirDefaults) {
  TaskDocument document;
  // The XML to JSON task cannot be read from an element: it keeps its
  // defaults, and with an empty input path it fails on the parse.
  DOMElement* xmlToJSON = document.Task(u"xml2json");
  std::unique_ptr<LTaskElement> task = CreateTaskElement(xmlToJSON);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetTaskType(), kTaskTypeXMLToJSON);
  EXPECT_FALSE(task->Load(xmlToJSON));
  EXPECT_FALSE(task->Run());
  auto& converted = static_cast<LXML2JSONConvertTask&>(*task);
  ASSERT_EQ(converted.results.findings.size(), 2u);  // the parser's reason follows
  EXPECT_EQ(converted.results.findings[0]->description, u"Parser error on converting XML to JSON.");

  DOMElement* jsonToXML = document.Task(u"json2xml");
  DOMElement* parameters = document.get()->createElement(u"parameters");
  parameters->setAttribute(u"json_input", u"in.json");
  parameters->setAttribute(u"overwrite", u"TRUE");
  jsonToXML->appendChild(parameters);
  task = CreateTaskElement(jsonToXML);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetTaskType(), kTaskTypeJSONToXML);
  EXPECT_TRUE(task->Load(jsonToXML));
  auto& loaded = static_cast<LJSON2XMLConvertTask&>(*task);
  EXPECT_EQ(loaded.inputPath, u"in.json");
  EXPECT_EQ(loaded.outputPath, u"");
  EXPECT_TRUE(loaded.overwrite);
}

TEST(TaskFactory, BuildsTheWebServiceTaskWithItsDefaults) {
  TaskDocument document;
  auto service = CreateTaskElement(document.Task(u"call-web-service"));
  ASSERT_NE(dynamic_cast<LCallWebServiceTask*>(service.get()), nullptr);
  EXPECT_EQ(service->GetTaskType(), kTaskTypeCallWebService);
  EXPECT_TRUE(static_cast<LCallWebServiceTask*>(service.get())->GetURLs().empty());
}

TEST(TaskFactory, BuildsTheXSLTasksAndTheEngineLendsThemItsXSLEngine) {
  TaskDocument document;
  DOMElement* element = document.Task(u"transformxsl");
  DOMElement* parameters = document.get()->createElement(u"parameters");
  parameters->setAttribute(u"input", u"log.xml");
  parameters->setAttribute(u"stylesheet", u"../xsl/report.xsl");
  parameters->setAttribute(u"output_take_inputname", u"true");
  parameters->setAttribute(u"output_fileext", u"html");
  element->appendChild(parameters);
  std::unique_ptr<LTaskElement> task = CreateTaskElement(element);
  auto* transformation = dynamic_cast<LTaskElementXSLTransformation*>(task.get());
  ASSERT_NE(transformation, nullptr);
  EXPECT_EQ(transformation->xslEngine, nullptr);
  ASSERT_TRUE(task->Load(element));
  // As a batch settings file's task: paths against the file's folder, no prompt.
  task->SetBaseFolder(u"/batches/nightly");
  testsupport::FakeXSLEngine xsl;
  LTaskEngine engine(&xsl);
  ASSERT_TRUE(engine.RunTask(task.get())) << Utf16ToUtf8(task->GetMessage());
  ASSERT_EQ(xsl.calls.size(), 1u);
  EXPECT_EQ(xsl.calls[0].input, u"/batches/nightly/log.xml");
  EXPECT_EQ(xsl.calls[0].stylesheet, u"/batches/xsl/report.xsl");
  EXPECT_EQ(xsl.calls[0].output, u"/batches/nightly/log.html");

  // The schema documentation task is built, but not given the engine.
  auto schemaDoc = CreateTaskElement(document.Task(u"xs3p_schemadoc"));
  auto* documentation = dynamic_cast<LXS3PSchemaDocTask*>(schemaDoc.get());
  ASSERT_NE(documentation, nullptr);
  documentation->stylesheetPath = u"/xs3p.xsl";
  EXPECT_FALSE(engine.RunTask(schemaDoc.get()));
  EXPECT_EQ(schemaDoc->GetMessage(), u"No XSL engine is available.");
}

// Records what the engine gave it and whether it ran.
class EngineRecordingTask : public LTaskElement, public LXSLEngineTaskInterface {
public:
  EngineRecordingTask(std::int32_t code, bool result) : LTaskElement(code), result_(result) {}
  bool Load(const DOMElement*) override { return false; }
  bool Run() override {
    ++runs;
    if (!result_) SetMessage(u"the task failed");
    return result_;
  }
  void SetXSLEngine(LXSLEngine* engine) override { xslEngine = engine; }

  LXSLEngine* xslEngine = nullptr;
  int runs = 0;

private:
  bool result_;
};

TEST(TaskEngine, GivesItsXSLEngineOnlyToTheTransformationTask) {
  testsupport::FakeXSLEngine xsl;
  LTaskEngine engine(&xsl);
  EXPECT_EQ(engine.GetXSLEngine(), &xsl);

  EngineRecordingTask transformation(kTaskTypeTransformXSL, true);
  EXPECT_TRUE(engine.RunTask(&transformation));
  EXPECT_EQ(transformation.xslEngine, &xsl);
  EXPECT_EQ(transformation.runs, 1);

  testsupport::FakeXSLEngine own;
  for (const std::int32_t code : {kTaskTypeXS3PSchemaDoc, kTaskTypeXMLToJSON}) {
    EngineRecordingTask other(code, true);
    other.xslEngine = &own;
    EXPECT_TRUE(engine.RunTask(&other));
    EXPECT_EQ(other.xslEngine, &own) << code;
    EXPECT_EQ(other.runs, 1);
  }

  // A null engine replaces what the transformation task had.
  LTaskEngine withoutXSL;
  transformation.xslEngine = &own;
  EXPECT_TRUE(withoutXSL.RunTask(&transformation));
  EXPECT_EQ(transformation.xslEngine, nullptr);
}

TEST(TaskEngine, ReportsAFailingTaskAndANullTask) {
  LTaskEngine engine;
  EngineRecordingTask failing(kTaskTypeXMLToJSON, false);
  EXPECT_FALSE(engine.RunTask(&failing));
  EXPECT_EQ(failing.GetMessage(), u"the task failed");
  EXPECT_FALSE(engine.RunTask(nullptr));
  EXPECT_EQ(engine.FindSigningCertificate(u"any title"), nullptr);
}

}  // namespace
