#include "console/ValidateFilesMode.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "console/ConsoleMain.h"
#include "console/ConsoleOutput.h"
#include "console/PrintResultLine.h"
#include "console/StreamedFindingLines.h"
#include "foundation/LValidateResults.h"
#include "foundation/LValidatorBase.h"
#include "foundation/PathUtils.h"
#include "foundation/PlainText.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "platform/InputFile.h"
#include "xml/catalog/LXMLCatalog.h"
#include "xml/validators/CatalogGrammars.h"
#include "xml/validators/LXercesValidator.h"

namespace {

constexpr int kExitFailed = -1;

using ResultsList = std::vector<std::unique_ptr<LValidateResults>>;

// The path the kernel opens for `path`: absolute, with links resolved before
// "..", as opening the file would resolve them (a lexical "L/.." is not the
// folder of L when L is a link). The file need not exist.
bool GetKernelPath(const std::u16string& path, std::u16string& kernelPath) {
  std::error_code ec;
  const std::filesystem::path real =
      std::filesystem::weakly_canonical(std::filesystem::path(FileNameToBytes(path)), ec);
  if (ec || real.empty()) return false;
  kernelPath = Utf8ToUtf16(real.string());
  return true;
}

constexpr std::u16string_view kNoReference = u"no schema/DTD reference";

// What a run that did not get done says: the reason, when the document
// could not be read at all; else that it names no schema or DTD. Findings
// handed to the listing count as much as those the results hold.
std::u16string NotDoneVerdict(const LValidateResults& results) {
  const bool noFindings = results.findings.empty() && results.streamedFindings == 0;
  if (results.schemaDtdRef || (noFindings && !results.general.empty())) return results.general;
  return std::u16string(kNoReference);
}

// The first error finding of `results` as "Line l, Col c: text"; empty
// when there is none.
std::u16string FirstErrorText(const LValidateResults& results) {
  for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
    const LValidateResultRef finding = results.GetAt(i);
    if (!finding || finding->kind != kValidateResultError) continue;
    return FormatText(u"Line %d, Col %d: %s", finding->line, finding->column,
                      HTMLToPlainText(finding->description));
  }
  return {};
}

// Why an XML document that names no schema or DTD could not have been
// validated anyway: "; not well-formed: " and its first error; empty for a
// well-formed document.
std::u16string NotWellFormedNote(const std::u16string& path, LXMLCatalog* catalog) {
  LValidateRequest request;
  request.path = path;
  LXercesValidator validator(nullptr);
  validator.Initialize(catalog, nullptr, false);
  const std::unique_ptr<LValidateResults> results = validator.CheckWellFormed(request);
  if (!results || !results->done || results->wellFormed) return {};
  const std::u16string error = FirstErrorText(*results);
  return error.empty() ? u"; not well-formed" : u"; not well-formed: " + error;
}

// Checks the schema of a JSON run against its draft's meta-schema before
// any file is validated against it. Prints what the meta-schema rejects
// (the findings with -verbose) and returns the verdict every file gets
// instead of a validation; empty when the schema passes or cannot be had
// (the validation then says why). The check is the one `validator` made
// when it compiled the schema, which the files' validations then use.
std::u16string CheckRunSchema(LJSONValidatorBuiltIn& validator, const std::u16string& schemaPath,
                              const std::u16string& shownPath, bool verbose) {
  std::u16string error;
  const LJSONCompiledSchema* compiled = validator.CompiledSchema(schemaPath, error);
  if (!compiled || !compiled->metaCheck) return {};
  const LJSONValidatorResults& meta = *compiled->metaCheck;
  if (!meta.done || meta.valid) return {};
  PrintOut(shownPath + u"; invalid schema: its meta-schema " + meta.schemaPath + u" rejects it");
  if (verbose) PrintResultLine(meta);
  return u"not validated: the schema " + shownPath + u" is not valid against its meta-schema";
}

// A not-done result for a local `path` that names nothing, with the
// system's reason as other modes give it ("PATH: reason"); null when there
// is something to check. The parser would only say that it cannot open the
// document.
std::unique_ptr<LValidateResults> MissingFileResults(const std::u16string& path) {
  if (path.empty() || PathIsURL(path)) return nullptr;
  platform::InputFile file;
  if (file.Open(FileNameToBytes(path)) ||
      (file.ErrorCode() != ENOENT && file.ErrorCode() != ENOTDIR))
    return nullptr;
  auto results = std::make_unique<LValidateResults>();
  results->path = path;
  results->general = FileNameToText(file.ErrorText());
  return results;
}

void Keep(std::unique_ptr<LValidateResults> results, ResultsList& list) {
  if (!results) return;
  results->time = static_cast<std::int64_t>(std::time(nullptr));
  list.push_back(std::move(results));
}

// A validated file: its results and the range of the streamed listing that
// holds the lines of the findings its results do not.
struct LValidatedFile {
  std::unique_ptr<LValidateResults> results;
  std::uint64_t listingBegin = 0;
  std::uint64_t listingEnd = 0;
};

}  // namespace

