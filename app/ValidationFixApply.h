#pragma once
// Applying a validation fix from the Results pane to a JSON text: the fix's
// JSON Patch operations run on the parsed text, and the patched tree is
// written back with the application's indentation. Needs no window.

#include <string>
#include <string_view>

#include "jsonschema/validator/ValidationFix.h"

inline constexpr char16_t kFixFromOlderRunMessage[] =
    u"This validation fix was created for an older version of the JSON document. Please "
    u"validate the document again before applying the fix.";
inline constexpr char16_t kFixTextNotParsableMessage[] =
    u"Unable to apply patch operation. The current JSON data can't be parsed successfully.";
inline constexpr char16_t kFixFailedMessage[] = u"Unable to apply the validation fix.";
inline constexpr char16_t kFixOperationNotParsableMessage[] =
    u"Unable to parse the generated JSONPatch operation.";

struct LFixApplication {
  bool parsed = false;   // the text was JSON, so the operations were tried
  bool applied = false;  // every operation applied: `text` is the new content
  std::u16string text;
  std::u16string message;  // why it was not applied
};

// A fix of run `fixRunNumber` (0: not tied to a run) for the content version
// `contentVersion`: refused when it belongs to another version.
bool IsFixForContentVersion(long long fixRunNumber, unsigned long long contentVersion);

// Runs every operation of `fix` on `text` (an empty text is an empty
// document). All operations are tried; the text changes only when all of
// them applied.
LFixApplication ApplyValidationFixToText(std::u16string_view text,
                                         const LValidationFixOperation& fix,
                                         std::u16string_view indentUnit);
