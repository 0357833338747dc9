/*
 * Runs the well-formedness check over a text and turns its first finding of kind error into one
 * plain line. The file variant loads the text and hands it on, so both give the same wording.
 */
#include "console/JSONSyntaxError.h"

#include "console/ConsoleDocumentLoader.h"
#include "foundation/LValidateResults.h"
#include "foundation/PlainText.h"
#include "foundation/TextFormat.h"
#include "jsonschema/validator/JSONValidatorResults.h"

std::u16string FirstJSONSyntaxError(std::u16string_view text) {
  const std::unique_ptr<LJSONValidatorResults> results =
      CheckJSONTextWellFormed(text, u"", false, nullptr);
  if (!results) return {};
  for (std::uint32_t i = 0; i < results->GetCount(); ++i) {
    const LValidateResultRef finding = results->GetAt(i);
    // Findings of other kinds are passed over, so a warning ahead of the error does not hide it.
    if (!finding || finding->kind != kValidateResultError) continue;
    return FormatText(u"Line %d, Col %d: %s", finding->line, finding->column,
                      HTMLToPlainText(finding->description));
  }
  return {};
}

std::u16string FirstJSONSyntaxErrorOfFile(const std::u16string& path) {
  std::u16string text;
  std::u16string error;
  if (!LoadConsoleDocumentText(path, text, error)) return {};
  return FirstJSONSyntaxError(text);
}
