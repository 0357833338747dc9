/*
 * Draws sample values for small schemas and checks that they respect the schema's limits. Samples
 * loads a schema, fills a keyword context from it and draws one value per seed; the parameterised
 * test then compares the distinct texts with an exact list or puts each to a predicate. Separate
 * tests pin the random generator's sequence and the behaviour for a kind that gets no sample.
 */
#include "jsonschema/model/SampleValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "SchemaTestHelpers.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "jsonschema/model/SchemaKeywordContext.h"

namespace {

// The samples of one schema over many seeds.
std::set<std::string> Samples(const std::string& schema, int32_t kind, int seeds = 300) {
  std::unique_ptr<LJSONSchemaNode> root = LoadTestSchema(Utf8ToUtf16(schema));
  LJSONSchemaNode* top = TopSchema(root);
  EXPECT_NE(top, nullptr) << schema;
  LJSONSchemaWalkContext context;
  // The context has to be filled before the first draw, because the sampler is handed it along
  // with the node; the same context then serves every seed.
  FillSchemaKeywordContext(top, context, {}, false);
  std::set<std::string> samples;
  for (int seed = 0; seed < seeds; ++seed) {
    // A new generator for each seed makes a sample depend on its seed and not on earlier draws, so
    // failures are repeatable.
    LSampleRandom random(seed);
    LJSONNodeValue value;
    SetSampleValueForType(top, value, kind, context, random);
    EXPECT_EQ(value.valueSubtype, kind);
    samples.insert(Utf16ToUtf8(value.valueText));
  }
  return samples;
}

double Number(const std::string& text) {
  double value = 0;
  EXPECT_TRUE(TextToDouble(Utf8ToUtf16(text), value)) << text;
  return value;
}

// A case gives either exactly or eachFits: with both left empty, calling the null std::function
// would throw. The name becomes part of the test name, so googletest needs it to be unique and
// free of spaces and punctuation.
struct SampleCase {
  const char* name;
  const char* schema;
  int32_t kind;
  std::set<std::string> exactly;                               // when not empty: the samples seen
  std::function<bool(const std::string&)> eachFits = nullptr;  // else: every sample passes
};

class SampleValues : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleValues, FitTheSchema) {
  const SampleCase& c = GetParam();
  const std::set<std::string> samples = Samples(c.schema, c.kind);
  if (!c.exactly.empty()) {
    // Equality works both ways: a stray sample fails, and so does a listed one that no seed
    // produces, such as LOR beside lor.
    EXPECT_EQ(samples, c.exactly);
  } else {
    for (const std::string& sample : samples) EXPECT_TRUE(c.eachFits(sample)) << sample;
  }
}

