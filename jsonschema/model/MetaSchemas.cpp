/*
 * Maps the URIs of known JSON Schema drafts and vocabularies to files in a schemas folder and
 * reads them from there. The folder is one setting for the whole process, guarded by a mutex, and
 * is set directly or by searching near the program folder. Until it is set it is empty, and no URI
 * leads to a file. LoadMetaSchemaText takes the current folder, derives the file name and loads
 * the text.
 */
#include "jsonschema/model/MetaSchemas.h"

#include <cstdint>
#include <mutex>

#include "foundation/DocumentLoader.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFile.h"

namespace {

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// A vocabulary name: lower-case letters and dashes only, so that a name can
// never leave the folder.
bool IsVocabularyName(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (!((c >= u'a' && c <= u'z') || c == u'-')) return false;
  return true;
}

// Local statics are created on first use, which is thread-safe and does not depend on
// initialization order between source files.
std::mutex& FolderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::u16string& Folder() {
  static std::u16string folder;
  return folder;
}

bool HoldsMetaSchemas(const std::u16string& folder) {
  // Only the success of the size query counts, with the draft-07 file standing for the whole set.
  std::uint64_t size = 0;
  return GetFileSizeByPath(AppendPathComponent(folder, u"schema_draft7.json"), size);
}

}  // namespace

bool UseInstalledSchemasFolder(std::u16string_view programFolder) {
  const std::u16string program(programFolder);
  // Tried in this order and the first match wins. When none matches, the folder set earlier stays
  // in force.
  for (const char16_t* relative :
       {u"Schemas", u"../Schemas", u"../share/quorrimark/Schemas", u"../share/tesloom/Schemas"}) {
    const std::u16string candidate = AppendPathComponent(program, relative);
    if (HoldsMetaSchemas(candidate)) {
      SetSchemasFolder(candidate);
      return true;
    }
  }
  return false;
}

std::u16string GetSchemasFolder() {
  std::lock_guard<std::mutex> lock(FolderMutex());
  // The copy is made while the lock is held, so a later SetSchemasFolder cannot change what the
  // caller reads.
  return Folder();
}

void SetSchemasFolder(std::u16string_view folder) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  Folder().assign(folder);
}

std::u16string MetaSchemaFileForURI(std::u16string_view uri) {
  return MetaSchemaFileForURI(uri, GetSchemasFolder());
}

bool LoadMetaSchemaText(std::u16string_view uri, std::u16string& text, std::u16string& error) {
  error.clear();
  const std::u16string file = MetaSchemaFileForURI(uri);
  std::uint64_t size = 0;
  // False with an empty `error` means there is no local file for this URI; a file that is present
  // but cannot be read gives false with a message.
  if (file.empty() || !GetFileSizeByPath(file, size)) return false;
  LFileDocumentLoader files;
  if (files.LoadDocument(file, text, error, false, 0)) return true;
  if (error.empty()) error = u"the meta-schema file cannot be read: " + file;
  return false;
}

std::u16string MetaSchemaFileForURI(std::u16string_view uri, std::u16string_view schemasFolder) {
  if (schemasFolder.empty()) return {};
  // One trailing "#" is dropped, so a draft URI matches with or without its empty fragment.
  if (!uri.empty() && uri.back() == u'#') uri.remove_suffix(1);
  if (StartsWith(uri, u"https://")) {
    // 8 and 7 are the lengths of the two schemes. Both lead to the same file, and any other scheme
    // gives an empty result.
    uri.remove_prefix(8);
  } else if (StartsWith(uri, u"http://")) {
    uri.remove_prefix(7);
  } else {
    return {};
  }
  static const struct {
    const char16_t* uri;
    const char16_t* file;
  } kDrafts[] = {{u"json-schema.org/draft-04/schema", u"schema_draft4.json"},
                 {u"json-schema.org/draft-06/schema", u"schema_draft6.json"},
                 {u"json-schema.org/draft-07/schema", u"schema_draft7.json"},
                 {u"json-schema.org/draft/2019-09/schema", u"draft201909/schema.json"},
                 {u"json-schema.org/draft/2020-12/schema", u"draft202012/schema.json"}};
  // The whole remaining URI must match, so a longer path or a non-empty fragment finds no draft.
  for (const auto& draft : kDrafts)
    if (uri == draft.uri) return AppendPathComponent(schemasFolder, draft.file);
  static const struct {
    const char16_t* prefix;
    const char16_t* folder;
  } kVocabularies[] = {{u"json-schema.org/draft/2019-09/meta/", u"draft201909/meta/"},
                       {u"json-schema.org/draft/2020-12/meta/", u"draft202012/meta/"}};
  for (const auto& vocabulary : kVocabularies) {
    if (!StartsWith(uri, vocabulary.prefix)) continue;
    std::u16string_view name = uri.substr(std::u16string_view(vocabulary.prefix).size());
    // What follows the prefix becomes part of a file path: "core" under 2020-12 gives
    // draft202012/meta/core.json, while a name with a slash, dot or digit gives an empty result.
    if (!IsVocabularyName(name)) return {};
    return AppendPathComponent(schemasFolder,
                               std::u16string(vocabulary.folder) + std::u16string(name) + u".json");
  }
  return {};
}
