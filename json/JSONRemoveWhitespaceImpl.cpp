/*
 * Writes parse events back as JSON text with nothing between the tokens. Scalars go through
 * WriteValue, which asks for the member name when the innermost container is an object; Emit then
 * joins the pending comma, the name and the token into one append. openArrays_ has to follow the
 * opening and closing events, since it decides whether a name is written. Events that report
 * growth read the chunk count before writing and compare it afterwards.
 */
#include "json/JSONRemoveWhitespaceImpl.h"

#include <algorithm>
#include <string>

namespace {

// Each quote is dropped where it is present, so a lone quote gives an empty view: the second test
// sees what the first one left.
std::u16string_view StripQuotes(std::u16string_view token) {
  if (!token.empty() && token.front() == u'"') token.remove_prefix(1);
  if (!token.empty() && token.back() == u'"') token.remove_suffix(1);
  return token;
}

}  // namespace

LJSON_ANTLR_RemoveWhitespaceImpl::LJSON_ANTLR_RemoveWhitespaceImpl(
    LMemChunkBuffer* outputBuffer, LJSONRemoveWhitespaceImplCallbacks* hostCallbacks)
    : LJSON_ANTLR_ImplBase(outputBuffer), callbacks(hostCallbacks) {}

// The count must come from the same event: the host may clear the output in OnOutputGrown, which
// makes an older count useless for comparison.
void LJSON_ANTLR_RemoveWhitespaceImpl::ReportGrowth(size_t chunksBefore,
                                                    const LJSONParsePosition* pos) {
  if (callbacks && output->GetChunkCount() != chunksBefore)
    callbacks->OnOutputGrown(levels, output, pos);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::Emit(bool member, std::u16string_view rest) {
  if (!commaPending_ && !member) {
    output->AppendString(rest);
    return;
  }
  // The comma before, `"name":` and what follows in one block, so that a
  // value never waits for its name in another chunk. The pieces are copied
  // into room made at once: this runs for nearly every token.
  const std::size_t nameUnits = member ? pendingName.size() + 3 : 0;
  std::u16string& text = memberText_;
  // The 3 units beside the name are its two quotes and the colon. With a comma pending, the name
  // ab and the rest 12, the size is 1 + 5 + 2 = 8, for ,"ab":12. The writes below must fill
  // exactly this many units.
  text.resize((commaPending_ ? 1 : 0) + nameUnits + rest.size());
  char16_t* w = text.data();
  if (commaPending_) *w++ = u',';
  commaPending_ = false;
  if (member) {
    *w++ = u'"';
    w = std::copy(pendingName.begin(), pendingName.end(), w);
    *w++ = u'"';
    *w++ = u':';
  }
  std::copy(rest.begin(), rest.end(), w);
  output->AppendString(text);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::FlushComma() {
  if (commaPending_) output->AppendString(u",");
  commaPending_ = false;
}

void LJSON_ANTLR_RemoveWhitespaceImpl::WriteValue(std::u16string_view token) {
  // At the top level openArrays_ is empty, and the token goes out without a name, as it does in an
  // array.
  if (!openArrays_.empty() && !openArrays_.back()) {
    Emit(true, token);
    pendingName.clear();
    hasPendingName = false;
  } else {
    Emit(false, token);
  }
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnMemberName(const char16_t* text,
                                                    const LJSONParsePosition* pos) {
  pendingName = StripQuotes(EventText(text, pos));
  hasPendingName = true;
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnBeginObject(const LJSONParsePosition*) {
  // A name pending inside an object is the object's; inside an array there is none.
  const bool parentIsArray = !openArrays_.empty() && openArrays_.back();
  Emit(hasPendingName && !parentIsArray, u"{");
  pendingName.clear();
  hasPendingName = false;
  openArrays_.push_back(0);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnBeginArray(const LJSONParsePosition*) {
  Emit(!openArrays_.empty() && !openArrays_.back(), u"[");
  pendingName.clear();
  hasPendingName = false;
  openArrays_.push_back(1);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnEndObject(const LJSONParsePosition* pos) {
  if (openArrays_.empty()) return;
  const size_t before = output->GetChunkCount();
  openArrays_.pop_back();
  Emit(false, u"}");
  ReportGrowth(before, pos);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnEndArray(const LJSONParsePosition* pos) {
  const size_t before = output->GetChunkCount();
  if (!openArrays_.empty()) openArrays_.pop_back();
  Emit(false, u"]");
  ReportGrowth(before, pos);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnComma(const LJSONParsePosition*) {
  // Written with what follows it; a second comma in a row (after an error)
  // writes the first.
  FlushComma();
  commaPending_ = true;
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnStringPiece(const char16_t* text,
                                                     const LJSONParsePosition* pos) {
  const size_t before = output->GetChunkCount();
  // The first part takes the comma and the name through WriteValue. Sending a later part the same
  // way inside an object would put an empty name and a colon into the middle of the string.
  if (stringInParts) {
    Emit(false, EventText(text, pos));
  } else {
    stringInParts = 1;
    WriteValue(EventText(text, pos));
  }
  ReportGrowth(before, pos);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnString(const char16_t* text,
                                                const LJSONParsePosition* pos) {
  const size_t before = output->GetChunkCount();
  // With the flag set, the text is the end of a string whose start is already written; the reset
  // lets the next string take its name again.
  if (stringInParts) {
    stringInParts = 0;
    Emit(false, EventText(text, pos));
  } else {
    WriteValue(EventText(text, pos));
  }
  ReportGrowth(before, pos);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnInteger(const char16_t* text,
                                                 const LJSONParsePosition* pos) {
  const size_t before = output->GetChunkCount();
  WriteValue(EventText(text, pos));
  ReportGrowth(before, pos);
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnDouble(const char16_t* text,
                                                const LJSONParsePosition* pos) {
  // Growth is not checked here, and the next event does not catch up on it, because its own count
  // is taken after this write.
  WriteValue(EventText(text, pos));
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnTrue(const LJSONParsePosition*) {
  WriteValue(u"true");
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnFalse(const LJSONParsePosition*) {
  WriteValue(u"false");
}

void LJSON_ANTLR_RemoveWhitespaceImpl::OnNull(const LJSONParsePosition*) {
  WriteValue(u"null");
}
