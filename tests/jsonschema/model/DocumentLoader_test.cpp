/*
 * Checks the file-based document loader on plain paths, file URLs and requests it has to refuse. A
 * successful load fills the text, and a refused one returns false and leaves a message in the
 * error string.
 */
#include "foundation/DocumentLoader.h"

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace schema_test;

namespace {
const std::string kRefs = testsupport::TestDataDir() + "/jsonschema/refs";
}

TEST(FileDocumentLoaderTest, ReadsFilesAndFileUrls) {
  LFileDocumentLoader loader;
  std::u16string text, error;
  ASSERT_TRUE(loader.LoadDocument(U(kRefs + "/sub/leaf.json"), text, error, false, 0)) << A(error);
  EXPECT_EQ(A(text), "{ \"type\": \"integer\" }\n");
  // Emptied so that the check below proves the second load filled it.
  text.clear();
  ASSERT_TRUE(loader.LoadDocument(U("file://" + kRefs + "/sub/leaf.json"), text, error, false, 0));
  EXPECT_FALSE(text.empty());
}

TEST(FileDocumentLoaderTest, RefusesWhatItCannotServe) {
  LFileDocumentLoader loader;
  std::u16string text, error;
  EXPECT_FALSE(loader.LoadDocument(U(kRefs + "/no-such.json"), text, error, false, 0));
  EXPECT_FALSE(error.empty());
  // Cleared after each refusal, so a message left by the previous one cannot satisfy the next
  // check.
  error.clear();
  // No editor: a request for open documents only is refused.
  EXPECT_FALSE(loader.LoadDocument(U(kRefs + "/sub/leaf.json"), text, error, true, 0));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(loader.LoadDocument(u"ftp://127.0.0.1/x.json", text, error, false, 0));
  EXPECT_FALSE(error.empty());
}
