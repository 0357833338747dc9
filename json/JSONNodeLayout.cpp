/*
 * Ties the node tree to the text layout: one function records it before an edit, the other writes
 * through it afterwards.
 */
#include "json/JSONNodeLayout.h"

#include "json/SerializeJSONNode.h"

void RecordJSONTreeLayout(LJSONTextLayout& layout, std::u16string_view text, LJSONNode* root,
                          std::u16string_view indentUnit) {
  // Clearing comes first, so an empty text or null root doesn't leave an earlier text's layout for
  // WriteJSONTreeText to follow.
  layout.Clear();
  if (!text.empty() && root)
    layout.Record<LJSONNodeLayoutTree>(text, root, std::u16string(indentUnit));
}

void WriteJSONTreeText(LJSONNode* root, const LJSONTextLayout& layout,
                       std::u16string_view indentUnit, std::u16string& out) {
  // A null root leaves `out` as it was.
  if (!root) return;
  if (layout.Empty())
    SerializeJSONNode(root, out, 0, indentUnit);
  else
    WriteJSONKeepingLayout<LJSONNodeLayoutTree>(root, layout, out);
}
