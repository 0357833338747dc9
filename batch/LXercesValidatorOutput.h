#pragma once
// The result log: finished result sets written as XML. The console's batch
// mode builds one "log" document with a "batch_unit" element per unit and a
// "file" element per checked document; the editor builds "file" elements for
// its report document. In streaming mode every "file" and "error" element is
// written to a part file of its unit at once instead of being kept.

#include <set>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "foundation/LValidatorOutputBase.h"

class LXercesValidatorOutput : public LValidatorOutputBase {
public:
  // `document` creates every node and stays the caller's.
  explicit LXercesValidatorOutput(xercesc::DOMDocument* document) : document_(document) {}

  void SetRootElement(xercesc::DOMElement* element) { root_ = element; }
  void SetFindingsLimit(int limit) { findingsLimit_ = limit; }
  void SetStreaming(bool streaming) { streaming_ = streaming; }
  void SetLogPath(const char16_t* path) { logPath_ = path ? path : u""; }

  // The unattached "file" element of `results`.
  xercesc::DOMElement* BuildFileElement(const LValidateResults& results);
  // Builds the unit's "batch_unit" element, appends it to the root element and
  // makes it the current unit; null without document or root element.
  xercesc::DOMElement* BuildBatchUnitElement(const LBatchUnit& unit);
  // Not streaming: appends the element to the current unit. Streaming: writes
  // it to the unit's part file and releases it. False for null.
  bool FlushElement(xercesc::DOMElement* element);

  bool OutputResults(const LValidateResults& results) override;
  bool OutputMessage(const std::u16string& text) override;
  bool BeginBatchUnit(const LBatchUnit& unit) override;
  // Writes the whole document to `logPath` (replacing the file in one step).
  void Finish(const std::u16string& logPath) override;

  const std::u16string& GetPartPath() const { return partPath_; }
  // The reason of the last write that failed; empty when none did.
  const std::u16string& GetWriteError() const { return writeError_; }

private:
  bool AppendToPartFile(const xercesc::DOMElement* element);

  xercesc::DOMElement* root_ = nullptr;
  xercesc::DOMDocument* document_;
  xercesc::DOMElement* currentUnit_ = nullptr;
  int findingsLimit_ = -1;
  int nextPartNumber_ = 1;
  bool streaming_ = false;
  std::u16string logPath_;
  std::u16string partPath_;
  // Part files this sink has written to: the first write of a run truncates,
  // so results of an earlier run never mix into the new log.
  std::set<std::u16string> partFilesStarted_;
  std::u16string writeError_;
};

// The part-file path of a log path: "_files<n>" inserted before the last "."
// of the file name (appended when it has none, or only a leading one).
std::u16string ResultLogPartPath(std::u16string_view logPath, int partNumber);
