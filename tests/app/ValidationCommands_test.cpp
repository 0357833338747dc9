// When the checking commands are enabled, and which check each one runs.
#include "app/ValidationCommands.h"

#include <gtest/gtest.h>

#include "tests/editor/DocumentTestSupport.h"

using namespace documenttest;

namespace {

TEST(ValidationCommands, StatesByDocument) {
  EXPECT_FALSE(IsCheckWellFormedEnabled(nullptr));
  EXPECT_FALSE(IsValidateEnabled(nullptr));
  const struct {
    const char* name;
    int format;
    bool validate;
  } cases[] = {
      {"JSON", kFormatJSON, true},
      {"XML", kFormatXML, true},
      {"YAML", kFormatYAML, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentFixture fixture;
    fixture.Open(u"{}", c.format);
    fixture.document->SetFormat(c.format);
    EXPECT_TRUE(IsCheckWellFormedEnabled(fixture.document.get()));
    EXPECT_EQ(IsValidateEnabled(fixture.document.get()), c.validate);
  }
}

TEST(ValidationCommands, WellFormedCheckOfAJSONDocument) {
  DocumentFixture fixture;
  fixture.Open(u"[1, 2", kFormatJSON);
  fixture.document->SetFormat(kFormatJSON);
  RunDocumentCheck(*fixture.document, false, nullptr);
  ASSERT_TRUE(fixture.document->lastCheckResults);
  EXPECT_FALSE(fixture.document->lastCheckResults->wellFormed);
}

}  // namespace
