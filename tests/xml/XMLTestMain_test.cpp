// Starts the XML library once for every test of this program.
#include "tests/xml/XMLTestSupport.h"

namespace {
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XMLLibraryEnvironment);
}  // namespace
