#pragma once
// The result log: finished result sets written as XML. The console's batch
// mode writes one "log" document with a "batch_unit" element per unit and a
// "file" element per checked document; the editor builds "file" elements for
// its report document. The sink's document holds only the log's frame (the
// root and each unit's element with its "folder" and "xmlspyproject"
// elements): every "file" and "error" element becomes text at once, the text
// that serializing the whole document would give for it, and is kept as
// that text. In streaming mode that text goes to a part file of its unit
// instead; the part file holds the unit's elements under a "files" root, and
// the unit's "xi:include" names it.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "batch/ResultLogXML.h"
#include "foundation/LValidatorOutputBase.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"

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

  bool OutputResults(const LValidateResults& results) override;
  bool OutputMessage(const std::u16string& text) override;
  bool BeginBatchUnit(const LBatchUnit& unit) override;
  // Writes the whole log to `logPath` (replacing the file in one step), with
  // an empty "file" element closing the current unit (see LogText). False,
  // with the reason in GetWriteError(), when the log was not written.
  bool Finish(const std::u16string& logPath) override;
  // Finish while the batch goes on, but at most once per progress period
  // (the first call always writes): each write replaces the whole file and
  // flushes it to disk, so an interrupted run leaves the last complete log,
  // at most a period old, and a long batch spends its time on its files.
  bool WriteProgress(const std::u16string& logPath) override;
  void SetProgressPeriod(std::chrono::milliseconds period) { progressPeriod_ = period; }

  // The text Finish writes, joined from the kept texts: byte for byte what
  // serializing the document would give if it held every element written so
  // far. False when an element could not be serialized, or the root
  // element declares namespaces (its pieces are serialized outside it).
  bool LogText(std::string& text);

  const std::u16string& GetPartPath() const { return partPath_; }
  // Why the last write failed; empty when the last write succeeded.
  const std::u16string& GetWriteError() const { return writeError_; }

private:
  LResultLogFileStyle FileStyle() const;
  // Keeps the text of `element`, a child of the current unit, or writes it
  // to the part file when streaming; releases the element. False for null.
  bool KeepElement(xercesc::DOMElement* element);
  // Writes the text of one element (at level 1) to the part file.
  bool WritePartText(std::string text);
  // Moves the current unit's text, closed, to the kept units.
  void CloseUnit();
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

  // The kept log: the text of the finished units (level 1), the current
  // unit's start tag, and the text of its children so far (level 2) with
  // the pretty printer's state after them.
  std::string keptUnits_;
  std::string unitStart_;
  std::string unitChildren_;
  LPrettyPrintState unitState_;
  // An element whose text could not be serialized: the log is incomplete.
  bool pieceFailed_ = false;
};

// The part-file path of a log path: "_files<n>" inserted before the last "."
// of the file name (appended when it has none, or only a leading one).
std::u16string ResultLogPartPath(std::u16string_view logPath, int partNumber);
