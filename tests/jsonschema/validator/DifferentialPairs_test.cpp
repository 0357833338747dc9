// Generated schemas and instances through the tree walk and the streaming
// run: both give the same verdict on every pair.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "tests/support/SchemaPairGenerator.h"
#include "tests/support/SchemaPairVerdicts.h"
#include "tests/support/TestPaths.h"

namespace {

// Both verdicts of the pair the bytes make agree.
void ExpectSameVerdict(const std::vector<uint8_t>& bytes, int& decided) {
  testsupport::LSchemaPairBytes source(bytes.data(), bytes.size());
  const testsupport::LSchemaPair pair = testsupport::LSchemaPairGenerator(source).Make();
  const testsupport::LSchemaPairVerdicts verdicts =
      testsupport::JudgeSchemaPair(pair.schema, pair.instance);
  if (!verdicts.decided) return;
  ++decided;
  EXPECT_EQ(verdicts.streamValid, verdicts.treeValid)
      << "schema " << pair.schema << "\ninstance " << pair.instance;
}

}  // namespace

TEST(DifferentialPairs, StreamingGivesTheTreeVerdict) {
  std::mt19937 random(77);
  int decided = 0;
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> bytes(96);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    ExpectSameVerdict(bytes, decided);
  }
  // The generator's pairs are schemas the loader builds.
  EXPECT_GT(decided, 300);
}

// The seeds of the fuzz target that runs the same comparison.
TEST(DifferentialPairs, FuzzSeedsAgree) {
  namespace fs = std::filesystem;
  const fs::path seeds = fs::path(testsupport::ValidatorTestDir()) / ".." / ".." / ".." / "fuzz" /
                         "seeds" / "fuzz_jsonschema_differential";
  int decided = 0, files = 0;
  for (const auto& entry : fs::directory_iterator(seeds)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ++files;
    ExpectSameVerdict(bytes, decided);
  }
  EXPECT_GT(files, 0);
}
