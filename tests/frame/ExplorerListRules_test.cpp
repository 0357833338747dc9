// The File Explorer list's window-free rules and its lock.
#include "frame/panes/ExplorerListRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "foundation/FileRecordStore.h"
#include "foundation/LValidateResults.h"
#include "frame/panes/ExplorerListLock.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

std::unique_ptr<LValidateResults> Results(int findings, int errors) {
  auto results = std::make_unique<LValidateResults>();
  for (int i = 0; i < findings; ++i) {
    auto finding = std::make_unique<LValidateResult>();
    finding->SetDescription(u"Finding number " + std::u16string(1, char16_t(u'1' + i)));
    finding->line = i == 0 ? 0 : static_cast<std::uint32_t>(i + 1);
    finding->column = i == 0 ? 0 : 3;
    results->Add(std::move(finding));
  }
  results->errorCount = errors;
  return results;
}

// The flags are weighed in order. In well-formed mode the wellFormed flag picks the image.
// Otherwise a check that is not done shows not well-formed if it left a finding or a general text,
// and no image if it left neither. A finished rule-based check goes by its counts and not by the
// valid flag: two findings with one error are invalid, two with no error are warnings. Other
// finished checks follow the valid flag.
TEST(ExplorerValidityImage, FollowsTheKindAndOutcomeOfTheCheck) {
  EXPECT_EQ(ExplorerValidityImage(nullptr), kExplorerImageNone);
  struct Case {
    bool wellFormedMode, wellFormed, done, ruleBased, valid;
    int findings, errors;
    const char16_t* general;
    int image;
  } cases[] = {
      {true, true, true, false, false, 0, 0, u"", kExplorerImageWellFormed},
      {true, false, true, false, false, 1, 1, u"", kExplorerImageNotWellFormed},
      {false, false, false, false, false, 1, 1, u"", kExplorerImageNotWellFormed},
      {false, false, false, false, false, 0, 0, u"could not run", kExplorerImageNotWellFormed},
      {false, false, false, false, false, 0, 0, u"", kExplorerImageNone},
      {false, false, true, true, false, 0, 0, u"", kExplorerImageValid},
      {false, false, true, true, false, 2, 1, u"", kExplorerImageInvalid},
      {false, false, true, true, false, 2, 0, u"", kExplorerImageWarnings},
      {false, false, true, false, true, 0, 0, u"", kExplorerImageValid},
      {false, false, true, false, false, 1, 1, u"", kExplorerImageInvalid},
  };
  for (const Case& c : cases) {
    auto results = Results(c.findings, c.errors);
    results->wellFormedMode = c.wellFormedMode;
    results->wellFormed = c.wellFormed;
    results->done = c.done;
    results->ruleBased = c.ruleBased;
    results->valid = c.valid;
    results->general = c.general;
    EXPECT_EQ(ExplorerValidityImage(results.get()), c.image)
        << c.wellFormedMode << c.done << c.ruleBased << c.findings << c.errors;
  }
}

TEST(ExplorerSortState, HeaderClicksToggleAndRefillsReSort) {
  LExplorerSortState sort;
  // The result is an optional that is dereferenced unchecked, so this helper suits only columns
  // that have a sort state. The state without columns at the end is therefore asked directly.
  auto click = [&](int column, bool force = false) { return *sort.SortByColumn(column, force); };
  // The name column, ascending at first: a click sorts descending.
  LExplorerSortState::LSort s = click(0);
  EXPECT_TRUE(s.descending);
  EXPECT_EQ(s.compareMode, kSortFilesFirst);
  EXPECT_FALSE(click(0).descending) << "second click ascending again";
  s = click(2);
  EXPECT_FALSE(s.descending);
  EXPECT_EQ(s.compareMode, kSortSizeAscending);
  // A refill re-sorts ascending but marks the state descending, so the next
  // click on the same header sorts ascending.
  s = click(-1);
  // Column -1 stands for the column sorted last, here 2, so a refill keeps the user's choice.
  EXPECT_EQ(s.column, 2);
  EXPECT_FALSE(s.descending);
  EXPECT_EQ(sort.State(), 7);
  EXPECT_FALSE(click(2).descending);
  EXPECT_EQ(click(3, true).compareMode, kSortModificationAscending) << "forced: ascending";
  EXPECT_EQ(click(1).compareMode, kSortValidationAscending);
  EXPECT_FALSE(LExplorerSortState(std::vector<int>{}).SortByColumn(0, false).has_value());
}

