/*
 * Splits, joins, resolves and compares paths held as UTF-16 text, and matches names against
 * patterns. Most functions first turn backslashes into "/", and several use PathIsURL to leave
 * URLs as they are. Only a few ask the file system; they convert the text to file name bytes and
 * use error codes, so that a failure comes back as a plain result. No state is kept between calls.
 */
#include "foundation/PathUtils.h"

#include <filesystem>
#include <system_error>

#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "foundation/TextFormat.h"
#include "platform/UserFolders.h"

namespace {

bool IsSeparator(char16_t c) {
  return c == u'/' || c == u'\\';
}

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

std::u16string WithForwardSlashes(std::u16string_view path) {
  std::u16string result(path);
  for (char16_t& c : result) {
    if (c == u'\\') c = u'/';
  }
  return result;
}

// A text shorter than the prefix gives a shorter substr, which then compares unequal.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Drops trailing '/' but keeps a lone root "/".
void TrimTrailingSlashesKeepRoot(std::u16string& path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
}

// The path as the file system sees it (the bytes of a walked name kept, see
// FileNameToText); false for text that no name gives (other lone
// surrogates), which names no file we could reach.
bool ToFileSystemPath(std::u16string_view path, std::filesystem::path& result) {
  const std::u16string text = WithForwardSlashes(path);
  const std::string bytes = FileNameToBytes(text);
  result = std::filesystem::path(bytes);
  // Converts the bytes back and compares: if the text does not survive the round trip, the bytes
  // would name something else than what was asked for.
  return FileNameToText(bytes) == text;
}

// The first position at which ".." steps may cut a URL: the '/' that ends its
// host part ("http://host/..."), or the character after the scheme's ':' when
// there is no host part. npos when the URL has no path at all.
std::size_t UrlPathStart(std::u16string_view url) {
  const std::size_t colon = url.find(u':');
  if (colon == std::u16string_view::npos) return 0;
  if (url.substr(colon + 1, 2) == u"//") return url.find(u'/', colon + 3);
  return colon + 1;
}

}  // namespace

// A scheme needs at least two characters before its colon, so a drive path such as "C:/x" is not
// taken for a URL.
bool PathIsURL(std::u16string_view path) {
  if (path.size() < 3 || !IsAsciiLetter(path[0])) return false;
  std::size_t i = 1;
  while (i < path.size() && (IsAsciiLetter(path[i]) || (path[i] >= u'0' && path[i] <= u'9') ||
                             path[i] == u'+' || path[i] == u'-' || path[i] == u'.')) {
    ++i;
  }
  return i >= 2 && i < path.size() && path[i] == u':';
}

// The folder keeps its closing "/": "a/b.txt" gives "a/" and "b.txt", so putting the two together
// restores the path. Without a separator the folder is empty. `path` must not be a view of
// `folder`, which is cleared first.
std::u16string SplitPathFileAndFolder(std::u16string_view path, std::u16string& folder) {
  folder.clear();
  if (path.empty()) return {};
  const std::u16string text = PathIsURL(path) ? std::u16string(path) : WithForwardSlashes(path);
  const std::size_t last = text.rfind(u'/');
  if (last == std::u16string::npos) return text;
  folder = text.substr(0, last + 1);
  return text.substr(last + 1);
}

// Splits at the last dot, which neither part keeps: "a.tar.gz" gives "a.tar" and "gz". "a" and
// "a." both give an empty extension. `name` must not view `extension`, since it is read again
// after that is assigned.
std::u16string SplitFileExtension(std::u16string_view name, std::u16string& extension) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) {
    extension.clear();
    return std::u16string(name);
  }
  extension = name.substr(dot + 1);
  return std::u16string(name.substr(0, dot));
}

std::u16string RemoveFileExtension(std::u16string_view path) {
  const std::size_t dot = path.rfind(u'.');
  return std::u16string(dot == std::u16string_view::npos ? path : path.substr(0, dot));
}

// `extension` is given without its dot and compared without regard to case. A dot at position 0
// does not count, so ".txt" has no extension here.
bool HasFileExtension(std::u16string_view path, std::u16string_view extension) {
  const std::size_t dot = path.rfind(u'.');
  if (path.empty() || dot == std::u16string_view::npos || dot == 0) return false;
  return EqualsNoCase(path.substr(dot + 1), extension);
}

// Adds a "/" only where the folder does not already end in a separator of either kind. An empty
// folder gives the name alone, so a relative name does not become absolute.
std::u16string AppendPathComponent(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path.push_back(u'/');
  path.append(name);
  return path;
}

