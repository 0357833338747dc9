#include "console/SchemaTestMode.h"

#include "batch/LJSONSchemaTestingEnvironment.h"
#include "batch/LQuorriDB.h"
#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleOutput.h"
#include "foundation/LAppOptions.h"
#include "foundation/PathUtils.h"
#include "foundation/SettingsRegistry.h"
#include "foundation/StringConvert.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"
#include "platform/UserFolders.h"

namespace {

// The pools file the windowed program reads: its options file names it, or
// its older registry form, else the default beside the installed resources.
// Read only: the windowed program's settings are its own to write.
std::u16string WindowedProgramSchemaPoolsPath() {
  LAppOptions options;
  options.RegistryKey = BuildVersionedRegistryKey(kProductRegistryKey);
  if (!options.LoadJSON()) options.LoadFromRegistry();
  options.SetDefaultResourcePaths(Utf8ToUtf16(platform::GetProgramFolder()), u"/opt");
  return ResolveSchemaPoolsPath(options.JSONSchemaPoolsConfigPath);
}

int CouldNotRun(const std::u16string& reason) {
  PrintErr(u"The JSON Schema test could not be run: " + reason);
  return kExitSchemaTestNotRun;
}

}  // namespace

std::u16string SchemaTestCollectionName(std::u16string_view argument) {
  while (!argument.empty() && argument.back() == u'"') argument.remove_suffix(1);
  while (!argument.empty() && argument.front() == u'"') argument.remove_prefix(1);
  return std::u16string(argument);
}

int RunSchemaTest(int argc, const char16_t* const* argv) {
  if (argc != 3) {
    PrintErr(u"Wrong number of arguments for JSON Schema testing operation.");
    return kExitSchemaTestArguments;
  }
  const std::u16string name = SchemaTestCollectionName(argv[2]);

  // The windowed program's settings folder, database and testing folder,
  // made on the first run.
  const std::u16string settingsFolder = GetAppDataFolder(u"Tesloom");
  if (settingsFolder.empty()) return CouldNotRun(u"No settings folder is known.");
  LQuorriDB database;
  if (!database.Open(settingsFolder)) return CouldNotRun(database.ErrorText());
  LJSONSchemaTestingEnvironment environment;
  environment.testingFolder = DefaultSchemaTestingFolder();
  environment.LoadSchemaTestCollections(database);

  const LQuorriSchemaTestingEntry* collection = nullptr;
  for (const LQuorriSchemaTestingEntry& entry : environment.collections) {
    if (entry.name == name) {
      collection = &entry;
      break;
    }
  }
  // Nothing run is no success: a script calling a collection that was
  // renamed or removed must notice.
  if (!collection) {
    PrintErr(u"No JSON Schema test collection is named \"" + name + u"\".");
    return kExitSchemaTestNoCollection;
  }

  LConsoleDocumentLoader loader;
  LJSONSchemaPoolsContainer pools;
  pools.LoadFromFile(WindowedProgramSchemaPoolsPath(), &loader);
  std::int32_t passed = kTestNotCompared;
  std::u16string error;
  if (!environment.RunSchemaTestCollection(collection, &loader, &pools, &database, passed, false,
                                           nullptr, &error)) {
    return CouldNotRun(error);
  }
  const char16_t* outcome = passed == kTestPassed   ? u"Passed"
                            : passed == kTestFailed ? u"Failed"
                                                    : u"Unknown";
  PrintOut(std::u16string(u"\nTest run: ") + outcome);
  // A regression fails the calling script; a run without a reference to
  // compare with has nothing to fail.
  return passed == kTestFailed ? kExitSchemaTestFailed : 0;
}
