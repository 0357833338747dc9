// Starts the XML library once for every test of this program.
#include "tests/xml/XMLTestSupport.h"

namespace {
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XMLLibraryEnvironment);
}  // namespace

// The XML library loses a few small declarations of every document whose DTD
// is external (also with nothing of ours on the stack); the leak checker is
// told about those two places only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:xercesc_3_2::IGXMLScanner::scanDocTypeDecl\n"
         "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}
