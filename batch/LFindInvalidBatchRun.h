#pragma once
// LFindInvalidBatchRun: checks every file of a folder walk that has one of
// its extensions, for validity or, in well-formed mode, for well-formedness,
// and keeps the results worth showing: every result in well-formed mode,
// otherwise those of files found invalid or that could not be validated.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileWalker.h"
#include "foundation/LValidateResults.h"

class LXMLCatalog;
class LXMLInfo;

class LFindInvalidBatchRun : public LFileWalkerCallBack {
public:
  // `catalog` is lent (may be null); `findingsLimit` is the most findings
  // kept per file (0 or less: no limit).
  LFindInvalidBatchRun(LXMLCatalog* catalog, std::int32_t findingsLimit)
      : catalog_(catalog), findingsLimit_(findingsLimit) {}

  bool OnFile(const std::u16string& path) override;
  // Told before each file is checked; the windowed program shows progress
  // and lets the user cancel here.
  virtual void OnProgress(const std::u16string& /*path*/, const LXMLInfo& /*info*/) {}

  std::vector<std::unique_ptr<LValidateResults>> results;
  bool wellFormedMode = false;
  std::vector<std::u16string> extensions;
  std::int32_t fileCount = 0;

private:
  LXMLCatalog* catalog_;
  std::int32_t findingsLimit_;
};
