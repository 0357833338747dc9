#pragma once
// The rules of the checking commands on the active document, apart from the
// windows: when "Check if JSON well-formed" (F10) and "Validate JSON" (F11)
// are enabled, and which check of the document each one runs.

class LQuorriDocument;
class LXMLCatalog;

// F10: with an active document.
bool IsCheckWellFormedEnabled(const LQuorriDocument* active);
// F11: for an active JSON or XML document whose view is not the large-file view.
bool IsValidateEnabled(const LQuorriDocument* active);

// Runs the check of the command on the document: for JSON the well-formed
// check or the validation against its schema, for XML the well-formed check
// or the validation against the schema it references. The document keeps
// the results (an interactive JSON validation delivers them later).
void RunDocumentCheck(LQuorriDocument& document, bool validate, LXMLCatalog* catalog);
