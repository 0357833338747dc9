#include "console/JSONPatchMode.h"

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleMain.h"
#include "console/ConsoleOutput.h"
#include "console/JSONSyntaxError.h"
#include "console/SafeFileWrite.h"
#include "foundation/MemoryShortage.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONEventParser.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"

namespace {

constexpr int kExitPatchNotUsable = 100;
constexpr int kExitPatchNotLoaded = 101;
constexpr int kExitDataFileFailed = 110;
constexpr int kExitUsage = 2;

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

// A value as compact JSON text for a message, cut after 200 characters.
std::u16string ShownValue(const LJSONNode* node) {
  if (!node) return u"nothing";
  std::unique_ptr<LJSONNode> copy = node->DeepCopy();
  copy->name.clear();
  copy->parent = nullptr;
  std::u16string text;
  SerializeJSONNode(copy.get(), text, 0, u"");
  // Strings hold no raw line ends: these are the serialiser's.
  std::erase(text, u'\n');
  constexpr std::size_t kShownLength = 200;
  if (text.size() > kShownLength) text = text.substr(0, kShownLength) + u"...";
  return text;
}

// The second line of a failed operation: which it was, where, and why.
std::u16string OperationFailure(const LJSONNode* operation, LJSONNode* root, int code,
                                const std::u16string& message) {
  std::u16string op;
  std::u16string path;
  if (operation) {
    operation->GetStringMember(u"op", op);
    operation->GetStringMember(u"path", path);
  }
  std::u16string reason = message.empty()
                              ? std::u16string(
                                    u"It removes the whole document, which leaves no JSON "
                                    u"text to write.")
                              : message;
  if (code == kJSONPatchTest && operation && message == u"Test operation failed.") {
    reason += u" Expected " + ShownValue(operation->FindChildByName(u"value")) + u", found " +
              ShownValue(FindJSONNodeByPointer(root, path)) + u".";
  }
  return FormatText(u"Operation \"%s\" at \"%s\": %s", op, path, reason);
}

// Patches one data file as ApplyPatchFile does; a lack of memory escapes.
bool PatchDataFile(const LJSONNode* patchArray, const std::u16string& path,
                   std::vector<std::u16string>* runFiles) {
  std::u16string text;
  std::u16string error;
  if (!LoadConsoleDocumentText(path, text, error)) {
    PrintErr(FormatText(u"The JSON data file can't be loaded.\n%s", error));
    return false;
  }
  bool wellFormed = false;
  OwnedRoot root;
  const std::uint64_t shortages = MemoryShortageCount();
  root.node = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed).release();
  // An empty data file is patched as an empty document.
  if (!root.node || !(wellFormed || text.empty())) {
    // A parse that failed for want of memory says nothing about the file.
    if (MemoryShortageCount() != shortages) {
      PrintErr(OutOfMemoryMessage());
    } else {
      const std::u16string place = FirstJSONSyntaxError(text);
      PrintErr(u"The JSON data file can't be parsed. Maybe the JSON is not well-formed." +
               (place.empty() ? u"" : u"\n" + place));
    }
    return false;
  }
  for (std::size_t i = 0; i < patchArray->GetChildCount(); ++i) {
    int code = kJSONPatchNone;
    std::u16string message;
    const bool hadValue = !JSONTreeHoldsNoValue(root.node);
    // Removing the whole document leaves no JSON text to write: the
    // operation fails like any other.
    if (!ApplyJSONPatch(patchArray->GetChild(i), root.node, code, message) ||
        (hadValue && JSONTreeHoldsNoValue(root.node))) {
      PrintErr(FormatText(u"Unable to apply patch with index %d.", i) + u"\n" +
               OperationFailure(patchArray->GetChild(i), root.node, code, message));
      return false;
    }
  }
  if (root.node && JSONTreeNestsTooDeep(root.node)) {
    PrintErr(
        FormatText(u"The patched document nests objects and arrays deeper than %d levels, "
                   u"more than a JSON reader accepts; it is not written.",
                   kJSONMaxNestingDepth));
    return false;
  }
  std::u16string output;
  // An empty data file that no operation gave a value stays empty.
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

}  // namespace

bool ApplyPatchFile(const LJSONNode* patchArray, const char16_t* dataPath,
                    std::vector<std::u16string>* runFiles) {
  const std::u16string path = dataPath;
  PrintOut(u"Patching: " + path);
  try {
    return PatchDataFile(patchArray, path, runFiles);
  } catch (const std::bad_alloc&) {
    // The trees are gone with the stack; nothing was written.
    PrintErr(OutOfMemoryMessage());
    return false;
  }
}

int RunJSONPatchMode(int argc, const char16_t* const* argv, int patchIndex) {
  const std::u16string patchPath = patchIndex < argc ? argv[patchIndex] : u"";
  // The output is written beside the data file: a URL has no such place.
  for (int i = patchIndex + 1; i < argc; ++i) {
    if (!IsFetchedConsoleInput(argv[i])) continue;
    PrintErr(std::u16string(u"A data file given as a URL has no place for its output: ") + argv[i]);
    return kExitUsage;
  }
  std::u16string text;
  std::u16string error;
  if (!LoadConsoleDocumentText(patchPath, text, error)) {
    PrintErr(u"The JSONPatch file can't be loaded. " + error);
    return kExitPatchNotLoaded;
  }
  bool wellFormed = false;
  const std::uint64_t shortages = MemoryShortageCount();
  const std::unique_ptr<LJSONNodeDoc> tree =
      ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  // No tree at all means the parse could not even be set up: no patch.
  if (!wellFormed && MemoryShortageCount() != shortages) {
    PrintErr(OutOfMemoryMessage());
    return kExitPatchNotLoaded;
  }
  if (!tree) {
    PrintErr(u"The JSONPatch document can't be parsed.");
    return kExitPatchNotUsable;
  }
  const LJSONNode* patchArray = tree->GetChildCount() == 1 ? tree->GetChild(0) : tree.get();
  if (!wellFormed || patchArray->kind != kJSONNodeKindArray) {
    const std::u16string place =
        wellFormed ? std::u16string(u"The top level is no array.") : FirstJSONSyntaxError(text);
    PrintErr(
        u"The JSONPatch document can't be parsed successfully. Maybe the JSON is not "
        u"well-formed or there is no top-level array." +
        (place.empty() ? u"" : u"\n" + place));
    return kExitPatchNotUsable;
  }
  std::vector<std::u16string> runFiles(argv + patchIndex, argv + argc);
  int result = 0;
  for (int i = patchIndex + 1; i < argc; ++i) {
    if (!ApplyPatchFile(patchArray, argv[i], &runFiles)) result = kExitDataFileFailed;
  }
  return result;
}
