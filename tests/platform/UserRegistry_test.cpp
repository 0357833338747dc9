/*
 * Checks a tree of keys and typed values that is kept in one text file. Key objects work through a
 * store object, and the tests open further stores on the same path, in this process or in
 * children, to see that each change reaches the file and is noticed by the others. Names compare
 * without case but keep their first spelling. The text form is also tested alone, without a file,
 * for round trips and for malformed input.
 */
#include "platform/UserRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/UserRegistryTree.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using platform::RegistryKey;
using platform::RegistryStatus;
using platform::RegistryValue;
using platform::RegistryValueType;
using platform::UserRegistry;

namespace {

// Each test gets a fresh folder. The store's path lies two levels below it in folders that do not
// exist yet, so the first change has to create them along with the file.
class UserRegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    folder_ = temp_.path().string();
    path_ = folder_ + "/sub/folder/store.txt";
  }

  // Reads the raw bytes past the store, so that a test can show the file itself was not touched.
  std::string ReadFile() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testsupport::TempFolder temp_{"userregistry"};
  std::string folder_;
  std::string path_;
};

}  // namespace

TEST_F(UserRegistryTest, ValuesOfEveryTypeSurviveInTheFileAndNamesIgnoreCase) {
  {
    UserRegistry store(path_);
    auto key = RegistryKey::Create(store, u"Software\\Tesloom\\7.4.0.34");
    ASSERT_NE(key, nullptr);
    // 4294967295 is the largest value of 32 bits; a signed number on the way to the file or back
    // would spoil it.
    EXPECT_EQ(key->SetDWord(u"XSLEngine", 4294967295u), RegistryStatus::Ok);
    // Tab and line break separate fields and lines in the file and the percent sign starts an
    // escape, so all three must be escaped. The last character takes two UTF-16 units.
    EXPECT_EQ(key->SetString(u"Name", u"a\tb\nc%d\u00e9\U0001F600"), RegistryStatus::Ok);
    EXPECT_EQ(key->SetExpandString(u"Path", u"$HOME/bin"), RegistryStatus::Ok);
    EXPECT_EQ(key->SetBinary(u"Blob", {0x00, 0xFF, 0x10}), RegistryStatus::Ok);
    EXPECT_EQ(key->SetString(u"", u"default value"), RegistryStatus::Ok);
    // The lengths 7 and 3 are given because a string built from the bare literal would end at the
    // zero inside it.
    EXPECT_EQ(key->SetString(std::u16string(u"Zero\0In", 7), std::u16string(u"a\0b", 3)),
              RegistryStatus::Ok);
  }
  struct stat info;
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A second store has nothing in memory from the first, so what it finds comes from the file.
  UserRegistry again(path_);
  auto key = RegistryKey::Open(again, u"SOFTWARE\\tesloom\\7.4.0.34");
  ASSERT_NE(key, nullptr);
  RegistryValue v;
  ASSERT_EQ(key->Query(u"xslengine", v), RegistryStatus::Ok);
  EXPECT_EQ(v, RegistryValue::DWord(4294967295u));
  EXPECT_EQ(v.DataSize(), 4u);
  ASSERT_EQ(key->Query(u"NAME", v), RegistryStatus::Ok);
  EXPECT_EQ(v, RegistryValue::String(u"a\tb\nc%d\u00e9\U0001F600"));
  ASSERT_EQ(key->Query(u"path", v), RegistryStatus::Ok);
  EXPECT_EQ(v.type, RegistryValueType::ExpandString);
  EXPECT_EQ(v.text, u"$HOME/bin");
  ASSERT_EQ(key->Query(u"blob", v), RegistryStatus::Ok);
  EXPECT_EQ(v, RegistryValue::Binary({0x00, 0xFF, 0x10}));
  ASSERT_EQ(key->Query(u"", v), RegistryStatus::Ok);
  EXPECT_EQ(v.text, u"default value");
  ASSERT_EQ(key->Query(std::u16string(u"zero\0in", 7), v), RegistryStatus::Ok);
  EXPECT_EQ(v.text, std::u16string(u"a\0b", 3));
  EXPECT_EQ(key->Query(u"Missing", v), RegistryStatus::NotFound);

  // The spelling of the first creation is kept.
  std::u16string name;
  ASSERT_EQ(key->EnumValue(0, name), RegistryStatus::Ok);
  EXPECT_EQ(name, u"XSLEngine");
  std::vector<std::u16string> keys;
  // Only direct children are listed: the version key below Tesloom does not appear.
  ASSERT_EQ(again.ListSubKeys(u"software", keys), RegistryStatus::Ok);
  EXPECT_EQ(keys, std::vector<std::u16string>{u"Tesloom"});
}

