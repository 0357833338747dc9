// The library's file names go through our file manager.
#include "xml/parsers/XMLFileNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/parsers/XMLInputFiles.h"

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

// A document read into memory keeps the system id the library gives its
// file, for plain names and for those with dots, doubled slashes and
// backslashes, in a plain working folder and in one whose name has a dot
// after a slash.
TEST_F(XMLFileNamesTest, FileBytesKeepTheLibrarysSystemId) {
  InstallXMLFileNames();
  WorkingFolder restore;
  ASSERT_FALSE(restore.Before().empty());
  const std::u16string names[] = {
      u"doc.xml",       u"./doc.xml",     u"../doc.xml",    u"a/./b/../doc.xml", u"a//doc.xml",
      u".doc.xml",      u"a/.doc.xml",    u"a\\.\\doc.xml", u"/doc.xml",         u"/a/./doc.xml",
      u"/a/../doc.xml", u"/a/.b/doc.xml", u"//a//doc.xml",  u"/a.b/c.d/doc.xml", u"",
      u"doc.xml/.",
  };
  const std::string folders[] = {root_, root_ + "/.hidden", root_ + "/x.y"};
  for (const std::string& folder : folders) {
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    for (const std::u16string& name : names) {
      SCOPED_TRACE(folder + " " + Utf16ToUtf8(name));
      const xercesc::LocalFileInputSource library(name.c_str());
      const auto source = MakeFileBytesInputSource("<a/>", name);
      ASSERT_NE(source, nullptr);
      EXPECT_EQ(std::u16string(source->getSystemId()), std::u16string(library.getSystemId()));
    }
  }
}

}  // namespace
