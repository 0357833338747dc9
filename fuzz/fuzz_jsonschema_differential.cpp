// Fuzz target: the bytes choose a schema and an instance through the pair
// generator of the tests (every keyword of the five drafts, combinators,
// references, dynamic anchors, unevaluated keywords); the tree walk and the
// streaming run must give the same verdict. A difference aborts with both
// texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/support/SchemaPairGenerator.h"
#include "tests/support/SchemaPairVerdicts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::LSchemaPairBytes bytes(data, size);
  const testsupport::LSchemaPair pair = testsupport::LSchemaPairGenerator(bytes).Make();
  const testsupport::LSchemaPairVerdicts verdicts =
      testsupport::JudgeSchemaPair(pair.schema, pair.instance);
  if (verdicts.decided && verdicts.treeValid != verdicts.streamValid) {
    std::fprintf(stderr, "verdicts differ (tree %s, streaming %s)\nschema %s\ninstance %s\n",
                 verdicts.treeValid ? "valid" : "invalid",
                 verdicts.streamValid ? "valid" : "invalid", pair.schema.c_str(),
                 pair.instance.c_str());
    std::abort();
  }
  return 0;
}