// Flat mode removes the folder and its slash, so /data/x/sub/a.json below /data/x leaves
// sub/a.json, while the plain mode keeps the last part. The parent entry reads as two dots in both
// modes.
TEST(ExplorerItemDisplayName, FlatShowsThePathBelowTheFolder) {
  WSFileRecord record;
  record.SetPath(u"/data/x/sub/a.json");
  EXPECT_EQ(ExplorerItemDisplayName(record, u"/data/x", true), u"sub/a.json");
  EXPECT_EQ(ExplorerItemDisplayName(record, u"/data/x", false), u"a.json");
  WSFileRecord parent;
  parent.SetPath(u"/data/x/..");
  EXPECT_EQ(ExplorerItemDisplayName(parent, u"/data/x", false), u"..");
  EXPECT_EQ(ExplorerItemDisplayName(parent, u"/data/x", true), u"..");
}

TEST(ExplorerSearch, NamesAndXMLInformationMatch) {
  // A search without a wildcard is wrapped in asterisks and so matches anywhere in a text. One
  // that has a wildcard is used as typed. The empty search becomes two asterisks, which match
  // everything.
  EXPECT_EQ(ExplorerSearchPattern(u"schema"), u"*schema*");
  EXPECT_EQ(ExplorerSearchPattern(u""), u"**");
  EXPECT_EQ(ExplorerSearchPattern(u"*.json"), u"*.json");
  LXMLInfo info;
  // Prefixes and URIs are parallel lists: entry i of one belongs to entry i of the other, so both
  // need the same length and order.
  info.namespacePrefixes = {u"xsi", u"o"};
  info.namespaceURIs = {u"http://www.w3.org/2001/XMLSchema-instance", u"urn:orders"};
  // Here and in the instance namespace the word is written with capitals, so finding b.xml by the
  // lower-case search depends on a comparison that ignores case.
  info.noNamespaceSchemaLocationValues = {u"order-SCHEMA.xsd"};
  EXPECT_EQ(ExplorerNamespaceDeclarations(info),
            u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:o=\"urn:orders\"");
  struct Case {
    const char16_t* name;
    const LXMLInfo* info;
    const char16_t* search;
    bool match;
  } cases[] = {
      {u"a.json", nullptr, u"*.json", true}, {u"b.xml", nullptr, u"*.json", false},
      {u"b.xml", &info, u"schema", true},    {u"b.xml", nullptr, u"schema", false},
      {u"b.xml", &info, u"urn:ord", true},   {u"my-schema.json", nullptr, u"schema", true},
      {u"b.xml", &info, u"", true},
  };
  // The failure message narrows each char16_t to char, which is readable because the searches are
  // plain ASCII.
  for (const Case& c : cases)
    EXPECT_EQ(
        ExplorerSearchMatches(ExplorerSearchTexts(c.name, c.info), ExplorerSearchPattern(c.search)),
        c.match)
        << std::string(c.search, c.search + std::char_traits<char16_t>::length(c.search));
}