TEST_F(UserRegistryTest, NonAsciiNamesCompareWithoutCase) {
  UserRegistry store(path_);
  auto key = RegistryKey::Create(store, u"Software\\\u00c4rger");
  ASSERT_NE(key, nullptr);
  // The two spellings differ in a letter outside ASCII too, so folding only A to Z would not find
  // the key.
  EXPECT_NE(RegistryKey::Open(store, u"software\\\u00e4RGER"), nullptr);
  ASSERT_EQ(key->SetDWord(u"\u00dcBER", 1), RegistryStatus::Ok);
  // This hits the value written just before, so one name remains, in its first spelling.
  ASSERT_EQ(key->SetDWord(u"\u00fcber", 2), RegistryStatus::Ok);
  std::vector<std::u16string> names;
  ASSERT_EQ(store.ListValues(key->Path(), names), RegistryStatus::Ok);
  EXPECT_EQ(names, std::vector<std::u16string>{u"\u00dcBER"});
}

TEST_F(UserRegistryTest, KeysAreCreatedListedInNameOrderAndDeletedWithEverythingBelow) {
  UserRegistry store(path_);
  EXPECT_EQ(RegistryKey::Open(store, u"Software"), nullptr);  // no file yet
  // Empty parts of a path are skipped: the doubled and the final backslash still give
  // Software\Maker, as the plain paths below show.
  auto root = RegistryKey::Create(store, u"Software\\\\Maker\\");
  ASSERT_NE(root, nullptr);
  for (const char16_t* n : {u"beta", u"Alpha", u"gamma"}) ASSERT_NE(root->CreateSubKey(n), nullptr);
  ASSERT_NE(RegistryKey::Create(store, u"Software\\Maker\\Alpha\\Deep\\Deeper"), nullptr);
  std::vector<std::u16string> names;
  std::u16string name;
  for (std::size_t i = 0; root->EnumSubKey(i, name) == RegistryStatus::Ok; ++i)
    names.push_back(name);
  // Subkeys come in name order although beta was created first; values, by contrast, keep the
  // order of their creation.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));

  // An empty key survives in the file.
  UserRegistry reader(path_);
  EXPECT_NE(RegistryKey::Open(reader, u"software\\maker\\gamma"), nullptr);

  EXPECT_EQ(root->DeleteSubKey(u"ALPHA"), RegistryStatus::Ok);
  // The reader was opened before the deletion and must still notice it, so it may not answer from
  // an old copy.
  EXPECT_EQ(RegistryKey::Open(reader, u"Software\\Maker\\Alpha\\Deep"), nullptr);
  EXPECT_EQ(root->DeleteSubKey(u"Alpha"), RegistryStatus::NotFound);
  // As empty path parts are skipped, an empty name could end up meaning Maker itself. It must find
  // nothing, or the whole key would go.
  EXPECT_EQ(root->DeleteSubKey(u""), RegistryStatus::NotFound);
  EXPECT_EQ(store.DeleteKey(u""), RegistryStatus::NotFound);  // the root stays
  // Two subkeys are left, at 0 and 1, so index 2 is the first past the end.
  EXPECT_EQ(root->EnumSubKey(2, name), RegistryStatus::NotFound);
}

