/*
 * Turns file records, validation results and paths into what the explorer list shows and where its
 * actions lead. The free functions work from their arguments alone, while the sort state and the
 * folder history change with each successful step. A search runs in three parts: the typed text
 * becomes a pattern, a record becomes a list of texts, and one match among them is enough. Paths
 * are split at either separator, except when renaming, which looks for '/' alone.
 */
#include "frame/panes/ExplorerListRules.h"

#include <algorithm>
#include <iterator>

#include "foundation/FileRecordStore.h"
#include "foundation/LValidateResults.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

constexpr std::size_t kTipFindings = 5;

bool EndsWithParentEntry(std::u16string_view path) {
  // A separator must come before the dots, so "/a/.." counts, but ".." alone and "/a.." do not.
  return path.size() >= 3 && path.substr(path.size() - 2) == u".." &&
         (path[path.size() - 3] == u'/' || path[path.size() - 3] == u'\\');
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

}  // namespace

int ExplorerValidityImage(const LValidateResults* results) {
  if (!results) return kExplorerImageNone;
  // Tested before done and valid, so a well-formedness check never shows the valid or invalid
  // image.
  if (results->wellFormedMode)
    return results->wellFormed ? kExplorerImageWellFormed : kExplorerImageNotWellFormed;
  // An unfinished check has no verdict yet; findings or a general text already give it an image,
  // otherwise the cell stays without one.
  if (!results->done)
    return results->GetCount() > 0 || !results->general.empty() ? kExplorerImageNotWellFormed
                                                                : kExplorerImageNone;
  // Rule-based results are judged by their findings and not by the valid flag: none is valid, one
  // error is invalid, warnings alone give the warning image.
  if (results->ruleBased) {
    if (results->GetCount() == 0) return kExplorerImageValid;
    return results->GetErrorCount() != 0 ? kExplorerImageInvalid : kExplorerImageWarnings;
  }
  return results->valid ? kExplorerImageValid : kExplorerImageInvalid;
}

std::u16string ExplorerItemDisplayName(const WSFileRecord& record, std::u16string_view folder,
                                       bool flat) {
  const std::u16string& path = record.GetPath();
  if (flat) {
    if (!folder.empty() && path.size() > folder.size() &&
        path.compare(0, folder.size(), folder) == 0) {
      std::size_t start = folder.size();
      // Skips the separator after the folder: "/a" and "/a/b/c.xml" give "b/c.xml". A folder that
      // ends in '/', such as the root, already includes it.
      if (folder.back() != u'/' && (path[start] == u'/' || path[start] == u'\\')) ++start;
      return path.substr(start);
    }
    return path;
  }
  if (!record.GetDisplayName().empty()) return record.GetDisplayName();
  if (record.isDrive) return path;
  const std::size_t slash = path.find_last_of(u"/\\");
  // A path without a separator, or with nothing after the last one, is shown whole rather than as
  // an empty name.
  if (slash == std::u16string::npos || slash + 1 >= path.size()) return path;
  return path.substr(slash + 1);
}

std::optional<LExplorerSortState::LSort> LExplorerSortState::SortByColumn(int column, bool force) {
  if (keys_.empty()) return std::nullopt;
  int shown = -1;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    // Masking bit 0 drops the direction, so states 4 and 5 both find the column with key 4.
    if (keys_[i] == (state_ & ~1)) shown = static_cast<int>(i);
  }
  if (shown < 0) return std::nullopt;
  bool resort = false;
  if (column < 0) {
    column = shown;
    resort = true;
  }
  // Checked before state_ changes, so a column without a key leaves the sort as it was.
  if (column >= static_cast<int>(keys_.size())) return std::nullopt;
  LSort sort;
  sort.column = column;
  // Clicks on one column alternate: from state 2, column 1 gives 4 (ascending), then 5
  // (descending), then 4 again. With force the state goes back to the plain key.
  if (column == shown && (state_ & 1) == 0 && !force) {
    state_ |= 1;
    sort.descending = !resort;
  } else {
    state_ = keys_[column];
  }
  switch (keys_[column]) {
    case 2:
      sort.compareMode = sort.descending ? kSortFilesFirst : kSortFoldersFirst;
      break;
    case 4:
      sort.compareMode = sort.descending ? kSortValidationDescending : kSortValidationAscending;
      break;
    case 6:
      sort.compareMode = sort.descending ? kSortSizeDescending : kSortSizeAscending;
      break;
    case 8:
      sort.compareMode = sort.descending ? kSortModificationDescending : kSortModificationAscending;
      break;
    default:
      sort.compareMode = -1;
      break;  // the texts of the column
  }
  return sort;
}

