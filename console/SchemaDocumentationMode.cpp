#include "console/SchemaDocumentationMode.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/ConsoleMain.h"
#include "console/ConsoleOutput.h"
#include "console/ConsoleUsage.h"
#include "console/SafeFileWrite.h"
#include "foundation/MemoryShortage.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFile.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/documentation/SchemaDocumentation.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaReferenceSets.h"

namespace {

constexpr int kExitArguments = 2;
constexpr int kExitInput = 701;
constexpr int kExitNoSchema = 702;
constexpr int kExitBadPage = 703;
constexpr int kExitNotWritten = 704;
constexpr std::uint32_t kInputLimitBytes = 500000000;
// Each schema location gets a section of a few kilobytes on the page: a small
// schema of many empty locations would make a page hundreds of times its
// size. Beyond this many schema nodes the page is not made.
constexpr std::size_t kMaxDocumentedSchemaNodes = 50000;

int ArgumentError(std::u16string_view message, const char16_t* program) {
  PrintErr(message);
  PrintUsage(program);
  return kExitArguments;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && LowerCaseText(text.substr(0, prefix.size())) == prefix;
}

// A JSON Schema document has one top-level value: an object or a boolean.
bool IsSchemaDocument(const LJSONNodeDoc* document, bool wellFormed) {
  if (!document || !wellFormed || document->GetChildCount() != 1) return false;
  LJSONNode* top = document->GetChild(0);
  return top &&
         (top->GetKind() == kJSONNodeKindObject ||
          (top->GetKind() == kJSONNodeKindValue && top->GetValueSubtype() == kJSONValueBoolean));
}

// True when the tree holds more than kMaxDocumentedSchemaNodes nodes.
bool TooLargeToDocument(const LJSONSchemaNode* root) {
  std::vector<const LJSONSchemaNode*> pending{root};
  std::size_t count = 0;
  while (!pending.empty()) {
    const LJSONSchemaNode* node = pending.back();
    pending.pop_back();
    if (!node) continue;
    if (++count > kMaxDocumentedSchemaNodes) return true;
    pending.insert(pending.end(), node->GetChildren().begin(), node->GetChildren().end());
  }
  return false;
}

// Steps from the loaded text to the written page: parse, schema tree, page,
// file. Returns the exit code; `schemaBuilt` tells how far it came.
int DocumentSchema(const std::u16string& text, const std::u16string& fullInput,
                   const std::u16string& inputPath, const std::u16string& outputPath,
                   bool& schemaBuilt) {
  const std::uint64_t shortages = MemoryShortageCount();
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> document = ParseJSONTextToTree(text, true, wellFormed);
  std::unique_ptr<LJSONSchemaNode> schema;
  if (IsSchemaDocument(document.get(), wellFormed)) {
    LJSONSchemaReferenceSets referenceSets;
    schema = CreateSchemaFromJSONDocument(document.get(), fullInput, true, referenceSets);
  }
  if (!schema) {
    // A parse that failed for want of memory says nothing about the input.
    PrintErr(MemoryShortageCount() != shortages
                 ? OutOfMemoryMessage()
                 : u"Unable to parse the input as a JSON Schema: " + inputPath);
    return kExitNoSchema;
  }
  schemaBuilt = true;
  if (TooLargeToDocument(schema.get())) {
    PrintErr(
        FormatText(u"The JSON Schema %s has more than %d schema locations, more than one "
                   u"page documents; no page is made.",
                   inputPath, static_cast<int>(kMaxDocumentedSchemaNodes)));
    return kExitNoSchema;
  }
  const std::string page = GenerateSchemaDocumentation(schema.get());
  if (!IsValidUTF8(page)) {
    PrintErr(u"Unable to generate valid UTF-8 JSON Schema documentation.");
    return kExitBadPage;
  }
  std::u16string writeError;
  if (!WriteFileSafely(outputPath, page, writeError)) {
    PrintErr(u"Unable to write JSON Schema documentation to: " + outputPath +
             (writeError.empty() ? u"" : u". " + writeError));
    return kExitNotWritten;
  }
  return 0;
}

}  // namespace

bool HasHTMLExtension(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
    return false;
  const std::u16string extension = LowerCaseText(path.substr(dot));
  return extension == u".html" || extension == u".htm";
}

bool IsHttpURL(std::u16string_view path) {
  return StartsWithIgnoringCase(path, u"http://") || StartsWithIgnoringCase(path, u"https://");
}

int RunSchemaDocumentation(int argc, const char16_t* const* argv) {
  if (argc != 5) {
    return ArgumentError(
        u"The JSON Schema documentation command requires: -jsdoc -o <output.html> "
        u"<json-schema-file>.",
        argv[0]);
  }
  if (std::u16string_view(argv[2]) != u"-o")
    return ArgumentError(u"The -jsdoc command requires -o before the output path.", argv[0]);
  const std::u16string outputPath = argv[3];
  const std::u16string inputPath = argv[4];
  if (!HasHTMLExtension(outputPath)) {
    return ArgumentError(u"The documentation output path must use the .html or .htm extension.",
                         argv[0]);
  }
  if (IsHttpURL(inputPath)) {
    return ArgumentError(
        u"The -jsdoc command supports local JSON Schema files only; HTTP and HTTPS input is not "
        u"supported.",
        argv[0]);
  }
  std::u16string fullInput;
  std::u16string fullOutput;
  if (!GetFullPath(inputPath, fullInput) || !GetFullPath(outputPath, fullOutput))
    return ArgumentError(u"Unable to resolve the input or output path.", argv[0]);
  // File names differ by case on Linux, so only the same text or the same
  // file (a link, another spelling) counts as the input.
  if (fullInput == fullOutput || (PathExists(outputPath) && IsSameFile(outputPath, inputPath))) {
    return ArgumentError(u"The JSON Schema input and documentation output must be different files.",
                         argv[0]);
  }

  std::uint64_t size = 0;
  if (!GetFileSizeByPath(inputPath, size)) {
    const std::u16string failure = FileReadFailure(inputPath);
    PrintErr(u"Unable to access JSON Schema input: " + (failure.empty() ? inputPath : failure));
    return kExitInput;
  }
  std::u16string text;
  std::u16string error;
  int resultCode = 0;
  TextEncoding encoding = kEncodingNotSet;
  bool hadMark = false;
  bool notLittleEndian = false;
  if (!LoadTextFile(inputPath, text, error, resultCode, kTextKindHintNoDeclaration, encoding,
                    hadMark, notLittleEndian, kInputLimitBytes)) {
    PrintErr(u"Unable to load JSON Schema input: " + inputPath +
             (error.empty() ? u"" : u". " + error));
    return kExitInput;
  }

  // A lack of memory while the page is made ends it like a bad schema before
  // the schema tree exists and like a bad page after; nothing is written.
  bool schemaBuilt = false;
  try {
    const int code = DocumentSchema(text, fullInput, inputPath, outputPath, schemaBuilt);
    if (code != 0) return code;
  } catch (const std::bad_alloc&) {
    PrintErr(OutOfMemoryMessage());
    return schemaBuilt ? kExitBadPage : kExitNoSchema;
  }
  PrintOut(u"Documentation written to: " + outputPath);
  return 0;
}
