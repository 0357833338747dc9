/*
 * Applies a fix by parsing the text, recording its layout, patching the tree and writing it back.
 * Failures are collected while the remaining operations still run, and text is produced just when
 * none failed.
 */
#include "app/ValidationFixApply.h"

#include <memory>

#include "json/JSONNode.h"
#include "json/JSONNodeLayout.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"

// Numbers below 1 pass for any version; testing them first also keeps a negative number from being
// cast to a huge unsigned one.
bool IsFixForContentVersion(long long fixRunNumber, unsigned long long contentVersion) {
  return fixRunNumber < 1 || static_cast<unsigned long long>(fixRunNumber) == contentVersion;
}

LFixApplication ApplyValidationFixToText(std::u16string_view text,
                                         const LValidationFixOperation& fix,
                                         std::u16string_view indentUnit) {
  LFixApplication result;
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, true, wellFormed);
  // An empty text gets through although it is not well-formed, provided the parser returns a tree.
  if (!tree || (!text.empty() && !wellFormed)) {
    result.message = kFixTextNotParsableMessage;
    return result;
  }
  result.parsed = true;
  // Where every node stands in the text, so that only what the operations
  // change is written anew.
  LJSONTextLayout layout;
  // Has to happen before the first patch, while the tree still matches the text.
  RecordJSONTreeLayout(layout, text, tree.get(), indentUnit);
  bool allApplied = true;
  std::u16string lastError;
  LJSONNode* root = tree.get();
  for (const std::u16string& operationText : fix.operations) {
    bool operationWellFormed = false;
    std::unique_ptr<LJSONNodeDoc> operation =
        ParseJSONTextToTree(std::u16string_view(operationText), true, operationWellFormed);
    // An operation text must hold exactly one top-level value, the one passed to the patch.
    if (!operation || !operationWellFormed || operation->GetChildCount() != 1) {
      allApplied = false;
      lastError = kFixOperationNotParsableMessage;
      continue;
    }
    int code = 0;
    std::u16string message;
    if (!ApplyJSONPatch(operation->GetChild(0), root, code, message)) {
      allApplied = false;
      lastError = message;
    }
  }
  // Operations run below the document node; should one replace the root
  // itself, the tree is what the patch left.
  std::unique_ptr<LJSONNode> patched;
  // ApplyJSONPatch can change root. In that case release() gives up the old pointer without
  // deleting it, and patched owns the new root.
  if (root != tree.get()) {
    tree.release();
    patched.reset(root);
  } else {
    patched = std::move(tree);
  }
  // The text stays empty here while parsed remains true. After several failures the message
  // carries the last one.
  if (!allApplied) {
    result.message = kFixFailedMessage;
    if (!lastError.empty()) result.message += u"\n" + lastError;
    return result;
  }
  WriteJSONTreeText(patched.get(), layout, indentUnit, result.text);
  result.applied = true;
  return result;
}
