#pragma once
// The result log: finished result sets written as XML. The console's batch
// mode builds one "log" document with a "batch_unit" element per unit and a
// "file" element per checked document; the editor builds "file" elements for
// its report document. In streaming mode every "file" and "error" element is
// written to a part file of its unit at once instead of being kept; the part
// file holds them under a "files" root, and the unit's "xi:include" names it.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "batch/ResultLogXML.h"
#include "foundation/LValidatorOutputBase.h"

class LXercesValidatorOutput : public LValidatorOutputBase {
public:
  // `document` creates every node and stays the caller's.
  explicit LXercesValidatorOutput(xercesc::DOMDocument* document) : document_(document) {}

  void SetRootElement(xercesc::DOMElement* element);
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
  // Writes the whole document to `logPath` (replacing the file in one step),
  // with an empty "file" element closing the current unit. The batch run
  // writes the log out while it grows (WriteProgress), so the text of what
  // earlier calls wrote is kept and only what was added since is serialized
  // (see LogText). False, with the reason in GetWriteError(), when the log
  // was not written.
  bool Finish(const std::u16string& logPath) override;
  // Finish while the batch goes on, but at most once per progress period
  // (the first call always writes): each write replaces the whole file and
  // flushes it to disk, so an interrupted run leaves the last complete log,
  // at most a period old, and a long batch spends its time on its files.
  bool WriteProgress(const std::u16string& logPath) override;
  void SetProgressPeriod(std::chrono::milliseconds period) { progressPeriod_ = period; }

  // The text Finish writes: the document serialized, from the kept texts of
  // finished units and of the current unit's earlier children where the
  // document allows it (byte for byte what serializing it whole gives).
  bool LogText(std::string& text);

  const std::u16string& GetPartPath() const { return partPath_; }
  // Why the last write failed; empty when the last write succeeded.
  const std::u16string& GetWriteError() const { return writeError_; }

private:
  LResultLogFileStyle FileStyle() const;
  bool AppendToPartFile(const xercesc::DOMElement* element);
  // Writes the text of one element (at level 1) to the part file.
  bool WritePartText(std::string text);
  // The document's text from the kept pieces; false when its shape does not
  // allow joining them (the caller serializes it whole then).
  bool JoinLogText(std::string& text);
  // The text of `element` shallow-copied with one placeholder child, in the
  // document (`level` 0 for the root, by replacing it for the call) or at
  // `level`: split into what comes before and after the placeholder line.
  bool SplitAroundPlaceholder(xercesc::DOMElement* element, int level, std::string& before,
                              std::string& after);

  xercesc::DOMElement* root_ = nullptr;
  xercesc::DOMDocument* document_;
  xercesc::DOMElement* currentUnit_ = nullptr;
  int findingsLimit_ = -1;
  int nextPartNumber_ = 1;
  bool streaming_ = false;
  std::u16string logPath_;
  std::u16string partPath_;
  // Part files this sink has written to, with the offset of each one's
  // closing tag: the first write of a run truncates, so results of an
  // earlier run never mix into the new log.
  std::map<std::u16string, long> partTails_;
  std::u16string writeError_;
  std::chrono::milliseconds progressPeriod_{1000};
  std::optional<std::chrono::steady_clock::time_point> lastProgressWrite_;

  // What earlier calls of LogText serialized: the root's children up to
  // `keptUnitsEnd_` (level 1), and the children of `keptUnit_` up to
  // `keptChildrenEnd_` (level 2). Elements are only ever appended, so a kept
  // text stays right.
  const xercesc::DOMNode* keptUnitsEnd_ = nullptr;
  std::string keptUnits_;
  const xercesc::DOMElement* keptUnit_ = nullptr;
  const xercesc::DOMNode* keptChildrenEnd_ = nullptr;
  std::string keptChildren_;
  // The text of each "file" element appended since, written directly when
  // it was plain (AppendPlainResultLogFileText); taken instead of
  // serializing the element when it is kept.
  std::unordered_map<const xercesc::DOMNode*, std::string> plainTexts_;
};

// The part-file path of a log path: "_files<n>" inserted before the last "."
// of the file name (appended when it has none, or only a leading one).
std::u16string ResultLogPartPath(std::u16string_view logPath, int partNumber);
