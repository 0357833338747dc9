#pragma once
// LBatchSettings: the whole description of one batch, as kept in the batch
// settings file that the windowed program writes and the console program
// runs: the ordered units, the log document, one optional task that runs
// after the units, and the options.
//
//   <batch_settings><batch_units>
//     <log_document path="log.xml" format="xml"><task .../></log_document>
//     <options close_logdoc="false" ... timeout="-1" error_limit="10"/>
//     <batch_unit type="validation" ...>...</batch_unit>
//   </batch_units></batch_settings>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>

#include "batch/LBatchUnit.h"
#include "tasks/LTaskElement.h"

// Log formats of the batch log.
enum : std::int32_t {
  kLogFormatXML = 0,
  kLogFormatJUnit = 1,
  kLogFormatMarkdown = 2,
};

// "junit" or "junitxml" 1, "markdown" or "md" 2 (any letter case); 0 for
// anything else, empty and null included.
std::int32_t LogFormatFromName(const char16_t* name);
// 1 "junit", 2 "markdown", anything else "xml".
std::u16string LogFormatToName(std::int32_t format);

class LBatchSettings {
public:
  LBatchSettings() = default;
  LBatchSettings(const LBatchSettings&) = delete;
  LBatchSettings& operator=(const LBatchSettings&) = delete;
  virtual ~LBatchSettings() = default;

  // Reads a parsed settings document: the units of every `batch_units`
  // element below the root replace the current units; options absent from
  // the file keep their values. False for no document, no root or no
  // `batch_units` element.
  bool ReadXML(const xercesc::DOMDocument* document);
  // Parses the file without fetching or opening anything it names; false
  // for a missing or unreadable file and for one that is not well-formed
  // XML (a truncated file runs no part of its batch), with `reason` (when
  // given) naming the path and why: the system's reason, the first error's
  // line, column and text, or that there is no batch_units element.
  bool LoadFromFile(std::u16string_view path, std::u16string* reason = nullptr);
  // A new document with the settings (the caller releases it); null when
  // none can be made.
  xercesc::DOMDocument* BuildDocument() const;
  // Writes the settings file through a replacement file: a failed save
  // leaves the previous file as it was. False with
  // "Error: Unable to write settings XML file to %s\n" in `errorText`.
  bool SaveToFile(std::u16string_view path, std::u16string& errorText) const;

  // Appends `unit` and owns it; null is ignored.
  void AddBatchUnit(std::unique_ptr<LBatchUnit> unit);
  // Empties the list, deleting the units.
  void ClearBatchUnits() { units_.clear(); }
  // Empties the list, handing the units to the caller.
  std::vector<std::unique_ptr<LBatchUnit>> TakeBatchUnits() {
    std::vector<std::unique_ptr<LBatchUnit>> units;
    units.swap(units_);
    return units;
  }
  const std::vector<std::unique_ptr<LBatchUnit>>& GetBatchUnits() const { return units_; }
  // Replaces (and deletes) the current task.
  void SetTask(std::unique_ptr<LTaskElement> task) {
    task_ = std::move(task);
    hasUnknownTask_ = false;
    unknownTaskType_.clear();
  }
  LTaskElement* GetTask() const { return task_.get(); }
  // True when the last task element read named no task class, with its
  // `type` (possibly empty); a run of such settings fails instead of
  // running the batch as if it had no task.
  bool HasUnknownTask() const { return hasUnknownTask_; }
  const std::u16string& GetUnknownTaskType() const { return unknownTaskType_; }

  std::u16string GetLogPath() const { return logPath_; }
  void SetLogPath(std::u16string path) { logPath_ = std::move(path); }
  std::int32_t GetLogFormat() const { return logFormat_; }
  void SetLogFormat(std::int32_t format) { logFormat_ = format; }
  bool GetSaveLogDocument() const { return saveLogDocument_; }
  void SetSaveLogDocument(bool on) { saveLogDocument_ = on; }
  bool GetCloseLogDocument() const { return closeLogDocument_; }
  void SetCloseLogDocument(bool on) { closeLogDocument_ = on; }
  bool GetCloseXMLSpy() const { return closeXMLSpy_; }
  void SetCloseXMLSpy(bool on) { closeXMLSpy_ = on; }
  bool GetLogValid() const { return logValid_; }
  void SetLogValid(bool on) { logValid_ = on; }
  std::int32_t GetTimeout() const { return timeout_; }
  void SetTimeout(std::int32_t ms) { timeout_ = ms; }
  std::int32_t GetErrorLimit() const { return errorLimit_; }
  void SetErrorLimit(std::int32_t limit) { errorLimit_ = limit; }
  bool GetOmitTime() const { return omitTime_; }
  void SetOmitTime(bool on) { omitTime_ = on; }
  bool GetUseXMLDateFormat() const { return useXMLDateFormat_; }
  void SetUseXMLDateFormat(bool on) { useXMLDateFormat_ = on; }
  bool GetOmitResults() const { return omitResults_; }
  void SetOmitResults(bool on) { omitResults_ = on; }
  bool GetLogUseXInclude() const { return logUseXInclude_; }
  void SetLogUseXInclude(bool on) { logUseXInclude_ = on; }
  bool GetRunAsTest() const { return runAsTest_; }
  void SetRunAsTest(bool on) { runAsTest_ = on; }
  bool GetCacheGrammars() const { return cacheGrammars_; }
  void SetCacheGrammars(bool on) { cacheGrammars_ = on; }
  bool GetNotifyFinish() const { return notifyFinish_; }
  void SetNotifyFinish(bool on) { notifyFinish_ = on; }

private:
  void ReadBatchUnits(const xercesc::DOMElement* batchUnits);

  std::u16string logPath_;
  std::int32_t logFormat_ = kLogFormatXML;
  bool saveLogDocument_ = true;
  bool closeLogDocument_ = false;
  bool closeXMLSpy_ = false;  // read, never written
  bool logValid_ = true;      // log the files that passed
  std::int32_t timeout_ = -1;
  std::int32_t errorLimit_ = -1;  // negative: none
  std::vector<std::unique_ptr<LBatchUnit>> units_;
  bool omitTime_ = false;
  bool useXMLDateFormat_ = false;
  bool omitResults_ = false;
  bool logUseXInclude_ = false;
  bool runAsTest_ = false;
  std::unique_ptr<LTaskElement> task_;
  bool hasUnknownTask_ = false;
  std::u16string unknownTaskType_;
  bool cacheGrammars_ = false;
  bool notifyFinish_ = false;
};