bool IsPrefixOfAddress(const std::string& s) {
  // With position 0, rfind can match only at the start, so this is a prefix test: "192." passes,
  // while "168" occurs later in the address and fails. The limit of 4 is the maxLength of the case
  // that uses it.
  return !s.empty() && s.size() <= 4 && std::string("192.168.5.0").rfind(s, 0) == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleValues,
    ::testing::Values(
        SampleCase{
            "EqualBounds", R"({"type":"integer","minimum":5,"maximum":5})", kSampleInteger, {"5"}},
        SampleCase{"UpperBoundNeverReached",
                   R"({"type":"integer","minimum":1,"maximum":3})",
                   kSampleInteger,
                   {"1", "2"}},
        SampleCase{"MultipleOf", R"({"type":"integer","multipleOf":7})", kSampleInteger, {"7"}},
        SampleCase{"MultipleOfWithinBounds",
                   R"({"type":"integer","minimum":1,"maximum":10,"multipleOf":7})",
                   kSampleInteger,
                   {"7"}},
        SampleCase{"PlainNumber", R"({"type":"number"})", kSampleNumber, {"3.140000"}},
        SampleCase{"FixedLength",
                   R"({"type":"string","minLength":3,"maxLength":3})",
                   kSampleString,
                   {"lor", "LOR"}},
        SampleCase{"FormatWithoutSample",
                   R"({"type":"string","format":"date","maxLength":4})",
                   kSampleString,
                   {""}},
        SampleCase{"FormatCutToLength",
                   R"({"type":"string","format":"ipv4","maxLength":4})",
                   kSampleString,
                   {},
                   IsPrefixOfAddress},
        SampleCase{"Booleans", R"({"type":"boolean"})", kSampleBoolean, {"false", "true"}},
        SampleCase{"Null", R"({"type":"null"})", kSampleNull, {"null"}},
        // A maximum below 1 in magnitude used to divide by zero.
        SampleCase{"MaximumBelowOne", R"({"type":"integer","maximum":0.5})", kSampleInteger, {"0"}},
        SampleCase{"NegativeFractionalMaximum",
                   R"({"type":"integer","maximum":-0.5})",
                   kSampleInteger,
                   {"-1"}},
        SampleCase{"NegativeMaximum",
                   R"({"type":"integer","maximum":-10})",
                   kSampleInteger,
                   {},
                   [](const std::string& s) { return Number(s) <= -10; }},
        // Bounds beyond 32 bits.
        SampleCase{"WideBounds",
                   R"({"type":"integer","minimum":3000000000,"maximum":3000000010})",
                   kSampleInteger,
                   {},
                   [](const std::string& s) {
                     // 3000000000 is above the 32-bit maximum of 2147483647 but exact as a double,
                     // so the limits can be compared directly. The search for a point makes sure
                     // that an integer is written without a fraction.
                     return Number(s) >= 3000000000.0 && Number(s) <= 3000000010.0 &&
                            s.find('.') == std::string::npos;
                   }},
        SampleCase{"HugeMinimum",
                   R"({"type":"integer","minimum":1e30})",
                   kSampleInteger,
                   {},
                   [](const std::string& s) {
                     // 1e30 is beyond 64-bit integers too, so the sample must be written out in
                     // plain digits, with no exponent or point.
                     return Number(s) >= 1e30 &&
                            s.find_first_not_of("0123456789") == std::string::npos;
                   }},
        SampleCase{"NumberBelowNegativeMaximum",
                   R"({"type":"number","maximum":-10})",
                   kSampleNumber,
                   {},
                   [](const std::string& s) { return Number(s) <= -10; }},
        SampleCase{"NumberOverWholeRange",
                   R"({"type":"number","minimum":-1e308,"maximum":1e308})",
                   kSampleNumber,
                   {},
                   [](const std::string& s) {
                     // The width of this range, 2e308, is more than the largest double, about
                     // 1.8e308, so a plain maximum minus minimum would be infinite and could put
                     // inf or nan into the text.
                     return s.find("inf") == std::string::npos &&
                            s.find("nan") == std::string::npos;
                   }},
        // Lengths: capped, and never above maxLength.
        SampleCase{"HugeMinLength",
                   R"({"type":"string","minLength":100000000})",
                   kSampleString,
                   {},
                   [](const std::string& s) { return s.size() == kMaxSampleStringLength; }},
        SampleCase{"MinLengthAboveMaxLength",
                   R"({"type":"string","minLength":10,"maxLength":5})",
                   kSampleString,
                   {},
                   [](const std::string& s) { return s.size() <= 5; }},
        SampleCase{"MaxLengthZero",
                   R"({"type":"string","minLength":3,"maxLength":0})",
                   kSampleString,
                   {""}},
        SampleCase{"WithinLengths",
                   R"({"type":"string","minLength":2,"maxLength":30})",
                   kSampleString,
                   {},
                   [](const std::string& s) { return s.size() >= 2 && s.size() <= 30; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleRandom, OneSeedGivesOneSequence) {
  LSampleRandom first(42), second(42), other(43);
  bool differs = false;
  for (int i = 0; i < 10; ++i) {
    const int32_t a = first.Next();
    EXPECT_EQ(a, second.Next());
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 32767);
    // Once differs is true, the short circuit stops drawing from other; one difference is enough.
    differs = differs || a != other.Next();
  }
  EXPECT_TRUE(differs);
  // The recurrence itself: seed 1 starts 41, 18467, 6334 like the C library's.
  LSampleRandom classic(1);
  EXPECT_EQ(classic.Next(), 41);
  EXPECT_EQ(classic.Next(), 18467);
  EXPECT_EQ(classic.Next(), 6334);
}

TEST(SampleValuesKinds, OtherKindsLeaveTheValueAlone) {
  LJSONSchemaWalkContext context;
  LSampleRandom random;
  LJSONNodeValue value;
  value.SetValueText(std::u16string(u"kept"));
  // Kind 6 gets no sample, so the text set before must survive; the null node is accepted on this
  // path.
  SetSampleValueForType(nullptr, value, 6, context, random);
  EXPECT_EQ(value.valueText, u"kept");
}

}  // namespace
