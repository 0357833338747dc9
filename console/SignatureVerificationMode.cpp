/*
 * Verifies the XML signatures of one or more files named on the command line and prints a verdict
 * for each. The options are scanned up to the first input; after that a new task per file runs
 * with the same diagnostics level and certificate list. Its results feed the verdict, the optional
 * listing and the optional report, in that order. A failure in one file doesn't stop the run: it
 * is kept in the exit code while the next file is handled.
 */
#include "console/SignatureVerificationMode.h"

#include <ctime>
#include <memory>
#include <vector>

#include "console/ConsoleOutput.h"
#include "console/PrintResultLine.h"
#include "dsig/DiagnosticsReport.h"
#include "dsig/LCertificateID.h"
#include "dsig/LDSIGVerifyTask.h"
#include "foundation/SameFile.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "platform/InputFile.h"
#include "platform/UserRegistry.h"

namespace {

struct LSignatureOptions {
  int level = kDiagnosticsFailure;
  bool verbose = false;
  int format = kDiagnosticsReportHTML;
  bool formatGiven = false;
  std::u16string reportPath;
  std::u16string reportFolder;
  // Index in argv of the first input. 0 can stand for none because the scan starts at 2.
  int firstInput = 0;  // 0: none
};

// Reads the options from index 2; false after printing the error.
bool ScanOptions(int argc, const char16_t* const* argv, LSignatureOptions& options) {
  // Returns false so that a failing branch can print its message and leave the scan in one
  // statement.
  auto fail = [](std::u16string_view message) {
    PrintErr(message);
    return false;
  };
  // Options may come in any order, and a later one overrides an earlier one that sets the same
  // field. The step past a value happens inside the branch that used it.
  for (int i = 2; i < argc; ++i) {
    const std::u16string_view word(argv[i]);
    const bool hasValue = i + 1 < argc;
    if (EqualsNoCase(word, u"-verbose")) {
      options.verbose = true;
      // Sets the level as well as the listing. A later "-diagnostics normal" lowers the level
      // again but leaves the listing on.
      options.level = kDiagnosticsVerbose;
    } else if (EqualsNoCase(word, u"-diagnostics")) {
      // hasValue is tested first, which keeps argv[i + 1] within the arguments when the option is
      // the last word.
      if (!hasValue || !ParseDiagnosticsLevel(argv[i + 1], options.level))
        return fail(u"Invalid -diagnostics value. Use normal, failure, or verbose.");
      ++i;
    } else if (EqualsNoCase(word, u"-expert")) {
      if (!hasValue) return fail(u"Missing path after -expert.");
      options.reportPath = argv[++i];
      // The report's format follows from the extension of its path, so a path with an unknown
      // ending is refused before any file is verified.
      if (!DiagnosticsReportFormatFromPath(options.reportPath, options.format))
        return fail(u"The -expert report path must end with .json, .xml, .html, or .htm.");
      options.formatGiven = true;
    } else if (EqualsNoCase(word, u"-expert-folder")) {
      if (!hasValue) return fail(u"Missing folder after -expert-folder.");
      options.reportFolder = argv[++i];
    } else if (EqualsNoCase(word, u"-expert-format")) {
      if (!hasValue || !ParseReportFormat(argv[i + 1], options.format))
        return fail(u"Invalid -expert-format value. Use json, xml, or html.");
      options.formatGiven = true;
      ++i;
    } else if (!word.empty() && word[0] == u'-') {
      return fail(u"Invalid -dsigverify argument: " + std::u16string(word));
    } else {
      // The first word that is no option ends the scan. It and all words after it are inputs, even
      // those that begin with '-'.
      options.firstInput = i;
      return true;
    }
  }
  return true;
}

// The user's certificate list: a signer that equals one of its certificates
// is trusted, as in the windowed program's verification.
LCertificatesCollection LoadCertificateList() {
  LCertificatesCollection list;
  auto key = platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(),
                                         kCertificatesRegistryKey);
  // Without the registry key the list stays empty and verification goes on with no listed
  // certificates.
  if (key) list.Load(*key);
  return list;
}

}  // namespace

// Looks the word up in a small table, ignoring case. `level` is written only on a match, so after
// false the caller's value is unchanged.
bool ParseDiagnosticsLevel(std::u16string_view word, int& level) {
  const struct {
    const char16_t* word;
    int level;
  } levels[] = {{u"normal", kDiagnosticsNormal},
                {u"failure", kDiagnosticsFailure},
                {u"verbose", kDiagnosticsVerbose}};
  for (const auto& entry : levels) {
    if (EqualsNoCase(word, entry.word)) {
      level = entry.level;
      return true;
    }
  }
  return false;
}

