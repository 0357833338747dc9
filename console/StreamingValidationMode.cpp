#include "console/StreamingValidationMode.h"

#include <ctime>
#include <memory>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleOutput.h"
#include "foundation/DocumentText.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFormat.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/StreamingValidation.h"
#include "platform/InputFile.h"

namespace {

constexpr int kExitArguments = 404;
// Also when the instance cannot be loaded; no log is written then.
constexpr int kExitSchemaNotLoadable = 101;
constexpr std::uint64_t kProgressInterval = 50000;

// Prints the validator's status texts and, every so many progress points, the
// instance path the parse has reached.
class TJSONSchemaStreamingValidatorNotify : public LJSONSchemaValidatorHistoryNotify {
public:
  explicit TJSONSchemaStreamingValidatorNotify(LJSONSchemaValidatorDraft4& validator)
      : validator_(validator) {}

  bool OnValidatorStep() override { return true; }
  bool OnValidatorResult() override { return true; }
  void SetText(const std::u16string& text) override { pendingText_ = text; }

  bool OnValidatorProgress() override {
    if (pendingText_.empty() && steps_ % kProgressInterval == 0) {
      const LJSONSchemaStreamParseState& parse = validator_.GetStreamParser();
      if (parse.reached) pendingText_ = parse.reached->Pointer();
    }
    if (!pendingText_.empty()) PrintOut(pendingText_);
    pendingText_.clear();
    ++steps_;
    return true;
  }

private:
  LJSONSchemaValidatorDraft4& validator_;
  std::uint64_t steps_ = 0;
  std::u16string pendingText_;
};

// True when the block-by-block reader of the parse would take the file's
// first bytes for another encoding than the document loaders do ("1" and a
// zero byte reads as the UTF-16 text "1"). The loaders' text then starts with
// a zero character or is a lone byte-order mark, which no JSON document does:
// the instance is reported as not well-formed, as -v finds it, instead of
// validating characters the file does not hold.
bool StreamMisreadsEncoding(platform::InputFile& file) {
  unsigned char head[4] = {};
  const long long count = file.ReadAt(0, head, sizeof head);
  if (count <= 0) return false;
  std::size_t mark = 0;
  const DocumentEncoding loaded =
      DetectDocumentEncoding(head, static_cast<std::size_t>(count), mark);
  const int streamed =
      DetectByteOrderMark(head, static_cast<std::uint64_t>(count), kTextKindHintNoDeclaration);
  const DocumentEncoding read = !(streamed & kTextKind16Bit)         ? DocumentEncoding::Utf8
                                : (streamed & kTextKindLittleEndian) ? DocumentEncoding::Utf16Little
                                                                     : DocumentEncoding::Utf16Big;
  return loaded != read;
}

}  // namespace

std::u16string FormatDurationText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const std::int64_t inDay = seconds % 86400;
  return FormatText(u"%02d:%02d:%02d (h:m:s)", static_cast<int>(inDay / 3600),
                    static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
}

int RunStreamingValidation(int argc, const char16_t* const* argv) {
  if (argc != 7 || std::u16string_view(argv[2]) != u"-s" ||
      std::u16string_view(argv[4]) != u"-oj") {
    PrintErr(u"Wrong number or combination of arguments for streaming JSON Schema validation.");
    return kExitArguments;
  }
  const std::u16string schemaPath = argv[3];
  const std::u16string outputPath = argv[5];
  const std::u16string instancePath = argv[6];

  LConsoleDocumentLoader loader;
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadJSONSchemaFromLocation(schemaPath, &loader, setup.sets, error);
  if (!setup.schema) {
    PrintErr(u"The JSON Schema file can't be loaded or holds no JSON Schema: " + schemaPath);
    if (!error.empty()) PrintErr(error);
    return kExitSchemaNotLoadable;
  }
  setup.loader = &loader;
  // The draft the schema declares, as -v takes it: the streaming run gives
  // the tree walk's verdict only under the same rules.
  setup.documentPath = instancePath;
  // Each finding of the log at its value's line and column.
  setup.findingPlaces = true;

  // The instance must be a regular file valid in its encoding, as for every
  // other mode: a device or FIFO would be read for ever. It is validated
  // through the file opened here, so a file swapped in meanwhile is not read.
  platform::InputFile instance;
  std::u16string instanceError;
  if (!OpenConsoleInputFile(instancePath, instance, instanceError)) {
    PrintErr(u"The JSON instance file can't be loaded: " + instanceError);
    return kExitSchemaNotLoadable;
  }

  const std::time_t start = std::time(nullptr);
  LJSONSchemaValidatorDraft4 validator;
  TJSONSchemaStreamingValidatorNotify notify(validator);
  setup.notify = &notify;
  // A file whose first bytes the parse would read in another encoding than
  // the loaders is not well-formed, as -v finds it.
  const bool misread = StreamMisreadsEncoding(instance);
  // The findings go to the log's spill as they are made, so that their
  // number costs no memory.
  LConsoleLogFindingSpill spill(outputPath);
  std::unique_ptr<LJSONValidatorResults> validated =
      misread
          ? nullptr
          : ValidateJSONStream(validator, Utf8ToUtf16(instance.PinnedPath()), true, setup, &spill);
  const std::time_t end = std::time(nullptr);

  // The log starts with the duration, then the findings of the run.
  auto results = std::make_unique<LValidateResults>();
  results->time = static_cast<std::int64_t>(std::time(nullptr));
  auto duration = std::make_unique<LValidateResult>();
  duration->kind = kValidateResultMessage;
  duration->description =
      u"Duration: " + FormatDurationText(static_cast<std::int64_t>(end - start));
  results->AddFinding(std::move(duration));
  if (misread) {
    auto error = std::make_unique<LValidateResult>();
    error->kind = kValidateResultError;
    error->line = 1;
    error->column = 1;
    error->description =
        u"A JSON parsing error occurred during validation. Please check for well-formed errors.";
    results->AddFinding(std::move(error));
    results->done = true;
  } else {
    for (auto& finding : validated->findings) results->AddFinding(std::move(finding));
    spill.Finish(*results);
    results->done = validated->done;
    results->valid = validated->valid;
    results->wellFormed = validated->wellFormed;
  }
  results->path = instancePath;
  // The log is the XML result log whatever the output file is named.
  if (!WriteConsoleLog(*results, outputPath, true, &spill)) return kExitConsoleLogNotWritten;
  return 0;
}
