/*
 * Checks the table that remembers what the preview shows for each document, the choice between
 * browser and text, and the addresses the web view may open. Register either keeps the path it is
 * given or makes one up in the folder, and hands the result back through its two reference
 * parameters. DecidePreview then turns an entry, the requested mode and the existence of the file
 * into what is shown and which mode is remembered.
 */
#include "frame/panes/PreviewEntries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/StringConvert.h"
#include "frame/panes/LQuorriWebViewHost.h"

namespace {

TEST(PreviewEntries, MadeUpNamesLieInTheFolderAndDiffer) {
  LPreviewEntryTable table;
  table.SetFolder(u"/home/u/.config/Tesloom/Preview");
  std::set<std::u16string> names;
  // Only the addresses matter: the table uses them as keys, so three elements of one array are
  // three documents.
  const int documents[3] = {};
  for (const int& document : documents) {
    // Empty on purpose: that asks Register for a made-up name, which it writes back into path.
    std::u16string path;
    LPreviewEntry entry;
    table.Register(&document, path, entry);
    EXPECT_TRUE(entry.generatedPath);
    EXPECT_EQ(entry.path, path);
    // "<folder>/XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.html"
    const std::u16string prefix = u"/home/u/.config/Tesloom/Preview/";
    ASSERT_EQ(path.substr(0, prefix.size()), prefix);
    const std::u16string name = path.substr(prefix.size());
    // 36 characters of name with its four dashes, plus 5 for ".html".
    ASSERT_EQ(name.size(), 36u + 5u) << Utf16ToUtf8(name);
    EXPECT_EQ(name.substr(36), u".html");
    for (std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(name[dash], u'-');
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 3u);
}

TEST(PreviewEntries, AGivenPathIsKeptAndAnEntryIsNotReplaced) {
  // The generator passed in replaces the random names, so the exact path can be compared at the
  // end.
  LPreviewEntryTable table([] { return std::u16string(u"NEW"); });
  table.SetFolder(u"/p");
  const int document = 0;
  std::u16string path = u"/docs/page.html";
  LPreviewEntry entry;
  // Set to the wrong value beforehand, to show that Register really writes false for a given path.
  entry.generatedPath = true;
  table.Register(&document, path, entry);
  EXPECT_FALSE(entry.generatedPath);
  EXPECT_EQ(table.Find(&document)->path, u"/docs/page.html");

  // A second registration learns the kept entry instead of a new name.
  std::u16string again;
  LPreviewEntry other;
  // Also a value that must vanish: the kept entry has no text, and the caller gets that entry in
  // full.
  other.text = u"sample";
  table.Register(&document, again, other);
  EXPECT_EQ(again, u"/docs/page.html");
  EXPECT_EQ(other.path, u"/docs/page.html");
  EXPECT_TRUE(other.text.empty());

  table.Forget(&document);
  EXPECT_EQ(table.Find(&document), nullptr);
  std::u16string fresh;
  // After Forget the same address counts as a new document, so a name is made up rather than the
  // old path returned.
  table.Register(&document, fresh, other);
  EXPECT_EQ(fresh, u"/p/NEW.html");
}

TEST(PreviewEntries, WhatAnEntryShowsByModeAndFile) {
  LPreviewEntry page;
  page.path = u"/docs/page.html";
  LPreviewEntry sample;
  sample.text = u"{}";
  sample.syntax = kPreviewSyntaxJSON;
  LPreviewEntry both = page;
  both.text = u"{}";
  LPreviewEntry remembered = page;
  remembered.mode = kPreviewModeText;
  // The entries are held by reference, so the four objects above must live as long as this table.
  // An existing file wins over text in HTML mode. If the file is missing, the entry's text is
  // shown, and with no text nothing is. Keeping the mode means HTML for an entry that has none
  // remembered.
  const struct {
    const char* name;
    const LPreviewEntry& entry;
    int requested;
    bool fileExists;
    LPreviewShown shown;
    int mode;
  } cases[] = {
      {"page, first time", page, kPreviewModeKeep, true, LPreviewShown::Browser, kPreviewModeHTML},
      {"page as text", page, kPreviewModeText, true, LPreviewShown::FileText, kPreviewModeText},
      {"page keeps its text mode", remembered, kPreviewModeKeep, true, LPreviewShown::FileText,
       kPreviewModeText},
      {"page asked as HTML", remembered, kPreviewModeHTML, true, LPreviewShown::Browser,
       kPreviewModeHTML},
      {"page file missing", page, kPreviewModeHTML, false, LPreviewShown::Nothing,
       kPreviewModeHTML},
      {"sample text", sample, kPreviewModeHTML, false, LPreviewShown::Text, kPreviewModeText},
      {"file missing, text shown", both, kPreviewModeHTML, false, LPreviewShown::Text,
       kPreviewModeText},
      {"file there, HTML wins", both, kPreviewModeHTML, true, LPreviewShown::Browser,
       kPreviewModeHTML},
  };
  for (const auto& c : cases) {
    const LPreviewDecision decision = DecidePreview(c.entry, c.requested, c.fileExists);
    EXPECT_EQ(decision.shown, c.shown) << c.name;
    EXPECT_EQ(decision.mode, c.mode) << c.name;
  }
}

TEST(PreviewEntries, TheWebViewStaysOnThePreviewedFile) {
  const std::u16string page = u"file:///tmp/pre%20view/page.html";
  // The address must name the same file once %20 is decoded, and a fragment is ignored. A common
  // beginning isn't enough, as the last row shows, while about:blank is let through.
  const struct {
    const char16_t* url;
    bool allowed;
  } cases[] = {
      {u"file:///tmp/pre%20view/page.html", true},
      {u"file:///tmp/pre view/page.html", true},
      {u"file:///tmp/pre%20view/page.html#part", true},
      {u"about:blank", true},
      {u"file:///tmp/pre%20view/other.html", false},
      {u"file:///etc/passwd", false},
      {u"https://example.com/", false},
      {u"file:///tmp/pre%20view/page.html.evil", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LQuorriWebViewHost::IsNavigationAllowed(c.url, page), c.allowed)
        << Utf16ToUtf8(c.url);
  EXPECT_FALSE(LQuorriWebViewHost::IsNavigationAllowed(u"file:///tmp/a.html", u""));
}

}  // namespace
