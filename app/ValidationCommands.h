#pragma once
// The rules of the checking commands on the active document, apart from the
// windows: when "Check if JSON well-formed" (F10) and "Validate JSON" (F11)
// are enabled, and which check of the document each one runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LValidateResults;

class LQuorriDocument;
class LXMLCatalog;

// F10: with an active document.
bool IsCheckWellFormedEnabled(const LQuorriDocument* active);
// F11: for an active JSON or XML document whose view is not the large-file view.
bool IsValidateEnabled(const LQuorriDocument* active);
// "Validate file(s) with schema": for an active XML document whose view is
// not the large-file view.
bool IsValidateWithSchemaEnabled(const LQuorriDocument* active);

// The recent schema list after a validation with `schemaPath`: the path
// goes to the front when it reads as XML and no entry names it yet; the
// list keeps its first kValidationSchemaHistoryLength entries.
inline constexpr std::size_t kValidationSchemaHistoryLength = 20;
void KeepValidationSchemaInHistory(const std::u16string& schemaPath,
                                   std::vector<std::u16string>& history);

// Runs the check of the command on the document: for JSON the well-formed
// check or the validation against its schema, for XML the well-formed check
// or the validation against the schema it references. The document keeps
// the results (an interactive JSON validation delivers them later).
void RunDocumentCheck(LQuorriDocument& document, bool validate, LXMLCatalog* catalog);

// A selection of the frozen `results` (which it holds) showing, in order,
// only the findings made by the validation steps up to `stepLimit` (a
// debugging run's chosen step), with their error count; nothing is copied.
std::shared_ptr<const LValidateResults> FindingsUpToValidationStep(
    std::shared_ptr<const LValidateResults> results, std::uint64_t stepLimit);
