#include "console/JSONPatchMode.h"

#include <memory>
#include <string>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleOutput.h"
#include "console/SafeFileWrite.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"

namespace {

constexpr int kExitPatchNotUsable = 100;
constexpr int kExitPatchNotLoaded = 101;
constexpr int kExitDataFileFailed = 110;

// Owns a tree whose root the patch operations may replace or remove.
struct OwnedRoot {
  LJSONNode* node = nullptr;
  ~OwnedRoot() { delete node; }
};

// The data file's path without its last extension, plus "-patched.json". Only a
// '.' in the file name starts an extension: "v1.2/orders" gives
// "v1.2/orders-patched.json", not a file in another folder.
std::u16string PatchedOutputPath(const std::u16string& dataPath) {
  const std::size_t nameStart = dataPath.find_last_of(u'/') + 1;  // 0 without a folder
  const std::size_t dot = dataPath.find_last_of(u'.');
  // A name that starts with its only dot (".hidden") has no extension.
  const bool hasExtension = dot != std::u16string::npos && dot > nameStart;
  return (hasExtension ? RemoveFileExtension(dataPath) : dataPath) + u"-patched.json";
}

}  // namespace

bool ApplyPatchFile(const LJSONNode* patchArray, const char16_t* dataPath,
                    std::vector<std::u16string>* runFiles) {
  const std::u16string path = dataPath;
  PrintOut(u"Patching: " + path);
  std::u16string text;
  std::u16string error;
  if (!LoadConsoleDocumentText(path, text, error)) {
    PrintErr(FormatText(u"The JSON data file can't be loaded.\n%s", error));
    return false;
  }
  bool wellFormed = false;
  OwnedRoot root;
  root.node = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed).release();
  // An empty data file is patched as an empty document.
  if (!root.node || !(wellFormed || text.empty())) {
    PrintErr(u"The JSON data file can't be parsed. Maybe the JSON is not well-formed.");
    return false;
  }
  for (std::size_t i = 0; i < patchArray->GetChildCount(); ++i) {
    int code = kJSONPatchNone;
    std::u16string message;
    if (!ApplyJSONPatch(patchArray->GetChild(i), root.node, code, message)) {
      PrintErr(FormatText(u"Unable to apply patch with index %d.", i));
      return false;
    }
  }
  std::u16string output;
  // A patch that removed the whole document leaves an empty output.
  if (root.node) SerializeJSONNode(root.node, output, 0, u" ");
  const std::u16string outputPath = PatchedOutputPath(path);
  if (runFiles) {
    for (const std::u16string& kept : *runFiles) {
      if (!IsSameFile(outputPath, kept)) continue;
      PrintErr(u"The output file " + outputPath + u" is " + kept +
               u", which this run reads or has written; it is not overwritten.");
      return false;
    }
  }
  if (!WriteFileSafely(outputPath, Utf16ToUtf8(output), error)) {
    PrintErr(u"Error on saving JSON output: " + outputPath + error);
    return false;
  }
  if (runFiles) runFiles->push_back(outputPath);
  return true;
}

int RunJSONPatchMode(int argc, const char16_t* const* argv, int patchIndex) {
  const std::u16string patchPath = patchIndex < argc ? argv[patchIndex] : u"";
  std::u16string text;
  std::u16string error;
  if (!LoadConsoleDocumentText(patchPath, text, error)) {
    PrintErr(u"The JSONPatch file can't be loaded. " + error);
    return kExitPatchNotLoaded;
  }
  bool wellFormed = false;
  const std::unique_ptr<LJSONNodeDoc> tree =
      ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  // No tree at all means the parse could not even be set up: no patch.
  if (!tree) {
    PrintErr(u"The JSONPatch document can't be parsed.");
    return kExitPatchNotUsable;
  }
  const LJSONNode* patchArray = tree->GetChildCount() == 1 ? tree->GetChild(0) : tree.get();
  if (!wellFormed || patchArray->kind != kJSONNodeKindArray) {
    PrintErr(
        u"The JSONPatch document can't be parsed successfully. Maybe the JSON is not "
        u"well-formed or there is no top-level array.");
    return kExitPatchNotUsable;
  }
  std::vector<std::u16string> runFiles(argv + patchIndex, argv + argc);
  int result = 0;
  for (int i = patchIndex + 1; i < argc; ++i) {
    if (!ApplyPatchFile(patchArray, argv[i], &runFiles)) result = kExitDataFileFailed;
  }
  return result;
}
