/*
 * Covers the checking of "format" values and the loading of custom formats from a JSON file. The
 * first half sends one value at a time through CheckFormatValue with a table of custom formats and
 * a built-in format code, and compares the findings as text. The second half writes files to a
 * temporary folder, loads them and compares the resulting table, including a reload while another
 * thread reads. Both halves meet in the table: the loader keeps expressions in their JSON-escaped
 * form, and the check decodes them.
 */
#include "jsonschema/validator/FormatChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"
#include "jsonschema/validator/JSONSchemaValidatorFormat.h"
#include "tests/jsonschema/validator/ValidatorTestSupport.h"
#include "tests/support/ScopedEnv.h"

using validator_test::A;
using validator_test::TempFolder;
using validator_test::U;

namespace {

// Findings of one value, as "description" lines; "!" marks a finding
// without the format keyword.
std::string Check(const LCustomFormatTable& table, const std::string& format, int32_t code,
                  const std::string& value, bool isString = true) {
  const std::u16string formatText = U(format);
  const std::u16string decoded = U(value);
  LFormatCheckInput input;
  // An empty name is passed as null, meaning no format text. Otherwise the input points at the
  // local string, which has to live until the check returns.
  input.formatText = format.empty() ? nullptr : &formatText;
  input.formatCode = code;
  input.decodedValue = decoded;
  input.isString = isString;
  // A new cache for each call, so no compiled expression carries over from one check to the next.
  LFormatExpressionCache cache;
  std::vector<LFormatFinding> findings;
  CheckFormatValue(table, input, cache, findings);
  std::string out;
  for (const LFormatFinding& finding : findings)
    out += (finding.namesFormatKeyword ? "" : "!") + A(finding.description) + "\n";
  return out;
}

// One value against one built-in format code; matches is true when the check should give no
// finding.
struct BuiltInCase {
  int32_t code;
  const char* value;
  bool matches;
};

class BuiltInFormats : public ::testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInFormats, MatchTheWholeValue) {
  const BuiltInCase& c = GetParam();
  // The table is empty and the name "x" stands for no custom format, so the code alone selects the
  // check.
  const std::string findings = Check({}, "x", c.code, c.value);
  EXPECT_EQ(findings.empty(), c.matches) << "code " << c.code << " value \"" << c.value << "\"";
}

// The failing rows sit close to valid ones: 256 exceeds an IPv4 octet, "~2" is no JSON pointer
// escape (those are "~0" and "~1"), and the last UUID is one digit short. The time row with second
// 60 shows that a leap second is accepted.
INSTANTIATE_TEST_SUITE_P(
    Codes, BuiltInFormats,
    ::testing::Values(BuiltInCase{kSchemaFormatDateTime, "2020-01-01T10:20:30.5+01:00", true},
                      BuiltInCase{kSchemaFormatDateTime, "2020-01-01", true},           // bare date
                      BuiltInCase{kSchemaFormatDateTime, "2020-01-01T10:20:30", true},  // no zone
                      BuiltInCase{kSchemaFormatDateTime, "2020-01-01T10:20:30Zjunk", false},
                      BuiltInCase{kSchemaFormatDateTime, "20-01-01", false},
                      BuiltInCase{kSchemaFormatEmail, "joe.bloggs@example.com", true},
                      BuiltInCase{kSchemaFormatEmail, "abc", false},
                      BuiltInCase{kSchemaFormatIPv4, "192.168.0.1", true},
                      BuiltInCase{kSchemaFormatIPv4, "256.1.1.1", false},
                      BuiltInCase{kSchemaFormatIPv4, "1.2.3.", false},
                      BuiltInCase{kSchemaFormatIPv6, "::1", true},
                      BuiltInCase{kSchemaFormatIPv6, "fe80::1%eth0", true},
                      BuiltInCase{kSchemaFormatIPv6, "12345::", false},
                      BuiltInCase{kSchemaFormatJSONPointer, "/a~1b/0", true},
                      BuiltInCase{kSchemaFormatJSONPointer, "", true},
                      BuiltInCase{kSchemaFormatJSONPointer, "/a/b", true},
                      BuiltInCase{kSchemaFormatJSONPointer, "/a~2", false},
                      BuiltInCase{kSchemaFormatJSONPointer, "a", false},
                      BuiltInCase{kSchemaFormatRelativeJSONPointer, "0#", true},
                      BuiltInCase{kSchemaFormatRelativeJSONPointer, "1/a", true},
                      BuiltInCase{kSchemaFormatRelativeJSONPointer, "/a", false},
                      BuiltInCase{kSchemaFormatDate, "2020-02-29", true},
                      BuiltInCase{kSchemaFormatDate, "2020-13-01", false},
                      BuiltInCase{kSchemaFormatTime, "23:59:60.5Z", true},
                      BuiltInCase{kSchemaFormatTime, "10:00:00", false},  // a time needs its zone
                      BuiltInCase{kSchemaFormatUUID, "2eb8aa08-aa98-11ea-b4aa-73b441d16380", true},
                      BuiltInCase{kSchemaFormatUUID, "2eb8aa08-aa98-11ea-b4aa-73b441d1638", false},
                      // Codes without a check accept anything.
                      BuiltInCase{kSchemaFormatHostname, "not a host name!", true},
                      BuiltInCase{kSchemaFormatURI, "::: no uri", true},
                      BuiltInCase{kSchemaFormatNone, "", true}));

