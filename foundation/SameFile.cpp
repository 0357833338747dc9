/*
 * Tests the output's existence once, then returns a pointer into the caller's `files`, valid while
 * that vector stays unchanged.
 */
#include "foundation/SameFile.h"

#include "foundation/PathUtils.h"

const std::u16string* FindSameFile(const std::u16string& output,
                                   const std::vector<std::u16string>& files) {
  if (output.empty() || !PathExists(output)) return nullptr;
  for (const std::u16string& file : files)
    if (!file.empty() && IsSameFile(output, file)) return &file;
  return nullptr;
}
