/*
 * Turns syntax errors, messages and warnings into findings with HTML-escaped descriptions. Both
 * ways in, AddParseError and AddPlain, test the same limit first and set overflow when they
 * refuse. The syntax check's sink reads that flag to end the parse. A null return means that no
 * new finding was made, so callers test it before filling in more.
 */
#include "jsonschema/validator/JSONValidatorResults.h"

#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"

std::unique_ptr<LValidateResult> LJSONValidatorResult::Clone() const {
  // The copy constructor is protected, so std::make_unique could not call it; a member can.
  return std::unique_ptr<LValidateResult>(new LJSONValidatorResult(*this));
}

std::u16string LJSONValidatorResult::GetDisplayText() const {
  std::u16string text = description;
  if (!jsonpointerInstance.empty()) text += u"\nPosition: " + jsonpointerInstance;
  if (!jsonpointerSchema.empty()) text += u"\nAt schema position: " + jsonpointerSchema;
  return text;
}

LJSONValidatorResult* LJSONValidatorResults::AddParseError(std::u16string_view text, int32_t line,
                                                           int32_t column) {
  // Tested before merging, so a full list also refuses a character that would only have extended
  // the last finding.
  if (GetCount() > kMaxJSONSyntaxFindings) {
    overflow = true;
    return nullptr;
  }
  if (!findings.empty()) {
    // AddPlain stores the base type, so the cast gives null after a message or warning and the
    // next error starts a finding of its own.
    auto* last = dynamic_cast<LJSONValidatorResult*>(findings.back().get());
    if (last && last->kind == kValidateResultError && last->line == static_cast<uint32_t>(line)) {
      // Errors at columns 5, 6 and 7 of one line become one finding with column 5 and lastColumn
      // 7.
      if (column == last->lastColumn + 1) {
        last->description += EscapeHTMLText(text);
        ++last->lastColumn;
        return nullptr;
      }
      if (column == last->lastColumn) return nullptr;
    }
  }
  auto finding = std::make_unique<LJSONValidatorResult>();
  std::u16string shown(text);
  // The code is decimal: a tab is shown as 0009, the character 31 as 0031.
  if (text.size() == 1 && text[0] <= 31) shown = FormatText(u"%0.4d", static_cast<int>(text[0]));
  finding->description = u"Unexpected character(s): " + EscapeHTMLText(shown);
  finding->kind = kValidateResultError;
  finding->line = static_cast<uint32_t>(line);
  finding->column = static_cast<uint32_t>(column);
  finding->lastColumn = column;
  LJSONValidatorResult* stored = finding.get();
  AddFinding(std::move(finding));
  return stored;
}

LValidateResult* LJSONValidatorResults::AddPlain(std::u16string_view text, int32_t kind,
                                                 int32_t line, int32_t column) {
  if (GetCount() > kMaxJSONSyntaxFindings) {
    overflow = true;
    return nullptr;
  }
  if (text.empty()) return nullptr;
  auto finding = std::make_unique<LValidateResult>();
  finding->description = EscapeHTMLText(text);
  finding->kind = kind;
  finding->line = static_cast<uint32_t>(line);
  finding->column = static_cast<uint32_t>(column);
  LValidateResult* stored = finding.get();
  AddFinding(std::move(finding));
  return stored;
}

LValidateResult* LJSONValidatorResults::AddMessage(std::u16string_view text, int32_t line,
                                                   int32_t column) {
  return AddPlain(text, kValidateResultMessage, line, column);
}

LValidateResult* LJSONValidatorResults::AddWarning(std::u16string_view text, int32_t line,
                                                   int32_t column) {
  return AddPlain(text, kValidateResultWarning, line, column);
}