TEST_F(UserRegistryTest, ValuesKeepCreationOrderAndAWriteMayChangeTheType) {
  UserRegistry store(path_);
  auto key = RegistryKey::Create(store, u"Environment");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->SetString(u"b", u"1"), RegistryStatus::Ok);
  ASSERT_EQ(key->SetString(u"a", u"2"), RegistryStatus::Ok);
  // "B" names the existing "b", so the value is replaced where it stands: it changes from a string
  // to a number but keeps its first place and its spelling.
  ASSERT_EQ(key->SetDWord(u"B", 7), RegistryStatus::Ok);
  std::vector<std::u16string> names;
  ASSERT_EQ(store.ListValues(u"environment", names), RegistryStatus::Ok);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"b", u"a"}));
  RegistryValue v;
  ASSERT_EQ(key->Query(u"b", v), RegistryStatus::Ok);
  EXPECT_EQ(v, RegistryValue::DWord(7));
  EXPECT_EQ(key->DeleteValue(u"A"), RegistryStatus::Ok);
  EXPECT_EQ(key->DeleteValue(u"a"), RegistryStatus::NotFound);
  EXPECT_EQ(key->Query(u"a", v), RegistryStatus::NotFound);
}

TEST_F(UserRegistryTest, AKeyDeletedElsewhereReportsNotFound) {
  UserRegistry first(path_);
  UserRegistry second(path_);
  auto key = RegistryKey::Create(first, u"Software\\Gone");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(second.DeleteKey(u"software\\gone"), RegistryStatus::Ok);
  // The key object outlives its key. A write through it must fail and not bring the deleted key
  // back.
  EXPECT_EQ(key->SetDWord(u"x", 1), RegistryStatus::NotFound);
  RegistryValue v;
  EXPECT_EQ(key->Query(u"x", v), RegistryStatus::NotFound);
}

TEST_F(UserRegistryTest, ADamagedFileIsReportedAndNeverOverwritten) {
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
  const std::string damaged = "tesloom-user-registry 1\n[Software]\nsz\tName\n";
  std::ofstream(path_, std::ios::binary) << damaged;
  UserRegistry store(path_);
  EXPECT_EQ(store.KeyExists(u"Software"), RegistryStatus::StoreError);
  EXPECT_NE(store.ErrorText().find("line 3"), std::string::npos) << store.ErrorText();
  // Changes have to fail as well: saving a tree that could not be read in full would destroy what
  // the file still holds.
  EXPECT_EQ(store.CreateKey(u"Software\\New"), RegistryStatus::StoreError);
  EXPECT_EQ(store.WriteValue(u"Software", u"x", RegistryValue::DWord(1)),
            RegistryStatus::StoreError);
  EXPECT_EQ(ReadFile(), damaged);
}

TEST_F(UserRegistryTest, AStoreWithoutAFolderReportsAnError) {
  UserRegistry store("");
  EXPECT_EQ(store.CreateKey(u"Software"), RegistryStatus::StoreError);
  EXPECT_FALSE(store.ErrorText().empty());
  // A folder that is really a file cannot hold the store.
  std::ofstream(folder_ + "/file") << "x";
  UserRegistry blocked(folder_ + "/file/store.txt");
  EXPECT_EQ(blocked.CreateKey(u"Software"), RegistryStatus::StoreError);
}

