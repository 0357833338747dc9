#pragma once
// The explorer's folder update job: its folder and the store its worker lists
// into. The user-interface thread owns it and reads it after the join.

#include <string>

#include "foundation/FileRecordStore.h"

struct LFolderUpdate {
  std::u16string folder;
  WSFileStorage storage;
  bool succeeded = false;
};
