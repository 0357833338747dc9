/*
 * Checks the exact text PrintResultLine writes for a list of findings, by capturing standard
 * output around the call and comparing it byte for byte, blank lines included.
 */
#include "console/PrintResultLine.h"

#include <gtest/gtest.h>

#include "foundation/LValidateResults.h"

namespace {

std::unique_ptr<LValidateResult> Finding(std::uint32_t line, std::uint32_t column,
                                         std::u16string description, std::u16string instance,
                                         std::u16string schema) {
  auto f = std::make_unique<LValidateResult>();
  f->line = line;
  f->column = column;
  f->description = std::move(description);
  f->jsonpointerInstance = std::move(instance);
  f->jsonpointerSchema = std::move(schema);
  return f;
}

}  // namespace

// The position is left out for a finding that has an instance pointer and stands at 0, 0, like the
// third. The fourth is at 0, 0 too but has no pointer, so its zeros are printed.
TEST(PrintResultLine, PositionWithoutInstancePointerOrWhenPlaced) {
  LValidateResults results;
  results.Add(Finding(3, 14, u"Unexpected token \u20ac.", u"", u""));
  results.Add(Finding(7, 2, u"Value is not a number.", u"/items/0", u"/properties/items"));
  // The quot entities in the description must come out as plain quotation marks.
  results.Add(Finding(0, 0, u"Missing &quot;id&quot;.", u"/items/1", u""));
  results.Add(Finding(0, 0, u"Missing name.", u"", u"#/required"));
  testing::internal::CaptureStdout();
  PrintResultLine(results);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Line: 3, Col: 14 : Unexpected token \xE2\x82\xAC.\n\n"
            "Line: 7, Col: 2 : Value is not a number.\nInput location: /items/0\n"
            "Schema location: /properties/items\n\n"
            "Missing \"id\".\nInput location: /items/1\n\n"
            "Line: 0, Col: 0 : Missing name.\nSchema location: #/required\n\n");
}

TEST(PrintResultLine, NoFindingsPrintNothing) {
  LValidateResults results;
  testing::internal::CaptureStdout();
  PrintResultLine(results);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
