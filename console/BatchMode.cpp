/*
 * Takes a batch from its settings file to a written log and an exit code. RunBatchMode works in a
 * fixed order: it loads options and settings, lets the command line override the log format, makes
 * paths absolute against the settings folder, refuses a log path that is also an input, and
 * creates the output that RunBatchUnit fills and Finish writes. LBatchSettings is the shared
 * state: the final log format and the resolved paths are stored back into it for the later steps.
 * For the XML format the output works on a DOM document that RunBatchMode must release itself,
 * after the output.
 */
#include "console/BatchMode.h"

#include <filesystem>
#include <system_error>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/util/XMLException.hpp>

#include "batch/BatchUnitKinds.h"
#include "batch/LBatchSettings.h"
#include "batch/LBatchValidation.h"
#include "batch/LXercesValidatorOutput.h"
#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleOutput.h"
#include "console/ConsoleTaskEngine.h"
#include "console/JUnitValidatorOutput.h"
#include "console/LogReport.h"
#include "console/MarkdownValidatorOutput.h"
#include "dsig/LDSIGSignTask.h"
#include "foundation/LAppOptions.h"
#include "foundation/PathUtils.h"
#include "foundation/SameFile.h"
#include "foundation/SettingsRegistry.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "foundation/TextFormat.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONSchemaValidatorFormat.h"
#include "platform/Terminal.h"
#include "platform/UserFolders.h"
#include "xml/java/LJavaVM.h"
#include "xml/java/LTransformXSL_Saxon.h"

using namespace xercesc;

namespace {

// The console's options: the options file, else the older registry form of
// the console's key, else that of the windowed program; an older form that
// was found is written as the options file at once. Resource paths still
// empty then point into the installation.
void LoadBatchOptions(LAppOptions& options, const std::u16string& programFolder) {
  // The order decides which settings win: the options file and the registry are both tried under
  // the first key before the second key is looked at, and the first source that loads ends the
  // loop. When nothing loads, the second key stays set and the run goes on with the values the
  // options were constructed with.
  for (const std::u16string& key :
       {std::u16string(u"Software\\Quorrimark"), BuildVersionedRegistryKey(kProductRegistryKey)}) {
    options.RegistryKey = key;
    if (options.LoadSettingsFiles()) break;
    if (options.LoadFromRegistry()) {
      options.SaveJSON();
      break;
    }
  }
  options.SetDefaultResourcePaths(programFolder, u"/opt");
  options.UseSchemasFolder(GetSchemasFolder());
}

// The Java machine and the XSLT engine over it. Java keeps to the thread
// that made the machine: this is the main thread, which runs the batch.
std::unique_ptr<LTransformXSL_Saxon> StartXSLEngine(const LAppOptions& options,
                                                    const std::u16string& programFolder) {
  std::u16string log;
  bool fromUserPath = false;
  bool versionCheckFailed = false;
  // A missing Java runtime does not stop the batch: the tasks that need it
  // report that the engine has no Java.
  if (LJavaVM::ResolveAndLoadRuntime(
          options.JavaRuntimePath.empty() ? nullptr : options.JavaRuntimePath.c_str(), fromUserPath,
          versionCheckFailed, log)) {
    const std::u16string ownArchive =
        GetResourceFolderForProgram(programFolder) + u"Java/quorri-xsl.jar";
    LJavaVM::CreateVM(BuildJavaClassPath(options.SaxonClassPath, ownArchive), log);
  }
  return std::make_unique<LTransformXSL_Saxon>();
}

std::u16string SettingsPathOf(const char16_t* argument) {
  std::u16string path(argument);
  // Started in /home/me, "batch.xml" becomes /home/me/batch.xml. The folder later split from this
  // path is the base for the relative paths in the settings, which is why it is made absolute
  // here. If the current folder cannot be read, the path stays relative.
  if (IsRelativePath(path)) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error) path = AppendPathComponent(Utf8ToUtf16(current.string()), path);
  }
  return path;
}

void NotifyFinished(const std::u16string& logPath) {
  PrintErr(
      FormatText(u"The batch writing the following log document has finished:\n\n%s", logPath));
  // Someone at a terminal confirms, as with a message box; a run under CI
  // or with its input redirected goes on at once.
  if (platform::StandardInputIsTerminal()) {
    PrintErr(u"Press Enter to continue.");
    platform::WaitForEnter();
  }
}

}  // namespace

