/*
 * Takes the document's path and one ReadXMLInfo pass, and from them sets the flags by which some
 * validators decide whether to run.
 */
#include "xml/validators/external/ExternalValidatorResults.h"

#include "foundation/LValidatorBase.h"
#include "xml/parsers/LXMLInfo.h"

void FillExternalValidatorResults(LValidateResults& results, const std::u16string& path) {
  results.path = path;
  LXMLInfo info;
  ReadXMLInfo(nullptr, path, info, nullptr, false);
  results.schemaDtdRef = info.HasSchemaReference();
  results.isSchema = IsSchemaFileExtension(path, info.declaresSchemaNamespace);
}
