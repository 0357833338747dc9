#pragma once
// The cell string of a report grid row: one entry per column definition,
// each "(image,overlay,check,textColor,length)" followed by the text and the
// separator character. Entries are walked by their stored text length, so a
// text that contains the separator stays one cell.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The values of one cell entry; -1 means none.
struct LReportCell {
  int image = -1;
  int overlay = -1;
  int check = -1;
  int textColor = -1;
  int length = -1;  // -1: the cell has no text (an empty text has 0)
  std::u16string_view text;

  bool HasText() const { return length >= 0; }
  // A cell whose five numbers are all -1 reports no value at all.
  bool IsEmpty() const {
    return image < 0 && overlay < 0 && check < 0 && textColor < 0 && length < 0;
  }
};

// A number of a cell entry that the cell does not have.
inline constexpr int kNoCellValue = -1;

// The entry of a cell; `text` nullopt for a cell without text.
std::u16string FormatReportCell(int image, int overlay, int check, int textColor,
                                const std::optional<std::u16string_view>& text, char16_t separator);

// The entry of a cell with no values: "(-1,-1,-1,-1,-1)" and the separator.
std::u16string EmptyReportCell(char16_t separator);

// Start and end (one past its separator) of entry `index`; false when the
// row has fewer entries. The end of the last entry is a valid start, so
// `index` may equal the number of entries (with start == end).
bool FindReportCell(std::u16string_view cells, int index, std::size_t& start, std::size_t& end);

// Reads the entry at `start`; false when it is not a well-formed entry.
bool ReadReportCell(std::u16string_view cells, std::size_t start, LReportCell& cell);

// Reads entry `index`; false when it does not exist.
bool GetReportCell(std::u16string_view cells, int index, LReportCell& cell);

// Inserts an entry before entry `index` (or at the end); false when the row
// has fewer than `index` entries.
bool InsertReportCell(std::u16string& cells, int index, std::u16string_view entry);
// Replaces entry `index`; false when it does not exist.
bool ReplaceReportCell(std::u16string& cells, int index, std::u16string_view entry);
// Removes entry `index`; false when it does not exist.
bool RemoveReportCell(std::u16string& cells, int index);
