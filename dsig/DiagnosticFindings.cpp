/*
 * Builds findings and places them in a result list that the caller may leave out: without one,
 * both entry points do nothing. Ordinary findings go to the end, while the outcome of a
 * verification goes to the front.
 */
#include "dsig/DiagnosticFindings.h"

#include <memory>

namespace {

std::unique_ptr<LValidateResult> MakeFinding(int kind, std::u16string_view text,
                                             std::u16string_view xpath) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->SetDescription(text);
  finding->xpath = xpath;
  return finding;
}

}  // namespace

void AppendDiagnosticFinding(LValidateResults* results, int kind, std::u16string_view text,
                             std::u16string_view xpath) {
  if (!results) return;
  results->AddFinding(MakeFinding(kind, text, xpath));
}

void InsertVerificationOutcome(LValidateResults* results, bool valid, std::u16string_view text,
                               std::u16string_view xpath) {
  if (!results) return;
  const int kind = valid ? kValidateResultMessage : kValidateResultError;
  // This goes straight into the vector instead of through AddFinding, so an error has to be
  // counted separately below.
  results->findings.insert(results->findings.begin(), MakeFinding(kind, text, xpath));
  if (!valid) results->IncrementErrorCount();
}

std::u16string LibraryStringText(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}
