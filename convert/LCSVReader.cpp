#include "convert/LCSVReader.h"

#include "foundation/TextFormat.h"

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Quotes go first and blanks second, so blanks just inside the quotes are trimmed too: " a "
// written with its quotes becomes a.
std::u16string TrimmedLabel(std::u16string_view field) {
  std::u16string label;
  for (char16_t c : field) {
    if (c != u'"') label.push_back(c);
  }
  std::size_t begin = 0, end = label.size();
  while (begin < end && IsBlank(label[begin])) ++begin;
  while (end > begin && IsBlank(label[end - 1])) --end;
  return label.substr(begin, end - begin);
}

void RemoveOuterLineFeeds(std::u16string& text) {
  while (!text.empty() && text.back() == u'\n') text.pop_back();
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == u'\n') ++begin;
  text.erase(0, begin);
}

}  // namespace

LCSVReader::~LCSVReader() = default;

bool LCSVReader::Open(std::u16string_view path, const LMemChunkBuffer* buffer,
                      LLargeTextFileProgress* progress) {
  file_.Close();
  ClearLoadedLines();
  path_ = std::u16string(path);
  nextLine_ = 0;
  recordsRead_ = 0;
  readError_.clear();
  open_ = file_.Open(path_, path_.empty() ? buffer : nullptr, progress, false, true, false);
  return open_;
}

// The caller may change the code page through the returned reference, which would leave the loaded
// lines decoded the old way, so they are dropped. The sequential position stays.
LLargeTextFile& LCSVReader::GetFile() {
  ClearLoadedLines();
  return file_;
}

char16_t LCSVReader::SeparatorChar() const {
  switch (separator_) {
    case kCSVSeparatorComma:
      return u',';
    case kCSVSeparatorTab:
      return u'\t';
    default:
      return u';';
  }
}

void LCSVReader::ClearLoadedLines() {
  loadedLines_.clear();
  loadedLines_.shrink_to_fit();
  // -1 marks an empty window. The bounds are signed 64-bit values, so the mark cannot be mistaken
  // for a 32-bit line number.
  firstLoadedLine_ = -1;
  lastLoadedLine_ = -1;
}

void LCSVReader::LoadLineRange(std::uint32_t first, std::uint32_t last) {
  if (!IsOpen()) return;
  const std::uint32_t count = file_.GetLineCount();
  if (first >= count || last < first) return;
  std::vector<LLineText> lines;
  int status = 0;
  if (!file_.ReadLines(first, last < count ? last : count - 1, lines, status, nullptr)) return;
  if (lines.empty()) return;
  loadedLines_ = std::move(lines);
  firstLoadedLine_ = first;
  // The end follows from the lines received, not from those asked for, so indexes into
  // loadedLines_ stay in range after a short read.
  lastLoadedLine_ = first + static_cast<std::int64_t>(loadedLines_.size()) - 1;
}

bool LCSVReader::LoadWindowFrom(std::uint32_t first) {
  const std::uint32_t count = file_.GetLineCount();
  if (first >= count) return false;
  // Comparing the lines that remain avoids an overflow of first + kCSVWindowLines. With 25000
  // lines the windows are 0 to 10000, 10001 to 20001 and 20002 to 24999.
  const std::uint32_t last =
      count - 1 - first < kCSVWindowLines ? count - 1 : first + kCSVWindowLines;
  // LoadLineRange keeps the old window when it fails; clearing it first lets the check of
  // firstLoadedLine_ tell whether the load worked.
  ClearLoadedLines();
  LoadLineRange(first, last);
  if (firstLoadedLine_ == first) return true;
  // One unreadable line spoils the whole window: go on line by line up to it.
  LoadLineRange(first, first);
  if (firstLoadedLine_ == first) return true;
  // The rest of the input exists but cannot be read: a conversion that ended
  // here would look complete.
  readError_ = FormatText(u"Line %d of %s cannot be read: %s", first + 1, path_.c_str(),
                          file_.GetMessage().empty() ? u"the line is too long or a read failed"
                                                     : file_.GetMessage().c_str());
  return false;
}

void LCSVReader::StripMark(std::uint32_t line, std::u16string& text) const {
  if (line == 0 && !text.empty() && text.front() == u'\xFEFF') text.erase(0, 1);
}

bool LCSVReader::GetLine(std::uint32_t line, std::u16string& text) {
  if (firstLoadedLine_ >= 0 && line >= firstLoadedLine_ && line <= lastLoadedLine_) {
    text = loadedLines_[static_cast<std::size_t>(line - firstLoadedLine_)].text;
  } else {
    std::vector<LLineText> lines;
    int status = 0;
    if (!file_.ReadLines(line, line, lines, status, nullptr) || lines.empty()) return false;
    text = std::move(lines.front().text);
  }
  StripMark(line, text);
  return true;
}