TEST(ExplorerInfoTip, FiveFindingsTheMoreNoteAndTheSchema) {
  // Seven findings are two more than the tip lists, so the sixth must be missing and the closing
  // note must appear.
  auto seven = Results(7, 7);
  const std::u16string tip = ExplorerInfoTipText(*seven, u"#000000");
  EXPECT_NE(tip.find(u"Finding number 5"), std::u16string::npos);
  EXPECT_EQ(tip.find(u"Finding number 6"), std::u16string::npos);
  EXPECT_NE(tip.find(u"Line 2, Col 3\n"), std::u16string::npos);
  EXPECT_EQ(tip.find(u"Line 0"), std::u16string::npos) << "no position for line and column 0";
  std::u16string unwrapped = tip;  // the wrap turns blanks into line breaks
  for (char16_t& c : unwrapped)
    if (c == u'\n') c = u' ';
  EXPECT_NE(unwrapped.find(u"  There are more validation errors present..."), std::u16string::npos);

  // Without findings, the tip consists of the general text and the schema path under its heading.
  auto valid = Results(0, 0);
  valid->done = valid->valid = true;
  valid->general = u"The document is valid.";
  valid->schemaPath = u"/schemas/order.xsd";
  EXPECT_EQ(ExplorerInfoTipText(*valid, u"#000000"),
            u"The document is valid.\nValidated against:\n/schemas/order.xsd");
}

// A line breaks at the first blank after the limit is reached; words are not split. The three
// ten-letter words and their two blanks make 32 characters, so the blank before dddd becomes the
// line break and the line is longer than 30.
TEST(ExplorerInfoTip, WrapsAfterThirtyCharactersOutsideTags) {
  EXPECT_EQ(WrapInfoTipText(u"aaaaaaaaaa bbbbbbbbbb cccccccccc dddd eeee", 30),
            u"aaaaaaaaaa bbbbbbbbbb cccccccccc\ndddd eeee");
  // The blanks inside the tags must survive, since a break there would change the markup. The run
  // of letters passes the limit, so the first blank after the closing font tag is the one
  // replaced.
  const std::u16string tagged =
      u"<font color=\"#000\">aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</font> <b x=\"1\">y</b>";
  const std::u16string wrapped = WrapInfoTipText(tagged, 30);
  EXPECT_NE(wrapped.find(u"<font color="), std::u16string::npos) << "the tag keeps its blank";
  EXPECT_NE(wrapped.find(u"</font>\n<b x="), std::u16string::npos);
}

TEST(ExplorerFolders, UpActivationAndHistory) {
  // Going up stops at the root, which is its own upper folder. Activating a path that ends in two
  // dots resolves it: /data/x/.. opens /data, not a folder of that name.
  EXPECT_EQ(ExplorerUpperFolder(u"/data/x"), u"/data");
  EXPECT_EQ(ExplorerUpperFolder(u"/data"), u"/");
  EXPECT_EQ(ExplorerUpperFolder(u"/"), u"/");
  EXPECT_EQ(ExplorerActivationTarget(u"/data/x/.."), u"/data");
  EXPECT_EQ(ExplorerActivationTarget(u"/data/x"), u"/data/x");

  // Three folders are added and Back walks from /c to /a. Adding /d then makes the list /a, /b,
  // /c, /d with the last one current, so Forward has nothing to give and Back returns /c, although
  // the user was at /a before.
  LExplorerFolderHistory history;
  EXPECT_FALSE(history.Back().has_value());
  for (auto* folder : {u"/a", u"/b", u"/c"}) history.Add(folder);
  EXPECT_EQ(*history.Back(), u"/b");
  EXPECT_EQ(*history.Back(), u"/a");
  EXPECT_FALSE(history.Back().has_value());
  history.Add(u"/d");  // appended at the end, current
  EXPECT_FALSE(history.Forward().has_value());
  EXPECT_EQ(*history.Back(), u"/c") << "the entries in between stay reachable";
  EXPECT_EQ(*history.Forward(), u"/d");
}

