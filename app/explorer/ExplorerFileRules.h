#pragma once
// What the explorer's file commands decide without a window: the name of a
// copy in the same folder, and the text of the properties box.

#include <functional>
#include <string>

class WSFileRecord;

// "<name> (copy).<ext>", then "<name> (copy 2).<ext>" and on, the first for
// which `exists` is false; a folder (no extension) keeps its whole name.
std::u16string ExplorerCopyTarget(const std::u16string& path,
                                  const std::function<bool(const std::u16string&)>& exists);

// Path, type, size, modification time and permissions of the record's entry.
std::u16string ExplorerPropertiesText(const WSFileRecord& record,
                                      const std::u16string& permissions);
// The permissions of a file as "rwxr-x---"; empty when they cannot be read.
std::u16string PermissionsText(const std::u16string& path);
