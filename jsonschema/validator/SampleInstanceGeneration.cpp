/*
 * Grows a document out of the validator's own complaints. GenerateSampleInstance keeps one
 * validator and one set of loaded documents for all passes; each pass fills a fix list, and only
 * after validation has ended does ApplyFix change the tree. ApplyFix parses each operation text,
 * patches the document with it and may exchange the root, so the owning pointer travels by
 * reference and the next pass reads it anew.
 */
#include "jsonschema/validator/SampleInstanceGeneration.h"

#include <chrono>

#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

namespace {

// Applies the operations of `fix` in order; true when at least one applied.
bool ApplyFix(const LValidationFixOperation& fix, std::unique_ptr<LJSONNode>& document) {
  bool applied = false;
  for (const std::u16string& text : fix.operations) {
    bool wellFormed = false;
    std::unique_ptr<LJSONNodeDoc> operation =
        ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
    // A usable text holds exactly one top-level value, the patch itself.
    if (!operation || !wellFormed || operation->GetChildCount() != 1) continue;
    LJSONNode* root = document.get();
    int code = 0;
    std::u16string message;
    if (ApplyJSONPatch(operation->GetChild(0), root, code, message)) applied = true;
    // Operations on a document node change what lies below it; should one
    // ever replace the root itself, the document is what the patch left.
    if (root != document.get()) {
      // release() lets go of the old root without deleting it, and a null root is replaced by an
      // empty document, so that the next pass has something to validate.
      document.release();
      document.reset(root ? root : CreateJSONNode(kJSONNodeKindDocument).release());
    }
  }
  return applied;
}

}  // namespace

void GenerateSampleInstance(LJSONSchemaNode* schemaRoot, LJSONSchemaReferenceSets referenceSets,
                            std::unique_ptr<LJSONNode>& document,
                            std::vector<LValidationFixOperation>& appliedFixes, bool collectApplied,
                            LDocumentLoader* loader, int64_t timeLimitMs, LSampleRandom& random) {
  if (!schemaRoot) return;
  LJSONSchemaValidatorDraft4 validator;
  validator.SetRootSchema(schemaRoot, kSchemaDraftUnknown, referenceSets);
  validator.SetRandomSource(&random);
  document = CreateJSONNode(kJSONNodeKindDocument);
  if (!document) return;

  const auto start = std::chrono::steady_clock::now();
  LJSONSchemaLoadedDocuments loadedDocuments;
  LValidationFixList previous;
  int32_t appliedCount = 0;
  while (true) {
    LValidationFixList fixList;
    fixList.addOptional = true;
    fixList.sampleValues = true;
    LJSONSchemaSubSchemaResultList results;
    validator.ValidateDocument(document.get(), loader, results, true, fixList, loadedDocuments);
    bool appliedInPass = false;
    for (const LValidationFixOperation& fix : fixList.fixes) {
      if (fix.operations.empty() || !ApplyFix(fix, document)) continue;
      ++appliedCount;
      appliedInPass = true;
      if (collectApplied) appliedFixes.push_back(fix);
    }
    // Comparing with the previous pass ends a run whose fixes apply but settle nothing. The count
    // is tested between passes: one that starts at 1990 and applies 30 ends the run at 2020.
    if (fixList.fixes.empty() || !appliedInPass || fixList == previous ||
        appliedCount >= kMaxSampleFixes)
      break;
    if (timeLimitMs > 0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeLimitMs))
      break;
    // Moved only after the comparison above; the next pass starts with a new list.
    previous = std::move(fixList);
  }
}
