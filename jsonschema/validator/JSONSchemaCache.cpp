#include "jsonschema/validator/JSONSchemaCache.h"

#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/URIText.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONValidation.h"

namespace {

// The local file `location` names (a path or a "file:" URL), as UTF-8; empty
// for anything fetched from elsewhere.
std::string LocalFilePath(std::u16string_view location) {
  constexpr std::u16string_view kFileScheme = u"file://";
  if (location.starts_with(kFileScheme))
    return Utf16ToUtf8(PercentDecodeURIText(location.substr(kFileScheme.size())));
  if (PathIsURL(location)) return {};
  return Utf16ToUtf8(location);
}

}  // namespace

bool LJSONSchemaStampingLoader::LoadDocument(std::u16string_view location, std::u16string& text,
                                             std::u16string& error, bool openDocumentsOnly,
                                             int sizeLimitMB) {
  // The identity is read before the text, so that a change while it is read
  // shows the next time.
  Stamp stamp;
  stamp.path = LocalFilePath(location);
  if (!stamp.path.empty()) {
    stamp.exists = platform::ReadFileIdentity(stamp.path, stamp.identity);
    stamps_.push_back(std::move(stamp));
  }
  return inner_ && inner_->LoadDocument(location, text, error, openDocumentsOnly, sizeLimitMB);
}

bool LJSONSchemaStampingLoader::FilesUnchanged() const {
  for (const Stamp& stamp : stamps_) {
    platform::FileIdentity now;
    const bool exists = platform::ReadFileIdentity(stamp.path, now);
    if (exists != stamp.exists || (exists && !(now == stamp.identity))) return false;
  }
  return true;
}

LJSONCompiledSchema* LJSONSchemaCache::Get(std::u16string_view location, LDocumentLoader* loader,
                                           std::u16string& error) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->location != location) continue;
    if ((*it)->loader.FilesUnchanged()) {
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().get();
    }
    entries_.erase(it);
    break;
  }
  auto compiled = std::make_unique<LJSONCompiledSchema>(loader);
  compiled->location = std::u16string(location);
  compiled->schema = LoadJSONSchemaFromLocation(location, &compiled->loader, compiled->sets, error,
                                                &compiled->metaCheck);
  if (!compiled->schema) return nullptr;
  compiled->validator.KeepSchemaWork(true);
  entries_.push_front(std::move(compiled));
  if (entries_.size() > kEntries) entries_.pop_back();
  return entries_.front().get();
}
