/*
 * Turns CSV records into JSON or XML text, holding one record at a time. A conversion clears the
 * output, writes the opening text, rewinds the reader and pulls records through NextDataRecord,
 * which applies the limit and skips the header and empty rows. Each record's text is built in a
 * reused string, appended in one piece and followed by AfterRecord. The reader's column list
 * decides which fields are written and under which names.
 */
#include "convert/LCSV2Output.h"

#include "foundation/JSONEscape.h"
#include "foundation/MarkupEscape.h"
#include "json/JSONNameUtils.h"

namespace {

// Appends the XML text of a field: markup characters as entities, characters
// XML cannot hold as U+FFFD (counted).
void AppendXMLText(std::u16string_view field, std::u16string& out, std::uint64_t& replaced) {
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char16_t c = field[i];
    if (const std::u16string_view entity = MarkupEntity(c, MarkupDialect::XML); !entity.empty()) {
      out += entity;
      continue;
    }
    // A surrogate pair is copied whole before the per-unit test below, since one unit alone cannot
    // show whether it is paired. U+1F600 arrives as D83D DE00 and leaves unchanged.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < field.size() && field[i + 1] >= 0xDC00 &&
        field[i + 1] <= 0xDFFF) {
      out.push_back(c);
      out.push_back(field[++i]);
      continue;
    }
    if (!IsXMLCharacter(c)) {
      out.push_back(u'\xFFFD');
      ++replaced;
      continue;
    }
    out.push_back(c);
  }
}

// Appends the content of a JSON string; most fields need no escape at all.
void AppendJSONText(std::u16string_view text, std::u16string& out) {
  bool plain = true;
  for (char16_t c : text) {
    if (c < 0x20 || c == u'"' || c == u'\\') {
      plain = false;
      break;
    }
  }
  if (plain) {
    out += text;
    return;
  }
  // The escaping works in place, so it runs on a copy: what `out` already holds must not be
  // escaped again.
  std::u16string escaped(text);
  EscapeJSONStringValue(escaped);
  out += escaped;
}

std::u16string JSONText(std::u16string_view text) {
  std::u16string escaped;
  AppendJSONText(text, escaped);
  return escaped;
}

}  // namespace

void AppendJSONEscapedValue(std::u16string_view field, LMemChunkBuffer& output) {
  output.AppendString(JSONText(field));
}

void CollapseDoubledQuotes(std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    // The skip consumes the second quote of a pair, so three quotes in a row give two, and four
    // also give two.
    if (text[i] == u'"' && i + 1 < text.size() && text[i + 1] == u'"') ++i;
  }
  text = std::move(out);
}

std::u16string MakeCSVElementName(std::u16string_view label) {
  std::u16string name;
  // The label `Unit: "kg"` reaches MakeXMLElementName as `Unitkg`.
  for (char16_t c : label) {
    if (c != u':' && c != u'"' && c != u' ') name.push_back(c);
  }
  return MakeXMLElementName(std::u16string_view(name));
}

bool LCSV2OutputBase::NextDataRecord(std::int32_t recordLimit,
                                     std::vector<std::u16string>& fields) {
  while (true) {
    // The count is taken before reading, so a limit of 3 with a header row delivers at most two
    // data records. Skipped rows use up the limit too.
    const std::int32_t before = reader_.GetRecordsRead();
    if (recordLimit >= 1 && before >= recordLimit) return false;
    if (!reader_.ReadNextRecord(fields)) return false;
    if (callbacks_) callbacks_->OnRecordRead(before);
    // The header is recognised by the count being 1, so a pass must begin with
    // ResetSequentialRead.
    if (reader_.GetRecordsRead() == 1 && reader_.IsFirstRowHeader()) continue;
    if (!fields.empty()) return true;
  }
}

void LCSV2OutputBase::AfterRecord(LMemChunkBuffer& output, std::size_t chunksBefore) {
  if (callbacks_ && output.GetChunkCount() != chunksBefore) callbacks_->OnOutputGrown(output);
}

bool LCSV2JSONOutput::Convert(std::int32_t recordLimit, LMemChunkBuffer& output) {
  output.Clear();
  replaced_ = 0;
  output.AppendString(u"[\n");
  // Any method other than the per-column one goes to WriteRows, which writes objects unless the
  // method is kCSV2JSONArrayPerRow.
  if (method_ == kCSV2JSONArrayPerColumn) {
    WriteColumns(recordLimit, output);
  } else {
    WriteRows(recordLimit, output);
  }
  output.AppendString(u"\n]\n");
  return true;
}

