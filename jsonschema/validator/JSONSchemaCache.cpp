/*
 * Keeps compiled schemas for reuse and decides when one is out of date. Each compiled schema loads
 * itself and its references through its own stamping loader, which records a stamp for every local
 * file asked for. The single-thread cache compares file identities and returns a borrowed pointer;
 * the shared cache reads the texts again and returns a lease. Both look up by exact location, put
 * the newest entry in front and drop the last one when over their limit.
 */
#include "jsonschema/validator/JSONSchemaCache.h"

#include <functional>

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
  if (!stamp.path.empty()) stamp.exists = platform::ReadFileIdentity(stamp.path, stamp.identity);
  const bool loaded =
      inner_ && inner_->LoadDocument(location, text, error, openDocumentsOnly, sizeLimitMB);
  // Failed loads are stamped too, so a missing file that appears later makes the schema out of
  // date. Locations without a local path leave no stamp and take no part in the checks below.
  if (!stamp.path.empty()) {
    stamp.location = std::u16string(location);
    stamp.openDocumentsOnly = openDocumentsOnly;
    stamp.sizeLimitMB = sizeLimitMB;
    stamp.loaded = loaded;
    if (loaded) {
      // Size and hash stand in for the text, which is not kept.
      stamp.textSize = text.size();
      stamp.textHash = std::hash<std::u16string_view>()(text);
    }
    stamps_.push_back(std::move(stamp));
  }
  return loaded;
}

bool LJSONSchemaStampingLoader::FilesUnchanged() const {
  for (const Stamp& stamp : stamps_) {
    platform::FileIdentity now;
    const bool exists = platform::ReadFileIdentity(stamp.path, now);
    // A file that was missing then and is missing now counts as unchanged; identities are compared
    // only when it exists both times.
    if (exists != stamp.exists || (exists && !(now == stamp.identity))) return false;
  }
  return true;
}

bool LJSONSchemaStampingLoader::TextsUnchanged() const {
  std::u16string text, error;
  for (const Stamp& stamp : stamps_) {
    text.clear();
    // Asks the inner loader directly, with the arguments of the first load, since going through
    // LoadDocument would add stamps to the list being walked.
    const bool loaded = inner_ && inner_->LoadDocument(stamp.location, text, error,
                                                       stamp.openDocumentsOnly, stamp.sizeLimitMB);
    if (loaded != stamp.loaded) return false;
    if (loaded &&
        (text.size() != stamp.textSize || std::hash<std::u16string_view>()(text) != stamp.textHash))
      return false;
  }
  return true;
}

LJSONCompiledSchema* LJSONSchemaCache::Get(std::u16string_view location, LDocumentLoader* loader,
                                           std::u16string& error) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->location != location) continue;
    if ((*it)->loader.FilesUnchanged()) {
      // Splicing moves the list node without copying, so pointers handed out earlier stay valid.
      // They end when the entry is replaced or pushed out by newer ones.
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().get();
    }
    entries_.erase(it);
    break;
  }
  auto compiled = std::make_unique<LJSONCompiledSchema>(loader);
  compiled->location = std::u16string(location);
  // The loader passed is the entry's own, not the caller's; otherwise no file would be stamped and
  // the entry would look unchanged forever.
  compiled->schema = LoadJSONSchemaFromLocation(location, &compiled->loader, compiled->sets, error,
                                                &compiled->metaCheck);
  // An outdated entry is already erased by now, so after a failure the next call tries the load
  // again.
  if (!compiled->schema) return nullptr;
  compiled->validator.KeepSchemaWork(true);
  entries_.push_front(std::move(compiled));
  if (entries_.size() > kEntries) entries_.pop_back();
  return entries_.front().get();
}

std::shared_ptr<LJSONCompiledSchema> LJSONSharedSchemaCache::Take(std::u16string_view location,
                                                                  LDocumentLoader* loader,
                                                                  std::u16string& error) {
  std::shared_ptr<LJSONCompiledSchema> found;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A count of one cannot rise while the lock is held, because an entry in the list is copied
    // only under it. Several entries may share a location when validations overlapped.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      // Held only here: no validation has it.
      if ((*it)->location != location || it->use_count() != 1) continue;
      // Copied before the erase, which would otherwise destroy the schema.
      found = *it;
      entries_.erase(it);
      break;
    }
  }
  // The texts are read again outside the lock: no other validation waits
  // for them, and none can take the schema meanwhile.
  if (found) {
    // Set before the texts are compared, since the loader from the previous lease was lent for
    // that validation only.
    found->loader.SetInner(loader);
    if (!found->loader.TextsUnchanged()) found.reset();
  }
  if (!found) {
    found = std::make_shared<LJSONCompiledSchema>(loader);
    found->location = std::u16string(location);
    found->schema =
        LoadJSONSchemaFromLocation(location, &found->loader, found->sets, error, &found->metaCheck);
    if (!found->schema) return nullptr;
    found->validator.KeepSchemaWork(true);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The schema goes back into the list while it is leased; the caller's copy raises the count, so
  // other calls pass it over until the lease ends.
  entries_.push_front(found);
  // Dropping a leased entry only removes it from the cache; the lease keeps the schema alive.
  if (entries_.size() > kEntries) entries_.pop_back();
  return found;
}
