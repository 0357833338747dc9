/*
 * Translates between the flat values of a batch form and batch settings objects, in both
 * directions, and keeps those values with their path histories in a registry store. Values go
 * through BuildBatchFromValues to a unit plus options, and that unit is lent to the settings only
 * while preview XML is made; loading a file runs the same mapping backwards. Settings objects are
 * handed back without units, which the build and preview steps rely on. The rest locates the
 * console program on disk and runs it as a child process, passing its output through a decoder to
 * a receiver before the exit code is reported.
 */
#include "app/quickbatch/QuickBatchModel.h"

#include <unistd.h>

#include <cstring>
#include <xercesc/dom/DOM.hpp>

#include "batch/BatchUnitKinds.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "platform/ChildProcess.h"
#include "platform/FileIdentity.h"
#include "platform/UserRegistry.h"
#include "tasks/LTaskElementXSLTransformation.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"

// Indexed by the batch type, so the order must match the kQuickBatch enumerators and
// kValidatorOfType below; a new type needs an entry in each.
const char16_t* const kQuickBatchTypeNames[kQuickBatchTypeCount] = {
    u"XML well-formed check", u"XML validation", u"XML validation (SAX)",
    u"Schematron rules",      u"RelaxNG",        u"JSON syntax check",
    u"JSON Schema validation"};
// The index is the dateFormat value: 1 is what turns on the XML date format in
// BuildBatchFromValues.
const char16_t* const kQuickBatchDateFormatNames[2] = {u"Locale", u"XML Schema"};
// The index is the logFormat value, which BuildBatchFromValues tests as 1 for JUnit and 2 for
// Markdown, with XML for the rest.
const char16_t* const kQuickBatchLogFormatNames[3] = {u"XML", u"JUnit", u"Markdown"};

