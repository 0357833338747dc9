#pragma once
// The one table of the message numbers that workers post to the windows of
// the user-interface thread. Every other name of a message number (the
// document jobs' kJob* names) is an alias of one of these.

#include <algorithm>
#include <array>

// The message numbers the main frame handles (the application range starts at 32768).
enum LFrameMessage : int {
  kMsgParseFinished = 32769,        // parse and sample-data job
  kMsgDocumentTextRequest = 32770,  // sent: text of an open document by path
  kMsgValidationFinished = 32771,
  kMsgSchemaAnalysisFinished = 32772,
  kMsgPointerAtPositionFound = 32773,
  kMsgSchemaGenerated = 32774,
  kMsgPointerPositionsFound = 32775,
  kMsgSchemaPoolsLoaded = 32777,
  kMsgDebuggerBreak = 32778,       // sent
  kMsgDebuggerSessionEnd = 32779,  // sent
  kMsgValidationProgress = 32780,
  kMsgDebuggerResultsChanged = 32781,  // sent
  kMsgFolderUpdateDone = 32782,
  kMsgExplorerFileInfo = 32783,
  kMsgExplorerInfoDone = 32784,
  kMsgCopyData = 0x004A,  // a path handed over by a second instance
};

// The File Explorer list's listing worker reports to the list itself.
inline constexpr int kMsgExplorerListingDone = 32809;

// The numbers of the table; no two messages share one.
inline constexpr std::array kFrameMessages = {
    kMsgParseFinished,          kMsgDocumentTextRequest,
    kMsgValidationFinished,     kMsgSchemaAnalysisFinished,
    kMsgPointerAtPositionFound, kMsgSchemaGenerated,
    kMsgPointerPositionsFound,  kMsgSchemaPoolsLoaded,
    kMsgDebuggerBreak,          kMsgDebuggerSessionEnd,
    kMsgValidationProgress,     kMsgDebuggerResultsChanged,
    kMsgFolderUpdateDone,       kMsgExplorerFileInfo,
    kMsgExplorerInfoDone,       kMsgCopyData,
};
constexpr bool AreMessageNumbersDistinct() {
  auto numbers = kFrameMessages;
  std::sort(numbers.begin(), numbers.end());
  return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
}
static_assert(AreMessageNumbersDistinct(), "two messages share a number");
