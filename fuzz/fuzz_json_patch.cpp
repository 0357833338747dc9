// Fuzz target: JSON Patch. The input is a document and a patch (the text
// before and after the first line feed); the operations are applied one by
// one. A failed operation must leave the document as it was, and the result
// must stay a consistent tree that copies to an equal one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"

namespace {

// Parent links and ownership agree all the way down.
bool Consistent(const LJSONNode* node) {
  for (const LJSONNode* child : node->children) {
    if (!child || child->parent != node || !Consistent(child)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = ReadFuzzInput(data, size);
  const size_t cut = input.text.find(u'\n');
  if (cut == std::u16string::npos) return 0;
  bool documentOk = false, patchOk = false;
  std::unique_ptr<LJSONNodeDoc> document =
      ParseJSONTextToTree(std::u16string_view(input.text).substr(0, cut), true, documentOk);
  std::unique_ptr<LJSONNodeDoc> patch =
      ParseJSONTextToTree(std::u16string_view(input.text).substr(cut + 1), true, patchOk);
  if (!document || !patch || !documentOk || !patchOk || patch->children.size() != 1) return 0;
  const LJSONNode* operations = patch->children[0];
  LJSONNode* root = document.release();
  for (size_t i = 0; i < operations->children.size() && root; ++i) {
    std::unique_ptr<LJSONNode> before = root->DeepCopy();
    int code = 0;
    std::u16string message;
    if (!ApplyJSONPatch(operations->children[i], root, code, message)) {
      if (!before->IsEqualTo(root)) __builtin_trap();
    }
    if (root && (root->parent || !Consistent(root))) __builtin_trap();
  }
  if (root) {
    std::unique_ptr<LJSONNode> copy = root->DeepCopy();
    if (!copy->IsEqualTo(root)) __builtin_trap();
  }
  delete root;
  return 0;
}