namespace {

// The validator that each batch type runs with, by type index. The -1 entries mark the two types
// that build no validation unit, the well-formed check and the JSON syntax check;
// IsValidatingQuickBatchType relies on real validator kinds not being negative.
constexpr std::int32_t kValidatorOfType[kQuickBatchTypeCount] = {
    -1, kValidatorXercesC,   kValidatorXercesCSAX, kValidatorSchematron, kValidatorRelaxNG,
    -1, kValidatorJSONSchema};

// The way back from a validator kind to a list entry. It is coarser than kValidatorOfType: five
// kinds share the XML validation entry, so a file that names Saxon shows as XML validation and is
// built again with kValidatorXercesC. Kinds without a case show as SAX validation.
int TypeOfValidatorKind(std::int32_t kind) {
  switch (kind) {
    case kValidatorSaxon:
    case kValidatorMSXML:
    case kValidatorXercesC:
    case kValidatorAltovaXML:
    case kValidatorXSV:
      return kQuickBatchXMLValidation;
    case kValidatorSchematron:
      return kQuickBatchSchematron;
    case kValidatorRelaxNG:
      return kQuickBatchRelaxNG;
    case kValidatorJSONSchema:
      return kQuickBatchJSONSchema;
    default:
      return kQuickBatchXMLValidationSAX;
  }
}

// Cuts blanks, tabs and line ends from both ends and keeps those inside. The second loop stops at
// begin, so a text of blanks alone gives an empty string.
std::u16string Trimmed(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

// A Xerces DOM document is given back through release() rather than delete, hence this deleter for
// unique_ptr.
struct DocumentReleaser {
  void operator()(xercesc::DOMDocument* document) const {
    if (document) document->release();
  }
};

}  // namespace

// The range test comes before the table lookup, so -1 (no type selected) is answered with false
// instead of being used as an index.
bool IsValidatingQuickBatchType(int type) {
  return type >= 0 && type < kQuickBatchTypeCount && kValidatorOfType[type] >= 0;
}

std::unique_ptr<LBatchUnit> BuildBatchFromValues(const LQuickBatchValues& values,
                                                 LBatchSettings& settings) {
  std::unique_ptr<LBatchUnit> unit;
  const int type = values.batchType;
  if (IsValidatingQuickBatchType(type)) {
    auto validation = std::make_unique<LValidationBatchUnit>();
    // In range, because IsValidatingQuickBatchType has just accepted the type.
    validation->validatorKind = kValidatorOfType[type];
    validation->externalSchema = values.useExternalSchema ? values.externalSchemaPath : u"";
    if (type == kQuickBatchSchematron) {
      // Schematron either follows the rules that the documents refer to or takes the schema given
      // here. In the second case the path is copied whether or not useExternalSchema is set, so
      // for this type the path alone decides.
      validation->useSchematronSettings = !values.schematronUseReferenced;
      if (validation->useSchematronSettings)
        validation->schematronSettings.SchemaPath = values.externalSchemaPath;
    }
    unit = std::move(validation);
  } else if (type == kQuickBatchJSONSyntax) {
    auto syntax = std::make_unique<LJSONSyntaxBatchUnit>();
    // Set for every syntax batch, as the dialog's values hold no option for it.
    syntax->checkDuplicateProperties = true;
    unit = std::move(syntax);
  } else if (type == kQuickBatchWellFormed) {
    unit = std::make_unique<LWellFormedBatchUnit>();
  } else {
    // Leaves before any setter is called, so without a valid type the settings keep their former
    // log path, options and task.
    return nullptr;
  }
  if (!unit->folderSettings) unit->folderSettings = std::make_unique<LBatchFolderSettings>();
  // The console program takes a relative folder from the settings file's
  // folder, and the file is written elsewhere (a temporary file, or where the
  // user saves it): a start folder typed relative is meant from this
  // program's current folder, so it goes into the file in full.
  unit->folderSettings->path = values.startFolder;
  if (std::u16string full;
      IsRelativePath(values.startFolder) && GetFullPath(values.startFolder, full))
    unit->folderSettings->path = full;
  unit->folderSettings->includeSubfolders = !values.skipSubfolders;

  // From here on the settings are overwritten setter by setter, so one settings object can be
  // filled again each time the values change.
  settings.SetLogPath(values.logPath);
  settings.SetLogFormat(values.logFormat == 1   ? kLogFormatJUnit
                        : values.logFormat == 2 ? kLogFormatMarkdown
                                                : kLogFormatXML);
  // Several options are stored in the opposite sense to the dialog's: "report only invalid" is log
  // valid off, and "skip subfolders" above is include subfolders off. LoadBatchSettingsIntoValues
  // turns them round again.
  settings.SetLogValid(!values.reportOnlyInvalid);
  // -1 stands for no limit; when read back, a limit below 1 switches the option off.
  settings.SetErrorLimit(values.useErrorLimit ? values.errorLimit : -1);
  settings.SetOmitTime(values.omitTime);
  settings.SetOmitResults(values.omitDetailedResults);
  settings.SetLogUseXInclude(values.useXInclude);
  settings.SetCacheGrammars(values.cacheGrammars);
  settings.SetNotifyFinish(values.notifyUser);
  settings.SetUseXMLDateFormat(values.dateFormat == 1);

  // "*.xml; *.xsd" gives xml and xsd; empty pieces are kept as they are.
  unit->ClearFileExtensions();
  std::u16string text;
  // Brings the typed list into plain comma form by dropping stars, dots and blanks wherever they
  // occur: "*.xml; *.xsd" becomes "xml,xsd".
  for (char16_t c : values.fileExtensions) {
    if (c == u';') c = u',';
    if (c == u'*' || c == u'.' || c == u' ') continue;
    text += c;
  }
  std::size_t start = 0;
  // Runs once more than there are commas, so the last piece is added too. "xml,xsd" has its comma
  // at 3, giving "xml", then start 4 and the rest "xsd". An empty text still adds one empty
  // extension, and "xml," adds "xml" and an empty one.
  for (;;) {
    const std::size_t comma = text.find(u',', start);
    unit->AddFileExtension(
        text.substr(start, comma == std::u16string::npos ? comma : comma - start));
    if (comma == std::u16string::npos) break;
    start = comma + 1;
  }

  if (values.transformOutput) {
    auto task = std::make_unique<LTaskElementXSLTransformation>();
    // The transformation reads the log that the batch writes, so its input is not a value of its
    // own and is not read back on loading.
    task->inputPath = values.logPath;
    task->stylesheetPath = values.xslPath;
    task->outputPath = values.transformResultPath;
    settings.SetTask(std::move(task));
  } else {
    // Removes a task left by an earlier build with the same settings object.
    settings.SetTask(nullptr);
  }
  return unit;
}

bool LoadBatchSettingsIntoValues(std::u16string_view path, LBatchSettings& settings,
                                 LQuickBatchValues& values) {
  // On failure this returns before `values` is touched, so the dialog keeps what it shows.
  if (!settings.LoadFromFile(path)) return false;
  values.settingsPath = std::u16string(path);
  // The units now belong to this vector and live until the function returns, which keeps the
  // reference to the first one valid below. Further units of the file are dropped with the vector.
  std::vector<std::unique_ptr<LBatchUnit>> units = settings.TakeBatchUnits();
  if (!units.empty()) {
    const LBatchUnit& unit = *units.front();
    if (const LBatchFolderSettings* folder = unit.GetFolderSettings()) {
      values.startFolder = folder->path;
      // A relative folder is the settings file's, as the console program reads it.
      std::u16string base;
      SplitPathFileAndFolder(path, base);
      // A file /data/b.xml that names the folder "in" shows /data/in. When the file's own path has
      // no folder part there is nothing to resolve against, and the folder stays as written.
      if (IsRelativePath(folder->path) && !base.empty())
        values.startFolder = ResolveRelativePath(base, folder->path);
      values.skipSubfolders = !folder->includeSubfolders;
    }
    std::u16string extensions;
    for (const std::u16string& extension : unit.GetFileExtensions()) {
      // Compares addresses, not texts, to find the first element: with "xml" listed twice the
      // second still gets its comma, giving "xml,xml".
      if (&extension != &unit.GetFileExtensions().front()) extensions += u',';
      extensions += extension;
    }
    values.fileExtensions = extensions;
    // The kind mask decides which cast is valid, so it must be tested before the unit is treated
    // as a validation unit. A unit of a further kind leaves the batch type as it was.
    const std::uint32_t mask = unit.GetKindMask();
    if (mask & kBatchUnitKindValidation) {
      const auto& validation = static_cast<const LValidationBatchUnit&>(unit);
      values.batchType = TypeOfValidatorKind(validation.validatorKind);
      values.externalSchemaPath = validation.externalSchema;
      // The order of these steps matters. The flag is taken before the Schematron path can fill
      // the same field, and schematronUseReferenced after it. With no external schema and the
      // Schematron schema rules.sch, the flag is false, the field holds rules.sch and
      // schematronUseReferenced is false, from which a Schematron build yields the same settings
      // again.
      values.useExternalSchema = !values.externalSchemaPath.empty();
      if (values.externalSchemaPath.empty())
        values.externalSchemaPath = validation.schematronSettings.SchemaPath;
      values.schematronUseReferenced = values.externalSchemaPath.empty();
    } else if (mask & kBatchUnitKindWellFormed) {
      values.batchType = kQuickBatchWellFormed;
    } else if (mask & kBatchUnitKindJSONSyntax) {
      values.batchType = kQuickBatchJSONSyntax;
    }
  }
  settings.SetRunAsTest(false);
  values.dateFormat = settings.GetUseXMLDateFormat() ? 1 : 0;
  values.logFormat = settings.GetLogFormat();
  values.reportOnlyInvalid = !settings.GetLogValid();
  values.omitTime = settings.GetOmitTime();
  values.omitDetailedResults = settings.GetOmitResults();
  values.cacheGrammars = settings.GetCacheGrammars();
  values.notifyUser = settings.GetNotifyFinish();
  values.useXInclude = settings.GetLogUseXInclude();
  if (settings.GetErrorLimit() < 1) {
    values.useErrorLimit = false;
    values.errorLimit = 0;
  } else {
    values.useErrorLimit = true;
    values.errorLimit = settings.GetErrorLimit();
  }
  values.logPath = settings.GetLogPath();
  if (LTaskElement* task = settings.GetTask()) {
    // The task type has to be checked before the static_cast. Without such a task, transformOutput
    // and its paths keep their earlier values.
    if (task->GetTaskType() == kTaskTypeTransformXSL) {
      const auto* transform = static_cast<const LTaskElementXSLTransformation*>(task);
      values.xslPath = transform->stylesheetPath;
      values.transformResultPath = transform->outputPath;
      values.transformOutput = true;
    }
    // Done last because `task` points to the object that the settings give up here; the paths have
    // been copied by then. A task of another type is removed as well.
    settings.SetTask(nullptr);
  }
  return true;
}

// Lends the unit to the settings while the document is built, then takes it back, which is why
// `unit` is a reference to the owning pointer. The settings' list must be empty on entry: the
// first unit taken back is handed to the caller and others would be destroyed.
std::string BatchSettingsXMLWithUnit(LBatchSettings& settings, std::unique_ptr<LBatchUnit>& unit) {
  settings.AddBatchUnit(std::move(unit));
  std::string text;
  {
    const std::unique_ptr<xercesc::DOMDocument, DocumentReleaser> document(
        settings.BuildDocument());
    // A failed serialization may leave part of the text behind; clearing it lets callers test for
    // failure with empty().
    if (document && !SerializeDOMNodeToUTF8(document.get(), text)) text.clear();
  }
  std::vector<std::unique_ptr<LBatchUnit>> units = settings.TakeBatchUnits();
  if (!units.empty()) unit = std::move(units.front());
  return text;
}

std::u16string SettingsPreviewText(LBatchSettings& settings, std::unique_ptr<LBatchUnit>& unit) {
  // A null unit is what BuildBatchFromValues returns when no type is selected, and it must not be
  // added to the settings.
  if (!unit) return u"Select a valid batch type to preview the settings XML.";
  const std::string text = BatchSettingsXMLWithUnit(settings, unit);
  if (text.empty()) return u"Unable to create settings XML preview.";
  return Utf8ToUtf16(text);
}

// Reports one condition at a time, in this order: a missing start folder or log file hides the
// note about the missing schema.
std::u16string SettingsPreviewNote(const LQuickBatchValues& values) {
  if (values.startFolder.empty() || values.logPath.empty())
    return u"Run/Test requires a start folder and log file. The XML preview still shows the "
           u"current settings.";
  if (values.useExternalSchema && values.externalSchemaPath.empty())
    return u"External schema is enabled, but no schema file is selected.";
  return u"Settings XML preview updates instantly from the current dialog values.";
}

void AddToPathHistory(std::vector<std::u16string>& history, std::u16string_view path) {
  // A copy of its own, so `path` may even refer to an entry of this history that is erased below.
  const std::u16string entry = Trimmed(path);
  if (entry.empty()) return;
  // Erasing before inserting moves a reused path to the front instead of listing it twice: /a, /b
  // with " /B " added becomes /B, /a, in the newly typed spelling.
  std::erase_if(history, [&](const std::u16string& old) { return EqualsNoCase(old, entry); });
  history.insert(history.begin(), entry);
  if (history.size() > kPathHistoryLength) history.resize(kPathHistoryLength);
}

std::u16string ResolveBatchRelativePath(std::u16string_view path, std::u16string_view startFolder) {
  if (!IsRelativePath(path)) return std::u16string(path);
  std::u16string rest(path);
  // Drops the whole run of leading backslashes, then the whole run of slashes, so that what
  // follows "../" is a plain relative path. If nothing else is in the text, all of it goes.
  rest.erase(0, rest.find_first_not_of(u'\\') == std::u16string::npos
                    ? rest.size()
                    : rest.find_first_not_of(u'\\'));
  rest.erase(0, rest.find_first_not_of(u'/') == std::u16string::npos
                    ? rest.size()
                    : rest.find_first_not_of(u'/'));
  if (startFolder.empty()) return {};
  return ResolveRelativePath(startFolder, u"../" + rest);
}

// The dialog state in the registry store -------------------------------------

namespace {

// One row of the tables below: a registry value name and the member it is kept in. Reading and
// writing walk the same tables, so a new setting needs only a row here to be stored and restored.
// Changing a name makes values already stored under the old one unreachable.
struct LTextKey {
  const char16_t* name;
  std::u16string LQuickBatchValues::*value;
};
struct LFlagKey {
  const char16_t* name;
  bool LQuickBatchValues::*value;
};
struct LNumberKey {
  const char16_t* name;
  int LQuickBatchValues::*value;
};

const LTextKey kTextKeys[] = {
    {u"Folder", &LQuickBatchValues::startFolder},
    {u"FileExtensions", &LQuickBatchValues::fileExtensions},
    {u"LogPath", &LQuickBatchValues::logPath},
    {u"BatchXMLPath", &LQuickBatchValues::settingsPath},
    {u"TransformOutputXSLPath", &LQuickBatchValues::xslPath},
    {u"TransformOutputPath", &LQuickBatchValues::transformResultPath},
    {u"ExternalSchemaPath", &LQuickBatchValues::externalSchemaPath},
};
const LFlagKey kFlagKeys[] = {
    {u"UseErrorLimit", &LQuickBatchValues::useErrorLimit},
    {u"OmitDetailedResults", &LQuickBatchValues::omitDetailedResults},
    {u"OmitTime", &LQuickBatchValues::omitTime},
    {u"ReportOnlyInvalid", &LQuickBatchValues::reportOnlyInvalid},
    {u"SkipSubfolders", &LQuickBatchValues::skipSubfolders},
    {u"UseXInclude", &LQuickBatchValues::useXInclude},
    {u"SaveBatchXML", &LQuickBatchValues::saveSettingsXML},
    {u"OpenLogFile", &LQuickBatchValues::openLogFile},
    {u"TransformOutput", &LQuickBatchValues::transformOutput},
    {u"SchematronUseReferenced", &LQuickBatchValues::schematronUseReferenced},
    {u"CacheGrammars", &LQuickBatchValues::cacheGrammars},
    {u"NotifyUser", &LQuickBatchValues::notifyUser},
    {u"UseExternalSchema", &LQuickBatchValues::useExternalSchema},
};
const LNumberKey kNumberKeys[] = {
    {u"ErrorLimit", &LQuickBatchValues::errorLimit},
    {u"BatchType", &LQuickBatchValues::batchType},
    {u"DateFormat", &LQuickBatchValues::dateFormat},
    {u"LogFormat", &LQuickBatchValues::logFormat},
};

// Like the rows above, but for a history, whose entries are stored under the prefix followed by
// their index.
struct LHistoryKey {
  const char16_t* prefix;
  std::vector<std::u16string> LQuickBatchDlgState::*history;
};
const LHistoryKey kHistoryKeys[] = {
    {u"FolderHistory", &LQuickBatchDlgState::folderHistory},
    {u"LogPathHistory", &LQuickBatchDlgState::logPathHistory},
    {u"BatchXMLPathHistory", &LQuickBatchDlgState::settingsPathHistory},
    {u"ExternalSchemaPathHistory", &LQuickBatchDlgState::externalSchemaHistory},
};

// The stored number is narrowed to 32 signed bits first, so that a batch type of -1, written as
// 4294967295, comes back as -1. A value of another type counts as missing.
std::optional<std::int64_t> ReadNumber(const platform::RegistryKey& key, std::u16string_view name) {
  platform::RegistryValue value;
  if (key.Query(name, value) != platform::RegistryStatus::Ok) return std::nullopt;
  if (value.type == platform::RegistryValueType::DWord)
    return static_cast<std::int32_t>(value.number);
  return std::nullopt;
}

std::optional<std::u16string> ReadText(const platform::RegistryKey& key, std::u16string_view name) {
  platform::RegistryValue value;
  if (key.Query(name, value) != platform::RegistryStatus::Ok || !value.IsText())
    return std::nullopt;
  return value.text;
}

// FolderHistory and 0 give "FolderHistory0"; the indexes run from 0 to 9.
std::u16string HistoryKeyName(const char16_t* prefix, std::size_t index) {
  return prefix + Utf8ToUtf16(std::to_string(index));
}

}  // namespace

bool LQuickBatchDlgState::ReadFromStore(platform::UserRegistry& store,
                                        std::u16string_view keyPath) {
  const auto key = platform::RegistryKey::Open(store, keyPath);
  if (!key) return false;
  // WriteToStore sets this mark, so a key that exists without it is treated as never written.
  if (ReadNumber(*key, u"Initialized").value_or(0) == 0) return false;
  // Read into a fresh object and assigned in one go. A missing flag keeps the initial value of the
  // struct, which matters for cacheGrammars, whose default is true; missing texts become empty and
  // missing numbers 0.
  LQuickBatchValues read;
  for (const LTextKey& k : kTextKeys) read.*k.value = ReadText(*key, k.name).value_or(u"");
  for (const LFlagKey& k : kFlagKeys)
    read.*k.value = ReadNumber(*key, k.name).value_or(read.*k.value ? 1 : 0) != 0;
  for (const LNumberKey& k : kNumberKeys)
    read.*k.value = static_cast<int>(ReadNumber(*key, k.name).value_or(0));
  values = read;
  for (const LHistoryKey& k : kHistoryKeys) {
    std::vector<std::u16string>& history = this->*k.history;
    history.clear();
    // Counts from 9 down to 0 because AddToPathHistory inserts at the front, so entry 0, the
    // latest, is added last and ends up first. Empty slots are skipped, which closes gaps, and
    // duplicates are merged on the way.
    for (std::size_t index = kPathHistoryLength; index-- > 0;)
      AddToPathHistory(history, ReadText(*key, HistoryKeyName(k.prefix, index)).value_or(u""));
  }
  loaded = true;
  return true;
}

void LQuickBatchDlgState::WriteToStore(platform::UserRegistry& store,
                                       std::u16string_view keyPath) const {
  const auto key = platform::RegistryKey::Create(store, keyPath);
  // Without a key nothing is stored, and the caller is not told.
  if (!key) return;
  key->SetDWord(u"Initialized", 1);
  for (const LTextKey& k : kTextKeys) key->SetString(k.name, values.*k.value);
  for (const LFlagKey& k : kFlagKeys) key->SetDWord(k.name, values.*k.value ? 1 : 0);
  for (const LNumberKey& k : kNumberKeys)
    key->SetDWord(k.name, static_cast<std::uint32_t>(values.*k.value));
  for (const LHistoryKey& k : kHistoryKeys) {
    const std::vector<std::u16string>& history = this->*k.history;
    // Writes all ten slots even for a shorter history: the empty strings overwrite entries of a
    // longer one stored before, which would otherwise return on the next read.
    for (std::size_t index = 0; index < kPathHistoryLength; ++index)
      key->SetString(HistoryKeyName(k.prefix, index),
                     index < history.size() ? history[index] : std::u16string());
  }
}

// Created on the first call and kept until the process ends. It starts with defaults; filling it
// from the store and writing it back are separate steps for the caller.
LQuickBatchDlgState& QuickBatchDialogState() {
  static LQuickBatchDlgState state;
  return state;
}

// The console program ---------------------------------------------------------

namespace {

// False as well when the file's identity cannot be read, for instance because it does not exist.
bool IsRegularFile(const std::string& path) {
  platform::FileIdentity identity;
  return platform::ReadFileIdentity(path, identity) && identity.regularFile;
}

bool IsRunnableFile(const std::u16string& path) {
  const std::string utf8 = Utf16ToUtf8(path);
  // Both tests are needed: for a folder, X_OK means that it may be searched, so access() alone
  // would accept a folder named like the program.
  return IsRegularFile(utf8) && ::access(utf8.c_str(), X_OK) == 0;
}

// Lets callers append "/" and a name without doubling the separator. The root "/" becomes empty,
// and adding "/" then gives a correct path again.
std::u16string WithoutTrailingSeparators(std::u16string folder) {
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return folder;
}

}  // namespace

bool FindConsoleProgramIn(std::u16string_view programFolder,
                          const std::optional<std::string>& pathVariable,
                          std::u16string& programPath, std::u16string& whereFound) {
  // Cleared first, so a failed search leaves whereFound empty.
  programPath.clear();
  whereFound.clear();
  const std::u16string folder = WithoutTrailingSeparators(std::u16string(programFolder));
  // An installed tree puts both programs into one bin/ folder, so this also
  // finds the installed console program.
  const std::u16string portable = folder + u"/" + kConsoleProgramName;
  if (IsRunnableFile(portable)) {
    programPath = portable;
    whereFound = u"portable application folder";
    return true;
  }
  // A build tree keeps the windowed program in app/ and the console program
  // in console/ beside it; the build folder holds CMake's cache.
  if (const std::size_t slash = folder.rfind(u'/'); slash != std::u16string::npos) {
    // For /src/build/app this is /src/build, and the candidate is /src/build/console/ plus the
    // program name. It is accepted only with CMakeCache.txt present, so an unrelated console
    // folder beside the program is not taken.
    const std::u16string buildFolder = folder.substr(0, slash);
    const std::u16string built = buildFolder + u"/console/" + kConsoleProgramName;
    if (IsRegularFile(Utf16ToUtf8(buildFolder + u"/CMakeCache.txt")) && IsRunnableFile(built)) {
      programPath = built;
      whereFound = u"build folder";
      return true;
    }
  }
  if (pathVariable && !pathVariable->empty()) {
    const std::u16string path = Utf8ToUtf16(*pathVariable);
    std::size_t start = 0;
    // The test is <= so that the piece after the last colon is seen. "/usr/bin:/bin" has 13
    // characters: the first piece ends at 8, the second starts at 9 and ends at 13, and start 14
    // ends the loop.
    while (start <= path.size()) {
      std::size_t colon = path.find(u':', start);
      if (colon == std::u16string::npos) colon = path.size();
      std::u16string piece = path.substr(start, colon - start);
      // Advanced before the `continue` below; a skipped piece would otherwise be examined forever.
      start = colon + 1;
      const auto strip = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'"'; };
      while (!piece.empty() && strip(piece.back())) piece.pop_back();
      std::size_t first = 0;
      while (first < piece.size() && strip(piece[first])) ++first;
      piece.erase(0, first);
      // A relative piece would search the current folder, whatever it is.
      if (piece.empty() || piece[0] != u'/') continue;
      const std::u16string candidate =
          WithoutTrailingSeparators(piece) + u"/" + kConsoleProgramName;
      if (IsRunnableFile(candidate)) {
        programPath = candidate;
        whereFound = u"PATH environment";
        return true;
      }
    }
  }
  // The failed search still names the place looked at first, so the caller has a path to show.
  programPath = portable;
  return false;
}

