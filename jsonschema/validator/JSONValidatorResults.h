#pragma once
// The results of the JSON validators and of the JSON syntax check, and the
// syntax check itself: a parse with a validating sink that reports syntax
// errors, control characters inside strings and repeated member names.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/LValidateResults.h"
#include "foundation/LValidatorBase.h"
#include "json/JSONPointerImpl.h"

class LJSON_ANTLR_ImplBaseCallbacks;

// Findings held before further ones are refused.
inline constexpr uint32_t kMaxJSONSyntaxFindings = 50;

// A syntax error: adjacent unexpected characters on one line merge into one
// finding, whose last column grows with them.
class LJSONValidatorResult : public LValidateResult {
public:
  LJSONValidatorResult() = default;
  std::unique_ptr<LValidateResult> Clone() const override;
  // Plain text: the description and the pointers.
  std::u16string GetDisplayText() const;

  int32_t lastColumn = 0;

protected:
  LJSONValidatorResult(const LJSONValidatorResult&) = default;
};

class LJSONValidatorResults : public LValidateResults {
public:
  LJSONValidatorResults() = default;

  // An error "Unexpected character(s): " with `text` (a single control
  // character as its four-digit code); merged into the previous finding when
  // it continues it. Null when merged or refused.
  LJSONValidatorResult* AddParseError(std::u16string_view text, int32_t line, int32_t column);
  // A message or warning with a plain description (HTML-escaped here); null
  // when refused or the text is empty.
  LValidateResult* AddMessage(std::u16string_view text, int32_t line = 0, int32_t column = 0);
  LValidateResult* AddWarning(std::u16string_view text, int32_t line = 0, int32_t column = 0);

  bool overflow = false;  // a finding was refused because the list was full

private:
  LValidateResult* AddPlain(std::u16string_view text, int32_t kind, int32_t line, int32_t column);
};

// The sink of the syntax check.
class LJSON_ANTLR_InterfaceValidatorImpl : public LJSON_ANTLR_JSONPointerImpl {
public:
  LJSON_ANTLR_InterfaceValidatorImpl(LMemChunkBuffer* buffer, LJSONValidatorResults* results);

  void OnString(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnParserError(bool isExtraInput, const char16_t* text,
                     const LJSONParsePosition* pos) override;
  void OnLexerError(const char16_t* text, const LJSONParsePosition* pos) override;
  bool StopRequested() override;

  LJSONValidatorResults* results;  // not owned

private:
  void AddError(const char16_t* text, const LJSONParsePosition* pos, int64_t column);
  void ReportControlCharacters(const char16_t* text, const LJSONParsePosition* pos);
};

// Checks that the request's text (or the document open in the editor, or the
// file at its path) is well-formed JSON. `validator` lends its document
// loader; `callbacks` are told of the parse's progress. The caller owns the
// results.
std::unique_ptr<LJSONValidatorResults> CheckJSONWellFormed(
    LValidatorBase* validator, const LValidateRequest& request, bool checkDuplicateNames,
    LJSON_ANTLR_ImplBaseCallbacks* callbacks);
// The same check of a text the caller holds, without a copy of it; the
// results name `path`.
std::unique_ptr<LJSONValidatorResults> CheckJSONTextWellFormed(
    std::u16string_view text, const std::u16string& path, bool checkDuplicateNames,
    LJSON_ANTLR_ImplBaseCallbacks* callbacks);
