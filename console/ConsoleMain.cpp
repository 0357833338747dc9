#include "console/ConsoleMain.h"

#include <new>

#include "console/BatchMode.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleOutput.h"
#include "console/ConsoleStartup.h"
#include "console/ConsoleUsage.h"
#include "console/JSONMinifyMode.h"
#include "console/JSONPatchMode.h"
#include "console/JSONPrettyPrintMode.h"
#include "console/JSONToCSVMode.h"
#include "console/SchemaDocumentationMode.h"
#include "console/SchemaLintMode.h"
#include "console/SchemaTestMode.h"
#include "console/SignatureVerificationMode.h"
#include "console/StreamingValidationMode.h"
#include "console/ValidateFilesMode.h"
#include "foundation/StringConvert.h"
#include "jsonschema/model/MetaSchemas.h"
#include "platform/ReplacementFile.h"
#include "platform/UserFolders.h"
#include "xml/catalog/LXMLCatalog.h"

namespace {

constexpr int kExitUsage = 2;

enum class ConsoleMode {
  Unknown,
  Validate,
  WellFormed,
  Patch,
  SchemaLint,
  SchemaDocumentation,
  SchemaTest,
  StreamingValidation,
  PrettyPrint,
  Minify,
  JSONToCSV,
  SignatureVerification
};

struct ModeWord {
  std::u16string_view word;
  ConsoleMode mode;
};

// Mode words are compared whole and case-sensitively.
constexpr ModeWord kModeWords[] = {
    {u"-v", ConsoleMode::Validate},
    {u"-wf", ConsoleMode::WellFormed},
    {u"-patch", ConsoleMode::Patch},
    {u"-jsl", ConsoleMode::SchemaLint},
    {u"-jsdoc", ConsoleMode::SchemaDocumentation},
    {u"-jspp", ConsoleMode::PrettyPrint},
    {u"-jsm", ConsoleMode::Minify},
    {u"-jst", ConsoleMode::SchemaTest},
    {u"-jsv", ConsoleMode::StreamingValidation},
    {u"-j2csv", ConsoleMode::JSONToCSV},
    {u"-dsigverify", ConsoleMode::SignatureVerification},
};

ConsoleMode FindMode(std::u16string_view word) {
  for (const ModeWord& entry : kModeWords) {
    if (entry.word == word) return entry.mode;
  }
  return ConsoleMode::Unknown;
}

bool StartsWithDash(const char16_t* argument) {
  return argument[0] == u'-';
}

// The code a mode ends with when memory runs out: its code for an input that
// cannot be loaded, or for an output that is not written where the input was
// already taken in.
int OutOfMemoryExitCode(ConsoleMode mode) {
  switch (mode) {
    case ConsoleMode::Validate:
    case ConsoleMode::WellFormed:
      return -1;
    case ConsoleMode::Patch:
      return 101;
    case ConsoleMode::SchemaLint:
      return 101;
    case ConsoleMode::SchemaDocumentation:
      return 702;
    case ConsoleMode::SchemaTest:
      return kExitSchemaTestNotRun;
    case ConsoleMode::StreamingValidation:
      return kExitConsoleLogNotWritten;
    case ConsoleMode::PrettyPrint:
      return 201;
    case ConsoleMode::Minify:
      return 301;
    case ConsoleMode::JSONToCSV:
      return kExitCSVNotConverted;
    case ConsoleMode::SignatureVerification:
      return kExitSignatureInvalid;
    case ConsoleMode::Unknown:
      break;
  }
  return kExitUsage;
}

int RunMode(ConsoleMode mode, int argc, const char16_t* const* argv, LXMLCatalog& catalog) {
  const LConsoleOptions options = ScanConsoleOptions(argc, argv);
  switch (mode) {
    case ConsoleMode::Validate:
      return RunValidateFiles(argc, argv, options, &catalog);
    case ConsoleMode::WellFormed:
      return RunWellFormedCheck(argc, argv, options, &catalog);
    case ConsoleMode::Patch:
      return RunJSONPatchMode(argc, argv, options.firstOperand);
    case ConsoleMode::SchemaLint:
      return RunSchemaLint(argc, argv, options);
    case ConsoleMode::SchemaDocumentation:
      return RunSchemaDocumentation(argc, argv);
    case ConsoleMode::SchemaTest:
      return RunSchemaTest(argc, argv);
    case ConsoleMode::StreamingValidation:
      return RunStreamingValidation(argc, argv);
    case ConsoleMode::PrettyPrint:
      return RunJSONPrettyPrint(argc, argv);
    case ConsoleMode::Minify:
      return RunJSONMinify(argc, argv);
    case ConsoleMode::JSONToCSV:
      return RunJSONToCSV(argc, argv);
    case ConsoleMode::SignatureVerification:
      return RunSignatureVerification(argc, argv);
    case ConsoleMode::Unknown:
      break;
  }
  return kExitUsage;
}

bool IsHelpWord(std::u16string_view word) {
  return word == u"-h" || word == u"--help" || word == u"-?";
}

// The modes that read their operands after the option scan have no
// argument check of their own: called with nothing after the mode word they
// would run over no file at all.
bool NeedsOperandCheck(ConsoleMode mode) {
  return mode == ConsoleMode::Validate || mode == ConsoleMode::WellFormed ||
         mode == ConsoleMode::Patch || mode == ConsoleMode::SchemaLint;
}

int InvalidArguments(const char16_t* programName) {
  PrintUsage(programName);
  PrintOut(u"Invalid arguments.");
  return kExitUsage;
}

int Dispatch(int argc, const char16_t* const* argv, LXMLCatalog& catalog) {
  if (argc < 2) {
    PrintUsage(argv[0]);
    return kExitUsage;
  }
  // Asked-for help is the run's output, not an error.
  if (IsHelpWord(argv[1])) {
    PrintOut(UsageText(argv[0]));
    return 0;
  }
  const ConsoleMode mode = FindMode(argv[1]);
  if (argc == 2) {
    // A single word that does not look like an option names the settings file.
    if (!StartsWithDash(argv[1])) return RunBatchMode(argc, argv, catalog);
    if (mode == ConsoleMode::Unknown || NeedsOperandCheck(mode)) return InvalidArguments(argv[0]);
  }
  if (argc == 4 && std::u16string_view(argv[2]) == u"-logformat" && !StartsWithDash(argv[1])) {
    return RunBatchMode(argc, argv, catalog);
  }
  if (mode == ConsoleMode::Unknown) return InvalidArguments(argv[0]);
  try {
    return RunMode(mode, argc, argv, catalog);
  } catch (const std::bad_alloc&) {
    // Every output goes through a replacement file, which the unwinding
    // discarded: nothing was written.
    PrintErr(OutOfMemoryMessage());
    return OutOfMemoryExitCode(mode);
  }
}

}  // namespace