void NormalizeFolderPath(std::u16string& path, bool lowerCase) {
  if (path.empty()) return;
  const bool url = PathIsURL(path);
  const std::size_t first = path.find_first_not_of(u" \t");
  // A path of nothing but blanks and tabs becomes empty.
  if (first == std::u16string::npos) {
    path.clear();
    return;
  }
  const std::size_t last = path.find_last_not_of(u" \t");
  path = path.substr(first, last - first + 1);
  if (url) {
    while (!path.empty() && path.back() == u'/') path.pop_back();
  } else {
    // A file path keeps a lone "/", as the root would otherwise turn into an empty path; a URL
    // loses all its trailing slashes.
    path = WithForwardSlashes(path);
    TrimTrailingSlashesKeepRoot(path);
  }
  if (lowerCase) path = LowerCaseText(path);
}

// An empty path is not relative. A web scheme counts as absolute only with at least one character
// behind its colon, which is what the size tests ask for: "http:" has 5 characters, so 6 are
// needed.
bool IsRelativePath(std::u16string_view path) {
  if (path.empty()) return false;
  if (IsSeparator(path[0])) return false;
  if (path.size() == 1) return true;
  const std::u16string lower = LowerCaseText(path);
  if (StartsWith(lower, u"http:") && lower.size() >= 6) return false;
  if (StartsWith(lower, u"https:") && lower.size() >= 7) return false;
  if (StartsWith(lower, u"ftp:") && lower.size() >= 5) return false;
  return true;
}

// `baseIn` is taken as a folder, so its last component is kept unless a ".." step removes it:
// "a/b/" with "../c.txt" gives "a/c.txt". An empty path gives an empty result, not the base.
std::u16string ResolveRelativePath(std::u16string_view baseIn, std::u16string_view pathIn) {
  const bool urlBase = PathIsURL(baseIn);
  // Returned before the backslash conversion, which would alter the URL.
  if (!urlBase && PathIsURL(pathIn)) return std::u16string(pathIn);
  std::u16string path = urlBase ? std::u16string(pathIn) : WithForwardSlashes(pathIn);
  if (baseIn.empty()) return path;
  // An absolute file path stays what it is; against a URL its leading
  // separators are dropped and it is joined like any other path.
  if (!urlBase && !path.empty() && path[0] == u'/') return path;

  // Trailing slashes go so that each ".." step removes a real component. The root "/" becomes
  // empty here and gets its slash back in the final join.
  std::u16string base = urlBase ? std::u16string(baseIn) : WithForwardSlashes(baseIn);
  while (!base.empty() && base.back() == u'/') base.pop_back();
  const std::size_t skip = path.find_first_not_of(u'/');
  path.erase(0, skip == std::u16string::npos ? path.size() : skip);
  // Against a URL base, an absolute URL stands for itself and is not joined.
  if (!IsRelativePath(path)) return path;

  // Found once, before the base is shortened. It stays valid because no cut is made in front of
  // it.
  const std::size_t minCut = urlBase ? UrlPathStart(base) : 0;
  for (;;) {
    const bool step = StartsWith(path, u"../") || (urlBase && StartsWith(path, u"..\\"));
    if (!step) break;
    const std::size_t last = base.rfind(u'/');
    if (last == std::u16string::npos || minCut == std::u16string::npos || last < minCut) break;
    base.erase(last);
    path.erase(0, 3);
  }
  return base + u'/' + path;
}

// The result has no leading "/", whether or not the folder ends in one: "a/b" and "a/b/c.txt" give
// "c.txt". It is empty both for a path outside the folder and for the folder itself. The
// comparison respects case.
std::u16string GetSubPathBelowFolder(std::u16string_view folderIn, std::u16string_view pathIn) {
  if (folderIn.empty()) return {};
  const std::u16string folder = WithForwardSlashes(folderIn);
  const std::u16string path = WithForwardSlashes(pathIn);
  if (!StartsWith(path, folder)) return {};
  std::u16string rest = path.substr(folder.size());
  const std::size_t skip = rest.find_first_not_of(u'/');
  rest.erase(0, skip == std::u16string::npos ? rest.size() : skip);
  return rest;
}

std::u16string GetParentFolder(std::u16string_view path) {
  // The conversion keeps the length, so a position found in `text` also holds in `path`, and the
  // result can be cut from `path` with its own separators.
  const std::u16string text = WithForwardSlashes(path);
  const std::size_t last = text.rfind(u'/');
  if (last == std::u16string::npos) return {};
  // The parent of an item directly under the root is the root itself.
  if (last == 0) return std::u16string(path.substr(0, 1));
  return std::u16string(path.substr(0, last));
}

// Follows symbolic links, so a link whose target is gone does not exist here. A path whose status
// cannot be read also counts as missing.
bool PathExists(std::u16string_view path) {
  std::filesystem::path fsPath;
  if (path.empty() || !ToFileSystemPath(path, fsPath)) return false;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(fsPath, error);
  return !error && std::filesystem::exists(status);
}