TEST(UserRegistryTree, TextFormRoundTripsAndRejectsMalformedLines) {
  UserRegistry::Node root;
  root.SetValue(u"RootValue", RegistryValue::DWord(3));
  // A key's line has its path in brackets, and a percent sign starts an escape, so both characters
  // in this name must be escaped.
  auto& child = root.ChildForName(u"Key With ] and %");
  // A lone surrogate has no valid UTF-8 form, yet it must come through the text unchanged.
  child.SetValue(u"tab\tname", RegistryValue::ExpandString(u"\xD800 lone"));
  child.ChildForName(u"Empty");
  const std::string text = platform::SerializeRegistryTree(root);
  UserRegistry::Node back;
  std::string error;
  ASSERT_TRUE(platform::ParseRegistryTree(text, back, error)) << error;
  // The trees are compared through their text, which covers names, types, values and the empty key
  // at once.
  EXPECT_EQ(platform::SerializeRegistryTree(back), text);
  ASSERT_NE(back.FindValue(u"ROOTVALUE"), nullptr);

  // In order: a wrong header, a value before any key line, a number one above the 32-bit maximum,
  // half a byte of binary data, an unknown type, an escape with G as a hex digit, and a key path
  // that ends in a backslash.
  for (const char* bad :
       {"other header\n", "tesloom-user-registry 1\ndword\tx\t1\n",
        "tesloom-user-registry 1\n[a]\ndword\tx\t4294967296\n",
        "tesloom-user-registry 1\n[a]\nbinary\tx\t0\n",
        "tesloom-user-registry 1\n[a]\nqword\tx\t1\n",
        "tesloom-user-registry 1\n[a]\nsz\tx\t%00G1\n", "tesloom-user-registry 1\n[a\\]\n"}) {
    UserRegistry::Node node;
    EXPECT_FALSE(platform::ParseRegistryTree(bad, node, error)) << bad;
  }
  UserRegistry::Node empty;
  // Text with nothing in it is the one input accepted without the header line, and gives an empty
  // tree.
  EXPECT_TRUE(platform::ParseRegistryTree("", empty, error));
}

TEST(UserRegistryPaths, DefaultFileLiesUnderTheConfigFolder) {
  const testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", "/tmp/cfg-home");
  EXPECT_EQ(UserRegistry::DefaultFilePath(), "/tmp/cfg-home/tesloom/user-registry.txt");
}

// Several processes change the store at the same moment, each adding values to
// a shared key and to a key of its own; every value of every process must be
// in the file at the end.
TEST_F(UserRegistryTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kProcesses = 4;
  constexpr int kValues = 12;
  {
    UserRegistry store(path_);
    // The shared key exists before the first fork, because a value can be written only into an
    // existing key. The block ends this store first, so each child works with its own.
    ASSERT_EQ(store.CreateKey(u"Shared"), RegistryStatus::Ok);
  }
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports only through its exit status. It leaves by _exit, so that it neither goes
    // on with the tests nor runs the exit handlers and flushes the buffers copied from the parent.
    if (pid == 0) {
      UserRegistry store(path_);
      int failures = 0;
      // Gives Process0 to Process3. The single digit limits this to ten processes.
      const std::u16string own = u"Process" + std::u16string(1, char16_t(u'0' + p));
      if (store.CreateKey(u"Shared\\" + own) != RegistryStatus::Ok) ++failures;
      for (int i = 0; i < kValues; ++i) {
        std::u16string name = u"v";
        for (char c : std::to_string(i)) name += char16_t(c);
        if (store.WriteValue(u"Shared\\" + own, name, RegistryValue::DWord(i)) !=
            RegistryStatus::Ok)
          ++failures;
        // The child's name in front keeps the values in the shared key apart, as in Process2v7, so
        // a missing one means that another process overwrote the change.
        if (store.WriteValue(u"Shared", own + name, RegistryValue::String(name)) !=
            RegistryStatus::Ok)
          ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal end, so that is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  UserRegistry store(path_);
  std::vector<std::u16string> names;
  ASSERT_EQ(store.ListValues(u"Shared", names), RegistryStatus::Ok);
  // 4 processes with 12 values each make 48 in the shared key; the loop below expects 12 in each
  // child's own key.
  EXPECT_EQ(names.size(), std::size_t(kProcesses * kValues));
  std::vector<std::u16string> keys;
  ASSERT_EQ(store.ListSubKeys(u"Shared", keys), RegistryStatus::Ok);
  ASSERT_EQ(keys.size(), std::size_t(kProcesses));
  for (const auto& k : keys) {
    ASSERT_EQ(store.ListValues(u"Shared\\" + k, names), RegistryStatus::Ok);
    EXPECT_EQ(names.size(), std::size_t(kValues));
  }
  // No temporary files are left behind.
  int entries = 0;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);  // the store and its lock file
}
