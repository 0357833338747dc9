/*
 * Copies a document's bytes chunk by chunk and decodes such a copy to UTF-16 text. Chunks are
 * joined only when more than one holds data. The lock wrapper records whether it is entered, so
 * its destructor can release a lock still held.
 */
#include "editor/document/LContentSnapshot.h"

#include <cstring>
#include <string>
#include <string_view>

LContentSnapshot& LContentSnapshot::operator=(const LContentSnapshot& other) {
  // Without this test, Clear would empty the source of a self-assignment before it is cloned.
  if (this == &other) return *this;
  chunks.Clear();
  chunks.CloneChunksFrom(other.chunks);
  version = other.version;
  encoding = other.encoding;
  return *this;
}

void LContentSnapshot::ToText(std::u16string& text) const {
  text.clear();
  if (encoding == kEncodingUtf16) {
    chunks.ReadWholeString(text);
    return;
  }
  const std::uint64_t count = chunks.GetTotalSize();
  if (count < 1 || count > 0x7FFFFFFE) return;
  // The bytes in one piece: the chunk itself when they fill only one.
  std::string joined;
  std::string_view bytes;
  for (const auto& chunk : chunks.GetChunks()) {
    if (!chunk || !chunk->data || chunk->used == 0) continue;
    const std::string_view piece(reinterpret_cast<const char*>(chunk->data.get()), chunk->used);
    if (bytes.empty()) {
      bytes = piece;
      continue;
    }
    // Pieces of 3, 4 and 2 bytes: the second copies the first 3 here and grows the string to 7,
    // the third to 9.
    if (joined.empty()) {
      joined.reserve(count);
      joined.assign(bytes);
    }
    joined.append(piece);
    bytes = joined;
  }
  // The system's own 8-bit encoding is UTF-8.
  TextEncoding used = encoding == kEncodingNotSet ? kEncodingUtf8 : encoding;
  bool hadMark = false;
  bool notLittleEndian = false;
  DecodeTextBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                  kTextKindHintNoDeclaration, used, hadMark, notLittleEndian, text);
}

TContentSnapshotThreadSafeAccess::~TContentSnapshotThreadSafeAccess() {
  if (entered_) Leave();
}

void TContentSnapshotThreadSafeAccess::Enter() {
  section_.lock();
  entered_ = true;
}

void TContentSnapshotThreadSafeAccess::Leave() {
  // Cleared while the lock is held; after the unlock it could overwrite the next holder's true.
  entered_ = false;
  section_.unlock();
}
