/*
 * Tests how a document is saved to disk and reloaded, with real files in temporary folders. A file
 * is loaded through the host, its encoding and byte order mark are passed to the document, and the
 * bytes on disk are compared after saving. The host also records questions, error messages and
 * written files, so the tests can tell a silent success from a reported refusal. The common thread
 * is that a failed or declined operation leaves both the file and the text in the editor as they
 * were. The last tests cover a refusing view, the XML declaration, difficult targets and replacing
 * a file that is still being read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/document/LQuorriDocument.h"
#include "tests/editor/DocumentTestSupport.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/TempFolder.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/parsers/LXMLInfo.h"

using namespace documenttest;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace {

// Registration happens while static objects are initialized, so it is in place before the
// framework starts running tests. The framework owns the environment and deletes it; the variable
// exists just to make the call happen.
const auto* const xmlLibrary = ::testing::AddGlobalTestEnvironment(new XMLLibraryEnvironment);

// Writes the low byte of each unit first and adds no byte order mark, so "[1]" becomes 5B 00 31 00
// 5D 00. Cases that need the mark put FF FE in front themselves.
std::string Utf16LE(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// A document opened from a file the way the editor window opens one.
struct FileDocument : DocumentFixture {
  FileDocument(const TempFolder& folder, const std::string& name, const std::string& bytes)
      : path(folder.path() / name) {
    WriteWholeFile(path, bytes);
    LLoadedText loaded;
    // EXPECT is used because the fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(host.LoadDocumentText(Utf8ToUtf16(path.string()), loaded, 0));
    // Encoding and byte order mark come from the loaded file and not from its text, so they are
    // passed on separately. Without them a save could not restore the original form.
    document->SetEncoding(loaded.encoding);
    document->SetByteOrder(loaded.byteOrderMark, loaded.notLittleEndian);
    document->SetPath(Utf8ToUtf16(path.string()), true);
    Open(loaded.text);
  }
  void Type(std::string_view text) {
    // An empty selection at the end makes the typed text an addition, not a replacement.
    Text().component.SetSelection(Text().component.Length(), Text().component.Length());
    Text().component.Type(text);
  }
  std::string OnDisk() const { return ReadWholeFile(path); }

  std::filesystem::path path;
};

TEST(Save, KeepsTheEncodingAndByteOrderMarkOfTheFile) {
  const struct {
    const char* name;
    std::string bytes;
    std::string saved;  // after "!" was typed at the end
  } cases[] = {
      {"utf8-bom.json", "\xEF\xBB\xBF[1]", "\xEF\xBB\xBF[1]!"},
      {"utf8.json", "[\"\xC3\xA9\"]", "[\"\xC3\xA9\"]!"},
      {"utf16-bom.json", "\xFF\xFE" + Utf16LE(u"[1]"), "\xFF\xFE" + Utf16LE(u"[1]!")},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    FileDocument fixture(folder, c.name, c.bytes);
    fixture.Type("!");
    ASSERT_TRUE(fixture.document->IsModified(false));
    ASSERT_TRUE(fixture.document->Save(false)) << c.name;
    EXPECT_EQ(fixture.OnDisk(), c.saved) << c.name;
    // A successful save clears the modified state that typing had set.
    EXPECT_FALSE(fixture.document->IsModified(false));
    // The host hears of the written file, by its path.
    EXPECT_EQ(fixture.host.writtenFiles,
              std::vector<std::u16string>{Utf8ToUtf16(fixture.path.string())});
    EXPECT_TRUE(fixture.host.questions.empty());
  }
}

TEST(Save, TheXMLDeclarationNamesTheEncoding) {
  const struct {
    const char* name;
    std::string bytes;
    std::string typed;
    std::string saved;
  } cases[] = {
      // Declared Latin-1 in a UTF-8 file: written in Latin-1.
      {"latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>", "",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>"},
      // Read as UTF-16 with a mark, now declaring UTF-8: UTF-8 without a mark.
      {"wide.xml", "\xFF\xFE" + Utf16LE(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"), "",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
      // A name outside the table that iconv knows: written in it.
      {"euro.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\xE2\x82\xAC</a>", "",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\xA4</a>"},
  };
  // Nothing is typed, yet saving writes the text anew in the declared encoding. The é of the first
  // case is C3 A9 in the file before and the single byte E9 after; the euro sign goes from E2 82
  // AC to A4.
  for (const auto& c : cases) {
    TempFolder folder;
    FileDocument fixture(folder, c.name, c.bytes);
    ASSERT_TRUE(fixture.document->Save(false)) << c.name;
    EXPECT_EQ(fixture.OnDisk(), c.saved) << c.name;
    EXPECT_TRUE(fixture.host.questions.empty()) << c.name;
  }
}

TEST(Save, AnEncodingNobodyKnowsIsWrittenOtherwiseOnlyWhenTheUserAgrees) {
  const std::string original = "<?xml version=\"1.0\" encoding=\"EBCDIC-X\"?><a>\xC3\xA9</a>";
  // Each answer gets its own folder and document, so the No round cannot affect the Yes round.
  for (const LAnswer answer : {LAnswer::No, LAnswer::Yes}) {
    TempFolder folder;
    FileDocument fixture(folder, "odd.xml", original);
    fixture.Type("!");
    fixture.host.answers.push_back(answer);
    EXPECT_EQ(fixture.document->Save(false), answer == LAnswer::Yes);
    ASSERT_EQ(fixture.host.questions.size(), 1u);
    // The question has to name both the unknown encoding and the one offered in its place.
    EXPECT_NE(fixture.host.questions[0].find(u"\"EBCDIC-X\""), std::u16string::npos);
    EXPECT_NE(fixture.host.questions[0].find(u"UTF-8"), std::u16string::npos);
    // After Yes the file holds the typed "!" in UTF-8 while the declaration still says EBCDIC-X.
    // After No the file is untouched and the document still counts as modified.
    EXPECT_EQ(fixture.OnDisk(), answer == LAnswer::Yes ? original + "!" : original);
    EXPECT_EQ(fixture.document->IsModified(false), answer == LAnswer::No);
  }
}

TEST(Save, ADeclaredEncodingThatCannotHoldTheTextKeepsTheFile) {
  // Read as UTF-8; a snowman has no place in Latin-9.
  const std::string original =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\xE2\x98\x83</a>";
  TempFolder folder;
  FileDocument fixture(folder, "narrow.xml", original);
  // ISO-8859-15 itself is known here, so this is a different case from an unknown name: the text
  // does not fit, and the save is refused.
  EXPECT_FALSE(fixture.document->Save(false));
  EXPECT_EQ(fixture.OnDisk(), original);
  ASSERT_EQ(fixture.host.questions.size(), 1u);
  EXPECT_NE(fixture.host.questions[0].find(u"cannot represent"), std::u16string::npos);
}

TEST(Save, AFailedWriteLeavesTheFileAndTheDocumentAsTheyWere) {
  TempFolder folder;
  const std::string original = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>x</a>";
  FileDocument fixture(folder, "latin.xml", original);
  // A character Latin-1 cannot hold would be written as '?'.
  fixture.Type("\xE2\x82\xAC");
  // The euro sign typed above is missing from ISO-8859-1, although ISO-8859-15 has it. The save
  // must fail before the file is touched.
  EXPECT_FALSE(fixture.document->Save(false));
  EXPECT_EQ(fixture.OnDisk(), original);
  EXPECT_TRUE(fixture.document->IsModified(false));
  EXPECT_TRUE(fixture.host.writtenFiles.empty()) << "nothing written, nothing to tell";
  ASSERT_EQ(fixture.host.questions.size(), 1u);
  EXPECT_TRUE(fixture.host.questions[0].starts_with(u"Error on writing file: \n"));
  // A folder in the way of a new name: refused, nothing written.
  std::filesystem::create_directory(folder.path() / "taken.xml");
  fixture.host.savePath = Utf8ToUtf16((folder.path() / "taken.xml").string());
  // Undo takes the euro sign out again, so the folder at the target is the one reason left for the
  // next failure.
  fixture.Text().component.Undo();
  EXPECT_FALSE(fixture.document->Save(true));
  // The new path must not be taken over when saving under it failed.
  EXPECT_EQ(fixture.document->Path(), Utf8ToUtf16(fixture.path.string()));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken.xml"));
  // Only the files the test made are in the folder: no temporary file stays.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    (void)entry;
    ++entries;
  }
  // The two entries are latin.xml and the folder taken.xml.
  EXPECT_EQ(entries, 2);
}

TEST(Save, ANewDocumentAsksForItsPath) {
  TempFolder folder;
  DocumentFixture fixture;
  fixture.document->SetTitle(u"Untitled1");
  // The document has no path and no loaded text, so whatever is saved later comes from the
  // document itself.
  fixture.document->SwitchView(kViewText, false, nullptr, kFormatJSON);
  fixture.document->SetFormat(kFormatJSON);
  // Cancelled: false, no message.
  EXPECT_FALSE(fixture.document->Save(false));
  // The host's save path is still empty, which stands for a cancelled dialog. The title serves as
  // the proposed name, and the format gives the extension.
  EXPECT_EQ(fixture.host.proposedName, u"Untitled1");
  EXPECT_EQ(fixture.host.proposedExtension, u"json");
  EXPECT_EQ(fixture.host.proposedFolder, u"");
  EXPECT_TRUE(fixture.host.questions.empty());
  const std::filesystem::path target = folder.path() / "new.json";
  fixture.host.savePath = Utf8ToUtf16(target.string());
  ASSERT_TRUE(fixture.document->Save(false));
  // Nothing was typed, so this is the text a new JSON document starts with.
  EXPECT_EQ(ReadWholeFile(target), "{\n\t\n}\n");
  EXPECT_EQ(fixture.document->Path(), fixture.host.savePath);
  EXPECT_EQ(fixture.document->DisplayName(), u"new.json");
  // A file without extension proposes none.
  fixture.document->SetPath(Utf8ToUtf16((folder.path() / "plain").string()), true);
  fixture.host.savePath.clear();
  EXPECT_FALSE(fixture.document->Save(true));
  EXPECT_EQ(fixture.host.proposedName, u"plain");
  EXPECT_EQ(fixture.host.proposedExtension, u"");
  // The proposed folder ends with a slash.
  EXPECT_EQ(fixture.host.proposedFolder, Utf8ToUtf16(folder.path().string() + "/"));
}

TEST(Reload, AsksBeforeItDropsChanges) {
  TempFolder folder;
  FileDocument fixture(folder, "a.json", "[1]");
  // Changes the file behind the document's back, so that a reload has something different to
  // fetch.
  WriteWholeFile(fixture.path, "[2]");
  // Unchanged: reloads without a question.
  fixture.document->Reload();
  EXPECT_TRUE(fixture.host.questions.empty());
  std::u16string text;
  fixture.document->GetText(text);
  EXPECT_EQ(text, u"[2]");
  EXPECT_FALSE(fixture.document->IsModified(false));

  fixture.Type(" mine");
  WriteWholeFile(fixture.path, "[3]");
  // No and Cancel have the same effect: the typed text stays and the document remains modified,
  // while the file already holds "[3]".
  for (LAnswer answer : {LAnswer::No, LAnswer::Cancel}) {
    fixture.host.answers = {answer};
    fixture.document->Reload();
    fixture.document->GetText(text);
    EXPECT_EQ(text, u"[2] mine");
    EXPECT_TRUE(fixture.document->IsModified(false));
  }
  fixture.host.answers = {LAnswer::Yes};
  fixture.document->Reload();
  fixture.document->GetText(text);
  EXPECT_EQ(text, u"[3]");
  EXPECT_FALSE(fixture.document->IsModified(false));
  // One question each for No, Cancel and Yes. The first reload, with nothing changed in the
  // document, added none.
  EXPECT_EQ(fixture.host.questions.size(), 3u);
}

TEST(Reload, AReadErrorKeepsTheContent) {
  TempFolder folder;
  FileDocument fixture(folder, "a.json", "[1]");
  // The document is unmodified, so the single message recorded below is the read error and not the
  // question about losing changes.
  std::filesystem::remove(fixture.path);
  fixture.document->Reload();
  std::u16string text;
  fixture.document->GetText(text);
  EXPECT_EQ(text, u"[1]");
  ASSERT_EQ(fixture.host.questions.size(), 1u);
  EXPECT_TRUE(fixture.host.questions[0].starts_with(u"Error on reloading the document from\n"));
}

}  // namespace

namespace {

TEST(Reload, AViewThatRefusesTheNewTextLeavesItInTheTextViewWithItsFindings) {
  TempFolder folder;
  FileDocument fixture(folder, "a.json", "[1]");
  fixture.document->SetFormat(kFormatJSON);
  // The grid can show "[1]" but not the unfinished "[1,". On reload the document therefore falls
  // back to the text view, which takes any text, and the findings of the failed check are kept for
  // display.
  ASSERT_TRUE(fixture.document->SwitchView(kViewGrid, false, nullptr, kFormatJSON));
  WriteWholeFile(fixture.path, "[1,");
  fixture.document->Reload();
  EXPECT_EQ(fixture.document->ViewKind(), kViewText);
  std::u16string text;
  fixture.document->GetText(text);
  EXPECT_EQ(text, u"[1,");
  ASSERT_NE(fixture.document->lastCheckResults, nullptr);
  EXPECT_GT(fixture.document->lastCheckResults->GetCount(), 0u);
}

TEST(XMLInfo, OfTheCurrentTextForXMLOnly) {
  DocumentFixture fixture;
  fixture.Open(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", kFormatXML);
  LXMLInfo info;
  ASSERT_TRUE(fixture.document->GetXMLInfo(info, false));
  EXPECT_EQ(info.xmlEncoding, u"ISO-8859-1");
  // The text is unchanged and still begins with an XML declaration; the format alone turns the
  // answer to false.
  fixture.document->SetFormat(kFormatJSON);
  EXPECT_FALSE(fixture.document->GetXMLInfo(info, true));
}

}  // namespace

namespace {

TEST(Save, HostileTargets) {
  const std::string bytes = "{\"new\": true}\n";
  testsupport::CheckHostileTargets(bytes, [&](const TempFolder& dir, const std::string& target) {
    // A new fixture for each target means the list of questions starts empty, so the comparison
    // below speaks about this save alone.
    DocumentFixture fixture;
    fixture.Open(Utf8ToUtf16(bytes), kFormatJSON);
    fixture.host.savePath = Utf8ToUtf16((dir.path() / target).string());
    const bool saved = fixture.document->Save(true);
    // A refusal is told to the user; a write is not.
    EXPECT_EQ(saved, fixture.host.questions.empty());
    // The result goes back to the helper that supplied the target.
    return saved;
  });
}

TEST(Save, ReplacesTheFileInsteadOfTruncatingIt) {
  TempFolder folder;
  FileDocument fixture(folder, "a.json", "[\"old\"]");
  // A reader that opened the old file keeps reading the old content whole.
  std::ifstream reader(fixture.path, std::ios::binary);
  ASSERT_TRUE(reader.good());
  fixture.Type(" ");
  ASSERT_TRUE(fixture.document->Save(false));
  std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(seen, "[\"old\"]");
  // Opening the path anew gives the new content, with the typed blank at the end.
  EXPECT_EQ(fixture.OnDisk(), "[\"old\"] ");
}

}  // namespace
