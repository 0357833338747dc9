/*
 * Pins down how path texts are classified, split, joined and matched, and then how the same
 * functions behave against a real file system. The text tests are tables of inputs and results
 * that touch no disk, so a new rule is usually one more row. The disk tests work in a TempFolder,
 * and those that depend on environment variables set them through ScopedEnv. Most functions take
 * '/' and '\' alike as separators, but leave backslashes in URLs alone, and the tables hold both
 * forms for that reason.
 */
#include "foundation/PathUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;

std::string Narrow(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

// Takes the bytes of path.string() as UTF-8, which fits platforms where a path is stored as plain
// bytes.
std::u16string Wide(const std::filesystem::path& path) {
  return Utf8ToUtf16(path.string());
}

}  // namespace

// A scheme needs more than one letter, which keeps the drive in "c:/data" from passing as a URL.
// It may not start with a digit or hold a space, but nothing has to follow the colon: "ftp:" is
// enough.
TEST(PathUtils, RecognisesUrls) {
  struct Case {
    std::u16string text;
    bool url;
  };
  const Case cases[] = {
      {u"http://example.com/a.json", true},
      {u"https://x", true},
      {u"file:///tmp/a", true},
      {u"urn:x-schema:a", true},
      {u"ftp:", true},
      {u"/tmp/a.json", false},
      {u"a.json", false},
      {u"c:/data", false},
      {u"1http://x", false},
      {u"", false},
      {u"ab", false},
      {u"a b:c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathIsURL(c.text), c.url) << Narrow(c.text);
}

// The folder keeps its final separator, so folder + name gives the whole path again, with '/' for
// '\' unless it is a URL. "/data/sub/" therefore has an empty name and is all folder.
TEST(PathUtils, SplitsNameAndFolder) {
  struct Case {
    std::u16string path, name, folder;
  };
  const Case cases[] = {
      {u"", u"", u""},
      {u"a.json", u"a.json", u""},
      {u"/", u"", u"/"},
      {u"/a.json", u"a.json", u"/"},
      {u"/data/a.json", u"a.json", u"/data/"},
      {u"/data/sub/", u"", u"/data/sub/"},
      {u"\\x\\y", u"y", u"/x/"},  // backslashes are separators too
      {u"/x\\y/z.json", u"z.json", u"/x/y/"},
      {u"rel/a.json", u"a.json", u"rel/"},
      {u"http://host/a/b.json", u"b.json", u"http://host/a/"},
      {u"http://host/a\\b.json", u"a\\b.json", u"http://host/"},  // URLs keep backslashes
  };
  for (const Case& c : cases) {
    // The old content shows that the output is overwritten even when the path has no folder part.
    std::u16string folder = u"stale";
    EXPECT_EQ(SplitPathFileAndFolder(c.path, folder), c.name) << Narrow(c.path);
    EXPECT_EQ(folder, c.folder) << Narrow(c.path);
  }
}

TEST(PathUtils, HandlesExtensions) {
  struct Case {
    std::u16string path, stem, extension;
  };
  const Case cases[] = {
      {u"a.json", u"a", u"json"},
      {u"a.tar.gz", u"a.tar", u"gz"},
      {u"noext", u"noext", u""},
      {u"/dir.d/file", u"/dir", u"d/file"},  // the last '.' counts, also in a folder
      {u".json", u"", u"json"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string extension = u"stale";
    EXPECT_EQ(SplitFileExtension(c.path, extension), c.stem) << Narrow(c.path);
    EXPECT_EQ(extension, c.extension) << Narrow(c.path);
    EXPECT_EQ(RemoveFileExtension(c.path), c.stem) << Narrow(c.path);
  }
  EXPECT_TRUE(HasFileExtension(u"/data/A.JSON", u"json"));
  EXPECT_TRUE(HasFileExtension(u"x.Json5", u"JSON5"));
  // Something must stand before the dot, so a file called just ".json" has no extension here,
  // although SplitFileExtension above cuts it into "" and "json".
  EXPECT_FALSE(HasFileExtension(u".json", u"json"));
  EXPECT_FALSE(HasFileExtension(u"json", u"json"));
  EXPECT_FALSE(HasFileExtension(u"", u""));
  EXPECT_FALSE(HasFileExtension(u"a.jsonx", u"json"));
}

TEST(PathUtils, AppendsComponentsWithOneSeparator) {
  EXPECT_EQ(AppendPathComponent(u"/data", u"a.json"), u"/data/a.json");
  EXPECT_EQ(AppendPathComponent(u"/data/", u"a.json"), u"/data/a.json");
  // A backslash at the end counts as the separator, so no '/' is added after it. Blanks in a
  // component are part of the name and stay.
  EXPECT_EQ(AppendPathComponent(u"C:\\data\\", u"a.json"), u"C:\\data\\a.json");
  EXPECT_EQ(AppendPathComponent(u"", u"a.json"), u"a.json");
  EXPECT_EQ(AppendPathComponent(u"/data", u" b "), u"/data/ b ");
}

// Blanks at both ends and separators at the end go away, but a path made of separators alone keeps
// one '/', since an empty text would no longer mean the root. In a URL only '/' is cut from the
// end; a backslash there is ordinary text.
TEST(PathUtils, NormalizesFolders) {
  struct Case {
    std::u16string path;
    bool lower;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"  /data/ \t", false, u"/data"},
      {u"\\Data\\Sub\\\\", false, u"/Data/Sub"},
      {u"/", false, u"/"},
      {u"///", false, u"/"},
      {u"/Data/\u00C9T\u00C9/", true, u"/data/\u00e9t\u00e9"},
      {u"http://Host/a//", false, u"http://Host/a"},
      {u"http://host/a\\", false, u"http://host/a\\"},
      {u"   ", false, u""},
      {u"", true, u""},
  };
  for (const Case& c : cases) {
    std::u16string path = c.path;
    NormalizeFolderPath(path, c.lower);
    EXPECT_EQ(path, c.expected) << Narrow(c.path);
  }
}

TEST(PathUtils, TellsRelativePaths) {
  struct Case {
    std::u16string path;
    bool relative;
  };
  const Case cases[] = {
      {u"", false},
      {u"a", true},
      {u"a.json", true},
      {u"sub/a.json", true},
      {u"../a.json", true},
      {u"/temp/a.json", false},
      {u"\\temp\\a.json", false},
      {u"//server/share", false},
      {u"/", false},
      {u"http:", true},  // too short for a URL
      {u"http:/", false},
      {u"HTTPS://x", false},
      {u"https:", true},
      {u"ftp:x", false},
      {u"file:///tmp/a", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRelativePath(c.path), c.relative) << Narrow(c.path);
}

TEST(PathUtils, ResolvesRelativePaths) {
  struct Case {
    std::u16string base, path, expected;
  };
  const Case cases[] = {
      {u"/a/b", u"../c.json", u"/a/c.json"},
      {u"/a/b/", u"c.json", u"/a/b/c.json"},
      {u"/a\\b", u"..\\c.json", u"/a/c.json"},
      {u"/x", u"../../y", u"/../y"},  // the steps stop at the root
      {u"/", u"a.json", u"/a.json"},
      {u"rel/dir", u"../a.json", u"rel/a.json"},
      {u"/a", u"/x/y.json", u"/x/y.json"},  // absolute paths stay as they are
      {u"/a", u"//server/x", u"//server/x"},
      {u"/a", u"https://host/s.json", u"https://host/s.json"},
      {u"", u"a.json", u"a.json"},
      {u"", u"sub\\a.json", u"sub/a.json"},
      {u"/a", u"", u""},
      {u"http://host/s/", u"t.json", u"http://host/s/t.json"},
      {u"http://host/s", u"/t.json", u"http://host/s/t.json"},
      {u"http://host/a/b", u"../t.json", u"http://host/a/t.json"},
      {u"http://host/a", u"../../t.json", u"http://host/../t.json"},  // not past the host
      {u"http://host/a", u"https://other/t.json", u"https://other/t.json"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveRelativePath(c.base, c.path), c.expected)
        << Narrow(c.base) << " + " << Narrow(c.path);
  }
}

// The folder is compared as a prefix, after backslashes are turned into '/', and letter case
// matters. Because "/ab" also fits "/abc/x", a non-empty result does not prove that the path lies
// inside the folder. An empty folder gives an empty result, just like a mismatch.
TEST(PathUtils, FindsSubPathsAndParents) {
  struct SubCase {
    std::u16string folder, path, expected;
  };
  const SubCase subCases[] = {
      {u"/data", u"/data/x/y.json", u"x/y.json"},
      {u"/data/", u"\\data\\x", u"x"},
      {u"/ab", u"/abc/x", u"c/x"},  // a textual test
      {u"/Data", u"/data/x", u""},
      {u"/other", u"/data/x", u""},
      {u"", u"/data/x", u""},
  };
  for (const SubCase& c : subCases) {
    EXPECT_EQ(GetSubPathBelowFolder(c.folder, c.path), c.expected) << Narrow(c.path);
  }
  // Only the text after the last separator is dropped, so "/a/b/" gives "/a/b" and not "/a". The
  // separator goes too, except for the root, and backslashes are kept as written.
  struct ParentCase {
    std::u16string path, expected;
  };
  const ParentCase parentCases[] = {
      {u"/a/b.json", u"/a"},   {u"/a.json", u"/"},  {u"/", u"/"},        {u"a.json", u""},
      {u"rel/a.json", u"rel"}, {u"/a/b/", u"/a/b"}, {u"\\a\\b", u"\\a"}, {u"", u""},
  };
  for (const ParentCase& c : parentCases) {
    EXPECT_EQ(GetParentFolder(c.path), c.expected) << Narrow(c.path);
  }
}

TEST(PathUtils, ChecksAndCreatesFolders) {
  const testsupport::TempFolder temp{"pathutils"};
  const std::string folder = temp.path().string();
  const std::u16string root = Utf8ToUtf16(folder);
  EXPECT_TRUE(PathExists(root));
  EXPECT_TRUE(PathExists(root + u"/"));
  EXPECT_FALSE(PathExists(root + u"/missing"));
  EXPECT_FALSE(PathExists(u""));

  // Mixed separators and one at the end: three nested folders must come out of this, not one whose
  // name holds a backslash.
  const std::u16string deep = root + u"/a\\b/c/";
  EXPECT_TRUE(CreateFolderPath(deep));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/a/b/c"));
  EXPECT_TRUE(CreateFolderPath(deep));  // already there

  std::ofstream(folder + "/file").put('x');
  EXPECT_TRUE(PathExists(root + u"/file"));
  // True means only that the path exists. A caller that needs a folder has to check for one
  // itself.
  EXPECT_TRUE(CreateFolderPath(root + u"/file"));  // exists, as a file
  EXPECT_FALSE(CreateFolderPath(root + u"/file/sub"));
  EXPECT_FALSE(CreateFolderPath(u""));

  // Relative paths are taken from the current folder.
  const auto previous = std::filesystem::current_path();
  // The current folder belongs to the whole process. Only EXPECT checks stand before it is set
  // back, because a failing ASSERT would return early and leave later tests in the temporary
  // folder.
  std::filesystem::current_path(folder);
  EXPECT_TRUE(PathExists(u"file"));
  EXPECT_TRUE(CreateFolderPath(u"rel/x"));
  EXPECT_TRUE(PathExists(u"rel/x"));
  std::filesystem::current_path(previous);

  // Over-long paths and names fail cleanly.
  const std::u16string longName(300, u'n');
  // Two different limits are tried on Linux: 300 characters exceed what one name may have (255),
  // and 5000 exceed the length of a whole path (4096).
  const std::u16string longPath = root + u"/" + std::u16string(5000, u'p');
  EXPECT_FALSE(PathExists(root + u"/" + longName));
  EXPECT_FALSE(CreateFolderPath(root + u"/" + longName));
  EXPECT_FALSE(PathExists(longPath));
  EXPECT_FALSE(CreateFolderPath(longPath));

  // Text without a UTF-8 form names nothing, and nothing is created for it.
  const std::u16string loneSurrogate = root + u"/x" + std::u16string(1, char16_t(0xD800));
  EXPECT_FALSE(CreateFolderPath(loneSurrogate));
  EXPECT_FALSE(PathExists(loneSurrogate));
  // The three entries are "a", "file" and "rel". A fourth would mean that one of the failed calls
  // had left something behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 3);
}

// The result ends with '/', so a file name can be appended directly. A TMPDIR that is not an
// absolute path is ignored in favour of "/tmp/". Each setting has its own block, so one ScopedEnv
// is gone before the next is made for the same variable.
TEST(PathUtils, TempFolderComesFromTheEnvironment) {
  {
    ScopedEnv env("TMPDIR", "/var/tmp/");
    EXPECT_EQ(GetTempFolderPath(), u"/var/tmp/");
  }
  {
    ScopedEnv env("TMPDIR", nullptr);
    EXPECT_EQ(GetTempFolderPath(), u"/tmp/");
  }
  {
    ScopedEnv env("TMPDIR", "relative");
    EXPECT_EQ(GetTempFolderPath(), u"/tmp/");
  }
}

// XDG_CONFIG_HOME comes first, then ".config" under HOME. The folder is created on the way, and an
// empty name gives the config home itself.
TEST(PathUtils, AppDataFolderIsCreatedUnderTheConfigHome) {
  const testsupport::TempFolder temp{"pathutils"};
  const std::string folder = temp.path().string();
  const std::u16string root = Utf8ToUtf16(folder);
  {
    ScopedEnv env("XDG_CONFIG_HOME", folder + "/config");
    EXPECT_EQ(GetAppDataFolder(u"Tesloom"), root + u"/config/Tesloom/");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/config/Tesloom"));
    EXPECT_EQ(GetAppDataFolder(u""), root + u"/config/");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", folder + "/home");
    EXPECT_EQ(GetAppDataFolder(u"Quorri"), root + u"/home/.config/Quorri/");
  }
  {
    // A config home that cannot be created: its path without the '/'.
    std::ofstream(folder + "/blocker").put('x');
    // "blocker" is a file, so no folder can be made below it. The result then has neither the
    // application's name nor a final '/', and the missing '/' is what tells this case from
    // success.
    ScopedEnv env("XDG_CONFIG_HOME", folder + "/blocker/config");
    EXPECT_EQ(GetAppDataFolder(u"Tesloom"), root + u"/blocker/config");
  }
}

// '*' stands for any run of characters, also an empty one, and '?' for exactly one; case is
// ignored, also for accented letters. For "a.json.json" and "*.json" a first try lets '*' take
// "a", but then text is left over, so it must grow to the six characters "a.json". In the last
// row, trying every way to share 2000 letters among 50 stars would practically never end, so the
// matcher has to avoid that.
TEST(PathUtils, MatchesWildcardsWithBacktracking) {
  struct Case {
    std::u16string name, pattern;
    bool match;
  };
  const Case cases[] = {
      {u"Readme.TXT", u"*.txt", true},
      {u"a.json", u"*.json", true},
      {u"a.json.json", u"*.json", true},
      {u"a.json.bak", u"*.json", false},
      {u"ab", u"*?b", true},
      {u"abcb", u"*?b", true},
      {u"b", u"*?b", false},
      {u"abc", u"a*", true},
      {u"", u"*", true},
      {u"", u"", true},
      {u"a", u"", false},
      {u"", u"?", false},
      {u"abc", u"a?c", true},
      {u"abc", u"a?", false},
      {u"schema.v2.json", u"*.v?.json", true},
      {u"mississippi", u"*sip*", true},
      {u"mississippi", u"m*iss*ppi", true},
      {u"mississippi", u"m*x*", false},
      {u"\u00C9T\u00C9.json", u"\u00e9t\u00e9.*", true},
      {u"a*b", u"a*b", true},
      {std::u16string(2000, u'a'), std::u16string(50, u'*') + u"b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcardPattern(c.name, c.pattern), c.match)
        << Narrow(c.name.substr(0, 20)) << " ~ " << Narrow(c.pattern.substr(0, 20));
  }
}

// Commas and semicolons separate the items; stars, dots and blanks are dropped wherever they
// stand, which turns "*.tar.gz" into "targz". An empty item counts when a separator follows it,
// but not at the end: "json,,xml" gives three items and "json," one. Letter case is kept.
TEST(PathUtils, ParsesExtensionLists) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> items;
  };
  const Case cases[] = {
      {u"*.json; *.JSON5", {u"json", u"JSON5"}},
      {u"json,,xml", {u"json", u"", u"xml"}},
      {u",json", {u"", u"json"}},
      {u"json,", {u"json"}},
      {u"", {}},
      {u" * ", {}},
      {u"*.tar.gz", {u"targz"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> list = {u"stale"};
    ParseFileExtensionList(c.text, list);
    EXPECT_EQ(list, c.items) << Narrow(c.text);
  }
}

// KB is used up to and including 10485760 bytes (10 * 1024 * 1024); one byte more switches to MB.
// There is no larger unit, so 5368709120 bytes are "5120 MB", a size that also needs more than 32
// bits.
TEST(PathUtils, FormatsFileSizes) {
  struct Case {
    std::int64_t size;
    std::u16string text;
  };
  const Case cases[] = {
      {0, u"0 Bytes"},         {1023, u"1023 Bytes"}, {1024, u"1 KB"},
      {10485760, u"10240 KB"}, {10485761, u"10 MB"},  {5368709120, u"5120 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

// The rows hit places where a simple offset fails: U+00D7 lies among the capitals but is a
// multiplication sign and stays, U+0100 is an even capital and U+0139 an odd one, and U+0178 goes
// back to U+00FF. U+0130 becomes a plain 'i'.
TEST(TextCase, LowerCasesLatinGreekAndCyrillic) {
  EXPECT_EQ(LowerCaseText(u"ABC xyz \u00C0\u00DE\u00D7"), u"abc xyz \u00e0\u00fe\u00d7");
  EXPECT_EQ(LowerCaseText(u"\u0100\u0139\u014A\u0178\u0179\u0130"),
            u"\u0101\u013a\u014b\u00ff\u017ai");
  EXPECT_EQ(LowerCaseText(u"\u0391\u03A9\u0386\u038F"), u"\u03b1\u03c9\u03ac\u03ce");
  EXPECT_EQ(LowerCaseText(u"\u0410\u042F\u0401"), u"\u0430\u044f\u0451");
  EXPECT_EQ(LowerCaseText(u"\u65e5\U0001F600"), u"\u65e5\U0001F600");
  EXPECT_TRUE(EqualsNoCase(u"Windows-1252", u"WINDOWS-1252"));
  EXPECT_FALSE(EqualsNoCase(u"a", u"ab"));
}

// None of these paths is created first. "b/.." cancels out and "." disappears, so the first result
// is "a/c.json" below the current folder.
TEST(PathUtils, FullPathIsAbsoluteAndNormal) {
  std::u16string full;
  ASSERT_TRUE(GetFullPath(u"a/./b/../c.json", full));
  EXPECT_EQ(full, Wide(std::filesystem::current_path() / "a" / "c.json"));
  ASSERT_TRUE(GetFullPath(u"/x/y/../z", full));
  EXPECT_EQ(full, u"/x/z");
  EXPECT_FALSE(GetFullPath(u"", full));
}

// Files are compared by identity, not by name or content: a.json and b.json hold the same text and
// still differ. A path that names no file is not even the same as itself, so false does not prove
// that there are two files.
TEST(PathUtils, SameFileThroughOtherNames) {
  const testsupport::TempFolder dir{"pathutils"};
  testsupport::WriteWholeFile(dir / "a.json", "{}");
  testsupport::WriteWholeFile(dir / "b.json", "{}");
  std::filesystem::create_hard_link(dir / "a.json", dir / "hard.json");
  std::filesystem::create_symlink(dir / "a.json", dir / "soft.json");
  // The folder has to exist, because the file system goes through "sub" before it takes the "..".
  std::filesystem::create_directory(dir / "sub");
  EXPECT_TRUE(IsSameFile(Wide(dir / "a.json"), Wide(dir / "hard.json")));
  EXPECT_TRUE(IsSameFile(Wide(dir / "a.json"), Wide(dir / "soft.json")));
  EXPECT_TRUE(IsSameFile(Wide(dir / "a.json"), Wide(dir / "sub" / ".." / "a.json")));
  EXPECT_FALSE(IsSameFile(Wide(dir / "a.json"), Wide(dir / "b.json")));
  EXPECT_FALSE(IsSameFile(Wide(dir / "a.json"), Wide(dir / "none.json")));
  EXPECT_FALSE(IsSameFile(Wide(dir / "none.json"), Wide(dir / "none.json")));
}
