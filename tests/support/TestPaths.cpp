#include "tests/support/TestPaths.h"

namespace testsupport {

std::string TestDataDir() {
  return TESLOOM_TEST_DATA_DIR;
}
std::string BuildDir() {
  return TESLOOM_BUILD_DIR;
}

#ifdef TESLOOM_SCHEMAS_DIR
std::string SchemasDir() {
  return TESLOOM_SCHEMAS_DIR;
}
#endif
#ifdef TESLOOM_TESTSUITES_DIR
std::string TestSuitesDir() {
  return TESLOOM_TESTSUITES_DIR;
}
#endif
#ifdef TESLOOM_VALIDATOR_TEST_DIR
std::string ValidatorTestDir() {
  return TESLOOM_VALIDATOR_TEST_DIR;
}
#endif
#ifdef QUORRI_PROGRAM
std::string QuorriProgram() {
  return QUORRI_PROGRAM;
}
#endif
#ifdef QUORRI_PLAIN_PROGRAM
std::string QuorriPlainProgram() {
  return QUORRI_PLAIN_PROGRAM;
}
#endif
#ifdef TESLOOM_APP_PROGRAM
std::string AppProgram() {
  return TESLOOM_APP_PROGRAM;
}
#endif

#ifdef TESLOOM_RESOURCES_DIR
std::string ResourcesDir() {
  return TESLOOM_RESOURCES_DIR;
}
#endif
#ifdef TESLOOM_SAXON_ARCHIVE
std::string SaxonArchive() {
  return TESLOOM_SAXON_ARCHIVE;
}
#endif
#ifdef TESLOOM_OWN_JAVA_ARCHIVE
std::string OwnJavaArchive() {
  return TESLOOM_OWN_JAVA_ARCHIVE;
}
#endif

}  // namespace testsupport