// Values are HTML-escaped in the message, so "<b>" appears as "&lt;b&gt;". Built-in formats use a
// label of their own, such as "IPv4" for "ipv4", while custom formats are quoted by name.
TEST(FormatCheck, MessagesNameTheFormatAndTheEscapedValue) {
  EXPECT_EQ(Check({}, "email", kSchemaFormatEmail, "<b>"),
            "email format is not matched for value \"&lt;b&gt;\"\n");
  EXPECT_EQ(Check({}, "ipv4", kSchemaFormatIPv4, "x"),
            "IPv4 format is not matched for value \"x\"\n");
  EXPECT_EQ(Check({}, "relative-json-pointer", kSchemaFormatRelativeJSONPointer, "x"),
            "Relative JSON pointer format is not matched for value \"x\"\n");
}

TEST(FormatCheck, BuiltInFormatsIgnoreValuesThatAreNoStrings) {
  // The text "5" is no IPv4 address, yet it gives no finding because isString is false.
  EXPECT_EQ(Check({}, "ipv4", kSchemaFormatIPv4, "5", false), "");
}

TEST(FormatCheck, CustomFormatDecidesAloneForValuesOfAnyType) {
  // The expression has to cover the whole value: "4.2" contains digits but fails "[0-9]+". Numbers
  // are matched by their text.
  const LCustomFormatTable table = {{u"digits", u"[0-9]+"}, {u"date-time", u"[a-z]+"}};
  EXPECT_EQ(Check(table, "digits", kSchemaFormatNone, "42", false), "");
  EXPECT_EQ(Check(table, "digits", kSchemaFormatNone, "4.2", false),
            "\"digits\" format is not matched for value \"4.2\"\n");
  // A custom date-time replaces the built-in check in both directions.
  EXPECT_EQ(Check(table, "date-time", kSchemaFormatDateTime, "abc"), "");
  // The built-in check accepts a bare date, so this finding can come only from the custom
  // expression.
  EXPECT_EQ(Check(table, "date-time", kSchemaFormatDateTime, "2020-01-01"),
            "\"date-time\" format is not matched for value \"2020-01-01\"\n");
  // Names are compared exactly.
  EXPECT_EQ(Check(table, "Digits", kSchemaFormatNone, "x", false), "");
}

TEST(FormatCheck, CustomExpressionIsDecodedFromItsJSONEscapes) {
  // As written in the file: "\\d{2}\u002D\\d" is \d{2}-\d.
  const LCustomFormatTable table = {{u"code", uR"(\\d{2}\u002D\\d)"}};
  // After decoding, "12-3" fits two digits, a hyphen and one digit. "12-34" has one digit too many
  // and fails because the match covers the whole value.
  EXPECT_EQ(Check(table, "code", kSchemaFormatNone, "12-3"), "");
  EXPECT_NE(Check(table, "code", kSchemaFormatNone, "12-34"), "");
}

TEST(FormatCheck, BrokenCustomExpressionIsReportedAndTheBuiltInCheckFollows) {
  const LCustomFormatTable table = {{u"email", u"([a-z"}};
  EXPECT_EQ(Check(table, "email", kSchemaFormatEmail, "a@b.org"),
            "!Internal error on evaluating regular-expression \"([a-z\"\n");
  EXPECT_EQ(Check(table, "email", kSchemaFormatEmail, "abc"),
            "!Internal error on evaluating regular-expression \"([a-z\"\n"
            "email format is not matched for value \"abc\"\n");
}

TEST(FormatCheck, CatastrophicBacktrackingEndsAsAFindingNotAHang) {
  const LCustomFormatTable table = {{u"evil", u"(a+)+$"}};
  // The nested repeats can split 40 letters in about 2^39 ways, and the final "!" makes every
  // split fail. The matcher has to give up, and that is reported like an expression that cannot be
  // evaluated.
  const std::string value = std::string(40, 'a') + "!";
  EXPECT_EQ(Check(table, "evil", kSchemaFormatNone, value),
            "!Internal error on evaluating regular-expression \"(a+)+$\"\n");
}

// Up to draft 7 a mismatch fails validation. From 2019-09 on "format" is an annotation by default,
// and an unknown draft is treated the same way.
TEST(FormatCheck, DraftDecidesWhetherFindingsFail) {
  EXPECT_TRUE(FormatFindingsAreFailures(kSchemaDraft04));
  EXPECT_TRUE(FormatFindingsAreFailures(kSchemaDraft07));
  EXPECT_FALSE(FormatFindingsAreFailures(kSchemaDraft2019));
  EXPECT_FALSE(FormatFindingsAreFailures(kSchemaDraft2020));
  EXPECT_FALSE(FormatFindingsAreFailures(kSchemaDraftUnknown));
}

