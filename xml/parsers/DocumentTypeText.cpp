/*
 * Finds the document type declaration ahead of a root element by scanning the prolog by hand, and
 * tells whether a text holds entity or character references. The prolog scan moves one index
 * forward; its helpers return the next position, or npos for a construct that never ends. A file's
 * head is first decoded to UTF-16 and then goes through the same scan as a text. The reference
 * search feeds code units from a string or from file blocks into one small state machine, whose
 * state carries over from block to block.
 */
#include "xml/parsers/DocumentTypeText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "platform/InputFile.h"

namespace {

// The declaration is looked for in this much of a file.
constexpr std::size_t kHeadBytes = 4 * 1024 * 1024;

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The position after `close`, searched from `from`; npos when it is missing.
std::size_t After(std::u16string_view text, std::size_t from, std::u16string_view close) {
  const std::size_t at = text.find(close, from);
  return at == std::u16string_view::npos ? at : at + close.size();
}

// The position after the quoted literal that starts at `at`.
std::size_t AfterLiteral(std::u16string_view text, std::size_t at) {
  // The closing quote must be the same character as the opening one, so an apostrophe inside
  // double quotes does not end the literal.
  const std::size_t end = text.find(text[at], at + 1);
  return end == std::u16string_view::npos ? end : end + 1;
}

// The position after the internal subset's "]", which starts after `at`.
std::size_t AfterInternalSubset(std::u16string_view text, std::size_t at) {
  while (at < text.size()) {
    const char16_t c = text[at];
    if (c == u']') return at + 1;
    // Comments are tested before other "<!" markup: read as a declaration, a comment with an
    // apostrophe would seem to open a literal.
    if (text.substr(at).starts_with(u"<!--")) {
      at = After(text, at + 4, u"-->");
    } else if (text.substr(at).starts_with(u"<?")) {
      at = After(text, at + 2, u"?>");
    } else if (text.substr(at).starts_with(u"<!")) {
      // A markup declaration: its literals may hold "]" and ">".
      at += 2;
      while (at < text.size() && text[at] != u'>') {
        if (text[at] == u'"' || text[at] == u'\'')
          at = AfterLiteral(text, at);
        else
          ++at;
        if (at == std::u16string_view::npos) return at;
      }
      // Steps over the ">"; when the text ran out first, the outer loop ends too and the result is
      // npos.
      if (at < text.size()) ++at;
    } else {
      ++at;
    }
    if (at == std::u16string_view::npos) return at;
  }
  return std::u16string_view::npos;
}

std::u16string DecodeHead(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Without a byte-order mark, a zero among the first two bytes tells 16-bit units: "<" is 3C 00
  // or 00 3C.
  const bool sixteenBit =
      bytes.size() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) ||
                            (data[0] == 0xFE && data[1] == 0xFF) || data[0] == 0 || data[1] == 0);
  if (sixteenBit) {
    TextEncoding encoding = kEncodingNotSet;
    bool hadMark = false, notLittleEndian = false;
    std::u16string text;
    DecodeTextBytes(data, bytes.size(), 0, encoding, hadMark, notLittleEndian, text);
    return text;
  }
  std::size_t skip = bytes.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  skip *= 3;
  // The declaration itself is ASCII in every 8-bit encoding.
  std::u16string start;
  // Each byte is widened to one code unit, which is enough to read the encoding name; 256 bytes
  // are searched for it.
  for (std::size_t i = skip; i < bytes.size() && i < skip + 256; ++i) start += data[i];
  std::string encoding = Utf16ToUtf8(FindDeclaredXMLEncoding(start));
  if (encoding.empty()) encoding = "UTF-8";
  // A head cut inside a character decodes once the cut is left out.
  for (std::size_t cut = 0; cut < 4 && cut + skip < bytes.size(); ++cut) {
    try {
      // Up to three bytes are left off the end, one more per attempt. If the head stops after two
      // bytes of a three-byte UTF-8 character, the third attempt, with cut at 2, drops both.
      xercesc::TranscodeFromStr decoded(data + skip, bytes.size() - skip - cut, encoding.c_str());
      return std::u16string(decoded.str(), decoded.length());
    } catch (const xercesc::XMLException&) {
    }
  }
  // Reached when there is nothing to decode or each attempt threw, as for an encoding the library
  // does not know. The caller then finds no declaration.
  return std::u16string();
}

// Follows the text one code unit at a time: after "&", a name up to ";"
// or a character reference. What is no name ends the look (a "&" in a
// comment or a CDATA section).
class ReferenceScan {
public:
  // True once both kinds were seen: nothing more to learn.
  bool Add(char32_t unit) {
    if (!inReference_) {
      if (unit == u'&') {
        inReference_ = true;
        name_.clear();
      }
      return false;
    }
    // The "#" alone settles a character reference; its digits are not looked at.
    if (unit == u'#' && name_.empty()) {
      found.characters = true;
      inReference_ = false;
    } else if (unit == u';') {
      inReference_ = false;
      // A longer name is kept as its first five characters, so "quotation" is compared as "quota"
      // and cannot pass for "quot". An empty name, as in "&;", counts as nothing.
      if (!name_.empty() && name_ != u"lt" && name_ != u"gt" && name_ != u"amp" &&
          name_ != u"apos" && name_ != u"quot")
        found.declaredEntities = true;
    } else if (!IsNameUnit(unit)) {
      inReference_ = false;
    } else if (name_.size() < 5) {
      // Past the longest predefined name only the length counts.
      name_ += static_cast<char16_t>(unit);
    }
    return found.declaredEntities && found.characters;
  }

