#pragma once
// Free functions on path texts: splitting and joining, extensions, relative and
// absolute paths for files and URLs, folder creation, the user's folders,
// wildcard matching of file names, extension lists and file-size texts.
//
// Paths come from users, settings files, documents and schema references, so
// every function accepts both '\' and '/' as separators; the paths it makes use
// '/'. A path that starts with a separator is absolute. URLs ("scheme:" with a
// scheme of two characters or more, see PathIsURL) keep their '/' and are never
// rewritten. None of the functions keeps state, and none fails on odd input:
// empty or malformed texts give empty results or false.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// True when the text starts with a URL scheme: a letter, at least one more
// letter, digit, '+', '-' or '.', then ':'.
bool PathIsURL(std::u16string_view path);

// Returns the file name and puts the folder, with its trailing separator, into
// `folder`: "/data/a.json" gives "a.json" and "/data/". A path without
// separator is all name; the root "/" is all folder. For a URL the folder is
// everything up to and including its last '/'.
std::u16string SplitPathFileAndFolder(std::u16string_view path, std::u16string& folder);

// The text before the last '.' (the whole text when there is none); the text
// after it goes into `extension`. The last '.' counts even inside a folder part.
std::u16string SplitFileExtension(std::u16string_view name, std::u16string& extension);
std::u16string RemoveFileExtension(std::u16string_view path);
// The text after the last '.' equals `extension` without regard to case; false
// when there is no '.', or the only '.' starts the path (".json").
bool HasFileExtension(std::u16string_view path, std::u16string_view extension);

// The folder, a '/' unless the folder is empty or ends in a separator, then the name.
std::u16string AppendPathComponent(std::u16string_view folder, std::u16string_view name);

// Trims blanks and tabs, drops trailing separators ('/' for URLs; for paths
// every '\' becomes '/' first) but keeps the root "/", and lower-cases the
// result when asked.
void NormalizeFolderPath(std::u16string& path, bool lowerCase);

// False for an empty path, an absolute path (starting with '/' or '\') and the
// URLs "http:", "https:" and "ftp:" with at least one more character; true
// otherwise.
bool IsRelativePath(std::u16string_view path);

// Joins `path` to the folder or URL `base` with one separator ('/' for both).
// A path that is not relative, and any path joined to an empty base, comes back
// as it is (with '/' separators unless it is a URL). Leading "../" (or "..\")
// steps take the last folder off the base; on a URL they stop at its host.
std::u16string ResolveRelativePath(std::u16string_view base, std::u16string_view path);

// The rest of `path` below `folder` (a textual, case-sensitive prefix test on
// both texts with '/' separators), without its leading '/'; empty when the path
// does not start with the folder or the folder is empty.
std::u16string GetSubPathBelowFolder(std::u16string_view folder, std::u16string_view path);

// The text before the last separator; "/" for a path directly under the root;
// empty without separator. The characters are those of the input.
std::u16string GetParentFolder(std::u16string_view path);

// True when a file, folder or other item exists at the path (a relative path
// is taken from the current folder).
bool PathExists(std::u16string_view path);

// The absolute, lexically normalised form of `path` (relative paths are taken
// against the current folder; the file need not exist). False for an empty
// path or when the current folder cannot be read. This and IsSameFile take the
// path as the file system does: a '\' is part of a name.
bool GetFullPath(const std::u16string& path, std::u16string& fullPath);

// True when both paths name the same existing file (also through different
// names: links, "." and "..", relative and absolute forms).
bool IsSameFile(const std::u16string& first, const std::u16string& second);

// Creates every missing folder of the path, outermost first. True when the path
// exists afterwards (also when it existed before, as any kind of item).
bool CreateFolderPath(std::u16string_view path);

// The user's temporary folder with a trailing '/' ($TMPDIR, else /tmp).
std::u16string GetTempFolderPath();

// The per-user settings folder ($XDG_CONFIG_HOME, else ~/.config; created when
// missing) followed by `name` and '/' when that sub-folder exists or could be
// created, else by '/' alone. Without the sub-folder name the result is the
// folder and '/'. When the folder itself cannot be created, its path without a
// trailing '/'; empty when no such folder is known.
std::u16string GetAppDataFolder(std::u16string_view name);

// Whole-name match without regard to case: '?' matches any one character, '*'
// any run of characters (also none).
bool MatchWildcardPattern(std::u16string_view name, std::u16string_view pattern);

// Splits "*.json; *.JSON5" into {"json", "JSON5"}: ';' counts as ',', every '*',
// '.' and blank is removed. Adjacent commas give an empty item; a trailing
// comma adds none.
void ParseFileExtensionList(std::u16string_view text, std::vector<std::u16string>& list);

// "1023 Bytes", "10240 KB" (up to 10 MiB), "11 MB" (whole units, rounded down).
std::u16string FormatFileSize(std::int64_t size);