// The console program's output ------------------------------------------------

std::u16string LConsoleOutputDecoder::Decode(std::string_view block) {
  pending_.append(block);
  // A lead byte among the last three bytes whose sequence runs past the end
  // waits for the next block.
  std::size_t keep = 0;
  // Three bytes back are enough, since a UTF-8 sequence has at most four. For E2 82 AC cut after
  // 82, step 1 sees a continuation byte and step 2 sees E2 with length 3, more than the 2 bytes
  // present, so 2 are kept. Once AC has arrived, E2 is found at step 3, is complete, and nothing
  // is kept.
  for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
    const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) keep = back;
    break;
  }
  std::u16string text = Utf8ToUtf16(std::string_view(pending_).substr(0, pending_.size() - keep));
  // Only after the conversion, which reads pending_ through a view.
  pending_.erase(0, pending_.size() - keep);
  return text;
}

// After Decode at most three bytes are left here. Clearing them makes the decoder ready for
// another stream.
std::u16string LConsoleOutputDecoder::Finish() {
  std::u16string text = Utf8ToUtf16(pending_);
  pending_.clear();
  return text;
}

void RunConsoleBatchThread(const std::vector<std::u16string>& arguments,
                           LConsoleBatchReceiver& receiver, const std::atomic<bool>* stop) {
  std::vector<std::string> argv;
  argv.reserve(arguments.size());
  for (const std::u16string& argument : arguments) argv.push_back(Utf16ToUtf8(argument));
  // One decoder serves the whole run, as it carries a cut character from one block to the next.
  LConsoleOutputDecoder decoder;
  platform::ChildProcessOptions options;
  options.stop = stop;
  // The callback refers to the decoder and the receiver on this stack frame, so it must not be
  // called after this function has returned.
  options.onOutput = [&](std::string_view block) {
    std::u16string text = decoder.Decode(block);
    // Empty when the block brought only the beginning of a character.
    if (!text.empty()) receiver.OnConsoleOutput(std::move(text));
  };
  const platform::ChildProcessResult result = platform::RunChildProcess(argv, options);
  // Flushed before any OnConsoleFinished, so that the receiver has the complete output when it
  // learns of the end.
  if (std::u16string rest = decoder.Finish(); !rest.empty())
    receiver.OnConsoleOutput(std::move(rest));
  // The reason is sent as ordinary output text, since the receiver has no separate call for
  // errors. Each way out of this function calls OnConsoleFinished once.
  if (result.outcome == platform::ChildProcessOutcome::NotStarted) {
    receiver.OnConsoleOutput(Utf8ToUtf16("Unable to start " +
                                         (argv.empty() ? std::string() : argv[0]) +
                                         ". Error: " + std::strerror(result.startErrno) + "\r\n"));
    receiver.OnConsoleFinished(1);
    return;
  }
  // A program that was stopped or ended by a signal has no exit code of its own, so it is reported
  // as 1.
  if (result.outcome != platform::ChildProcessOutcome::Exited || result.signal != 0) {
    receiver.OnConsoleFinished(1);
    return;
  }
  receiver.OnConsoleFinished(result.exitCode);
}
