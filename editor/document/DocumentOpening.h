#pragma once
// The rules of opening a document that need no window: which files get the
// large-file notice and skip the checks on opening, which JSON files open as
// a JSON Schema, and where the caret starts.

#include <cstdint>

class LQuorriDocument;

// Files of this size or more get the large-file notice and are opened without
// the well-formed check and the background jobs.
inline constexpr std::uint64_t kLargeFileNoticeBytes = 5000000;
// JSON files up to this size are looked at for a root "$schema" member.
inline constexpr std::uint64_t kSchemaDetectionLimitBytes = 500000;

// Marks a JSON document whose root object has a "$schema" member as a JSON
// Schema; true when it did.
bool MarkJSONSchemaOnOpen(LQuorriDocument& document, std::uint64_t fileSize);

// The line the caret starts on: 2 in a JSON file (by its extension entry)
// outside the large-file view, else 1.
int OpeningCaretLine(const LQuorriDocument& document);
