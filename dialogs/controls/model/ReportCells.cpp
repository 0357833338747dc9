/*
 * Writes, finds and edits cell entries inside one flat string. EntryEnd does the parsing: from an
 * opening bracket it reads five numbers and uses the last one to jump over the text.
 * FindReportCell repeats that jump from the front to reach an index, and the lookups and edits by
 * index build on the range it returns, so one malformed entry hides every entry after it.
 */
#include "dialogs/controls/model/ReportCells.h"

#include <string>

namespace {

void AppendNumber(std::u16string& out, int value) {
  const std::string digits = std::to_string(value);
  out.append(digits.begin(), digits.end());
}

// Reads a decimal integer with an optional minus sign at `pos`.
bool ReadNumber(std::u16string_view text, std::size_t& pos, int& value) {
  bool negative = false;
  if (pos < text.size() && text[pos] == u'-') {
    negative = true;
    ++pos;
  }
  const std::size_t first = pos;
  long long number = 0;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    number = number * 10 + (text[pos] - u'0');
    // Tested after each digit, so a long run of digits cannot overflow the long long. The sign is
    // applied later, which makes -2147483647 the lowest value read.
    if (number > 0x7FFFFFFF) return false;
    ++pos;
  }
  if (pos == first) return false;
  value = static_cast<int>(negative ? -number : number);
  return true;
}

// The end of the entry at `start` (one past its separator); npos when the
// entry is not well formed.
std::size_t EntryEnd(std::u16string_view cells, std::size_t start, LReportCell* cell) {
  LReportCell values;
  std::size_t pos = start;
  if (pos >= cells.size() || cells[pos] != u'(') return std::u16string_view::npos;
  ++pos;
  int* fields[] = {&values.image, &values.overlay, &values.check, &values.textColor,
                   &values.length};
  for (int i = 0; i < 5; ++i) {
    if (!ReadNumber(cells, pos, *fields[i])) return std::u16string_view::npos;
    const char16_t expected = i < 4 ? u',' : u')';
    if (pos >= cells.size() || cells[pos] != expected) return std::u16string_view::npos;
    ++pos;
  }
  // A negative length takes up no text. In "(1,-1,-1,-1,2)ab|" pos is 14 and length 2, so 3
  // characters must remain and the end is 17. The separator is counted but not compared.
  const std::size_t length = values.length > 0 ? static_cast<std::size_t>(values.length) : 0;
  // The text and one separator character follow.
  if (cells.size() - pos < length + 1) return std::u16string_view::npos;
  values.text = cells.substr(pos, values.length >= 0 ? length : 0);
  // Written only once the whole entry has passed, so a failed read leaves the caller's cell
  // untouched. Its text is a view into the cell string and must not be used after that string
  // changes.
  if (cell) *cell = values;
  return pos + length + 1;
}

}  // namespace

std::u16string FormatReportCell(int image, int overlay, int check, int textColor,
                                const std::optional<std::u16string_view>& text,
                                char16_t separator) {
  std::u16string entry(1, u'(');
  AppendNumber(entry, image);
  entry += u',';
  AppendNumber(entry, overlay);
  entry += u',';
  AppendNumber(entry, check);
  entry += u',';
  AppendNumber(entry, textColor);
  entry += u',';
  AppendNumber(entry, text ? static_cast<int>(text->size()) : -1);
  entry += u')';
  if (text) entry += *text;
  entry += separator;
  return entry;
}

std::u16string EmptyReportCell(char16_t separator) {
  return FormatReportCell(kNoCellValue, kNoCellValue, kNoCellValue, kNoCellValue, std::nullopt,
                          separator);
}

bool FindReportCell(std::u16string_view cells, int index, std::size_t& start, std::size_t& end) {
  if (index < 0) return false;
  std::size_t pos = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t next = EntryEnd(cells, pos, nullptr);
    if (next == std::u16string_view::npos) return false;
    pos = next;
  }
  start = pos;
  // An empty string with index 0 gives start and end 0, which lets InsertReportCell add the first
  // entry; the other callers refuse start == end.
  if (pos == cells.size()) {
    end = pos;
    return true;
  }
  const std::size_t next = EntryEnd(cells, pos, nullptr);
  if (next == std::u16string_view::npos) return false;
  end = next;
  return true;
}

bool ReadReportCell(std::u16string_view cells, std::size_t start, LReportCell& cell) {
  return EntryEnd(cells, start, &cell) != std::u16string_view::npos;
}

bool GetReportCell(std::u16string_view cells, int index, LReportCell& cell) {
  std::size_t start = 0;
  std::size_t end = 0;
  if (!FindReportCell(cells, index, start, end) || start == end) return false;
  return ReadReportCell(cells, start, cell);
}

bool InsertReportCell(std::u16string& cells, int index, std::u16string_view entry) {
  std::size_t start = 0;
  std::size_t end = 0;
  if (!FindReportCell(cells, index, start, end)) return false;
  // The entry is not checked: it must be complete, separator included, or the entries after it can
  // no longer be found.
  cells.insert(start, entry);
  return true;
}

bool ReplaceReportCell(std::u16string& cells, int index, std::u16string_view entry) {
  std::size_t start = 0;
  std::size_t end = 0;
  if (!FindReportCell(cells, index, start, end) || start == end) return false;
  cells.replace(start, end - start, entry);
  return true;
}

bool RemoveReportCell(std::u16string& cells, int index) {
  std::size_t start = 0;
  std::size_t end = 0;
  if (!FindReportCell(cells, index, start, end) || start == end) return false;
  // The range includes the separator, so the neighbours join without a gap and later entries move
  // down by one index.
  cells.erase(start, end - start);
  return true;
}
