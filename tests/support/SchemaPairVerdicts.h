#pragma once
// The verdicts of the tree walk (Quorri -v) and of the streaming run
// (Quorri -jsv) on one schema and instance, as the front door gives them.

#include <memory>
#include <string>
#include <string_view>

#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"

namespace testsupport {

struct LSchemaPairVerdicts {
  bool decided = false;  // both runs came to a verdict (no bound passed, a schema was built)
  bool treeValid = false;
  bool streamValid = false;
};

inline LSchemaPairVerdicts JudgeSchemaPair(std::string_view schemaText,
                                           std::string_view instanceText) {
  LSchemaPairVerdicts verdicts;
  LJSONValidationSetup setup;
  std::u16string error;
  std::shared_ptr<LJSONSchemaNode> schema =
      LoadJSONSchemaFromText(Utf8ToUtf16(schemaText), u"", setup.sets, error);
  if (!schema) return verdicts;
  setup.schema = schema;
  const std::u16string instance = Utf8ToUtf16(instanceText);
  LJSONSchemaValidatorDraft4 tree;
  const auto treeResults = ValidateJSONTree(tree, instance, setup);
  LJSONSchemaValidatorDraft4 streaming;
  const auto streamResults = ValidateJSONStream(streaming, instance, false, setup);
  if (!treeResults->done || !streamResults->done || tree.PassedEvaluationBound() ||
      streaming.PassedEvaluationBound())
    return verdicts;
  verdicts.decided = true;
  verdicts.treeValid = treeResults->valid;
  verdicts.streamValid = streamResults->valid;
  return verdicts;
}

}  // namespace testsupport
