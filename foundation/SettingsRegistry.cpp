/*
 * Starts the settings store: it names the versioned settings key, fills gaps in the product key
 * with default paths, then loads the options from the settings files or else from the registry.
 * StartSettingsStore fixes the order, since LoadFromRegistry opens the key whose path was put into
 * the options just before. The bootstrap works on the unversioned product key, so its values and
 * its marker do not depend on the program version, while the older options are read from the
 * versioned key. Reading them is table-driven: a field entry gives the value's name, its kind and
 * the member that receives it.
 */
#include "foundation/SettingsRegistry.h"

#include <ctime>

#include "foundation/LAppOptions.h"
#include "foundation/LAppOptionsFields.h"
#include "foundation/PathUtils.h"
#include "foundation/RegistryValues.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "foundation/Utilities.h"

using platform::RegistryKey;
using platform::RegistryStatus;
using platform::UserRegistry;

std::u16string SettingsRegistryKeyPath;

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Fewer missing counted values than this make a registry load count.
constexpr int kMissingCountedLimit = 10;

// The CheckDate the bootstrap writes: 2023-06-28 07:40 UTC.
constexpr std::uint32_t kBootstrapCheckDate = 1687938000;

constexpr char16_t kDebianSaxonArchive[] = u"/usr/share/java/Saxon-HE.jar";

}  // namespace

std::u16string BuildVersionedRegistryKey(std::u16string_view base, std::u16string_view version) {
  const std::u16string_view v = TrimBlanks(version);
  std::u16string path(base);
  if (v.empty()) return path;
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += v;
  return path;
}

std::u16string BuildVersionedRegistryKey(std::u16string_view base) {
  return BuildVersionedRegistryKey(base, kProgramVersion);
}

bool WritePortableBootstrapSettings(std::u16string_view programFolder,
                                    std::u16string_view schemasFolder) {
  const std::u16string folder = TrimFolderPath(programFolder);
  // Without a real program folder there is nothing to build resource paths from, and the root must
  // not end up on the search path, so nothing is written at all.
  if (folder.empty() || folder == u"/") return false;
  bool result = false;
  {
    auto key = RegistryKey::Create(UserRegistry::ForCurrentUser(), kProductRegistryKey);
    if (!key) return false;
    std::uint32_t version = 0;
    // The marker records an earlier complete run. The default values are then not looked at again,
    // so one deleted later stays deleted; only the search path is still checked below.
    if (ReadRegistryDWord(*key, u"PortableBootstrapVersion", version) && version >= 1) {
      result = true;
    } else {
      // The resources folder without its trailing '/', so that every path is
      // folder + '/' + relative path.
      const std::u16string resources = TrimFolderPath(GetResourceFolderForProgram(folder + u'/'));
      struct TextValue {
        const char16_t* name;
        const char16_t* relative;
      };
      const TextValue textValues[] = {
          {u"JSONSchemaStylesheet", u"JSON/jsonschemadoc.xsl"},
          {u"JSONSchemaForJSONLD", u"Schemas/jsonld_schema.json"},
          {u"JSONSchemaDraft4", u"Schemas/schema_draft4.json"},
          {u"JSONSchemaDraft6", u"Schemas/schema_draft6.json"},
          {u"JSONSchemaDraft7", u"Schemas/schema_draft7.json"},
          {u"JSONSchemaDraft201909", u"Schemas/draft201909"},
          {u"JSONSchemaDraft202012", u"Schemas/draft202012"},
          {u"SchemaOrgClassCatalog", u"JSON/schemaorg_tree.jsonld"},
          // Saxon-HE as Debian installs it (libsaxonhe-java), as
          // SetDefaultResourcePaths has it: not below our resources.
          {u"SaxonClassPath", kDebianSaxonArchive},
          {u"JSONValidatorCustomFormatsPath", u"json-validator-formats.json"},
          {u"JSONSchemaPoolsConfigPath", u"json-schema-pools.json"},
      };
      // The meta-schemas are in the installation's "Schemas" folder when the
      // program found one; it need not be below the resources folder.
      const std::u16string_view schemasPrefix = u"Schemas/";
      // Turns a table entry into a full path. An entry starting with '/' is kept as it is. With
      // `schemasFolder` "/opt/x/Schemas", "Schemas/schema_draft4.json" loses its prefix and
      // becomes "/opt/x/Schemas/schema_draft4.json"; without that folder it is joined to the
      // resources folder like the other entries.
      auto pathOf = [&](std::u16string_view relative) {
        if (!relative.empty() && relative[0] == u'/') return std::u16string(relative);
        if (!schemasFolder.empty() && relative.substr(0, schemasPrefix.size()) == schemasPrefix)
          return AppendPathComponent(schemasFolder, relative.substr(schemasPrefix.size()));
        return JoinResourcePath(resources, relative);
      };
      // The `&=` below does not short-circuit, so one failed write does not keep the later values
      // from being tried.
      bool complete = true;
      for (const auto& v : textValues)
        complete &= WriteRegistryStringIfMissing(*key, v.name, pathOf(v.relative));
      complete &= WriteRegistryDWordIfMissing(*key, u"XSLEngine", 1);
      complete &= WriteRegistryStringIfMissing(*key, u"ExplorerLastFolder", folder);
      complete &= WriteRegistryDWordIfMissing(*key, u"CheckDate", kBootstrapCheckDate);
      complete &= WriteRegistryDWordIfMissing(*key, u"LargeFileViewSize", 100);
      // The marker comes last and only after every value is in place; after a partial failure the
      // next start tries again and fills just the gaps.
      if (complete) result = key->SetDWord(u"PortableBootstrapVersion", 1) == RegistryStatus::Ok;
    }
  }
  // Runs whether or not the defaults were complete, so a failure there does not keep the folder
  // off the search path.
  const bool onPath = AddFolderToUserPath(folder);
  return result && onPath;
}

