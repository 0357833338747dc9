/*
 * Reduces the values collected for one array item to a digest. ComputeContentHash takes each path
 * relative to the item's own, turns it with its value into a canonical entry, joins the entries in
 * the content buffer and hashes the bytes through OpenSSL. Values and text are dropped only once
 * the digest exists.
 */
#include "json/JSONArrayItemContent.h"

#include <openssl/evp.h>

#include <string_view>

#include "json/JSONParseLevel.h"
#include "json/JSONValueEquality.h"

namespace {

// The canonical pointer (decoded tokens) of an instance path relative to the
// item's own path.
std::u16string CanonicalRelativePointer(std::u16string_view relative) {
  std::u16string pointer;
  // An empty path means the item itself and appends no token; a lone "/" still passes through the
  // loop once, for a member with an empty name.
  if (!relative.empty() && relative.front() == u'/')
    relative.remove_prefix(1);
  else if (relative.empty())
    return pointer;
  while (true) {
    size_t slash = relative.find(u'/');
    std::u16string_view raw = relative.substr(0, slash);
    if (raw.size() >= 2 && raw.front() == u'"' && raw.back() == u'"')
      raw = raw.substr(1, raw.size() - 2);
    // The paths come from the path builder, so every "~" starts an escape;
    // a token that does not decode is kept as written.
    std::u16string name;
    if (!DecodeJSONPointerToken(raw, name)) name = raw;
    AppendCanonicalPointerToken(pointer, DecodeJSONStringText(name));
    // The last token must leave here: npos + 1 wraps to 0, so the loop would repeat that token
    // forever.
    if (slash == std::u16string_view::npos) break;
    relative.remove_prefix(slash + 1);
  }
  return pointer;
}

}  // namespace

std::u16string LJSONInstanceValueInfo::GetCanonicalText() const {
  std::u16string text;
  AppendCanonicalJSONValue(text, kind, this->text);
  return text;
}

LJSONSchemaArrayItemsContentEntry::LJSONSchemaArrayItemsContentEntry()
    : contentText(std::make_unique<LMemChunkBuffer>()) {}

LJSONSchemaArrayItemsContentEntry::LJSONSchemaArrayItemsContentEntry(
    const LJSONSchemaArrayItemsContentEntry& other)
    : contentText(std::make_unique<LMemChunkBuffer>()), digest(other.digest) {
  if (other.contentText) contentText->CloneChunksFrom(*other.contentText);
}

void LJSONSchemaArrayItemsContentEntry::ComputeContentHash() {
  if (values.empty()) return;
  // A path sorts before its own extensions, so the first key is the item's: with base "/a/3", the
  // key "/a/3/b" becomes "/b". The reference points into the map and is dead after values.clear().
  const std::u16string& base = values.begin()->first;
  std::vector<std::u16string> entries;
  entries.reserve(values.size());
  for (const auto& [path, info] : values) {
    std::u16string_view relative = path;
    if (relative.substr(0, base.size()) == base) relative.remove_prefix(base.size());
    std::u16string entry;
    AppendCanonicalJSONEntry(entry, CanonicalRelativePointer(relative), info.kind, info.text);
    entries.push_back(std::move(entry));
  }
  contentText->AppendString(JoinCanonicalJSONEntries(entries));
  uint64_t count = 0;
  std::unique_ptr<unsigned char[]> bytes = contentText->ToBytes(false, count);
  if (!bytes) return;
  if (ComputeSHA256(bytes.get(), static_cast<size_t>(count), digest)) {
    values.clear();
    contentText->Clear();
  }
}

bool ComputeSHA256(const void* data, size_t length, std::vector<uint8_t>& digest) {
  // Null data is accepted only together with a zero length.
  if (!data && length) return false;
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data, length, value, &size, EVP_sha256(), nullptr) != 1) return false;
  digest.assign(value, value + size);
  return true;
}