TEST(FormatExpressionCache, CompilesEachExpressionOnce) {
  LFormatExpressionCache cache;
  // Addresses are compared, since equal behaviour would not show whether the second request
  // compiled the expression again.
  const LSchemaPatternSearch* first = &cache.Get(u"a+");
  EXPECT_EQ(first, &cache.Get(u"a+"));
  EXPECT_NE(first, &cache.Get(u"b+"));
}

// --- the custom formats file ----------------------------------------------

struct FileCase {
  const char* name;
  const char* text;
  const char* expected;  // "name=expression;" in table order
};

// Each case is a whole file text, loaded from disk through the same call the program uses.
class CustomFormatsFile : public ::testing::TestWithParam<FileCase> {};

// Writes the entries in the table's iteration order, which is not file order: the "Usable" file
// lists b before a, and a comes out first.
std::string Describe(const LCustomFormatTable& table) {
  std::string out;
  for (const auto& [name, expression] : table) out += A(name) + "=" + A(expression) + ";";
  return out;
}

TEST_P(CustomFormatsFile, Loads) {
  TempFolder folder;
  const std::string path = folder.Write("formats.json", GetParam().text);
  LJSONSchemaValidatorFormat formats;
  formats.LoadFormatDefinitions(U(path));
  EXPECT_EQ(Describe(*formats.GetTable()), GetParam().expected);
}

// Unusable elements are skipped one by one without losing the usable ones, whereas a file whose
// top level is no array of objects gives an empty table. The case name becomes the test name, so
// it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomFormatsFile,
    ::testing::Values(FileCase{"Usable",
                               R"([{"format":"b","regex":"x"},{"format":"a","regex":"\\d"}])",
                               R"(a=\\d;b=x;)"},
                      FileCase{"FirstDefinitionWins",
                               R"([{"format":"a","regex":"1"},{"format":"a","regex":"2"}])",
                               "a=1;"},
                      FileCase{"SkipsUnusableElements",
                               R"([1, [], {"format":"","regex":"x"}, {"format":"n"}, {"regex":"x"},
                     {"format":"ok","regex":"y","other":true}])",
                               "ok=y;"},
                      FileCase{"TopLevelObject", R"({"format":"a","regex":"x"})", ""},
                      FileCase{"NestedArray", R"([[{"format":"a","regex":"x"}]])", ""},
                      FileCase{"NotJSON", "this is not json", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CustomFormatsLoad, MissingOrEmptyPathEmptiesTheTable) {
  TempFolder folder;
  const std::string path = folder.Write("f.json", R"([{"format":"a","regex":"x"}])");
  LJSONSchemaValidatorFormat formats;
  formats.LoadFormatDefinitions(U(path));
  ASSERT_EQ(formats.GetTable()->size(), 1u);
  formats.LoadFormatDefinitions(U((folder / "missing.json").string()));
  EXPECT_TRUE(formats.GetTable()->empty());
  // Filled again so that the empty path has something to clear; otherwise the last check would
  // pass on the table emptied before.
  formats.LoadFormatDefinitions(U(path));
  formats.LoadFormatDefinitions(u"");
  EXPECT_TRUE(formats.GetTable()->empty());
}

TEST(CustomFormatsLoad, PathFromTheSettingOrTheSettingsFolder) {
  EXPECT_EQ(ResolveCustomFormatsPath(u"/x/y.json"), u"/x/y.json");
  TempFolder folder;
  // Points the settings folder at the temporary one, so the expected path does not depend on the
  // user's environment.
  const testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", folder.path().string());
  EXPECT_EQ(A(ResolveCustomFormatsPath(u"")),
            (folder / "Quorrimark/json-validator-formats.json").string());
}

TEST(CustomFormatsLoad, ReadersSeeOnlyWholeTablesWhileAnotherThreadReloads) {
  TempFolder folder;
  std::string many = "[";
  // The names f0 to f199 differ because a repeated name keeps just its first definition, and the
  // reader relies on exactly 200 entries.
  for (int i = 0; i < 200; ++i)
    many +=
        std::string(i ? "," : "") + "{\"format\":\"f" + std::to_string(i) + "\",\"regex\":\"x\"}";
  many += "]";
  const std::u16string full = U(folder.Write("full.json", many));
  const std::u16string empty = U(folder.Write("empty.json", "[]"));
  LJSONSchemaValidatorFormat formats;
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      // Each pass takes one snapshot and uses it for both the size and the iteration. Calling
      // GetTable twice could mix two different tables.
      const auto table = formats.GetTable();
      const size_t size = table->size();
      if (size != 0 && size != 200) ++torn;
      for (const auto& entry : *table) (void)entry;  // the snapshot stays alive and whole
    }
  });
  // Even rounds load 200 entries and odd rounds none, so any other size seen by the reader is a
  // partly built table.
  for (int i = 0; i < 20; ++i) formats.LoadFormatDefinitions(i % 2 ? empty : full);
  // The flag must be set before join, or the reader would loop forever. The join must come before
  // the locals it captured by reference go away.
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