void ReadRegistryStringList(const RegistryKey& key, std::vector<std::u16string>& list,
                            std::u16string_view name) {
  auto sub = key.OpenSubKey(name);
  if (!sub) return;
  // Numbers start at 00 and have at least two digits: "Value00", "Value09", "Value10", "Value100".
  // A gap ends the list, so entries behind it are not read.
  for (int n = 0;; ++n) {
    std::u16string value;
    if (!ReadRegistryString(*sub, FormatText(u"Value%02d", n), value)) break;
    list.push_back(std::move(value));
  }
}

void ReadRegistryIntList(const RegistryKey& key, std::vector<std::int32_t>& list,
                         std::u16string_view name) {
  auto sub = key.OpenSubKey(name);
  if (!sub) return;
  // Cleared only once the sub-key is open, so a missing one leaves the caller's default list
  // alone. ReadRegistryStringList does not clear and adds to what is there.
  list.clear();
  for (int n = 0;; ++n) {
    std::uint32_t value = 0;
    if (!ReadRegistryDWord(*sub, FormatText(u"Value%02d", n), value)) break;
    list.push_back(static_cast<std::int32_t>(value));
  }
}

namespace {

// Reads one option of the older form; false when its value is missing.
template <class Owner>
bool ReadRegistryOption(const RegistryKey& key, const OptionField<Owner>& f, Owner& owner) {
  // The kind decides which member pointer of the entry is valid, so each case may use only its
  // own. A missing scalar value leaves the member as it was.
  const std::u16string name = Utf8ToUtf16(f.registryName);
  std::uint32_t number = 0;
  switch (f.kind) {
    case OptionKind::Bool:
      if (!ReadRegistryDWord(key, name, number)) return false;
      owner.*f.b = number != 0;
      return true;
    case OptionKind::Number:
      return ReadRegistryDWord(key, name, owner.*f.n);
    case OptionKind::Time:
      if (!ReadRegistryDWord(key, name, number)) return false;
      owner.*f.time = number;
      return true;
    case OptionKind::Text:
      return ReadRegistryString(key, name, owner.*f.t);
    case OptionKind::TextList:
      // A list has no missing state: an absent sub-key still returns true and so never adds to the
      // count in LoadFromRegistry.
      ReadRegistryStringList(key, owner.*f.tl, name);
      return true;
    case OptionKind::IntList:
      ReadRegistryIntList(key, owner.*f.il, name);
      return true;
    case OptionKind::Nested:
      return true;
  }
  return true;
}

}  // namespace

bool LAppOptions::LoadFromRegistry() {
  // Inside this class the plain name `RegistryKey` is the member holding the key path, so the type
  // has to be written with its namespace.
  auto key = platform::RegistryKey::Open(UserRegistry::ForCurrentUser(), RegistryKey);
  if (!key) return false;
  int missing = 0;
  for (const auto& f : AppOptionFields()) {
    if (!f.registryName || f.kind == OptionKind::Nested) continue;
    // The read stands first in the condition so that it happens for uncounted fields too;
    // `counted` only decides whether a missing value weighs against the load.
    if (!ReadRegistryOption(*key, f, *this) && f.counted) ++missing;
  }
  // The Schematron settings are plain values of the same key.
  for (const auto& f : SchematronOptionFields()) {
    if (!ReadRegistryOption(*key, f, Schematron) && f.counted) ++missing;
  }
  // A date of 0 stands for none, so the current time takes its place.
  if (CheckDate == 0) CheckDate = static_cast<std::int64_t>(std::time(nullptr));
  // With nine counted values missing the load still counts; with ten it does not. Values already
  // read stay in the options either way.
  return missing < kMissingCountedLimit;
}

bool StartSettingsStore(LAppOptions& options, std::u16string_view programFolder,
                        std::u16string_view schemasFolder, std::u16string* message) {
  // Must be set before the load below, which takes the key path from the options.
  SettingsRegistryKeyPath = BuildVersionedRegistryKey(kProductRegistryKey);
  // Its result does not stop the start.
  WritePortableBootstrapSettings(programFolder, schemasFolder);
  options.RegistryKey = SettingsRegistryKeyPath;
  // The registry is tried only when LoadSettingsFiles returns false. If neither source counts,
  // `fromRegistry` is false and nothing is saved.
  const bool fromRegistry = !options.LoadSettingsFiles() && options.LoadFromRegistry();
  // Comes after loading, which could overwrite the paths, and before SaveJSON, so that the file
  // written from the registry form already holds them.
  options.UseSchemasFolder(schemasFolder);
  if (!fromRegistry) return true;
  return options.SaveJSON(message);
}