int LExplorerSortState::SortedColumn() const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == (state_ & ~1)) return static_cast<int>(i);
  }
  return -1;
}

std::u16string ExplorerSearchPattern(std::u16string_view text) {
  if (text.find_first_of(u"*?") != std::u16string_view::npos) return std::u16string(text);
  return u"*" + std::u16string(text) + u"*";
}

std::u16string ExplorerNamespaceDeclarations(const LXMLInfo& info) {
  std::u16string text;
  // URIs and prefixes are paired by index below, so lists of unequal length cannot be joined.
  if (info.namespaceURIs.empty() || info.namespaceURIs.size() != info.namespacePrefixes.size())
    return text;
  for (std::size_t i = 0; i < info.namespaceURIs.size(); ++i) {
    text += i == 0 ? u"xmlns:" : u" xmlns:";
    text += info.namespacePrefixes[i] + u"=\"" + info.namespaceURIs[i] + u"\"";
  }
  return text;
}

std::vector<std::u16string> ExplorerSearchTexts(const std::u16string& displayName,
                                                const LXMLInfo* info) {
  std::vector<std::u16string> texts{displayName};
  if (!info) return texts;
  // Empty texts are dropped; the display name above goes in even when empty and stays first.
  auto add = [&](const std::u16string& text) {
    if (!text.empty()) texts.push_back(text);
  };
  // Of several schema location values just the first is searched.
  if (!info->schemaLocationValues.empty()) add(info->schemaLocationValues.front());
  if (!info->noNamespaceSchemaLocationValues.empty())
    add(info->noNamespaceSchemaLocationValues.front());
  if (info->hasSchemaInstanceNamespace) add(info->schemaInstanceNamespace);
  add(ExplorerNamespaceDeclarations(*info));
  add(info->doctypePublicId);
  add(info->doctypeSystemId);
  if (info->hasRequestedPI) add(info->requestedPIData);
  return texts;
}

bool ExplorerSearchMatches(const std::vector<std::u16string>& texts, std::u16string_view pattern) {
  for (const std::u16string& text : texts) {
    if (MatchWildcardPattern(text, pattern)) return true;
  }
  return false;
}

std::u16string ExplorerInfoTipText(const LValidateResults& results, std::u16string_view colour) {
  std::u16string text;
  const std::size_t count = results.GetCount();
  for (std::size_t i = 0; i < count && i < kTipFindings; ++i) {
    const LValidateResultRef finding = results.GetAt(static_cast<std::uint32_t>(i));
    if (!finding) continue;
    if (i > 0) text += u"\n";
    if (finding->line != 0 || finding->column != 0)
      text += FormatText(u"Line %d, Col %d\n", static_cast<int>(finding->line),
                         static_cast<int>(finding->column));
    std::u16string markup;
    text += finding->ToHTML(markup, colour);
  }
  if (count > kTipFindings) text += u"\n\nThere are more validation errors present...";
  // The loop added nothing in this case, so the assignment loses no text.
  if (count == 0) text = results.general;
  if (!results.schemaPath.empty()) {
    if (!text.empty()) text += u"\n";
    text += u"Validated against:\n" + results.schemaPath;
  }
  return WrapInfoTipText(text, 30);
}

