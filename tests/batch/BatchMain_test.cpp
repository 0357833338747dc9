// Starts the XML library once for every test of this program.
#include "tests/batch/BatchTestSupport.h"

namespace {
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new BatchXMLEnvironment);
}  // namespace