  LReferencesFound found;

private:
  static bool IsNameUnit(char32_t c) {
    // Units from 0x80 up all count as name characters, so the bytes of a multi-byte character pass
    // without being decoded.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u':' || c == u'.' || c == u'-' || c >= 0x80;
  }

  bool inReference_ = false;
  std::u16string name_;
};

}  // namespace

LReferencesFound FindReferences(std::u16string_view text) {
  ReferenceScan scan;
  for (char16_t c : text) {
    if (scan.Add(c)) break;
  }
  return scan.found;
}

LReferencesFound FindFileReferences(std::u16string_view path) {
  const LReferencesFound unknown{true, true};
  platform::InputFile file;
  if (!file.Open(FileNameToBytes(path))) return unknown;
  constexpr std::size_t kBlockBytes = 1 << 20;
  std::string block(kBlockBytes, '\0');
  ReferenceScan scan;
  // 0: 8-bit units; 1: 16-bit little-endian; 2: 16-bit big-endian.
  int width = -1;
  int pending = -1;  // the first byte of a 16-bit unit cut by the block's end
  std::uint64_t offset = 0;
  for (;;) {
    const long long got = file.ReadAt(offset, block.data(), block.size());
    // A read that fails midway also gives both kinds, whatever the earlier blocks showed.
    if (got < 0) return unknown;
    if (got == 0) return scan.found;
    const auto* data = reinterpret_cast<const unsigned char*>(block.data());
    const std::size_t size = static_cast<std::size_t>(got);
    // The width is settled once, on the first block, and holds for the rest of the file.
    if (width < 0) {
      width = 0;
      if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] != 0 && data[1] == 0)))
        width = 1;
      else if (size >= 2 && ((data[0] == 0xFE && data[1] == 0xFF) || data[0] == 0))
        width = 2;
    }
    for (std::size_t i = 0; i < size; ++i) {
      bool done = false;
      if (width == 0) {
        done = scan.Add(data[i]);
      } else if (pending < 0) {
        pending = data[i];
      } else {
        const unsigned first = static_cast<unsigned>(pending);
        // The unit is put together from two bytes: 26 00 with width 1 and 00 26 with width 2 both
        // give 0x26, the "&". The first byte may come from the previous block.
        done = scan.Add(width == 1 ? (data[i] << 8) | first : (first << 8) | data[i]);
        pending = -1;
      }
      if (done) return scan.found;
    }
    offset += size;
  }
}

std::u16string FindDocumentTypeDeclaration(std::u16string_view text, std::size_t* markupBefore) {
  std::size_t at = 0;
  if (text.starts_with(u"\xFEFF")) at = 1;
  const std::size_t start = at;
  std::size_t markup = 0;
  // Cleared up front, so a return without a declaration leaves 0, even if comments were passed on
  // the way.
  if (markupBefore) *markupBefore = 0;
  while (at != std::u16string_view::npos && at < text.size()) {
    if (IsBlank(text[at])) {
      ++at;
    } else if (text.substr(at).starts_with(u"<!--")) {
      at = After(text, at + 4, u"-->");
      ++markup;
    } else if (text.substr(at).starts_with(u"<!DOCTYPE")) {
      const std::size_t declaration = at;
      at += 9;
      // Only a ">" outside literals and the internal subset closes the declaration. In <!DOCTYPE a
      // [<!ENTITY b "]>">]> the "[" branch jumps behind the last "]", and the ">" after it ends
      // the loop.
      while (at < text.size() && text[at] != u'>') {
        if (text[at] == u'"' || text[at] == u'\'')
          at = AfterLiteral(text, at);
        else if (text[at] == u'[')
          at = AfterInternalSubset(text, at + 1);
        else
          ++at;
        if (at == std::u16string_view::npos) return std::u16string();
      }
      if (at >= text.size()) return std::u16string();
      if (markupBefore) *markupBefore = markup;
      // The index stands on the ">", so one more character is taken to include it.
      return std::u16string(text.substr(declaration, at + 1 - declaration));
    } else if (text.substr(at).starts_with(u"<?")) {
      // The XML declaration is no processing instruction.
      const bool xmlDeclaration = at == start && text.substr(at).starts_with(u"<?xml") &&
                                  at + 5 < text.size() && IsBlank(text[at + 5]);
      at = After(text, at + 2, u"?>");
      if (!xmlDeclaration) ++markup;
    } else {
      // Anything else, such as the root's start tag, ends the prolog, and so the search.
      break;
    }
  }
  return std::u16string();
}

std::u16string ReadDocumentTypeDeclaration(std::u16string_view path, std::size_t* markupBefore) {
  if (markupBefore) *markupBefore = 0;
  platform::InputFile file;
  if (!file.Open(FileNameToBytes(path))) return std::u16string();
  // At most 4 MiB are read; a declaration that closes beyond them is treated as missing.
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kHeadBytes)),
                    '\0');
  std::size_t filled = 0;
  // A read may deliver less than asked for, so reading goes on until the buffer is full, the file
  // ends or a read fails. The resize below then drops the unfilled zeros.
  while (filled < bytes.size()) {
    const long long got = file.ReadAt(filled, bytes.data() + filled, bytes.size() - filled);
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return FindDocumentTypeDeclaration(DecodeHead(bytes), markupBefore);
}