std::u16string WrapInfoTipText(std::u16string_view text, std::size_t width) {
  std::u16string out(text);
  std::size_t lineLength = 0;
  bool inTag = false;
  for (char16_t& c : out) {
    // The tag state opens before the blank test and closes after it, so blanks from '<' to '>' are
    // kept. Tag characters still count towards the line length.
    if (c == u'<') inTag = true;
    if (c == u'\n') {
      // With width 30 the first blank after at least 31 characters becomes the break. A long word
      // is never split, and since blanks are replaced in place the text keeps its length.
      lineLength = 0;
    } else if (!inTag && lineLength > width && IsBlank(c)) {
      c = u'\n';
      lineLength = 0;
    } else {
      ++lineLength;
    }
    if (c == u'>') inTag = false;
  }
  return out;
}

std::u16string ExplorerUpperFolder(std::u16string_view folder) {
  std::u16string text(folder);
  while (text.size() > 1 && (text.back() == u'/' || text.back() == u'\\')) text.pop_back();
  // Trailing separators are gone by now, so "/a/b/" gives "/a" and not "/a/b". "/a" gives "/", and
  // a text without a separator comes back unchanged.
  const std::size_t slash = text.find_last_of(u"/\\");
  if (slash == std::u16string::npos) return text;
  if (slash == 0) return u"/";
  return text.substr(0, slash);
}

std::u16string ExplorerActivationTarget(std::u16string_view path) {
  // Cuts the separator and both dots, then goes up once: "/a/b/.." becomes "/a/b", then "/a".
  if (EndsWithParentEntry(path)) return ExplorerUpperFolder(path.substr(0, path.size() - 3));
  return std::u16string(path);
}

LRenameCheck ExplorerRenameTarget(std::u16string_view path, std::u16string_view newName,
                                  std::u16string& target) {
  target.clear();
  // The view's explicit length of 2 keeps the NUL in the search set; a plain literal would end
  // before it.
  if (newName.empty() || newName == u"." || newName == u".." ||
      newName.find_first_of(std::u16string_view(u"/\0", 2)) != std::u16string_view::npos)
    return LRenameCheck::Refused;
  const std::size_t slash = path.find_last_of(u'/');
  if (slash == std::u16string_view::npos || path.size() == 1) return LRenameCheck::Refused;
  // Keeps the folder with its slash: "/a/b.xml" and "c.xml" give "/a/c.xml". The target is also
  // filled for SameName, but stays empty when refused.
  target = std::u16string(path.substr(0, slash + 1)) + std::u16string(newName);
  return target == path ? LRenameCheck::SameName : LRenameCheck::Rename;
}

LExplorerFocusStop ExplorerTabTarget(LExplorerFocusStop from, bool backwards) {
  using Stop = LExplorerFocusStop;
  static constexpr Stop kCycle[] = {
      Stop::Back,           Stop::Forward,  Stop::Address, Stop::Browse, Stop::FolderUp,
      Stop::DocumentFolder, Stop::FlatList, Stop::Search,  Stop::Reset,  Stop::List};
  if (from == Stop::None) return Stop::None;
  // The history buttons are only reached backwards from the address box.
  if (!backwards && from == Stop::List) return Stop::Address;
  if (backwards && from == Stop::Back) return Stop::List;
  // The two ends were handled above and the table holds each stop but None, so the neighbour read
  // here lies inside it. A new stop must be added to the table too.
  const auto* at = std::find(std::begin(kCycle), std::end(kCycle), from);
  return backwards ? *(at - 1) : *(at + 1);
}

void LExplorerFolderHistory::Add(const std::u16string& folder) {
  folders_.push_back(folder);
  // After A, B, C and two steps back, adding D makes index 3 current, and the next step back shows
  // C, not A.
  current_ = static_cast<int>(folders_.size()) - 1;
}

std::optional<std::u16string> LExplorerFolderHistory::Back() {
  // Covers both the first folder and an empty history, where current_ is -1.
  if (current_ <= 0) return std::nullopt;
  return folders_[--current_];
}

std::optional<std::u16string> LExplorerFolderHistory::Forward() {
  if (current_ + 1 >= static_cast<int>(folders_.size())) return std::nullopt;
  return folders_[++current_];
}