int RunValidateFiles(int argc, const char16_t* const* argv, const LConsoleOptions& options,
                     LXMLCatalog* catalog) {
  int first = options.firstOperand;
  std::u16string schemaPath;
  if (options.schema && first < argc) schemaPath = argv[first++];
  const std::u16string schemaArgument = schemaPath;
  // A schema named relative to the working folder is found from there, not
  // from each document's folder.
  std::u16string fullSchemaPath;
  if (!schemaPath.empty() && !PathIsURL(schemaPath) && GetKernelPath(schemaPath, fullSchemaPath))
    schemaPath = fullSchemaPath;
  // Documents that name no schema are validated against the catalog's.
  const bool catalogSchemas = catalog && catalog->HasEntries();
  const bool json = options.schema && HasFileExtension(schemaPath, u"json");

  // The verdict lines come after every file was validated, each followed by
  // its findings: the findings of the JSON walks and of the XML validations
  // are listed (or, without -verbose, dropped) as they are made instead of
  // being held.
  LStreamedFindingLines listing(options.verbose);
  // One validator of each kind for every document, so that a schema they
  // share is read once while it does not change.
  std::unique_ptr<LXercesValidator> xmlValidator;
  std::unique_ptr<LJSONValidatorBuiltIn> jsonValidator;
  if (json) {
    jsonValidator = std::make_unique<LJSONValidatorBuiltIn>();
    jsonValidator->Initialize(catalog, nullptr, false);
    jsonValidator->findingSink = &listing;
    jsonValidator->forReaders = true;
    const std::u16string schemaVerdict =
        CheckRunSchema(*jsonValidator, schemaPath, schemaArgument, options.verbose);
    if (!schemaVerdict.empty()) {
      for (int i = first; i < argc; ++i) PrintOut(std::u16string(argv[i]) + u"; " + schemaVerdict);
      return first < argc ? kExitFailed : 0;
    }
  }
  std::vector<LValidatedFile> files;
  for (int i = first; i < argc; ++i) {
    LValidateRequest request;
    request.path = argv[i];
    if (options.schema) request.externalSchema = schemaPath;
    LValidatedFile file;
    file.listingBegin = listing.Size();
    if (json) {
      PrintOut(u"Executing JSON validation against schema.");
      file.results = jsonValidator->Validate(request);
    } else {
      PrintOut(u"Executing XML validation against schema.");
      if (!xmlValidator) {
        xmlValidator = std::make_unique<LXercesValidator>(nullptr);
        xmlValidator->SetSAXMode(true);
        xmlValidator->Initialize(catalog, nullptr, catalogSchemas);
        xmlValidator->findingSink = &listing;
        if (catalogSchemas) CacheCatalogGrammars(*xmlValidator, *catalog);
      }
      request.reuseCachedGrammars = true;
      file.results = xmlValidator->Validate(request);
    }
    file.listingEnd = listing.Size();
    if (!file.results) continue;
    file.results->time = static_cast<std::int64_t>(std::time(nullptr));
    files.push_back(std::move(file));
  }

  int exitCode = 0;
  for (const LValidatedFile& file : files) {
    const LValidateResults& results = *file.results;
    std::u16string verdict;
    if (results.done) {
      verdict = results.valid ? u"valid" : u"invalid";
      if (!results.valid) exitCode = kExitFailed;
      // A JSON text that is not well-formed was not validated.
      if (json && !results.wellFormed) verdict += u" (not well-formed JSON)";
    } else {
      verdict = NotDoneVerdict(results);
      exitCode = kExitFailed;
      if (!json && verdict == kNoReference) verdict += NotWellFormedNote(results.path, catalog);
    }
    PrintOut(results.path + u"; " + verdict);
    if (options.verbose && results.done) {
      PrintResultLine(results);
      if (!listing.WriteOut(file.listingBegin, file.listingEnd)) {
        PrintErr(u"Error: Unable to read back the findings of " + results.path);
        exitCode = kExitFailed;
      }
    }
  }
  return exitCode;
}

int RunWellFormedCheck(int argc, const char16_t* const* argv, const LConsoleOptions& options,
                       LXMLCatalog* catalog) {
  PrintOut(u"Executing XML well-formed checking.");
  ResultsList list;
  // One validator checks every document: making one costs more than
  // checking a small document.
  std::unique_ptr<LXercesValidator> validator;
  for (int i = options.firstOperand; i < argc; ++i) {
    LValidateRequest request;
    request.path = argv[i];
    if (std::unique_ptr<LValidateResults> missing = MissingFileResults(request.path)) {
      Keep(std::move(missing), list);
      continue;
    }
    if (!validator) {
      validator = std::make_unique<LXercesValidator>(nullptr);
      validator->Initialize(catalog, nullptr, false);
    }
    Keep(validator->CheckWellFormed(request), list);
  }

  int exitCode = 0;
  for (const std::unique_ptr<LValidateResults>& results : list) {
    std::u16string verdict;
    if (results->done) {
      verdict = results->wellFormed ? u"well-formed" : u"failed";
      if (!results->wellFormed) exitCode = kExitFailed;
      // Without the listing, the first error says where.
      const std::u16string error = results->wellFormed ? u"" : FirstErrorText(*results);
      if (!options.verbose && !error.empty()) verdict += u"; " + error;
    } else {
      // A file that could not be checked at all is no pass.
      verdict = results->general;
      exitCode = kExitFailed;
    }
    PrintOut(results->path + u"; " + verdict);
    if (options.verbose && results->done) PrintResultLine(*results);
  }
  return exitCode;
}