// Tab forms a ring from the address box to the list; no step in the forward table leads to the
// back button. Shift+Tab does reach it, through Address and Forward, and goes on to the list. None
// stays None in both directions.
TEST(ExplorerTabTarget, CyclesThroughTheWindowsControls) {
  using Stop = LExplorerFocusStop;
  // Tab from each stop, in order; the list leads back to the address box.
  const Stop forwards[][2] = {
      {Stop::Back, Stop::Forward},
      {Stop::Forward, Stop::Address},
      {Stop::Address, Stop::Browse},
      {Stop::Browse, Stop::FolderUp},
      {Stop::FolderUp, Stop::DocumentFolder},
      {Stop::DocumentFolder, Stop::FlatList},
      {Stop::FlatList, Stop::Search},
      {Stop::Search, Stop::Reset},
      {Stop::Reset, Stop::List},
      {Stop::List, Stop::Address},
      {Stop::None, Stop::None},
  };
  for (const auto& step : forwards) EXPECT_EQ(ExplorerTabTarget(step[0], false), step[1]);
  // Shift+Tab walks the same way back; from the back button to the list.
  const Stop backwards[][2] = {
      {Stop::List, Stop::Reset},      {Stop::Reset, Stop::Search}, {Stop::Search, Stop::FlatList},
      {Stop::Address, Stop::Forward}, {Stop::Forward, Stop::Back}, {Stop::Back, Stop::List},
      {Stop::None, Stop::None},
  };
  for (const auto& step : backwards) EXPECT_EQ(ExplorerTabTarget(step[0], true), step[1]);
}

// The hold belongs to a thread, and nested locks on that thread share it. Only the outermost lock
// may clear it when its scope ends.
TEST(TExplorerListThreadSafeAccess, OnlyTheTakerReleasesTheHold) {
  TExplorerListThreadSafeAccess access;
  {
    TExplorerListLock outer(access);
    {
      TExplorerListLock inner(access);  // the same thread: no second take
    }
    EXPECT_TRUE(access.IsHeldByMe()) << "the inner scope did not clear the outer hold";
    // Starts as true so that the expectation fails unless the other thread really stored its
    // result. That thread must only try the lock: waiting for it would hang, because this thread
    // keeps the hold while it joins.
    std::atomic<bool> otherGotIt{true};
    std::thread other([&] {
      TExplorerListLock attempt(access, kTryExplorerLockOnly);
      otherGotIt = attempt.Owns();
    });
    other.join();
    EXPECT_FALSE(otherGotIt.load()) << "another thread does not get a held list";
    EXPECT_TRUE(access.IsHeldByMe());
  }
  EXPECT_FALSE(access.IsHeld());
  // Starts as false for the same reason, the other way round: only a successful take turns it
  // true.
  std::atomic<bool> taken{false};
  std::thread later([&] {
    TExplorerListLock lock(access, kTryExplorerLockOnly);
    taken = lock.Owns();
  });
  later.join();
  EXPECT_TRUE(taken.load());
}

}  // namespace

namespace {

TEST(ExplorerRenameTarget, RefusesWhatTheShellWouldHaveRefused) {
  std::u16string target;
  EXPECT_EQ(ExplorerRenameTarget(u"/data/a.json", u"b.json", target), LRenameCheck::Rename);
  EXPECT_EQ(target, u"/data/b.json");
  EXPECT_EQ(ExplorerRenameTarget(u"/data/a.json", u"a.json", target), LRenameCheck::SameName);
  // The length is given because a constructor that looks for the end of the literal would stop at
  // the zero and yield just "a", which is a valid name.
  const std::u16string withNul(u"a\0b", 3);
  for (std::u16string_view name :
       {std::u16string_view(u""), std::u16string_view(u"."), std::u16string_view(u".."),
        std::u16string_view(u"x/y"), std::u16string_view(withNul)})
    EXPECT_EQ(ExplorerRenameTarget(u"/data/a.json", name, target), LRenameCheck::Refused);
  // The root has no name that could be replaced. A file directly below it can be renamed, and its
  // target must be /x with a single slash.
  EXPECT_EQ(ExplorerRenameTarget(u"/", u"x", target), LRenameCheck::Refused);
  EXPECT_EQ(ExplorerRenameTarget(u"/top", u"x", target), LRenameCheck::Rename);
  EXPECT_EQ(target, u"/x");
}

}  // namespace
