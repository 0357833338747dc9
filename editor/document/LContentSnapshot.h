#pragma once
// The only place where worker threads meet a document's text: the document
// keeps a snapshot of its content, refreshed at most once per content
// version, and every background job takes a copy of it into its task record.

#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/TextEncoding.h"

struct LContentSnapshot {
  LContentSnapshot() = default;
  LContentSnapshot(const LContentSnapshot& other) { *this = other; }
  // Clones the chunks; version and encoding are copied.
  LContentSnapshot& operator=(const LContentSnapshot& other);

  // The text of the bytes: UTF-16 code units for encoding 1, otherwise bytes
  // of the encoding's code page (UTF-8 when it is not set). An empty text for
  // no bytes or for more than 0x7FFFFFFE of them.
  void ToText(std::u16string& text) const;

  LMemChunkBuffer chunks;
  std::uint64_t version = 0;  // the content version of the bytes; 0 none yet
  int encoding = kEncodingNotSet;
};

// The document's snapshot with its lock. Only the user-interface thread takes
// the lock, around refreshing the snapshot and copying it into a task record;
// `entered` lets a guard leave it on every path.
class TContentSnapshotThreadSafeAccess {
public:
  TContentSnapshotThreadSafeAccess() = default;
  TContentSnapshotThreadSafeAccess(const TContentSnapshotThreadSafeAccess&) = delete;
  TContentSnapshotThreadSafeAccess& operator=(const TContentSnapshotThreadSafeAccess&) = delete;
  virtual ~TContentSnapshotThreadSafeAccess();

  void Enter();
  void Leave();
  bool IsEntered() const { return entered_; }

  LContentSnapshot snapshot;

private:
  std::mutex section_;
  bool entered_ = false;
};
