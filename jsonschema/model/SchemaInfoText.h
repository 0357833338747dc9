#pragma once
// The short plain-text summaries of schemas that the Schema Info pane and the
// text view's hover help show: type, items, format, pattern, enumeration,
// description and schema pointer, one labelled section after the other.
//
// Two layout options govern every builder: `withPath` separates the new text
// from text already present by a line break and ends it with the schema
// pointer; `spaced` ends every section with an empty line and puts each label
// on a line of its own.

#include <cstdint>
#include <string>
#include <vector>

class LJSONNode;

// Appends the information text of a schema object inside a schema document
// that is not loaded as a schema tree (no pattern section; "type" only when it
// is a single value).
void BuildSchemaInfoTextFromJSON(const LJSONNode* node, std::u16string& text, bool withPath,
                                 bool spaced);

// The text view's answer to "which schema members define this position".
struct LSchemaDefinitionLookupResult {
  // One candidate definition.
  struct Candidate {
    int32_t kind = 0;                     // kSchemaDefinitionSkipped entries are ignored
    std::vector<const LJSONNode*> nodes;  // the schema members that define it
  };
  static constexpr int32_t kSchemaDefinitionSkipped = 6;

  bool completed = false;
  std::u16string stopText;  // where the lookup stopped, empty when none
  std::vector<Candidate> candidates;

  // The hover text of the candidates (separated by "--- or ---" lines) and the
  // JSON pointer of the first schema member. False, with both texts as they
  // were, when the lookup is not completed; false with a "cannot resolve" text
  // when there is no candidate.
  bool FormatAssignedSchemaInfo(std::u16string& hoverText, std::u16string& pointer,
                                bool spaced) const;
};

// The characters read before the caret, last first, each as the bytes of one
// UTF-8 character in a 32-bit cell (first byte lowest, zero-padded), appended
// to `text` in reading order. Cells that are not exactly one UTF-16 code unit
// are skipped.
void Utf8CharVectorToWide(const std::vector<uint32_t>& cells, std::u16string& text);
