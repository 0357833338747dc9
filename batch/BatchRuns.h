#pragma once
// The per-file run objects of the batch units: each is handed to the folder
// walker for one unit, handles every file it is offered and sends the file's
// results to the output sink. A file whose check or conversion gives no
// results is still accounted for: the sink gets a not-done record with the
// reason as its general text.

#include <cstdint>
#include <memory>
#include <string>

#include "batch/BatchUnitKinds.h"
#include "batch/LBatchSettings.h"
#include "foundation/FileWalker.h"
#include "foundation/LValidatorBase.h"
#include "foundation/LValidatorOutputBase.h"

class LXSLEngine;
class LXercesValidator;

// Where the converted or signed form of `file` goes: beside it when the
// unit has no output folder, else below the output folder at the place the
// file has below the unit's folder. `newName` is the new file name.
std::u16string BatchTargetPath(const LBatchUnit& unit, const std::u16string& outputFolder,
                               const std::u16string& file, const std::u16string& newName);

// What the runs share: the sink, the settings and the file counter.
class LBatchRunBase : public LFileWalkerCallBack {
public:
  LBatchRunBase(LValidatorOutputBase* output, const LBatchSettings* settings)
      : output_(output), settings_(settings) {}

  std::int32_t GetFileCount() const { return fileCount_; }
  // Logs the entry as skipped, with the reason.
  void OnSkipped(const std::u16string& path, const std::u16string& reason) override;

protected:
  // Stamps, sends (with the periodic Finish of the log) and counts. Paths
  // that keep bytes of a name that is not UTF-8 are shown with "\xHH".
  void Send(LValidateResults& results);
  // Counts a file whose results are not sent.
  void Skip() { ++fileCount_; }
  // Settings that ask for a test run: files are listed, not checked.
  bool RunAsTest() const { return settings_ && settings_->GetRunAsTest(); }
  // Sends a check's results of `path`, or a not-checked record when there are
  // none (then false: the walk stops). Results whose `passed` flag is set are
  // only counted unless the settings log valid files too.
  bool Report(const std::u16string& path, std::unique_ptr<LValidateResults> results,
              bool LValidateResults::*passed);
  // A not-done record of `path`, with `general` as its text (may be empty).
  static std::unique_ptr<LValidateResults> NotDone(const std::u16string& path,
                                                   std::u16string general);

  LValidatorOutputBase* output_;
  const LBatchSettings* settings_;
  std::int32_t fileCount_ = 0;
};

// Validation units: the validator the unit's kind names.
class LValidateBatchRun : public LBatchRunBase {
public:
  LValidateBatchRun(LValidatorBase* validator, LValidatorOutputBase* output,
                    const LBatchSettings* settings, const LValidationBatchUnit* unit)
      : LBatchRunBase(output, settings), validator_(validator), unit_(unit) {}
  bool OnFile(const std::u16string& path) override;
  // The XML Schema, DTD and JSON Schema validators read names byte for byte;
  // the others hand them to programs that would not.
  bool OpensAnyName() const override;
  std::u16string RawNameReason() const override;

private:
  LValidatorBase* validator_;
  const LValidationBatchUnit* unit_;
  // The first file that the unit's validator does not fit (a JSON file for
  // an XML validator, an XML file for the JSON Schema one) got a warning.
  bool mismatchNoted_ = false;
};

// Well-formed check units, over an XML Schema and DTD validator.
class LWellFormedBatchRun : public LBatchRunBase {
public:
  LWellFormedBatchRun(LXercesValidator* validator, LValidatorOutputBase* output,
                      const LBatchSettings* settings)
      : LBatchRunBase(output, settings), validator_(validator) {}
  bool OnFile(const std::u16string& path) override;
  bool OpensAnyName() const override { return true; }

private:
  LXercesValidator* validator_;
};

// JSON syntax units, over a plain JSON validator.
class LJSONSyntaxBatchRun : public LBatchRunBase {
public:
  LJSONSyntaxBatchRun(LValidatorBase* validator, LValidatorOutputBase* output,
                      const LBatchSettings* settings, const LJSONSyntaxBatchUnit* unit)
      : LBatchRunBase(output, settings), validator_(validator), unit_(unit) {}
  bool OnFile(const std::u16string& path) override;
  bool OpensAnyName() const override { return true; }

private:
  LValidatorBase* validator_;
  const LJSONSyntaxBatchUnit* unit_;
};

// XML to JSON units: one conversion task per file.
class LXML2JSONBatchRun : public LBatchRunBase {
public:
  LXML2JSONBatchRun(LValidatorOutputBase* output, const LBatchSettings* settings,
                    const LXML2JSONBatchUnit* unit, LXSLEngine* xslEngine)
      : LBatchRunBase(output, settings), unit_(unit), xslEngine_(xslEngine) {}
  bool OnFile(const std::u16string& path) override;
  // Not when a stylesheet reads the files first.
  bool OpensAnyName() const override;
  std::u16string RawNameReason() const override;

private:
  const LXML2JSONBatchUnit* unit_;
  LXSLEngine* xslEngine_;
};

// JSON to XML units: one conversion task per file.
class LJSON2XMLBatchRun : public LBatchRunBase {
public:
  LJSON2XMLBatchRun(LValidatorOutputBase* output, const LBatchSettings* settings,
                    const LJSON2XMLBatchUnit* unit)
      : LBatchRunBase(output, settings), unit_(unit) {}
  bool OnFile(const std::u16string& path) override;
  bool OpensAnyName() const override { return true; }

private:
  const LJSON2XMLBatchUnit* unit_;
};

// Signing units: the unit's signing task signs every file into its target
// path (the task's output postfix before the file's extension).
class LDSIGSignBatchRun : public LBatchRunBase {
public:
  LDSIGSignBatchRun(LValidatorOutputBase* output, const LBatchSettings* settings,
                    const LDSIGSignBatchUnit* unit)
      : LBatchRunBase(output, settings), unit_(unit) {}
  bool OnFile(const std::u16string& path) override;
  bool OpensAnyName() const override { return true; }

private:
  const LDSIGSignBatchUnit* unit_;
};

// Verification units: the unit's verification task checks every file.
class LDSIGVerifyBatchRun : public LBatchRunBase {
public:
  LDSIGVerifyBatchRun(LValidatorOutputBase* output, const LBatchSettings* settings,
                      const LDSIGVerifyBatchUnit* unit)
      : LBatchRunBase(output, settings), unit_(unit) {}
  bool OnFile(const std::u16string& path) override;
  bool OpensAnyName() const override { return true; }

private:
  const LDSIGVerifyBatchUnit* unit_;
};
