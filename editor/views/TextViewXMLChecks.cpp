#include "editor/views/TextViewXMLChecks.h"

#include "foundation/LStringInputSource.h"
#include "xml/validators/LXercesValidator.h"

namespace {

LValidateRequest RequestFor(const LXMLTextCheckInput& input) {
  LValidateRequest request;
  request.path = input.name;
  request.option = static_cast<std::int32_t>(input.resultLimit);
  return request;
}

}  // namespace

std::unique_ptr<LValidateResults> CheckXMLTextWellFormed(const LXMLTextCheckInput& input) {
  LStringInputSource source(input.text);
  source.SetSystemId(input.name);
  LXercesValidator validator(&source);
  validator.SetSAXMode(true);
  if (!validator.Initialize(nullptr, input.loader, false)) return nullptr;
  return validator.CheckWellFormed(RequestFor(input));
}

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
  request.flag1 = true;
  return builtInValidator.Validate(request);
}
