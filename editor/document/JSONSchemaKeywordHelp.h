#pragma once
// The help text of the JSON Schema keyword at a caret or mouse position: the
// keyword's definition for the document's draft, in our own words. The Schema Info pane shows it
// for the caret of a JSON Schema document, the hover call tip for the mouse pointer.

#include <cstdint>
#include <string>

struct LJSONCaretContext;

// Sets `text` to the help of the keyword whose member encloses the finished
// context's position, for `draft` (0 draft-04 ... 4 2020-12, 5 not
// recognised, which reads as 2020-12 without the 2019-09-only keywords).
// Leaves `text` unchanged when the position is in no keyword's member or the
// keyword has no help for the draft.
void BuildJSONSchemaKeywordHelp(const LJSONCaretContext& context, std::u16string& text,
                                std::int32_t draft);

// The help of `keyword` for `draft`; false when there is none.
bool FindJSONSchemaKeywordHelp(std::u16string_view keyword, std::int32_t draft,
                               std::u16string& text);
