/*
 * Turns the outcome of schema checks into findings and answers questions about it. A result's
 * first message may still wait as a maker function, with or without its kind; MakePendingText
 * settles that in place, while AddToResults and FirstMessageText, both const, make the text afresh
 * at each call and leave the result as it was.
 */
#include "jsonschema/validator/JSONSchemaSubSchemaResult.h"

#include <memory>
#include <vector>

#include "foundation/LValidateResults.h"
#include "json/JSONNode.h"

void LJSONSchemaSubSchemaResult::SetInstancePlace(const LJSONNode* instance) {
  // Without a node or a known line, any place noted before stays.
  if (!instance || instance->textLine == 0) return;
  instanceLine = instance->textLine;
  instanceColumn = instance->textColumn;
  instanceLength = instance->TextLength();
}

void LJSONSchemaSubSchemaResult::AddToResults(bool& hasError, LValidateResults& target,
                                              bool withPlaces) const {
  // Nested results are visited with an explicit stack: a deep chain of
  // combinators must not cost stack frames.
  std::vector<const LJSONSchemaSubSchemaResult*> pending{this};
  while (!pending.empty()) {
    const LJSONSchemaSubSchemaResult* result = pending.back();
    pending.pop_back();
    // One finding of `kind`; `pendingFirst` makes its text from the
    // result's pending text.
    auto add = [&](int32_t kind, const std::u16string& text, bool pendingFirst) {
      auto finding = std::make_unique<LValidateResult>();
      // The pointers are copied as they stand: unlike the message text, pointers still pending are
      // not made here.
      finding->jsonpointerInstance = result->instancePointer;
      finding->jsonpointerSchema = result->schemaPointer;
      finding->validationStep = result->step;
      if (withPlaces && result->instanceLine != 0) {
        finding->line = result->instanceLine;
        finding->column = result->instanceColumn;
        finding->length = result->instanceLength;
      }
      if (pendingFirst)
        result->pendingText.make(result->pendingText, finding->description);
      else
        finding->description = text;
      if (kind == kSubSchemaMessageError) {
        finding->kind = kValidateResultError;
        // Only ever set, so the caller clears it beforehand and can gather several results into
        // one flag.
        hasError = true;
      } else if (kind == kSubSchemaMessageWarning) {
        finding->kind = kValidateResultWarning;
      } else {
        finding->kind = kValidateResultMessage;
      }
      target.AddFinding(std::move(finding));
    };
    static const std::u16string kNone;
    // A waiting kind means the first message is not in `messages` yet, so its finding goes ahead
    // of the stored ones.
    if (result->pendingKind != 0) add(result->pendingKind, kNone, true);
    for (const Message& message : result->messages)
      add(message.first, message.second,
          &message == &result->messages.front() && result->pendingText.make &&
              result->pendingKind == 0);
    // Pushed in reverse because the stack pops the last one first: for nested A, B the order is A,
    // everything below A, then B.
    for (auto it = result->nested.rbegin(); it != result->nested.rend(); ++it)
      pending.push_back(&*it);
  }
}

void LJSONSchemaSubSchemaResult::MakePendingText() {
  if (!pendingText.make) return;
  if (pendingKind != 0) {
    std::u16string text;
    pendingText.make(pendingText, text);
    messages.emplace(messages.begin(), pendingKind, std::move(text));
    pendingKind = 0;
  } else if (!messages.empty()) {
    pendingText.make(pendingText, messages.front().second);
  }
  // A null keyword leaves the one already set.
  if (pendingText.keyword) keyword = pendingText.keyword;
  // Cleared last, as the steps above read it; a second call then returns at once.
  pendingText = PendingText();
}

std::u16string LJSONSchemaSubSchemaResult::FirstMessageText() const {
  if (messages.empty() && pendingKind == 0) return {};
  if (!pendingText.make) return messages.front().second;
  std::u16string text;
  pendingText.make(pendingText, text);
  return text;
}

// Looks at this result's own messages, not at nested ones.
bool LJSONSchemaSubSchemaResult::HasErrorMessage() const {
  if (pendingKind == kSubSchemaMessageError) return true;
  for (const Message& message : messages)
    if (message.first == kSubSchemaMessageError) return true;
  return false;
}

// Goes by the valid flag, so a valid result with a warning does not count; an empty list gives
// false.
bool HasErrorResult(const LJSONSchemaSubSchemaResultList& results) {
  for (const LJSONSchemaSubSchemaResult& result : results)
    if (!result.valid) return true;
  return false;
}
