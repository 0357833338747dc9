#pragma once
// The Preview pane's table of entries, one per open document, and the rule
// that decides what an entry shows: its HTML file in the browser, the file's
// text, or the entry's own text. No window takes part.

#include <functional>
#include <map>
#include <string>

#include "editor/document/DocumentPreviewPane.h"

// A new name in registry form without braces: 8-4-4-4-12 upper-case hex digits.
std::u16string NewPreviewFileName();

// What ShowPreview puts on screen.
enum class LPreviewShown {
  Nothing,   // no entry, or no file and no text
  Browser,   // the entry's file in the browser (HTML mode)
  FileText,  // the entry's file read as text, coloured as XML (text mode)
  Text,      // the entry's text with its syntax (text mode)
};

struct LPreviewDecision {
  LPreviewShown shown = LPreviewShown::Nothing;
  int mode = kPreviewModeHTML;  // the mode now in force
};

// `requested` 0 keeps the entry's last mode, else HTML. Without an existing
// file the entry's text is shown in text mode.
LPreviewDecision DecidePreview(const LPreviewEntry& entry, int requested, bool fileExists);

class LPreviewEntryTable {
public:
  using Key = const void*;
  // Names files made up for documents without one of their own.
  using NameMaker = std::function<std::u16string()>;

  explicit LPreviewEntryTable(NameMaker names = &NewPreviewFileName) : names_(std::move(names)) {}

  // The preview folder, without a trailing separator.
  void SetFolder(std::u16string folder) { folder_ = std::move(folder); }
  const std::u16string& Folder() const { return folder_; }

  // RegisterPreview of the pane (DocumentPreviewPane.h): an empty `path`
  // becomes a new name in the folder with ".html". A document that has an
  // entry keeps it, and `path` and `entry` receive it.
  void Register(Key document, std::u16string& path, LPreviewEntry& entry);
  void Forget(Key document) { entries_.erase(document); }
  LPreviewEntry* Find(Key document);
  std::size_t Count() const { return entries_.size(); }

private:
  NameMaker names_;
  std::u16string folder_;
  std::map<Key, LPreviewEntry> entries_;
};
