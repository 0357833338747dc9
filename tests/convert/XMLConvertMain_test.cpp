// Starts the XML library once for every test of this program.
#include "tests/convert/XMLConvertTestSupport.h"

namespace {
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XMLLibraryEnvironment);
}  // namespace
