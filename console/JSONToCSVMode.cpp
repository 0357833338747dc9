#include "console/JSONToCSVMode.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/ConsoleOutput.h"
#include "convert/LJSON2CSVConvertTask.h"
#include "convert/LJSON2CSVSettings.h"
#include "foundation/LValidateResults.h"
#include "foundation/PlainText.h"
#include "foundation/SameFile.h"
#include "foundation/TextFile.h"

namespace {

// A configuration is a small file; anything larger is no configuration.
constexpr std::uint32_t kConfigurationLimitBytes = 500000000;

// The findings of the conversion of kind `kind` (or `otherKind`), one line
// each, in their order.
void PrintFindings(const LValidateResults& results, std::int32_t kind,
                   std::int32_t otherKind = -1) {
  for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
    const LValidateResultRef finding = results.GetAt(i);
    if (finding && (finding->kind == kind || finding->kind == otherKind))
      PrintErr(HTMLToPlainText(finding->description));
  }
}

}  // namespace

int RunJSONToCSV(int argc, const char16_t* const* argv) {
  if (argc != 7 || std::u16string_view(argv[2]) != u"-config" ||
      std::u16string_view(argv[4]) != u"-o") {
    PrintErr(u"Wrong number of arguments for JSON to CSV conversion.");
    return kExitCSVArguments;
  }
  const std::u16string configPath = argv[3];
  const std::u16string outputPath = argv[5];
  const std::u16string inputPath = argv[6];

  std::u16string text;
  std::u16string error;
  int resultCode = 0;
  TextEncoding encoding = kEncodingNotSet;
  bool hadMark = false;
  bool notLittleEndian = false;
  if (!LoadTextFile(configPath, text, error, resultCode, kTextKindHintNoDeclaration, encoding,
                    hadMark, notLittleEndian, kConfigurationLimitBytes)) {
    // The file and the system's reason where it cannot be opened; else the
    // loader's reason (such as its size).
    const std::u16string failure = FileReadFailure(configPath);
    PrintErr(u"Configuration file can't be loaded: " + (failure.empty() ? error : failure));
    return kExitCSVConfigNotLoaded;
  }
  // A configuration that is not well-formed is refused whole: half of it
  // would convert with settings nobody chose.
  LJSON2CSVSettings settings;
  if (!settings.ReadConfigurationText(text, error)) {
    PrintErr(u"Configuration file can't be parsed." + (error.empty() ? u"" : u" " + error));
    return kExitCSVConfigNotParsed;
  }
  // Without columns every line would be empty: a configuration that names
  // none is no configuration of a conversion.
  if (settings.columnDefinitions.empty()) {
    PrintErr(
        u"Configuration file can't be used: it defines no columns "
        u"(\"column-definitions\" is missing or empty). " +
        configPath);
    return kExitCSVConfigNotParsed;
  }

  // The CSV replaces its file: never the input or the configuration.
  const std::vector<std::u16string> readFiles = {inputPath, configPath};
  if (const std::u16string* input = FindSameFile(outputPath, readFiles)) {
    PrintErr(u"Error on saving CSV output:\n" + outputPath + u"\n\nIt is the " +
             (input == &readFiles[1] ? u"configuration" : u"input") + u" file of this run.");
    return kExitCSVNotSaved;
  }
  // The CSV goes into the output file while it is produced; the file is
  // replaced only once the whole input converted. Its folder must exist.
  LJSON2CSVConvertTask task;
  task.inputPath = inputPath;
  task.outputPath = outputPath;
  task.settings = settings;
  task.overwrite = true;
  task.streamOutput = true;
  task.createFolders = false;
  task.Run();
  const LValidateResults& results = task.GetResults();
  // Characters the encoding cannot hold were written as '?': worth telling,
  // not a failure.
  PrintFindings(results, kValidateResultWarning);
  switch (task.outcome) {
    case LJSON2CSVOutcome::Written:
      return 0;
    case LJSON2CSVOutcome::Empty:
      // No output produced: nothing is written, and that is no failure.
      PrintFindings(results, kValidateResultError);
      return 0;
    case LJSON2CSVOutcome::NotWritten:
      PrintFindings(results, kValidateResultError);
      return kExitCSVNotSaved;
    default:
      PrintFindings(results, kValidateResultMessage, kValidateResultError);
      return kExitCSVNotConverted;
  }
}
