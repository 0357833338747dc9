/*
 * Encodes UTF-16 chunks and appends them to a replacement file that takes the target's place only
 * on commit. Open comes first, any number of drains follow while the converter runs, and commit
 * drains the rest, swaps the file in and reports. A failure sets a flag that persists: later
 * drains write nothing, and commit turns it into an error finding. Characters lost in encoding are
 * gathered along the way and become warnings only once the file is in place.
 */
#include "convert/ConvertedFileWriter.h"

#include <algorithm>

#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

void AddFindingTo(LValidateResults& results, std::int32_t kind, std::u16string text,
                  std::uint32_t line = 0) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->line = line;
  finding->description = std::move(text);
  results.AddFinding(std::move(finding));
}

}  // namespace

LConvertedFileWriter::LConvertedFileWriter(TextEncoding encoding, bool byteOrderMark)
    : encoding_(encoding), byteOrderMark_(byteOrderMark) {}

bool LConvertedFileWriter::Open(std::u16string_view target, LValidateResults& results) {
  target_ = std::u16string(target);
  if (!file_.Open(FileNameToBytes(target_))) {
    failed_ = true;
    AddFindingTo(results, kValidateResultError,
                 FormatText(u"Unable to write %s: %s", EscapeHTMLText(target_).c_str(),
                            EscapeHTMLText(Utf8ToUtf16(file_.ErrorText())).c_str()));
    return false;
  }
  return true;
}

bool LConvertedFileWriter::CanEncode(char32_t character) {
  if (encoding_ == kEncodingUtf8 || encoding_ == kEncodingUtf16) {
    return !(character >= 0xD800 && character <= 0xDFFF);
  }
  if (encoding_ == kEncodingAscii) return character < 0x80;
  // Other encodings are tested by encoding the single character; the answer is cached, so a
  // character that recurs is tried once.
  const auto known = encodable_.find(character);
  if (known != encodable_.end()) return known->second;
  std::u16string text;
  AppendCodePoint(text, character);
  std::string bytes;
  bool lossless = true;
  const bool ok = EncodeText(text, encoding_, bytes, &lossless) && lossless;
  encodable_.emplace(character, ok);
  return ok;
}

void LConvertedFileWriter::NoteLostCharacters(std::u16string_view text) {
  // A local copy counts the lines inside this chunk; the member itself advances in Drain after
  // this returns.
  std::uint64_t line = line_;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == u'\n') ++line;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, so it is tested and counted
      // as one character.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (CanEncode(c)) continue;
    ++unencodable_;
    // emplace does nothing when the character is already present, so its first line stands. Once
    // 20 distinct characters are held, a new one only raises the total.
    if (lost_.size() < kMaxReportedCharacters || lost_.count(c)) lost_.emplace(c, line);
  }
}

bool LConvertedFileWriter::Drain(LMemChunkBuffer& buffer) {
  if (failed_) {
    // The buffer is emptied even after a failure, so that a converter that keeps running does not
    // pile up output.
    buffer.Clear();
    return false;
  }
  // The mark goes out on the first drain, and since commit always drains, an empty output gets it
  // too.
  if (!markWritten_) {
    markWritten_ = true;
    if (byteOrderMark_) {
      const std::string_view mark = ByteOrderMarkBytes(encoding_);
      if (!mark.empty() && !file_.Write(mark)) failed_ = true;
    }
  }
  for (const auto& chunk : buffer.GetChunks()) {
    if (failed_) break;
    if (!chunk->data || chunk->used < 2) continue;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(chunk->data.get()),
                                   chunk->used / 2);
    bool lossless = true;
    if (!EncodeText(text, encoding_, bytes_, &lossless)) {
      failed_ = true;
      errorText_ = "the encoding is not known";
      break;
    }
    // This must come before the line count below advances, as it starts from the line on which the
    // chunk begins.
    if (!lossless) NoteLostCharacters(text);
    line_ += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), u'\n'));
    if (!file_.Write(bytes_)) failed_ = true;
  }
  if (failed_ && errorText_.empty()) errorText_ = file_.ErrorText();
  buffer.Clear();
  return !failed_;
}

bool LConvertedFileWriter::DrainWhenFull(LMemChunkBuffer& buffer) {
  if (buffer.GetTotalSize() < kDrainBytes) return !failed_;
  return Drain(buffer);
}

bool LConvertedFileWriter::Commit(LMemChunkBuffer& buffer, LValidateResults& results) {
  Drain(buffer);
  if (!failed_ && !file_.Commit()) {
    failed_ = true;
    errorText_ = file_.ErrorText();
  }
  if (failed_) {
    file_.Discard();
    AddFindingTo(results, kValidateResultError,
                 FormatText(u"Unable to write %s: %s", EscapeHTMLText(target_).c_str(),
                            EscapeHTMLText(Utf8ToUtf16(errorText_)).c_str()));
    return false;
  }
  const std::u16string encodingName = EncodingToName(encoding_);
  for (const auto& [character, line] : lost_) {
    AddFindingTo(results, kValidateResultWarning,
                 FormatText(u"The character U+%04X cannot be written in %s and was written as "
                            u"\"?\" (first on line %d).",
                            static_cast<unsigned>(character), encodingName.c_str(),
                            static_cast<unsigned long long>(line)),
                 static_cast<std::uint32_t>(line));
  }
  // The total counts occurrences, not distinct characters, and is added from the 20th distinct one
  // on, when the list above may be incomplete.
  if (unencodable_ > 0 && lost_.size() >= kMaxReportedCharacters) {
    AddFindingTo(results, kValidateResultWarning,
                 FormatText(u"In all, %d characters could not be written in %s.",
                            static_cast<unsigned long long>(unencodable_), encodingName.c_str()));
  }
  return true;
}
