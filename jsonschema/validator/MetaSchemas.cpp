/*
 * Maps a meta-schema URI to a file path below the given folder by comparing text only; it does not
 * look whether the file exists. The scheme and an empty fragment are stripped first, then the rest
 * must equal a known draft or start with a known vocabulary prefix.
 */
#include "jsonschema/validator/MetaSchemas.h"

#include "foundation/PathUtils.h"

namespace {

// A text shorter than the prefix is simply unequal, since substr cuts the count to what is there.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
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

}  // namespace

std::u16string MetaSchemaFileForURI(std::u16string_view uri, std::u16string_view schemasFolder) {
  if (schemasFolder.empty()) return {};
  // Only one closing "#" goes; a URI with a named fragment keeps it and matches no draft.
  if (!uri.empty() && uri.back() == u'#') uri.remove_suffix(1);
  if (StartsWith(uri, u"https://")) {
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
    if (!IsVocabularyName(name)) return {};
    return AppendPathComponent(schemasFolder,
                               std::u16string(vocabulary.folder) + std::u16string(name) + u".json");
  }
  return {};
}