void TrimLeadingChars(std::u16string& text, std::u16string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  // npos means that the text is empty or consists of the given characters alone, so all of it
  // goes: with "/", "//a/b" becomes "a/b" and "///" becomes empty.
  text.erase(0, first == std::u16string::npos ? text.size() : first);
}

std::u16string ResolveBatchSettingsPath(std::u16string path, const std::u16string& settingsFolder) {
  // A leading '\' came from Windows, where it did not make the path absolute.
  const bool relative = IsRelativePath(path) || (!path.empty() && path[0] == u'\\');
  // The decision above has to precede this loop: once "\logs\run.xml" has become "/logs/run.xml"
  // it would pass for an absolute path. With the settings in /home/me/batch it counts as relative,
  // loses its leading separator and ends as /home/me/batch/logs/run.xml. A path starting with "/"
  // leaves right after the loop, but its backslashes have been turned as well.
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  if (!relative) return path;
  TrimLeadingChars(path, u"/");
  if (settingsFolder.empty()) return path;
  std::u16string resolved = ResolveRelativePath(settingsFolder, path);
  // Falls back to the trimmed path when joining yields nothing, so a path that was given does not
  // come back empty and look like one that was left out.
  return resolved.empty() ? path : resolved;
}

void ResolveBatchUnitPaths(LBatchSettings& settings, const std::u16string& settingsFolder) {
  // An empty path means "not set" and must stay empty: BatchNeedsXSLEngine, for one, tells by it
  // whether an XML to JSON unit has a stylesheet. A URL is kept because joining it to the settings
  // folder would turn it into a file path.
  const auto resolve = [&](std::u16string& path) {
    if (!path.empty() && !PathIsURL(path)) path = ResolveBatchSettingsPath(path, settingsFolder);
  };
  // The tests on a unit do not exclude each other: one unit can have its folder, its output folder
  // and its stylesheet resolved in the same pass.
  for (const std::unique_ptr<LBatchUnit>& unit : settings.GetBatchUnits()) {
    if (!unit) continue;
    if (LBatchFolderSettings* folder = unit->GetFolderSettings()) resolve(folder->path);
    if (auto* output = dynamic_cast<LBatchOutputUnit*>(unit.get())) resolve(output->outputFolder);
    if (auto* validation = dynamic_cast<LValidationBatchUnit*>(unit.get()))
      resolve(validation->schematronSettings.SchemaPath);
    if (auto* xml2json = dynamic_cast<LXML2JSONBatchUnit*>(unit.get()))
      resolve(xml2json->settings.StylesheetPath);
    // The task a unit carries resolves its own paths, as the log's task does.
    if (auto* carrier = dynamic_cast<LTaskBatchUnit*>(unit.get()); carrier && carrier->GetTask())
      carrier->GetTask()->SetBaseFolder(settingsFolder);
  }
}

bool ParseBatchLogArguments(int argc, const char16_t* const* argv, std::int32_t& format,
                            std::u16string& errorText) {
  if (argc == 2) return true;
  // The option word must match exactly, while the format name after it may be in any case:
  // "-logformat JUnit" is accepted, "-LogFormat junit" ends in the invalid arguments error.
  // `format` is written just before a successful return, so a failure leaves it as it was.
  if (argc == 4 && std::u16string_view(argv[2]) == u"-logformat") {
    const std::u16string_view name(argv[3]);
    if (EqualsNoCase(name, u"xml")) {
      format = kLogFormatXML;
      return true;
    }
    if (EqualsNoCase(name, u"junit") || EqualsNoCase(name, u"junitxml")) {
      format = kLogFormatJUnit;
      return true;
    }
    if (EqualsNoCase(name, u"markdown") || EqualsNoCase(name, u"md")) {
      format = kLogFormatMarkdown;
      return true;
    }
    errorText = u"Invalid log format. Use xml, junit, or markdown.";
    return false;
  }
  errorText = u"Invalid arguments for settings-xml batch run.";
  return false;
}

