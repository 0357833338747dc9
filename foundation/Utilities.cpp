/*
 * Formats durations as clock text and builds resource paths by string work. A path beside the
 * given folder wins when it exists; the fallback goes through the documents folder, which is
 * trimmed first so that a single '/' follows it. An empty result tells that the folder is not
 * known.
 */
#include "foundation/Utilities.h"

#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/UserFolders.h"

namespace {

// The folder below the user's documents folder that holds the product's files.
constexpr std::u16string_view kDocumentsProductFolder = u"Quorrimark";

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

}  // namespace

std::u16string FormatElapsedTime(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // 90061 seconds are 25 hours, 1 minute and 1 second; 25 % 24 leaves 1, so the text begins
  // "01:01:01".
  const long hours = static_cast<long>((seconds / 3600) % 24);
  const long minutes = static_cast<long>((seconds / 60) % 60);
  const long secs = static_cast<long>(seconds % 60);
  return FormatText(u"%02ld:%02ld:%02ld (h:m:s)", hours, minutes, secs);
}

std::u16string TrimFolderPath(std::u16string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsWhiteSpace(text[first])) ++first;
  while (last > first && IsWhiteSpace(text[last - 1])) --last;
  std::u16string trimmed(text.substr(first, last - first));
  // Noted before the separators go, since afterwards "/" and an empty text look the same.
  const bool rooted = !trimmed.empty() && (trimmed[0] == u'/' || trimmed[0] == u'\\');
  while (!trimmed.empty() && (trimmed.back() == u'/' || trimmed.back() == u'\\'))
    trimmed.pop_back();
  if (trimmed.empty() && rooted) trimmed = u"/";
  return trimmed;
}

std::u16string JoinResourcePath(std::u16string_view folder, std::u16string_view relativePath) {
  if (folder.empty()) return {};
  std::u16string path(folder);
  if (!relativePath.empty()) {
    if (path.back() != u'/') path.push_back(u'/');
    path.append(relativePath);
  }
  return path;
}

std::u16string GetDocumentsProductPath(std::u16string_view relativePath) {
  std::u16string documents = TrimFolderPath(Utf8ToUtf16(platform::GetDocumentsFolder()));
  if (documents.empty()) return {};
  // Keeping the root here would start the path with two separators.
  if (documents == u"/") documents.clear();
  return documents + u'/' + std::u16string(kDocumentsProductFolder) + u'/' +
         std::u16string(relativePath);
}

std::u16string ResolveResourcePath(std::u16string_view folder, std::u16string_view relativePath) {
  // No separator is put between the parts: "/data" and "a.txt" are looked up as "/dataa.txt", so
  // the folder has to bring its own.
  const std::u16string candidate = std::u16string(folder) + std::u16string(relativePath);
  if (!candidate.empty() && PathExists(candidate)) return candidate;
  std::u16string documents = GetDocumentsProductPath(relativePath);
  if (!documents.empty()) return documents;
  return candidate;
}