void LCSV2JSONOutput::WriteRows(std::int32_t recordLimit, LMemChunkBuffer& output) {
  const std::vector<LCSVColumn>& columns = reader_.GetColumns();
  // The member names are the same for every record.
  std::vector<std::u16string> names;
  for (const LCSVColumn& column : columns) names.push_back(JSONText(column.label));
  const bool objects = method_ != kCSV2JSONArrayPerRow;

  reader_.ResetSequentialRead();
  std::vector<std::u16string> fields;
  std::u16string text;
  bool first = true;
  while (NextDataRecord(recordLimit, fields)) {
    const std::size_t chunks = output.GetChunkCount();
    text.clear();
    if (!first) text += u",\n";
    first = false;
    text += objects ? u"\t{\n" : u"\t[ ";
    bool firstValue = true;
    for (std::size_t i = 0; i < columns.size() && i < fields.size(); ++i) {
      if (columns[i].excluded) continue;
      // The separator depends on firstValue rather than on i, because the leading columns may be
      // excluded.
      if (!firstValue) text += objects ? u",\n" : u", ";
      firstValue = false;
      if (objects) {
        text += u"\t\t\"";
        text += names[i];
        text += u"\": ";
      }
      text += u'"';
      AppendJSONText(fields[i], text);
      text += u'"';
    }
    text += objects ? u"\n\t}" : u" ]";
    output.AppendString(text);
    AfterRecord(output, chunks);
  }
}

void LCSV2JSONOutput::WriteColumns(std::int32_t recordLimit, LMemChunkBuffer& output) {
  const std::vector<LCSVColumn>& columns = reader_.GetColumns();
  std::vector<std::u16string> fields;
  std::u16string text;
  bool firstColumn = true;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (columns[column].excluded) continue;
    output.AppendString(firstColumn ? u"\t[\n" : u",\n\t[\n");
    firstColumn = false;
    // Records are not kept, so each written column costs a full pass over the input, and the
    // counts given to OnRecordRead start again with it.
    reader_.ResetSequentialRead();
    bool firstValue = true;
    while (NextDataRecord(recordLimit, fields)) {
      if (fields.size() <= column) break;
      const std::size_t chunks = output.GetChunkCount();
      text.clear();
      if (!firstValue) text += u",\n";
      firstValue = false;
      text += u"\t\t\"";
      AppendJSONText(fields[column], text);
      text += u'"';
      output.AppendString(text);
      AfterRecord(output, chunks);
    }
    output.AppendString(u"\n\t]");
  }
}

bool LCSV2XMLOutput::Convert(std::int32_t recordLimit, LMemChunkBuffer& output) {
  std::vector<LCSVColumn>& columns = reader_.GetColumns();
  // The names replace the labels in the reader's own column list, so later users of that reader
  // see element names instead of the earlier labels.
  for (LCSVColumn& column : columns) column.label = MakeCSVElementName(column.label);
  if (method_ != kCSV2XMLElementPerRow) return false;
  output.Clear();
  replaced_ = 0;
  output.AppendString(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rows>\n");
  reader_.ResetSequentialRead();
  std::vector<std::u16string> fields;
  std::u16string text;
  bool first = true;
  while (NextDataRecord(recordLimit, fields)) {
    const std::size_t chunks = output.GetChunkCount();
    text.clear();
    if (!first) text += u"\n";
    first = false;
    text += u"\t<row>\n";
    bool firstElement = true;
    for (std::size_t i = 0; i < columns.size() && i < fields.size(); ++i) {
      // An element cannot go without a name, so a column whose label came out empty is left out.
      if (columns[i].excluded || columns[i].label.empty()) continue;
      if (!firstElement) text += u"\n";
      firstElement = false;
      text += u"\t\t<";
      text += columns[i].label;
      text += u'>';
      AppendXMLText(fields[i], text, replaced_);
      text += u"</";
      text += columns[i].label;
      text += u'>';
    }
    text += u"\n\t</row>";
    output.AppendString(text);
    AfterRecord(output, chunks);
  }
  output.AppendString(u"\n</rows>\n");
  return true;
}
