// GCC 12 at -O2 takes the string copies of this file, once it inlines
// them, for overflows (-Warray-bounds, -Wrestrict, -Wstringop-overflow,
// -Wstringop-overread): false positives in the library's string templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "app/explorer/ExplorerFileRules.h"

#include <filesystem>
#include <system_error>

#include "foundation/FileRecordStore.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/SharedRoutines.h"

namespace fs = std::filesystem;

// Works out text for file commands: a free name for a copy, a file's permission string and the
// lines of a properties view. The copy name is found by trying candidates until the caller's
// exists answers false, which it must do eventually because the loop has no other end. The
// permission string is empty on failure, and the properties text turns an empty one into
// "unknown", so a caller can pass the first result straight into the second.
std::u16string ExplorerCopyTarget(const std::u16string& path,
                                  const std::function<bool(const std::u16string&)>& exists) {
  std::u16string folder;
  const std::u16string name = SplitPathFileAndFolder(path, folder);
  std::u16string extension;
  std::u16string stem = SplitFileExtension(name, extension);
  // A name without a dot, or a dot file, has no extension to keep.
  if (stem.empty() || extension == name) {
    stem = name;
    extension.clear();
  }
  // The dot is added back only with an extension, so "a.txt" gives "a (copy).txt" and then "a
  // (copy 2).txt", while "README" gives "README (copy)" without a trailing dot.
  const std::u16string dot = extension.empty() ? u"" : u".";
  for (int n = 1;; ++n) {
    const std::u16string suffix = n == 1 ? u" (copy)" : FormatText(u" (copy %d)", n);
    // No separator is inserted here, so folder has to keep its trailing one from the split.
    const std::u16string candidate = folder + stem + suffix + dot + extension;
    if (!exists(candidate)) return candidate;
  }
}

std::u16string PermissionsText(const std::u16string& path) {
  std::error_code error;
  // This overload reports failure through error instead of throwing, and it follows symbolic
  // links, so a link shows its target's permissions.
  const fs::file_status status = fs::status(Utf16ToUtf8(path), error);
  if (error) return {};
  const fs::perms p = status.permissions();
  const struct {
    fs::perms bit;
    char16_t letter;
  } bits[] = {{fs::perms::owner_read, u'r'},  {fs::perms::owner_write, u'w'},
              {fs::perms::owner_exec, u'x'},  {fs::perms::group_read, u'r'},
              {fs::perms::group_write, u'w'}, {fs::perms::group_exec, u'x'},
              {fs::perms::others_read, u'r'}, {fs::perms::others_write, u'w'},
              {fs::perms::others_exec, u'x'}};
  std::u16string text;
  // The table's order fixes each letter's position: mode 0644 becomes "rw-r--r--".
  for (const auto& b : bits) text += (p & b.bit) != fs::perms::none ? b.letter : u'-';
  return text;
}

std::u16string ExplorerPropertiesText(const WSFileRecord& record,
                                      const std::u16string& permissions) {
  std::u16string text = u"Path: " + record.GetPath() + u"\n";
  text += u"Type: " + std::u16string(record.isFolder ? u"Folder" : u"File") + u"\n";
  // Folders get no size line.
  if (!record.isFolder)
    text += u"Size: " + FormatFileSize(static_cast<std::int64_t>(record.size)) + u" (" +
            FormatNumberGrouped(FormatText(u"%d", static_cast<std::int64_t>(record.size))) +
            u" bytes)\n";
  text += u"Modified: " + FormatLocalDateTime(record.GetModificationTime()) + u"\n";
  text += u"Permissions: " + (permissions.empty() ? std::u16string(u"unknown") : permissions);
  return text;
}