// Works like ParseDiagnosticsLevel; "htm" and "html" give the same format.
bool ParseReportFormat(std::u16string_view word, int& format) {
  const struct {
    const char16_t* word;
    int format;
  } formats[] = {{u"json", kDiagnosticsReportJSON},
                 {u"xml", kDiagnosticsReportXML},
                 {u"html", kDiagnosticsReportHTML},
                 {u"htm", kDiagnosticsReportHTML}};
  for (const auto& entry : formats) {
    if (EqualsNoCase(word, entry.word)) {
      format = entry.format;
      return true;
    }
  }
  return false;
}

// Any value other than JSON or XML gives "html".
std::u16string ReportFormatExtension(int format) {
  if (format == kDiagnosticsReportJSON) return u"json";
  if (format == kDiagnosticsReportXML) return u"xml";
  return u"html";
}

// Builds the report's path from the folder and the input's file name without its last extension.
// Folder "out/", input "in/a.signed.xml" and JSON give "out/a.signed.dsig-diagnostics.json". An
// empty input path gives the base name "signature".
std::u16string MakeExpertReportPath(std::u16string_view folder, std::u16string_view inputPath,
                                    int format) {
  std::u16string base = u"signature";
  if (!inputPath.empty()) {
    const std::size_t separator = inputPath.find_last_of(u"/\\");
    base = std::u16string(separator == std::u16string_view::npos ? inputPath
                                                                 : inputPath.substr(separator + 1));
    const std::size_t dot = base.rfind(u'.');
    // A dot at the start belongs to the name: ".xml" stays whole instead of leaving an empty base.
    if (dot != std::u16string::npos && dot != 0) base.erase(dot);
  }
  std::u16string path(folder);
  while (!path.empty() && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path + u"/" + base + u".dsig-diagnostics." + ReportFormatExtension(format);
}

int RunSignatureVerification(int argc, const char16_t* const* argv) {
  LSignatureOptions options;
  if (!ScanOptions(argc, argv, options)) return kExitSignatureArguments;
  if (options.firstInput == 0) {
    PrintErr(u"No XML file was specified for -dsigverify.");
    return kExitSignatureArguments;
  }
  // One report path can't serve several inputs, as each file's report would replace the one
  // before.
  if (!options.reportPath.empty() && argc - options.firstInput > 1) {
    PrintErr(
        u"-expert can only be used with a single input file. Use -expert-folder for "
        u"multiple files.");
    return kExitSignatureArguments;
  }
  if (!options.reportFolder.empty() && !options.formatGiven)
    options.format = kDiagnosticsReportHTML;

  const LCertificatesCollection certificates = LoadCertificateList();
  // Holds all inputs of the run, also those not yet verified, for the check made before each
  // report is written.
  const std::vector<std::u16string> inputs(argv + options.firstInput, argv + argc);
  // Holds the last failure met. A file that succeeds doesn't set it back to 0.
  int result = 0;
  for (int i = options.firstInput; i < argc; ++i) {
    const std::u16string input(argv[i]);
    auto task = std::make_unique<LDSIGVerifyTask>();
    task->diagnosticsLevel = options.level;
    task->inputPath = input;
    task->UseCertificateList(certificates);
    PrintOut(u"Verifying XML Digital Signature: " + input);
    const bool ran = task->Run();
    LDSIGVerifyResults& results = task->GetResults();
    results.time = static_cast<std::int64_t>(std::time(nullptr));
    // Run is true once a signature reached verification; the verdict is
    // the results'.
    const bool valid = ran && results.done && results.valid;
    const std::u16string& path = results.path.empty() ? input : results.path;
    PrintOut(path + (valid ? u": signature valid" : u": signature invalid"));
    if (!valid) result = kExitSignatureInvalid;
    // A document that could not be read: why, as the system says it.
    if (!ran) {
      // The file is opened again only to get the system's reason. If it opens, the cause lay
      // elsewhere and nothing more is printed here.
      platform::InputFile file;
      if (!file.Open(FileNameToBytes(input))) PrintOut(Utf8ToUtf16(file.ErrorText()));
    }
    if (options.verbose) PrintResultLine(results);

    std::u16string reportPath = options.reportPath;
    if (reportPath.empty() && !options.reportFolder.empty())
      reportPath = MakeExpertReportPath(options.reportFolder, input, options.format);
    // No report was asked for, so this file is finished.
    if (reportPath.empty()) continue;
    std::u16string error;
    // A report over a document of the run would destroy what it reports on.
    if (const std::u16string* input = FindSameFile(reportPath, inputs)) {
      // `input` here is the document that the report path matched, which can be another one than
      // the file just verified.
      PrintErr(u"Unable to write expert diagnostics report: " + reportPath + u" is the document " +
               *input + u" of this run.");
      result = kExitSignatureReportNotWritten;
    } else if (WriteDSIGDiagnosticsReport(&results, reportPath, options.format, error)) {
      PrintOut(u"Expert diagnostics report written to: " + reportPath);
    } else {
      PrintErr(u"Unable to write expert diagnostics report: " + error);
      result = kExitSignatureReportNotWritten;
    }
  }
  return result;
}