// The path need not exist: "." and ".." are resolved as text, without looking at links on the
// disk. On false `fullPath` is left unchanged.
bool GetFullPath(const std::u16string& path, std::u16string& fullPath) {
  if (path.empty()) return false;
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(std::filesystem::path(FileNameToBytes(path)), error);
  if (error) return false;
  fullPath = Utf8ToUtf16(absolute.lexically_normal().string());
  return true;
}

// Compares the files themselves, not the names, so two paths that lead to one file by a link are
// the same. Files that do not exist give false, even for equal names.
bool IsSameFile(const std::u16string& first, const std::u16string& second) {
  std::error_code error;
  const bool same =
      std::filesystem::equivalent(std::filesystem::path(FileNameToBytes(first)),
                                  std::filesystem::path(FileNameToBytes(second)), error);
  return !error && same;
}

bool CreateFolderPath(std::u16string_view pathIn) {
  std::u16string path = WithForwardSlashes(pathIn);
  TrimTrailingSlashesKeepRoot(path);
  if (path.empty()) return false;
  if (PathExists(path)) return true;
  std::filesystem::path fsPath;
  if (!ToFileSystemPath(path, fsPath)) return false;
  std::error_code error;
  std::filesystem::create_directories(fsPath, error);
  // The return value of create_directories is no measure of success, being false for a folder that
  // was already there; so the existence is tested instead.
  return !error && PathExists(path);
}

std::u16string GetTempFolderPath() {
  // The result ends in "/", so that a caller can append a file name directly.
  std::u16string folder = Utf8ToUtf16(platform::GetTempFolder());
  if (folder.empty() || folder.back() != u'/') folder.push_back(u'/');
  return folder;
}

std::u16string GetAppDataFolder(std::u16string_view name) {
  const std::u16string folder = Utf8ToUtf16(platform::GetConfigHomeFolder());
  if (folder.empty()) return {};
  if (!CreateFolderPath(folder)) return folder;
  // A root folder already ends in its slash; adding another would give "//".
  const std::u16string withSlash = folder == u"/" ? folder : folder + u'/';
  if (name.empty()) return withSlash;
  const std::u16string sub = withSlash + std::u16string(name);
  // If the subfolder cannot be created, the folder above it is returned, which exists by now.
  if (CreateFolderPath(sub)) return sub + u'/';
  return withSlash;
}

bool MatchWildcardPattern(std::u16string_view nameIn, std::u16string_view patternIn) {
  const std::u16string name = LowerCaseText(nameIn);
  const std::u16string pattern = LowerCaseText(patternIn);
  // Greedy walk that remembers the last '*': on a mismatch the '*' takes one
  // more character and matching resumes after it, so every split is tried
  // without recursion (linear memory, at worst name × pattern steps).
  std::size_t n = 0, p = 0;
  // `starP` is the last "*" in the pattern, and `starN` the place in the name up to which it has
  // taken characters.
  std::size_t starP = std::u16string::npos, starN = 0;
  while (n < name.size()) {
    // A "*" in the pattern is kept out of this branch, so it works as a wildcard even where the
    // name has a "*" at the same place. For "a.b.c" and "*.c" the first "." fails at "b", and the
    // "*" then grows until it holds "a.b".
    if (p < pattern.size() &&
        (pattern[p] == u'?' || (pattern[p] != u'*' && pattern[p] == name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // What is left of the pattern must be empty once its closing "*" are skipped: "a" matches "a*"
  // but not "a?".
  return p == pattern.size();
}

// "*.txt; *.xml" is first cleaned to "txt,xml" and then split. "*.*" leaves nothing, so the list
// is empty. An empty entry between two commas is kept, while one after the last comma is dropped.
void ParseFileExtensionList(std::u16string_view text, std::vector<std::u16string>& list) {
  list.clear();
  std::u16string cleaned;
  for (char16_t c : text) {
    if (c == u';') c = u',';
    if (c == u'*' || c == u'.' || c == u' ') continue;
    cleaned.push_back(c);
  }
  if (cleaned.empty()) return;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = cleaned.find(u',', start);
    if (comma == std::u16string::npos) {
      if (start < cleaned.size()) list.push_back(cleaned.substr(start));
      break;
    }
    list.push_back(cleaned.substr(start, comma - start));
    start = comma + 1;
  }
}

// Divisions round down, so 2047 gives "1 KB". KB goes up to and including 10485760 bytes (10240
// KB); one byte more gives "10 MB".
std::u16string FormatFileSize(std::int64_t size) {
  if (size < 1024) return FormatText(u"%d Bytes", static_cast<long long>(size));
  if (size <= 10485760) return FormatText(u"%d KB", static_cast<long long>(size / 1024));
  return FormatText(u"%d MB", static_cast<long long>(size / 1048576));
}
