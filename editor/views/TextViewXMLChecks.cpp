/*
 * Turns a document and its unsaved text into a validator request and returns the findings. The two
 * entry points for the text view gather name, limit and loader from the document, then pass them
 * to the checks that work without a document. Ordinary XML gets a new validator for each run,
 * while Schematron text goes to the shared one of the validation services. A null result means
 * that the check could not run, which differs from a result without findings.
 */
#include "editor/views/TextViewXMLChecks.h"

#include "editor/document/DocumentValidationServices.h"
#include "editor/document/LQuorriDocument.h"
#include "foundation/LAppOptions.h"
#include "foundation/LStringInputSource.h"
#include "xml/validators/LXercesValidator.h"

namespace {

LValidateRequest RequestFor(const LXMLTextCheckInput& input) {
  LValidateRequest request;
  request.path = input.name;
  request.maximumFindings = static_cast<std::int32_t>(input.resultLimit);
  return request;
}

}  // namespace

std::unique_ptr<LValidateResults> CheckXMLTextWellFormed(const LXMLTextCheckInput& input) {
  // The validator keeps a pointer to this source, so the source is declared first and thus
  // destroyed last.
  LStringInputSource source(input.text);
  source.SetSystemId(input.name);
  LXercesValidator validator(&source);
  validator.SetSAXMode(true);
  if (!validator.Initialize(nullptr, input.loader, false)) return nullptr;
  return validator.CheckWellFormed(RequestFor(input));
}

// Differs from the well-formedness check in passing the catalog to Initialize and the schema path
// in the request.
std::unique_ptr<LValidateResults> ValidateXMLText(const LXMLTextCheckInput& input,
                                                  LXMLCatalog* catalog,
                                                  std::u16string_view schemaPath) {
  LStringInputSource source(input.text);
  source.SetSystemId(input.name);
  LXercesValidator validator(&source);
  validator.SetSAXMode(true);
  if (!validator.Initialize(catalog, input.loader, false)) return nullptr;
  LValidateRequest request = RequestFor(input);
  request.externalSchema = schemaPath;
  return validator.Validate(request);
}

std::unique_ptr<LValidateResults> ValidateSchematronText(const LXMLTextCheckInput& input,
                                                         LXercesValidator& builtInValidator) {
  // The application's validator has no text of its own: the request lends it
  // the text for this run only.
  const std::u16string text(input.text);
  LValidateRequest request = RequestFor(input);
  request.text = &text;
  request.reuseCachedGrammars = true;
  return builtInValidator.Validate(request);
}

namespace {

// The input only views `text`; the caller has to keep it alive until the check is over.
LXMLTextCheckInput InputOf(const LQuorriDocument& document, std::u16string_view text) {
  LXMLTextCheckInput input;
  input.text = text;
  input.name = document.Path().empty() ? document.DisplayName() : document.Path();
  input.resultLimit = document.Settings().MaxCountParserResults;
  input.loader = document.Loader();
  return input;
}

}  // namespace

std::unique_ptr<LValidateResults> CheckTextViewWellFormed(LQuorriDocument& document,
                                                          std::u16string_view text) {
  if (!document.ValidationServices()) return nullptr;
  return CheckXMLTextWellFormed(InputOf(document, text));
}

std::unique_ptr<LValidateResults> ValidateTextViewWithSchema(LQuorriDocument& document,
                                                             std::u16string_view text,
                                                             LXMLCatalog* catalog,
                                                             std::u16string_view schemaPath) {
  LDocumentValidationServices* services = document.ValidationServices();
  if (!services) return nullptr;
  // This branch comes first, so for Schematron both `catalog` and `schemaPath` go unused.
  if (document.DocType() == kDocTypeSchematron) {
    LXercesValidator* builtIn = services->SchemaValidator();
    return builtIn ? ValidateSchematronText(InputOf(document, text), *builtIn) : nullptr;
  }
  return ValidateXMLText(InputOf(document, text), catalog, schemaPath);
}
