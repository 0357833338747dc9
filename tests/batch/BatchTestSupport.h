#pragma once
// Shared by the batch tests: the XML and signature libraries for the program, a parsed
// document from a text, and a sink that records what a batch run sends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "batch/LBatchUnit.h"
#include "foundation/LValidateResults.h"
#include "foundation/LValidatorOutputBase.h"
#include "foundation/StringConvert.h"

// The XML library, and the signature library for the signing units.
class BatchXMLEnvironment : public ::testing::Environment {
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

// Parses `xml`; the parser owns the document.
inline std::unique_ptr<xercesc::XercesDOMParser> ParseXMLText(const std::string& xml) {
  auto parser = std::make_unique<xercesc::XercesDOMParser>();
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(),
                                    "test");
  parser->parse(source);
  EXPECT_EQ(parser->getErrorCount(), 0u) << xml;
  return parser;
}

// Every call a run makes, as one line each: "begin <kind mask>",
// "results <path> done|not-done <general>", "message <text>", "finish <path>".
class RecordingSink : public LValidatorOutputBase {
public:
  bool OutputResults(const LValidateResults& results) override {
    events.push_back("results " + Utf16ToUtf8(results.path) +
                     (results.done ? " done" : " not-done") +
                     (results.general.empty() ? "" : " " + Utf16ToUtf8(results.general)));
    // The run's set lives for the call only: the record keeps its fields
    // and copies of its findings.
    auto record = std::make_unique<LValidateResults>();
    record->CopyFieldsFrom(results);
    for (std::uint32_t i = 0; i < results.GetCount(); ++i)
      if (const LValidateResultRef finding = results.GetAt(i)) record->Add(finding->Clone());
    records.push_back(std::move(record));
    return true;
  }
  bool OutputMessage(const std::u16string& text) override {
    events.push_back("message " + Utf16ToUtf8(text));
    return true;
  }
  bool BeginBatchUnit(const LBatchUnit& unit) override {
    events.push_back("begin " + std::to_string(unit.GetKindMask()));
    return true;
  }
  bool Finish(const std::u16string& logPath) override {
    events.push_back("finish " + Utf16ToUtf8(logPath));
    return true;
  }

  std::vector<std::string> events;
  std::vector<std::unique_ptr<LValidateResults>> records;
};
