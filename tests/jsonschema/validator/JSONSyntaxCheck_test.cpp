// The JSON syntax check and the results of the JSON validators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValidatorTestSupport.h"
#include "json/JSONParseProgress.h"
#include "jsonschema/validator/JSONSchemaSubSchemaResult.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "jsonschema/validator/JSONValidatorResults.h"

using namespace validator_test;

namespace {

// Runs the well-formedness check on small JSON texts and compares its findings by kind, place,
// text and JSON pointer, then tests the results container by itself. CheckText wraps a text in
// memory in a request and returns a Check, which owns the results and prints them as comparable
// lines. A NameRecorder passed as the callback collects the member names met on the way. The
// container tests add parse errors by hand or convert sub-schema results, to pin merging, counting
// and the flattening of nested messages.
struct Check {
  std::unique_ptr<LJSONValidatorResults> results;
  // A line reads kind, line:column, text, @pointer. The syntax errors below have kind 2, the
  // repeated names kind 1; nothing after the @ means an empty pointer.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& f : results->findings)
      lines.push_back(std::to_string(f->kind) + " " + std::to_string(f->line) + ":" +
                      std::to_string(f->column) + " " + A(f->description) + " @" +
                      A(f->jsonpointerInstance));
    return lines;
  }
};

Check CheckText(const std::string& json, bool duplicates = false,
                LJSON_ANTLR_ImplBaseCallbacks* callbacks = nullptr) {
  // The request keeps just the address of this string, so it has to live until the check returns.
  // The path leads nowhere, so the result can't come from a file.
  const std::u16string text = U(json);
  LValidateRequest request;
  request.path = u"/nonexistent/doc.json";
  request.text = &text;
  LJSONValidator validator;
  return {CheckJSONWellFormed(&validator, request, duplicates, callbacks)};
}

TEST(JSONSyntaxCheck, ControlCharacterInAStringIsItsCode) {
  Check c = CheckText("{\"a\": \"x\ty\"}");
  EXPECT_EQ(c.Lines(), std::vector<std::string>{"2 1:9 Unexpected character(s): 0009 @/a"});
  EXPECT_FALSE(c.results->wellFormed);
  EXPECT_TRUE(c.results->done);
}

TEST(JSONSyntaxCheck, AdjacentCharactersMergeIntoOneFinding) {
  // The first character of a merged run is written as its code and the following ones are appended
  // as they are: 0001, then two raw characters.
  Check c = CheckText("[1, \"\x01\x02\x03\"]");
  ASSERT_EQ(c.results->GetCount(), 1u);
  EXPECT_EQ(A(c.results->findings[0]->description), "Unexpected character(s): 0001\x02\x03");
  EXPECT_EQ(c.results->GetErrorCount(), 1);
}

TEST(JSONSyntaxCheck, FindingsAreHTMLEscaped) {
  Check c = CheckText("[1 <");
  ASSERT_GE(c.results->GetCount(), 1u);
  EXPECT_EQ(A(c.results->findings[0]->description).find('<'), std::string::npos);
}

TEST(JSONSyntaxCheck, StopsAfterFiftyOneFindings) {
  std::string json = "[";
  // One bad string a line: neighbouring columns of one line would merge into one finding, while
  // these 80 stay apart and pass the limit of 51.
  for (int i = 0; i < 80; ++i) json += "\"\x01\",\n";
  json += "1]";
  Check c = CheckText(json);
  EXPECT_EQ(c.results->GetCount(), 51u);
  EXPECT_TRUE(c.results->overflow);
}

TEST(JSONSyntaxCheck, RepeatedMemberNamesAreWarnings) {
  // The "a" inside "b" belongs to another object and is no repeat. Column 25 is the opening quote
  // of the last "a", the repeating one.
  Check c = CheckText(R"({"a": 1, "b": {"a": 2}, "a": 3})", true);
  EXPECT_EQ(c.Lines(), std::vector<std::string>{"1 1:25 Ambiguous property name: a @"});
  EXPECT_TRUE(c.results->wellFormed);
  EXPECT_TRUE(CheckText(R"({"a": 1, "a": 3})", false).results->findings.empty());
}

TEST(JSONSyntaxCheck, MissingFileGivesTheSizeMessage) {
  LValidateRequest request;
  request.path = u"/nonexistent/doc.json";
  LJSONValidator validator;
  auto results = CheckJSONWellFormed(&validator, request, false, nullptr);
  ASSERT_EQ(results->GetCount(), 1u);
  EXPECT_EQ(A(results->findings[0]->description), "Error on retrieving file size.");
  EXPECT_FALSE(results->done);
}

