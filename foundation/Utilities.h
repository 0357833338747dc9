#pragma once
// Small helpers shared by the settings store and the timing commands:
// elapsed-time text and the paths of resources (beside the program or in the
// user's documents folder).

#include <cstdint>
#include <string>
#include <string_view>

// "01:02:05 (h:m:s)" for 3725 seconds. Whole days are not shown: 25 hours give
// "01:00:00 (h:m:s)". Negative durations count as 0.
std::u16string FormatElapsedTime(std::int64_t seconds);

// The text without white space at both ends and without its trailing run of
// '\' and '/'; a root made only of separators stays "/".
std::u16string TrimFolderPath(std::u16string_view text);

// The folder, then '/' and the relative path when that is not empty; empty
// when the folder is empty.
std::u16string JoinResourcePath(std::u16string_view folder, std::u16string_view relativePath);

// <documents folder>/Quorrimark/<relative path>; empty when the documents
// folder is not known. Whether the file exists is not looked at.
std::u16string GetDocumentsProductPath(std::u16string_view relativePath);

// folder + relativePath (joined as they are) when that exists; otherwise the
// path under the documents folder when that is known; otherwise folder +
// relativePath.
std::u16string ResolveResourcePath(std::u16string_view folder, std::u16string_view relativePath);
