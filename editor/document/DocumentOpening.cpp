#include "editor/document/DocumentOpening.h"

#include "editor/document/LQuorriDocument.h"
#include "foundation/LFileExtensionTable.h"
#include "json/JSONPointerImpl.h"

bool MarkJSONSchemaOnOpen(LQuorriDocument& document, std::uint64_t fileSize) {
  if (document.Format() != kFormatJSON || document.IsJSONSchema() ||
      fileSize > kSchemaDetectionLimitBytes)
    return false;
  std::u16string text;
  document.GetText(text);
  std::int32_t line = 0;
  std::int32_t column = 0;
  std::int32_t length = 0;
  std::u16string message;
  if (!LocateJSONPointerInText(u"/$schema", text, line, column, length, message)) return false;
  // Changes one flag in a copy, so the document's other associations survive the call.
  LDocumentAssociations associations = document.Associations();
  associations.isJSONSchema = true;
  document.SetAssociations(associations);
  return true;
}

int OpeningCaretLine(const LQuorriDocument& document) {
  if (document.ViewKind() == kViewLargeFile) return 1;
  const LFileExtensionEntry* entry = document.FindFileExtensionEntry();
  return entry && entry->Format == kFormatJSON ? 2 : 1;
}