class NameRecorder : public LJSON_ANTLR_ImplBaseCallbacks {
public:
  void OnProgress(const LJSONParseProgress& progress) override {
    names.push_back(A(progress.name) + "@" + std::to_string(progress.line) + ":" +
                    std::to_string(progress.column));
  }
  std::vector<std::string> names;
};

TEST(JSONSyntaxCheck, MemberNameObserverHearsEveryName) {
  NameRecorder recorder;
  // Names arrive as written, with the escape in b\n not decoded, and the position is that of the
  // opening quote.
  CheckText("{\"a\": {\"b\\n\": 1},\n \"c\": 2}", false, &recorder);
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"a@1:2", "b\\n@1:8", "c@2:2"}));
}

TEST(JSONValidatorResults, ParseErrorsMergeAndRefuse) {
  LJSONValidatorResults results;
  EXPECT_NE(results.AddParseError(u"x", 3, 5), nullptr);
  EXPECT_EQ(results.AddParseError(u"y", 3, 6), nullptr);  // merged
  EXPECT_EQ(results.AddParseError(u"z", 3, 6), nullptr);  // same column: dropped
  // Column 7 would continue column 6, but on another line nothing merges, so this makes a second
  // finding.
  EXPECT_NE(results.AddParseError(u"w", 4, 7), nullptr);
  ASSERT_EQ(results.GetCount(), 2u);
  EXPECT_EQ(A(results.findings[0]->description), "Unexpected character(s): xy");
  auto* merged = static_cast<LJSONValidatorResult*>(results.findings[0].get());
  EXPECT_EQ(merged->lastColumn, 6);
  EXPECT_EQ(results.GetErrorCount(), 2);
  EXPECT_EQ(results.AddMessage(u""), nullptr);
  results.findings[1]->jsonpointerInstance = u"/a";
  EXPECT_EQ(A(static_cast<LJSONValidatorResult*>(results.findings[1].get())->GetDisplayText()),
            "Unexpected character(s): w\nPosition: /a");
}

TEST(JSONValidatorResults, ConversionOfResults) {
  LJSONSchemaSubSchemaResult result;
  result.instancePointer = u"#/a";
  result.schemaPointer = u"/oneOf";
  result.step = 7;
  result.messages.emplace_back(kSubSchemaMessageWarning, u"note");
  LJSONSchemaSubSchemaResult nested;
  nested.messages.emplace_back(kSubSchemaMessageError, u"inner");
  result.nested.push_back(nested);
  result.nested.push_back(nested);
  LJSONValidatorResults target;
  bool hasError = false;
  LJSONSchemaSubSchemaResult warningOnly = result;
  warningOnly.nested.clear();
  warningOnly.AddToResults(hasError, target);
  EXPECT_FALSE(hasError);
  // Adds its own warning and one error from each of the two nested results. With the warning of
  // the first call that makes four findings, the errors at indexes 2 and 3.
  result.AddToResults(hasError, target);
  EXPECT_TRUE(hasError);
  ASSERT_EQ(target.GetCount(), 4u);
  EXPECT_EQ(target.findings[0]->kind, kValidateResultWarning);
  EXPECT_EQ(target.findings[0]->validationStep, 7u);
  EXPECT_EQ(A(target.findings[0]->jsonpointerSchema), "/oneOf");
  EXPECT_EQ(target.findings[2]->kind, kValidateResultError);
  EXPECT_EQ(target.GetErrorCount(), 2);
}

}  // namespace

namespace {

// Each syntax error is reported once, at the column the parser gives.
TEST(JSONSyntaxCheck, EachErrorOnceAtItsColumn) {
  // The pointer names the element read last before the bad characters: /0 after the value 1, and
  // /1 after the value 2 in the second text.
  EXPECT_EQ(CheckText("[1, @@@ 2]").Lines(),
            (std::vector<std::string>{"2 1:5 Unexpected character(s): @@@ @/0"}));
  EXPECT_EQ(CheckText("[1, @ 2, # 3]").Lines(),
            (std::vector<std::string>{"2 1:5 Unexpected character(s): @ @/0",
                                      "2 1:10 Unexpected character(s): # @/1"}));
}

}  // namespace
