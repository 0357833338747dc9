#include "console/StreamingValidationMode.h"

#include <ctime>
#include <memory>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleOutput.h"
#include "foundation/LValidateResults.h"
#include "foundation/TextFormat.h"
#include "jsonschema/model/JSONSchemaReferenceSets.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/StreamingValidation.h"
#include "jsonschema/validator/sources/JSONSchemaSource.h"

namespace {

constexpr int kExitArguments = 404;
constexpr int kExitSchemaNotLoadable = 101;
// Draft-07 rules, whatever draft the schema declares.
constexpr std::int32_t kStreamingDraft = 2;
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
      if (!parse.leftoverEntries.empty()) pendingText_ = parse.leftoverEntries.begin()->first;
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

  LJSONSchemaReferenceSets referenceSets;
  LConsoleDocumentLoader loader;
  LJSONSchemaSource source;
  source.kind = kSchemaSourcePath;
  source.location = schemaPath;
  bool loadedNow = false;
  const std::shared_ptr<LJSONSchemaNode> root =
      source.GetSchemaRoot(u"", loadedNow, referenceSets, &loader);
  if (!root) {
    PrintErr(u"The JSON Schema file can't be loaded or holds no JSON Schema: " + schemaPath);
    return kExitSchemaNotLoadable;
  }

  const std::time_t start = std::time(nullptr);
  LJSONSchemaValidatorDraft4 validator;
  validator.SetRootSchema(root.get(), kStreamingDraft, referenceSets);
  TJSONSchemaStreamingValidatorNotify notify(validator);
  validator.SetNotifySink(&notify);
  validator.SetOptionFlags(0);
  validator.ValidateLargeInstance(instancePath, true, &loader);
  const std::time_t end = std::time(nullptr);

  auto results = std::make_unique<LValidateResults>();
  results->time = static_cast<std::int64_t>(std::time(nullptr));
  auto duration = std::make_unique<LValidateResult>();
  duration->kind = kValidateResultMessage;
  duration->description = u"Duration: " + FormatDurationText(static_cast<std::int64_t>(end - start));
  results->AddFinding(std::move(duration));
  const LJSONSchemaStreamParseState& parse = validator.GetStreamParser();
  if (parse.parseError) {
    auto error = std::make_unique<LValidateResult>();
    error->kind = kValidateResultError;
    error->line = static_cast<std::uint32_t>(parse.errorStart.line);
    error->column = static_cast<std::uint32_t>(parse.errorStart.column);
    error->description =
        u"A JSON parsing error occurred during validation. Please check for well-formed errors.";
    results->AddFinding(std::move(error));
  }
  results->done = true;
  results->path = instancePath;
  bool anyError = false;
  for (const auto& result : validator.GetStreamEntryState().results) {
    bool hasError = false;
    result.AddToResults(hasError, *results);
    anyError |= hasError;
  }
  results->valid = !anyError && !parse.parseError;
  for (const auto& result : validator.GetExtraResults()) {
    bool hasError = false;
    result.AddToResults(hasError, *results);
  }
  // The log is the XML result log whatever the output file is named.
  WriteConsoleLog(*results, outputPath, true);
  return 0;
}
