// The library's file names go through our file manager.
#include "xml/parsers/XMLFileNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"

namespace {

// The working folder, set back when the test ends.
class WorkingFolder {
public:
  WorkingFolder() {
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here)) before_ = here;
  }
  ~WorkingFolder() {
    if (!before_.empty()) {
      EXPECT_EQ(::chdir(before_.c_str()), 0);
    }
  }
  const std::string& Before() const { return before_; }

private:
  std::string before_;
};

class XMLFileNamesTest : public XMLFileTest {};

// Relative names are taken from the working folder of the moment, also
// after it changed.
TEST_F(XMLFileNamesTest, RelativeNamesFollowTheWorkingFolder) {
  InstallXMLFileNames();
  WorkingFolder restore;
  ASSERT_FALSE(restore.Before().empty());
  const auto systemId = [] {
    const xercesc::LocalFileInputSource source(u"doc.xml");
    return Utf16ToUtf8(source.getSystemId());
  };
  EXPECT_EQ(systemId(), restore.Before() + "/doc.xml");
  EXPECT_EQ(systemId(), restore.Before() + "/doc.xml");
  char folder[PATH_MAX];
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  ASSERT_TRUE(::getcwd(folder, sizeof folder));
  EXPECT_EQ(systemId(), std::string(folder) + "/doc.xml");
  ASSERT_EQ(::chdir(restore.Before().c_str()), 0);
  EXPECT_EQ(systemId(), restore.Before() + "/doc.xml");
}

}  // namespace
