#pragma once
// Shared by the XML conversion tests: the XML library started once for the
// program, and runs of the two SAX converters over a text in memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "convert/XMLConvertCommands.h"
#include "foundation/LStringInputSource.h"
#include "foundation/StringConvert.h"

class XMLLibraryEnvironment : public ::testing::Environment {
public:
  void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
  void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};

struct XMLConvertRun {
  bool ok = false;
  std::string text;  // the output as UTF-8
  std::unique_ptr<LXercesValidateResults> results;
};

inline std::string BufferUtf8(LMemChunkBuffer& buffer) {
  std::u16string text;
  buffer.ReadWholeString(text);
  return Utf16ToUtf8(text);
}

inline XMLConvertRun RunXMLToJSON(const std::string& xml, const LXML2JSONSettings& settings = {}) {
  XMLConvertRun run;
  LStringInputSource source(Utf8ToUtf16(xml));
  LMemChunkBuffer output;
  run.ok = ConvertXMLToJSON(&source, u"test.xml", output, run.results, settings, nullptr);
  run.text = BufferUtf8(output);
  return run;
}

inline XMLConvertRun RunPrettyPrint(const std::string& xml,
                                    const LXML2PrettyPrintSettings& settings = {}) {
  XMLConvertRun run;
  LStringInputSource source(Utf8ToUtf16(xml));
  LMemChunkBuffer output;
  run.ok = PrettyPrintXMLWithSAX(&source, u"test.xml", output, run.results, settings, nullptr);
  run.text = BufferUtf8(output);
  return run;
}
