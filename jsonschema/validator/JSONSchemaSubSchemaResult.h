#pragma once
// LJSONSchemaSubSchemaResult: the outcome of checking one instance node against
// one schema node. A failing keyword gives a result with the valid flag off and
// an error message; a note gives a valid result with a warning. Combinators
// nest the results of the sub-schemas that explain them. Results are values:
// copying one copies its nested results too.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LJSONNode;
class LJSONSchemaNode;
class LValidateResults;

// Message kinds of a result.
enum : int32_t {
  kSubSchemaMessageError = 1,
  kSubSchemaMessageWarning = 2,
};

class LJSONSchemaSubSchemaResult {
public:
  using Message = std::pair<int32_t, std::u16string>;  // kind, HTML text

  LJSONSchemaSubSchemaResult() = default;
  LJSONSchemaSubSchemaResult(const LJSONSchemaSubSchemaResult&) = default;
  LJSONSchemaSubSchemaResult(LJSONSchemaSubSchemaResult&&) = default;
  LJSONSchemaSubSchemaResult& operator=(const LJSONSchemaSubSchemaResult&) = default;
  LJSONSchemaSubSchemaResult& operator=(LJSONSchemaSubSchemaResult&&) = default;
  virtual ~LJSONSchemaSubSchemaResult() = default;

  // Adds one finding per message to `target`, then those of the nested
  // results, depth first: errors become error findings (and set
  // `hasError`), warnings warnings, any other kind plain messages.
  // With `withPlaces` the findings take the instance node's place in the
  // text (line, column, length) when the result has one.
  void AddToResults(bool& hasError, LValidateResults& target, bool withPlaces = false) const;
  // Notes where `instance` stands in the text it was parsed from.
  void SetInstancePlace(const LJSONNode* instance);

  bool HasErrorMessage() const;

  std::u16string instancePointer;  // "#" and the instance node's JSON Pointer
  std::u16string schemaPointer;    // inside the schema document
  std::u16string keyword;          // the keyword that decided, or empty
  std::u16string schemaDocument;   // file or URL the schema came from
  bool valid = true;
  std::vector<Message> messages;
  uint64_t step = 0;  // validation step that produced the result
  // The instance node's place in the parsed text (LJSONNode::textLine);
  // line 0 when the result names no node or the node has no place.
  uint32_t instanceLine = 0;
  uint32_t instanceColumn = 0;
  int32_t instanceLength = 0;
  std::vector<LJSONSchemaSubSchemaResult> nested;
  // Inside combinator branches, whose findings are mostly dropped, the
  // validator notes the instance and schema node of a result instead of
  // making its pointer texts (and schema document); it makes them for the
  // results it keeps (MakePendingPointers in JSONSchemaValidator.h). Null
  // once made.
  const LJSONNode* pendingInstance = nullptr;
  const LJSONSchemaNode* pendingSchema = nullptr;

  // The same for the text of the first message (and the keyword): `make`
  // writes the text from what the check noted; the data it reads lives as
  // long as the validation run.
  struct PendingText {
    void (*make)(const PendingText& pending, std::u16string& text) = nullptr;
    const void* data = nullptr;
    const void* node = nullptr;
    uint64_t value = 0;
    const char16_t* keyword = nullptr;
  };
  PendingText pendingText;
  // The kind of the first message when the message itself waits as well:
  // the result then holds no message until MakePendingText adds it (0 when
  // none waits). Most results made inside combinator branches are dropped
  // with their branch, and then never cost a message.
  int32_t pendingKind = 0;
  // Writes the first message's text (adding the message whose kind waits)
  // and the keyword if they are still to be made.
  void MakePendingText();
  // The first message's text, made or still to be made.
  std::u16string FirstMessageText() const;
};

using LJSONSchemaSubSchemaResultList = std::vector<LJSONSchemaSubSchemaResult>;

// True when some result of the list is not valid.
bool HasErrorResult(const LJSONSchemaSubSchemaResultList& results);
