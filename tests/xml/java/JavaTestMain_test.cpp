// Starts the XML library once for every test of this program (the Schematron
// tests read documents and SVRL with it).
#include "tests/xml/XMLTestSupport.h"

namespace {
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XMLLibraryEnvironment);
}  // namespace
