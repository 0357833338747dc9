#pragma once
// LCSEHTMLValidator: hands a document to the CSE HTML Validator engine, a
// library of its vendor driven through numbered objects, options and values.
// The engine exists only for Windows, so no build binds it: without an
// engine Initialize answers false and Validate gives no results. The calls
// go through LCSEHTMLEngine, so the order and meaning of what the validator
// asks are the same for any engine that is bound.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LValidatorBase.h"

// The entry points of the engine library, as the validator uses them.
class LCSEHTMLEngine {
public:
  virtual ~LCSEHTMLEngine() = default;
  // A new object of `kind` (9 the validator, 2 a set of options); its handle, 0 on failure.
  virtual int CreateObject(int kind) = 0;
  virtual void ReleaseObject(int handle) = 0;
  virtual void Configure(int mode, int validator, int value) = 0;
  virtual void SetIntOption(int options, int code, int value) = 0;
  virtual void SetPairOption(int options, int code, int first, int second) = 0;
  virtual void SetTextOption(int options, int code, std::u16string_view value) = 0;
  // Validates with the options; the handle of the result.
  virtual int Validate(int mode, int validator, int options, int flags) = 0;
  // Value `code` of an object (for a message: of its 1-based `index`).
  virtual int GetInt(int handle, int code, int index) = 0;
  virtual std::u16string GetText(int handle, int code, int index) = 0;
  // The list of `name` in a result (lookup code 23000): its handle, below 0 when there is none.
  virtual int LookupList(int result, int code, std::u16string_view name) = 0;
};

class LCSEHTMLValidateResults : public LValidateResults {
public:
  LCSEHTMLValidateResults(LCSEHTMLEngine* engine, int resultHandle);
  // Releases the engine's result.
  ~LCSEHTMLValidateResults() override;

  std::vector<std::u16string> links;      // the links found in the document
  std::vector<std::u16string> linkTypes;  // their types, by the same index

private:
  LCSEHTMLEngine* engine_;  // lent
  int resultHandle_;
};

class LCSEHTMLValidator : public LValidatorBase {
public:
  // `engine` (lent; null when no engine library is bound).
  explicit LCSEHTMLValidator(LCSEHTMLEngine* engine = nullptr) : engine_(engine) {}
  // Releases the engine's validator.
  ~LCSEHTMLValidator() override;

  // Makes the engine's validator; true when the engine gave one.
  bool Initialize(LXMLCatalog* catalog, LDocumentLoader* loader, bool grammarCaching) override;
  // Null without an engine or an initialised validator.
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;

  // Handed to the engine as option 5004 when 0 or more.
  int engineOption = -1;

private:
  LCSEHTMLEngine* engine_;
  int validatorHandle_ = 0;
};