std::unique_ptr<LValidatorOutputBase> CreateValidatorOutput(const LBatchSettings& settings,
                                                            DOMImplementation* implementation,
                                                            DOMDocument*& document) {
  // Cleared first because the handlers below use it to tell whether a document was made before the
  // exception came.
  document = nullptr;
  std::unique_ptr<LValidatorOutputBase> output;
  const std::int32_t format = settings.GetLogFormat();
  if (format == kLogFormatJUnit) {
    output = std::make_unique<LJUnitValidatorOutput>();
  } else if (format != kLogFormatXML) {
    // Markdown is also the fallback: a format number that is neither JUnit's nor XML's ends up
    // here instead of failing.
    output = std::make_unique<LMarkdownValidatorOutput>();
  } else {
    if (!implementation) return nullptr;
    try {
      document = implementation->createDocument();
      DOMElement* root = document->createElement(u"log");
      document->appendChild(root);
      auto xml = std::make_unique<LXercesValidatorOutput>(document);
      xml->SetRootElement(root);
      // The findings limit and streaming are passed to the XML output alone; the three options set
      // at the end of the function apply to all formats.
      xml->SetFindingsLimit(settings.GetErrorLimit());
      xml->SetStreaming(settings.GetLogUseXInclude());
      output = std::move(xml);
    } catch (const DOMException&) {
      // The local owner of the XML output was destroyed while the exception unwound, so nothing
      // here still uses the document. It is null when createDocument itself threw. Resetting the
      // pointer leaves the caller nothing to release.
      if (document) document->release();
      document = nullptr;
      return nullptr;
    } catch (const XMLException&) {
      if (document) document->release();
      document = nullptr;
      return nullptr;
    }
  }
  output->omitTime = settings.GetOmitTime();
  output->isoTime = settings.GetUseXMLDateFormat();
  output->omitFindings = settings.GetOmitResults();
  return output;
}

// Why the last write of the log failed.
std::u16string LogWriteError(const LValidatorOutputBase& output) {
  // The write error is fetched from the concrete output classes, so a new output class needs its
  // own case here, or its failures are reported with the general text at the end.
  if (const auto* xml = dynamic_cast<const LXercesValidatorOutput*>(&output))
    return xml->GetWriteError();
  if (const auto* junit = dynamic_cast<const LJUnitValidatorOutput*>(&output))
    return junit->GetWriteError();
  if (const auto* markdown = dynamic_cast<const LMarkdownValidatorOutput*>(&output))
    return markdown->GetWriteError();
  return u"The log output failed.";
}

bool BatchNeedsXSLEngine(const LBatchSettings& settings) {
  if (const LTaskElement* task = settings.GetTask()) {
    const std::int32_t type = task->GetTaskType();
    if (type == kTaskTypeTransformXSL || type == kTaskTypeXS3PSchemaDoc) return true;
  }
  for (const auto& unit : settings.GetBatchUnits()) {
    // A unit's kinds are bits of a mask, tested one at a time. The static casts rest on that bit:
    // a unit that sets it must be of the class it is cast to, since nothing checks this at run
    // time.
    const std::uint32_t mask = unit->GetKindMask();
    if ((mask & kBatchUnitKindValidation) &&
        static_cast<const LValidationBatchUnit&>(*unit).validatorKind == kValidatorSchematron) {
      return true;
    }
    if ((mask & kBatchUnitKindXMLToJSON) &&
        !static_cast<const LXML2JSONBatchUnit&>(*unit).settings.StylesheetPath.empty()) {
      return true;
    }
  }
  return false;
}