LConsoleOptions ScanConsoleOptions(int argc, const char16_t* const* argv) {
  LConsoleOptions options;
  options.firstOperand = argc < 3 ? 2 : argc;
  for (int i = 2; i < argc; ++i) {
    const std::u16string_view argument(argv[i]);
    if (argument.empty() || argument[0] != u'-') {
      options.firstOperand = i;
      break;
    }
    if (argument == u"-verbose") options.verbose = true;
    if (argument == u"-s") options.schema = true;
  }
  return options;
}

std::u16string OutOfMemoryMessage() {
  return u"Not enough memory to finish this run; no output was written.";
}

int ConsoleMain(int argc, const char16_t* const* argv) {
  // An interrupted run leaves no half-written output behind.
  platform::ReplacementFile::InstallInterruptCleanup();
  // The meta-schemas of the drafts are read from the installation.
  UseInstalledSchemasFolder(Utf8ToUtf16(platform::GetProgramFolder()));
  LConsoleLibraries libraries;
  PrintBanner();
  // Checking and validating documents sign and verify nothing.
  const ConsoleMode mode = argc >= 2 ? FindMode(argv[1]) : ConsoleMode::Unknown;
  libraries.Initialize(mode != ConsoleMode::Validate && mode != ConsoleMode::WellFormed);
  int exitCode = 0;
  {
    // The library's scope owns the catalog; without the library the modes
    // run with an empty one.
    LXMLCatalog unstarted;
    LXMLCatalog& catalog = libraries.Catalog() ? *libraries.Catalog() : unstarted;
    LoadConsoleCatalog(catalog);
    exitCode = Dispatch(argc, argv, catalog);
  }
  PrintOut(u"\nFinished processing\n");
  libraries.Terminate();
  return exitCode;
}
