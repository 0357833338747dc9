/*
 * Collects the outcome of a run and words its status line. Findings enter through Add, which
 * either keeps them or passes them to the sink; AddFinding and AppendFrom build on it. Errors are
 * counted apart from that: Add and AppendFrom leave the count alone, and AddFinding raises it.
 */
#include "foundation/LValidateResults.h"

#include <utility>

#include "foundation/LValidateFindingSink.h"

// The shared_from_this base starts afresh, because shared ownership belongs to the object and not
// to its contents. The source lines are copied here since CopyFieldsFrom leaves them out.
LValidateResults::LValidateResults(const LValidateResults& other)
    : std::enable_shared_from_this<LValidateResults>(), sourceLines(other.sourceLines) {
  CopyFieldsFrom(other);
}

// The sink and its count of streamed findings are not carried over either.
void LValidateResults::CopyFieldsFrom(const LValidateResults& other) {
  schemaDtdRef = other.schemaDtdRef;
  externalSchema = other.externalSchema;
  schemaPath = other.schemaPath;
  isSchema = other.isSchema;
  ruleBased = other.ruleBased;
  wellFormedMode = other.wellFormedMode;
  done = other.done;
  noSummary = other.noSummary;
  couldNotRun = other.couldNotRun;
  wellFormed = other.wellFormed;
  valid = other.valid;
  path = other.path;
  time = other.time;
  general = other.general;
  summary = other.summary;
  validatorOutput = other.validatorOutput;
  runNumber = other.runNumber;
  status = other.status;
  errorCount = other.errorCount;
}

LValidateResultRef LValidateResults::GetAt(std::uint32_t index) const {
  if (index >= findings.size()) return {};
  // The handle points at the finding itself, so it survives a regrowth of the vector by later
  // additions.
  return LValidateResultRef::Lent(findings[index].get());
}

void LValidateResults::Add(std::unique_ptr<LValidateResult> finding) {
  if (!finding) return;
  if (!findingSink) {
    findings.push_back(std::move(finding));
    return;
  }
  LValidateResultList handedOn;
  handedOn.push_back(std::move(finding));
  // Counted first, so the sink sees a number that includes this finding. Whatever it leaves in the
  // list is deleted on return.
  ++streamedFindings;
  findingSink->OnStreamFindings(handedOn);
}

void LValidateResults::AddFinding(std::unique_ptr<LValidateResult> finding) {
  if (!finding) return;
  // Read before the move, which leaves `finding` null.
  bool isError = finding->kind == kValidateResultError;
  Add(std::move(finding));
  if (isError) IncrementErrorCount();
}

void LValidateResults::ResetState() {
  wellFormed = false;
  valid = false;
  schemaDtdRef = false;
  externalSchema = false;
  isSchema = false;
  ruleBased = false;
  wellFormedMode = false;
  done = false;
  noSummary = false;
  couldNotRun = false;
  errorCount = 0;
  general.clear();
  summary.clear();
  validatorOutput.clear();
  runNumber = 0;
}

void LValidateResults::DeleteAll() {
  sourceLines.clear();
  findings.clear();
  streamedFindings = 0;
}

void LValidateResults::Reset() {
  ResetState();
  DeleteAll();
}

void LValidateResults::CopySourceLines(const LSourceLineMap& other) {
  if (&other == &sourceLines) return;
  sourceLines = other;
}

void LValidateResults::TakeContents(LValidateResultList& outFindings, LSourceLineMap& outLines) {
  outFindings = std::move(findings);
  outLines = std::move(sourceLines);
  // A moved-from container is valid but its contents are unspecified, so clearing makes both
  // surely empty.
  findings.clear();
  sourceLines.clear();
}

void LValidateResults::AppendFrom(LValidateResults& other) {
  // Appending a set to itself would lose its source lines.
  if (&other == this) return;
  LValidateResultList taken;
  LSourceLineMap dropped;
  other.TakeContents(taken, dropped);
  for (auto& finding : taken) Add(std::move(finding));
}

std::u16string& LValidateResults::GetStatusMessage(std::u16string& out) const {
  out = path;
  if (status == kValidateStatusValidation) {
    if (!general.empty()) {
      out += u": ";
      out += general;
    } else if (wellFormedMode) {
      if (!done) out += u": The well-formed check didn't start";
    } else if (!done) {
      // A general message takes precedence over this note. For path a.xml the result is "a.xml:
      // The validation didn't start".
      out += u": The validation didn't start";
    } else if (!valid && !schemaDtdRef && !isSchema && !externalSchema && !ruleBased) {
      out += u": Unable to locate a schema or DTD reference";
    }
  } else if (status == kValidateStatusSignatureVerification) {
    if (!general.empty()) {
      out += u": ";
      out += general;
    }
  }
  return out;
}

void RemoveResultAt(LValidateResultList& list, std::size_t index) {
  // Later findings move down by one, so several indexes have to be removed from the highest to the
  // lowest.
  if (index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}