// Scans once, with the open quote as its only state between lines. With a semicolon as separator,
// a;"b;c"; gives three fields: a, "b;c" with its quotes, and an empty one, because the last push
// also runs after a final separator.
void LCSVReader::SplitLine(std::u16string_view line, std::vector<std::u16string>& fields,
                           bool& inQuotes) const {
  fields.clear();
  if (line.empty()) return;
  const char16_t separator = SeparatorChar();
  auto endsField = [&](std::size_t next) {
    return next >= line.size() || line[next] == separator || line[next] == u'\n' ||
           line[next] == u'\r';
  };
  std::u16string field;
  // A field continued from the previous line is not a fresh one: a quote at
  // its start is text of the quoted field.
  bool fresh = !inQuotes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'"') {
      if (!inQuotes && fresh) {
        inQuotes = true;
      } else if (inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
        // An escaped quote: both stay for TrimFieldQuotes, neither closes.
        field += u"\"\"";
        ++i;
        fresh = false;
        continue;
      } else if (inQuotes && endsField(i + 1)) {
        // The closing quote is still stored below; TrimFieldQuotes drops it later as the last
        // character.
        inQuotes = false;
      }
      field.push_back(c);
      fresh = false;
      continue;
    }
    if (c == separator && !inQuotes) {
      fields.push_back(std::move(field));
      field.clear();
      fresh = true;
      continue;
    }
    if (c == u'\r' || c == u'\n') continue;
    field.push_back(c);
    fresh = false;
  }
  fields.push_back(std::move(field));
}

void TrimFieldQuotes(std::vector<std::u16string>& fields) {
  for (std::u16string& field : fields) {
    if (field.empty() || field.front() != u'"') continue;
    std::u16string text;
    text.reserve(field.size());
    // Starts behind the opening quote. In "a""b" the pair yields one quote and the last quote,
    // with nothing after it, is dropped, which leaves a"b.
    for (std::size_t i = 1; i < field.size(); ++i) {
      if (field[i] != u'"') {
        text.push_back(field[i]);
      } else if (i + 1 < field.size() && field[i + 1] == u'"') {
        text.push_back(u'"');
        ++i;
      } else if (i + 1 < field.size()) {
        // A stray quote inside the field (not followed by the separator) is text.
        text.push_back(u'"');
      }
    }
    field = std::move(text);
  }
}

void LCSVReader::ResetSequentialRead() {
  nextLine_ = 0;
  recordsRead_ = 0;
  readError_.clear();
}

bool LCSVReader::ReadNextRecord(std::vector<std::u16string>& fields) {
  fields.clear();
  if (!IsOpen()) return false;
  bool inQuotes = false;
  bool complete = false;
  std::vector<std::u16string> lineFields;
  while (true) {
    if (firstLoadedLine_ < 0 || nextLine_ < firstLoadedLine_ || nextLine_ > lastLoadedLine_) {
      if (!LoadWindowFrom(nextLine_)) break;
    }
    std::u16string& text =
        loadedLines_[static_cast<std::size_t>(nextLine_ - firstLoadedLine_)].text;
    StripMark(nextLine_, text);
    const bool continues = inQuotes;
    SplitLine(text, lineFields, inQuotes);
    std::size_t from = 0;
    // The first piece of this line belongs to the last field so far. A blank line inside quotes
    // has no pieces but still adds its line break.
    if (continues && !fields.empty()) {
      fields.back() += u'\n';
      if (!lineFields.empty()) fields.back() += lineFields[0];
      from = 1;
    }
    for (std::size_t i = from; i < lineFields.size(); ++i)
      fields.push_back(std::move(lineFields[i]));
    ++nextLine_;
    // While a quote is open the loop goes on, so one record may span several windows; only records
    // that end are counted.
    if (!inQuotes) {
      ++recordsRead_;
      complete = true;
      break;
    }
  }
  TrimFieldQuotes(fields);
  return complete;
}

// Record borders depend on the quotes before them, so earlier lines are split too, just to follow
// inQuotes. For index 1 and the lines a;"x then y" then b, the first two lines make up record 0
// and only b is collected. The cost grows with the index.
void LCSVReader::ReadRecordFields(std::uint32_t index, std::vector<std::u16string>& fields) {
  fields.clear();
  if (!IsOpen()) return;
  bool inQuotes = false;
  std::uint32_t record = 0;
  std::u16string text;
  std::vector<std::u16string> lineFields;
  for (std::uint32_t line = 0; record <= index; ++line) {
    if (!GetLine(line, text)) break;
    const bool continues = inQuotes;
    SplitLine(text, lineFields, inQuotes);
    if (record == index) {
      std::size_t from = 0;
      if (continues && !fields.empty()) {
        if (!lineFields.empty()) fields.back() += lineFields[0];
        RemoveOuterLineFeeds(fields.back());
        from = 1;
      }
      for (std::size_t i = from; i < lineFields.size(); ++i) fields.push_back(lineFields[i]);
    }
    if (!inQuotes) ++record;
    // Stops before ++line would wrap to 0 and read the input again from its start.
    if (line == UINT32_MAX) break;
  }
  TrimFieldQuotes(fields);
}

std::int32_t LCSVReader::CountColumns() {
  std::vector<std::u16string> fields;
  ReadRecordFields(0, fields);
  return static_cast<std::int32_t>(fields.size());
}

// Builds the column list anew, so exclusions set on earlier columns are lost.
bool LCSVReader::ReadHeaderColumns() {
  if (!IsOpen()) return false;
  columns_.clear();
  std::vector<std::u16string> fields;
  ReadRecordFields(0, fields);
  for (const std::u16string& field : fields) columns_.push_back({TrimmedLabel(field), false});
  return true;
}

void LCSVReader::MakeDefaultColumnNames() {
  columns_.clear();
  const std::int32_t count = CountColumns();
  for (std::int32_t i = 1; i <= count; ++i)
    columns_.push_back({FormatText(u"Column %d", i), false});
}
