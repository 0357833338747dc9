#pragma once
// A JSON file read as UTF-16 text in fixed-size blocks, for the fast parse
// engine: each block is decoded as it comes, so memory stays the same for
// files of any size and nothing is read twice.
//
// The kind of text comes from its first bytes as the large-file reader sees
// it: UTF-16 little- or big-endian (with or without a byte-order mark), else
// UTF-8 (a UTF-8 mark is dropped). A character or code unit cut by a block end
// is carried over to the next block. Ill-formed UTF-8 becomes U+FFFD; a zero
// byte is a character like any other.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "json/JSONLexer.h"

class LJSONFileTextSource : public LJSONTextSource {
public:
  static constexpr std::size_t kDefaultBlockBytes = 1 << 20;

  // Opens `path`; a file that cannot be opened reads as empty (IsOpen false).
  explicit LJSONFileTextSource(std::u16string_view path,
                               std::size_t blockBytes = kDefaultBlockBytes);
  ~LJSONFileTextSource() override;

  LJSONFileTextSource(const LJSONFileTextSource&) = delete;
  LJSONFileTextSource& operator=(const LJSONFileTextSource&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  bool ReadMore(std::u16string& text) override;

private:
  enum class Kind { Unknown, Utf8, Utf16Little, Utf16Big };
  void DetectKind();
  void DecodeUtf8(std::size_t count, std::u16string& text);

  std::FILE* file_ = nullptr;
  std::size_t blockBytes_;
  Kind kind_ = Kind::Unknown;
  std::vector<unsigned char> bytes_;  // a carried-over tail, then the block read
  bool ended_ = false;
};
