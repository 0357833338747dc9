#pragma once
// The XML checks of a document's text as the editor holds it, unsaved: the
// well-formedness check and the validation against the schema or DTD the
// text references, a schema the user chose, or (for a Schematron schema) the
// application's built-in grammars. The text is read from memory under the
// document's path, or its display name when it has no path, so that relative
// references resolve from the document's folder and findings name it.
// Synchronous; nothing is shown here.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/LValidateResults.h"

class LDocumentLoader;
class LXMLCatalog;
class LXercesValidator;

// The document a check reads.
struct LXMLTextCheckInput {
  std::u16string_view text;
  std::u16string name;                // the document path, or its display name
  std::uint32_t resultLimit = 100;    // findings kept at most; 0: no limit
  LDocumentLoader* loader = nullptr;  // lent: open documents, then files
};

// Well-formedness only: nothing the text names is read. Null when the XML
// library could not make a parser.
std::unique_ptr<LValidateResults> CheckXMLTextWellFormed(const LXMLTextCheckInput& input);

// Validation with a fresh validator over the text: against `schemaPath` when
// it is not empty, else against what the text references (through `catalog`
// when it has entries). Null when the validator could not be made.
std::unique_ptr<LValidateResults> ValidateXMLText(const LXMLTextCheckInput& input,
                                                  LXMLCatalog* catalog,
                                                  std::u16string_view schemaPath);

// Validation of a Schematron schema by the application's validator with its
// preloaded grammars, which reads the text for this call only; a chosen
// schema is never used for it.
std::unique_ptr<LValidateResults> ValidateSchematronText(const LXMLTextCheckInput& input,
                                                         LXercesValidator& builtInValidator);

class LQuorriDocument;

// The text view's two XML checks of the document's current `text`, named by
// the document's path (or display name), with the document's loader and the
// limit "MaxCountParserResults". Null without an application (the document
// has no validation services). A Schematron document is validated by the
// application's schema validator; the schema path is not used for it.
std::unique_ptr<LValidateResults> CheckTextViewWellFormed(LQuorriDocument& document,
                                                          std::u16string_view text);
std::unique_ptr<LValidateResults> ValidateTextViewWithSchema(LQuorriDocument& document,
                                                             std::u16string_view text,
                                                             LXMLCatalog* catalog,
                                                             std::u16string_view schemaPath);