int RunBatchMode(int argc, const char16_t* const* argv, LXMLCatalog& catalog) {
  const std::u16string settingsPath = SettingsPathOf(argv[1]);
  if (!PathExists(settingsPath)) {
    PrintErr(FormatText(u"Error: Unable to find the settings xml file %s\n", settingsPath));
    return kExitBatchSettingsNotFound;
  }
  const std::u16string programFolder = Utf8ToUtf16(platform::GetProgramFolder());
  LAppOptions options;
  LoadBatchOptions(options, programFolder);
  GetJSONSchemaValidatorFormat().LoadFormatDefinitions(
      ResolveCustomFormatsPath(options.JSONValidatorCustomFormatsPath));

  LBatchSettings settings;
  std::u16string settingsError;
  if (!settings.LoadFromFile(settingsPath, &settingsError)) {
    PrintErr(u"Error: Unable to parse the settings xml file!\n" + settingsError + u"\n");
    return kExitBatchSettingsNotParsed;
  }
  // Starts with the settings file's format, which the arguments may replace. The settings are
  // therefore loaded before the arguments are checked, and a run with both wrong ends with exit
  // code 6, not 10.
  std::int32_t format = settings.GetLogFormat();
  std::u16string argumentError;
  if (!ParseBatchLogArguments(argc, argv, format, argumentError)) {
    PrintErr(argumentError);
    return kExitBatchArguments;
  }
  settings.SetLogFormat(format);

  std::u16string settingsFolder;
  SplitPathFileAndFolder(settingsPath, settingsFolder);
  if (LTaskElement* task = settings.GetTask()) task->SetBaseFolder(settingsFolder);
  // Has to come before FindUnitReadingFile and the run, so that both work with the units' resolved
  // paths.
  ResolveBatchUnitPaths(settings, settingsFolder);
  if (settings.GetLogPath().empty()) {
    PrintErr(u"Error: The settings xml does not specify a path for the log file!\n");
    return kExitBatchNoLogPath;
  }
  // Asked for whatever the log format is, so a JUnit or Markdown run also ends with exit code 4
  // when Xerces offers no implementation.
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  if (!implementation) {
    PrintErr(u"Internal error: Unable to access Xerces implementation.\n");
    return kExitBatchNoDOM;
  }
  const std::u16string logPath = ResolveBatchSettingsPath(settings.GetLogPath(), settingsFolder);
  // The log replaces its file while the batch runs: never the settings file.
  if (FindSameFile(logPath, {settingsPath})) {
    PrintErr(FormatText(u"Error: Unable to write log file to %s: it is the batch settings file.\n",
                        logPath));
    return kExitBatchLogNotWritten;
  }
  if (const LBatchUnit* unit = FindUnitReadingFile(settings, logPath)) {
    PrintErr(
        FormatText(u"Error: Unable to write log file to %s: it is an input file of the "
                   u"batch unit \"%s\".\n",
                   logPath, GetBatchUnitTitle(unit)));
    return kExitBatchLogNotWritten;
  }
  // The run writes the growing log too: into the same file.
  settings.SetLogPath(logPath);

  DOMDocument* document = nullptr;
  std::unique_ptr<LValidatorOutputBase> output =
      CreateValidatorOutput(settings, implementation, document);
  if (!output) {
    PrintErr(u"Internal error: Unable to create selected batch output format.\n");
    return kExitBatchNoDOM;
  }
  if (auto* xml = dynamic_cast<LXercesValidatorOutput*>(output.get())) {
    xml->SetLogPath(logPath.c_str());
  }

  std::unique_ptr<LTransformXSL_Saxon> xslEngine;
  // Java is started just for a batch that runs a stylesheet; otherwise the task engine gets a null
  // pointer. The XSLT engine is declared before the task engine, which is handed its raw pointer,
  // and so is destroyed after it.
  if (options.XSLEngine == 1 && BatchNeedsXSLEngine(settings)) {
    xslEngine = StartXSLEngine(options, programFolder);
  }
  LConsoleTaskEngine taskEngine(xslEngine.get());
  taskEngine.LoadCertificates();

  // Where a signing unit's password comes from concerns the whole run: said
  // once on the console, and in the log for every file it signs.
  for (const std::unique_ptr<LBatchUnit>& unit : settings.GetBatchUnits()) {
    const auto* sign = dynamic_cast<const LDSIGSignBatchUnit*>(unit.get());
    if (const LDSIGSignTask* task = sign ? sign->GetSignTask() : nullptr) {
      for (const std::u16string& warning : task->PasswordWarnings()) PrintErr(warning);
    }
  }

  int exitCode = 0;
  {
    // Test-suite units read their files through it: without one they ran none.
    LConsoleDocumentLoader documentLoader;
    LBatchValidation validation(&taskEngine);
    validation.documentLoader = &documentLoader;
    validation.settingsFolder = GetAppDataFolder(u"Quorrimark");
    validation.settingsPath = settingsPath;
    validation.xsvFolder = options.XSVFolder;
    // A failed run does not return early: the log is still finished below, with what the batch had
    // reported until then.
    if (!RunBatchUnit(validation, settings, output.get(), options.Schematron, &catalog)) {
      PrintErr(u"Error: The batch run returned a general error:\n" + validation.message + u"\n");
      exitCode = kExitBatchRunFailed;
    }
  }
  // Without its log the run is worthless, whatever the batch did.
  if (!output->Finish(logPath)) {
    PrintErr(FormatText(u"Error: Unable to write log file to %s: %s\n", logPath,
                        LogWriteError(*output)));
    // Overrides the code of a failed run: if the batch gave 8 and the log cannot be written
    // either, the exit code is 9.
    exitCode = kExitBatchLogNotWritten;
  }
  if (settings.GetNotifyFinish()) NotifyFinished(logPath);
  // The XML output was built on this document, so it has to be gone before the document is
  // released. For JUnit and Markdown the pointer is still null.
  output.reset();
  if (document) document->release();
  return exitCode;
}
