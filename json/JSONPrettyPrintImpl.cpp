#include "json/JSONPrettyPrintImpl.h"

#include <algorithm>
#include <utility>

#include "foundation/JSONEscape.h"
#include "json/JSONParseCall.h"

namespace {

constexpr uint32_t kLevelChunkSize = 512;
// An array whose text reaches this size (100 UTF-16 characters) stays multi-line.
constexpr uint64_t kCompactCandidateBytes = 200;
constexpr int kCompactMaxChars = 79;
// A string token longer than this keeps its array multi-line.
constexpr int32_t kLongStringChars = 80;
constexpr size_t kMergeEnclosingChunks = 10000;
constexpr size_t kMergeArrayChunks = 2000;
// A closed container's text below this size is copied into the enclosing
// buffer rather than handed over as chunks: a buffer grows by a tenth of its
// size per new chunk, so handing over many small chunk lists would leave a
// mostly empty big chunk behind each one.
constexpr uint64_t kHandOverBytes = 1 << 20;

// Where the text of the first `count` open levels goes: an array keeps its
// own text until it closes (it may then be put on one line), an object writes
// into the text of the array it stands in, or into the output. So an object's
// text is written once, never copied up level by level.
LMemChunkBuffer* TextBufferOf(std::vector<LJSONParseLevel>& levels, size_t count,
                              LMemChunkBuffer* output) {
  for (size_t i = count; i > 0; --i)
    if (levels[i - 1].isArray) return &levels[i - 1].buffer;
  return output;
}

// Moves a closed container's text to the end of `target`.
void AppendClosedText(LMemChunkBuffer* target, LMemChunkBuffer& text) {
  if (text.GetTotalSize() >= kHandOverBytes) {
    target->AppendChunksFrom(text, false);
    return;
  }
  for (const auto& chunk : text.GetChunks()) {
    if (chunk->data && chunk->used) target->Append(chunk->data.get(), chunk->used);
  }
  text.Clear();
}

// The token text without one enclosing quote character at each end.
std::u16string_view StripQuotes(std::u16string_view token) {
  if (!token.empty() && token.front() == u'"') token.remove_prefix(1);
  if (!token.empty() && token.back() == u'"') token.remove_suffix(1);
  return token;
}

std::u16string Decoded(std::u16string_view text) {
  std::u16string copy(text);
  int count = 0;
  UnescapeJSONString(copy, count);
  return copy;
}

// The one-line form of a well-formed JSON text as the nested one-line pass
// writes it: "{ " and "[ " open, " }" and " ]" close, ", " and ": " separate,
// scalars are copied. Used for texts this sink wrote itself, whose strings
// hold no raw quote; false when the text does not tokenise.
bool OneLineForm(std::u16string_view text, std::u16string& out) {
  // Each character gives at most two: written through a pointer into that
  // room, then cut to size.
  out.resize(text.size() * 2);
  char16_t* w = out.data();
  for (size_t i = 0; i < text.size();) {
    char16_t c = text[i];
    switch (c) {
      case u' ':
      case u'\t':
      case u'\n':
      case u'\r':
        ++i;
        continue;
      case u'{':
      case u'[':
      case u',':
      case u':':
        *w++ = c;
        *w++ = u' ';
        ++i;
        continue;
      case u'}':
      case u']':
        *w++ = u' ';
        *w++ = c;
        ++i;
        continue;
      case u'"': {
        size_t j = i + 1;
        while (j < text.size() && text[j] != u'"') j += text[j] == u'\\' ? 2 : 1;
        if (j >= text.size()) {
          out.clear();
          return false;
        }
        for (size_t k = i; k <= j; ++k) *w++ = text[k];
        i = j + 1;
        continue;
      }
      default: {
        size_t j = i;
        while (j < text.size() && text[j] != u' ' && text[j] != u'\t' && text[j] != u'\n' &&
               text[j] != u'\r' && text[j] != u',' && text[j] != u']' && text[j] != u'}' &&
               text[j] != u':' && text[j] != u'"' && text[j] != u'[' && text[j] != u'{')
          *w++ = text[j++];
        i = j;
      }
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return true;
}

}  // namespace

LJSON_ANTLR_PrettyPrintImpl::LJSON_ANTLR_PrettyPrintImpl(
    LMemChunkBuffer* outputBuffer, LJSON_ANTLR_PrettyPrintImplCallbacks* hostCallbacks)
    : LJSON_ANTLR_ImplBase(outputBuffer), callbacks(hostCallbacks) {}

LMemChunkBuffer* LJSON_ANTLR_PrettyPrintImpl::CurrentBuffer() {
  return TextBufferOf(levels, levels.size(), output);
}

bool LJSON_ANTLR_PrettyPrintImpl::WritesArrayLines() const {
  // Tabs of indentation would count as characters of the array where the
  // line has none, and decoded strings may hold quotes: those arrays are
  // put on one line from their text, as they close.
  return multiLine && indentLevels && !compactPass && !unescapeStrings && indentWidth >= 0;
}

void LJSON_ANTLR_PrettyPrintImpl::AppendToLine(std::u16string_view piece) {
  // Every piece of text goes to the innermost array when there is one.
  if (openLines_ == 0) return;
  ArrayLine& line = arrayLines_[openLines_ - 1];
  if (!line.valid) return;
  line.text += piece;
  // A line is never longer than the text it comes from: past this size the
  // array stays multi-line anyway.
  if (line.text.size() * sizeof(char16_t) >= kCompactCandidateBytes) line.valid = false;
}

void LJSON_ANTLR_PrettyPrintImpl::DropLine() {
  if (openLines_ > 0) arrayLines_[openLines_ - 1].valid = false;
}

void LJSON_ANTLR_PrettyPrintImpl::WriteLineEnd(LMemChunkBuffer* buffer) {
  buffer->AppendString(multiLine ? std::u16string_view(u"\n") : std::u16string_view(u" "));
}

void LJSON_ANTLR_PrettyPrintImpl::WriteLevelIndent(int depth, LMemChunkBuffer* buffer) {
  if (indentLevels) WriteIndent(depth, buffer);
}

void LJSON_ANTLR_PrettyPrintImpl::WriteMemberPrefix(std::u16string_view name,
                                                    LMemChunkBuffer* buffer) {
  // One append, so that a name never waits for its value in another chunk;
  // the scratch text keeps its room from member to member.
  std::u16string& prefix = scalarText_;
  prefix.clear();
  AppendMemberPrefixText(name, prefix);
  buffer->AppendString(prefix);
}

void LJSON_ANTLR_PrettyPrintImpl::AppendMemberPrefixText(std::u16string_view name,
                                                         std::u16string& text) const {
  text += u'"';
  if (unescapeStrings) {
    text += Decoded(name);
  } else {
    text += name;
  }
  text += u"\": ";
}

void LJSON_ANTLR_PrettyPrintImpl::AppendIndentText(int depth, std::u16string& text) const {
  // What WriteIndent writes.
  if (depth <= 0 || indentWidth == 0) return;
  const size_t units = indentWidth < 0
                           ? static_cast<size_t>(depth)
                           : static_cast<size_t>(depth) * static_cast<size_t>(indentWidth);
  text.append(units, indentWidth < 0 ? u'\t' : u' ');
}

void LJSON_ANTLR_PrettyPrintImpl::WriteScalar(std::u16string_view token, bool decode,
                                              const LJSONParsePosition* pos) {
  if (pos) lastPosition = *pos;
  LMemChunkBuffer* buffer = CurrentBuffer();
  const size_t chunksBefore = buffer->GetChunkCount();
  // Indentation, name and value in one append.
  std::u16string& text = scalarText_;
  text.clear();
  if (indentLevels) AppendIndentText(static_cast<int>(levels.size()), text);
  const size_t indentUnits = text.size();
  if (!levels.empty() && !levels.back().isArray) {
    AppendMemberPrefixText(pendingName, text);
    pendingName.clear();
    hasPendingName = false;
  }
  if (decode && unescapeStrings) {
    text += Decoded(token);
  } else {
    text += token;
  }
  buffer->AppendString(text);
  AppendToLine(std::u16string_view(text).substr(indentUnits));
  // A flat array or object only ever grows here: without this flush point its
  // output could never move out of memory.
  if (callbacks && buffer->GetChunkCount() != chunksBefore) callbacks->FlushLevels(levels);
  if (callbacks) callbacks->ReportProgress(pos);
}

void LJSON_ANTLR_PrettyPrintImpl::WriteStringPart(std::u16string_view part,
                                                  const LJSONParsePosition* pos) {
  if (pos) lastPosition = *pos;
  LMemChunkBuffer* buffer = CurrentBuffer();
  const size_t chunksBefore = buffer->GetChunkCount();
  if (unescapeStrings) {
    buffer->AppendString(Decoded(part));
  } else {
    buffer->AppendString(part);
  }
  DropLine();
  if (callbacks && buffer->GetChunkCount() != chunksBefore) callbacks->FlushLevels(levels);
  if (callbacks) callbacks->ReportProgress(pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnMemberName(const char16_t* text,
                                               const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  pendingName = StripQuotes(EventText(text, pos));
  hasPendingName = true;
  if (callbacks) callbacks->ReportProgress(pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnBeginObject(const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  if (pos) lastPosition = *pos;
  if (!levels.empty() && levels.back().isArray) levels.back().holdsObject = 1;
  PushObjectLevel();
  const size_t depth = levels.size();
  const LJSONParseLevel& level = levels.back();
  LMemChunkBuffer* enclosing = CurrentBuffer();
  WriteLevelIndent(static_cast<int>(depth) - 1, enclosing);
  const bool parentIsArray = depth >= 2 && levels[depth - 2].isArray;
  if (level.hasName && !parentIsArray) {
    WriteMemberPrefix(level.name, enclosing);
    AppendToLine(scalarText_);
  }
  if (enclosing->GetChunkCount() > kMergeEnclosingChunks) enclosing->MergeChunks();
  enclosing->AppendString(u"{");
  WriteLineEnd(enclosing);
  AppendToLine(u"{ ");
  if (callbacks) callbacks->ReportProgress(pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnBeginArray(const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  if (pos) lastPosition = *pos;
  if (callbacks) callbacks->FlushLevels(levels);
  LMemChunkBuffer* buffer = CurrentBuffer();
  WriteLevelIndent(static_cast<int>(levels.size()), buffer);
  if (!levels.empty() && !levels.back().isArray) {
    WriteMemberPrefix(pendingName, buffer);
    AppendToLine(scalarText_);
  }
  PushArrayLevel();
  LJSONParseLevel& level = levels.back();
  level.buffer.SetChunkSize(kLevelChunkSize);
  // The chunk of an array that closed before, emptied: most arrays then cost
  // no allocation.
  if (!spareLevelChunks_.empty()) level.buffer.SwapChunkList(spareLevelChunks_);
  level.buffer.AppendString(u"[");
  WriteLineEnd(&level.buffer);
  if (openLines_ == arrayLines_.size()) arrayLines_.emplace_back();
  ArrayLine& line = arrayLines_[openLines_++];
  line.text.assign(u"[ ");
  line.valid = WritesArrayLines();
  if (callbacks) callbacks->ReportProgress(pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnEndObject(const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  if (pos) lastPosition = *pos;
  if (!levels.empty()) {
    const size_t depth = levels.size();
    // The object's text is already where it belongs; an array closed by a
    // brace (after an error) still moves its own text out.
    const bool ownText = levels.back().isArray;
    LMemChunkBuffer* own = CurrentBuffer();
    const size_t chunksBefore = own->GetChunkCount();
    WriteLineEnd(own);
    if (depth > 1) WriteLevelIndent(static_cast<int>(depth) - 1, own);
    own->AppendString(u"}");
    LMemChunkBuffer text;
    if (ownText) {
      text.AppendChunksFrom(*own, false);
      // The array's text moves on as it is: the enclosing array's line
      // cannot follow.
      --openLines_;
      DropLine();
    } else {
      AppendToLine(u" }");
    }
    PopLevel();
    LMemChunkBuffer* target = CurrentBuffer();
    const size_t targetChunksBefore = ownText ? target->GetChunkCount() : chunksBefore;
    if (ownText) AppendClosedText(target, text);
    if (callbacks && target->GetChunkCount() != targetChunksBefore) callbacks->FlushLevels(levels);
  }
  if (callbacks) callbacks->ReportProgress(pos);
}

bool LJSON_ANTLR_PrettyPrintImpl::CompactArrayText(const std::u16string& text,
                                                   std::u16string& line) {
  if (unescapeStrings) {
    // Decoded strings may hold raw quotes: only a real parse can tell.
    LMemChunkBuffer target;
    target.SetChunkSize(kLevelChunkSize);
    return PrettyPrintCompact(text, &target, nullptr) && target.ReadWholeString(line);
  }
  return OneLineForm(text, line) && !line.empty();
}

void LJSON_ANTLR_PrettyPrintImpl::OnEndArray(const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  if (pos) lastPosition = *pos;
  if (!levels.empty() && !levels.back().isArray) {
    // An object closed by a bracket (after an error): its text is already in
    // place.
    LMemChunkBuffer* own = CurrentBuffer();
    WriteLineEnd(own);
    if (levels.size() > 1) WriteLevelIndent(static_cast<int>(levels.size()) - 1, own);
    own->AppendString(u"]");
    DropLine();
    PopLevel();
  } else if (!levels.empty()) {
    const size_t depth = levels.size();
    LJSONParseLevel& level = levels.back();
    WriteLineEnd(&level.buffer);
    if (depth > 1) WriteLevelIndent(static_cast<int>(depth) - 1, &level.buffer);
    level.buffer.AppendString(u"]");
    const bool holdsObject = level.holdsObject;
    const bool holdsLongString = level.holdsLongString;
    LMemChunkBuffer text;
    text.AppendChunksFrom(level.buffer, false);
    PopLevel();
    if (text.GetChunkCount() > kMergeArrayChunks) text.MergeChunks();
    LMemChunkBuffer* target = CurrentBuffer();
    bool written = false;
    ArrayLine& line = arrayLines_[--openLines_];
    if (line.valid && text.GetTotalSize() < kCompactCandidateBytes && !holdsLongString) {
      // The one-line form was written beside the text. It holds the text's
      // characters but blanks and line ends, as the text's own count does.
      line.text += u" ]";
      size_t kept = 0;
      if (holdsObject) {
        for (char16_t c : line.text) kept += c != u' ' && c != u'\n';
      }
      if (static_cast<int>(kept) <= kCompactMaxChars || !holdsObject) {
        target->AppendString(line.text);
        AppendToLine(line.text);
        written = true;
      }
    } else if (text.GetTotalSize() < kCompactCandidateBytes && !compactPass && !holdsLongString) {
      // Both texts keep their room from array to array.
      std::u16string& multiLineText = arrayText_;
      text.ReadWholeString(multiLineText);
      size_t kept = 0;  // the characters but blanks and line ends
      size_t lineEnds = 0;
      for (char16_t c : multiLineText) {
        if (c == u'\n') {
          ++lineEnds;
        } else if (c != u' ') {
          ++kept;
        }
      }
      if (lineEnds > 0 && (static_cast<int>(kept) <= kCompactMaxChars || !holdsObject)) {
        std::u16string& oneLine = arrayLine_;
        if (CompactArrayText(multiLineText, oneLine)) {
          target->AppendString(oneLine);
          AppendToLine(oneLine);
          written = true;
        }
      }
    }
    if (!written) {
      AppendClosedText(target, text);
      DropLine();
    }
    KeepLevelChunk(text);
  }
  if (callbacks) callbacks->ReportProgress(pos);
}

void LJSON_ANTLR_PrettyPrintImpl::KeepLevelChunk(LMemChunkBuffer& text) {
  // Only a lone chunk of the level size that nothing else holds: a text
  // handed over as chunks has left `text` empty.
  if (!spareLevelChunks_.empty() || text.GetChunkCount() != 1) return;
  const LMemChunkBuffer::Chunk* chunk = text.GetChunks().front().get();
  if (!chunk || !chunk->data || chunk->capacity != kLevelChunkSize) return;
  text.SwapChunkList(spareLevelChunks_);
  spareLevelChunks_.front()->used = 0;
}

void LJSON_ANTLR_PrettyPrintImpl::OnComma(const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  if (pos) lastPosition = *pos;
  LMemChunkBuffer* buffer = CurrentBuffer();
  buffer->AppendString(multiLine ? std::u16string_view(u",\n") : std::u16string_view(u", "));
  AppendToLine(u", ");
  if (callbacks) callbacks->ReportProgress(pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnStringPiece(const char16_t* text,
                                                const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  const std::u16string_view part = EventText(text, pos);
  if (stringInParts) {
    WriteStringPart(part, pos);
    return;
  }
  stringInParts = 1;
  if (!levels.empty() && levels.back().isArray) levels.back().holdsLongString = 1;
  WriteScalar(part, true, pos);
  DropLine();
}

void LJSON_ANTLR_PrettyPrintImpl::OnString(const char16_t* text, const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  const std::u16string_view token = EventText(text, pos);
  if (stringInParts) {
    stringInParts = 0;
    WriteStringPart(token, pos);
    return;
  }
  if (!levels.empty() && levels.back().isArray && pos && pos->length > kLongStringChars)
    levels.back().holdsLongString = 1;
  WriteScalar(token, true, pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnInteger(const char16_t* text, const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  WriteScalar(EventText(text, pos), false, pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnDouble(const char16_t* text, const LJSONParsePosition* pos) {
  OnInteger(text, pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnTrue(const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  WriteScalar(u"true", false, pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnFalse(const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  WriteScalar(u"false", false, pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnNull(const LJSONParsePosition* pos) {
  if (StopRequested()) return;
  WriteScalar(u"null", false, pos);
}

void LJSON_ANTLR_PrettyPrintImpl::OnParserError(bool, const char16_t*,
                                                const LJSONParsePosition* pos) {
  if (!hasParserError && pos) firstParserError = *pos;
  hasParserError = 1;
}

void LJSON_ANTLR_PrettyPrintImpl::OnLexerError(const char16_t*, const LJSONParsePosition* pos) {
  if (!hasLexerError && pos) firstLexerError = *pos;
  hasLexerError = 1;
}

void LJSON_ANTLR_PrettyPrintImpl::OnStop(const char16_t*, const LJSONParsePosition*,
                                         const char16_t* start) {
  if (fromMemory && !stopped) {
    for (LJSONParseLevel& level : levels) output->AppendChunksFrom(level.buffer, false);
    const char16_t* rest = start;
    if (hasParserError && firstParserError.start) {
      rest = firstParserError.start + firstParserError.length;
    } else if (hasLexerError && firstLexerError.start) {
      rest = firstLexerError.start + firstLexerError.length;
    }
    if (lastPosition.start) {
      const char16_t* lastEnd = lastPosition.start + lastPosition.length;
      if (!rest || lastEnd < rest) rest = lastEnd;
    }
    if (rest && input && input->data) {
      const auto* begin = static_cast<const char16_t*>(input->data);
      const auto* end = begin + input->sizeBuf / sizeof(char16_t);
      if (rest >= begin && rest <= end)
        output->AppendString(std::u16string_view(rest, static_cast<size_t>(end - rest)));
    }
  }
  stopped = 1;
}

void LJSON_ANTLR_PrettyPrintImpl::Finish(const LJSONParsePosition* pos) {
  // An error at the very end of the input may end the parse without OnStop:
  // the open levels and the rest still belong in the output.
  if ((hasParserError || hasLexerError) && !stopped && input && input->data) {
    const auto* end = static_cast<const char16_t*>(input->data) + input->sizeBuf / sizeof(char16_t);
    OnStop(nullptr, pos, end);
  }
}

bool LJSON_ANTLR_PrettyPrintImpl::PrettyPrintCompact(
    std::u16string_view text, LMemChunkBuffer* target,
    LJSON_ANTLR_PrettyPrintImplCallbacks* hostCallbacks) {
  if (text.empty() || !target) return false;
  LJSONParseCall call(text);
  call.strictNumbers = false;
  LJSON_ANTLR_PrettyPrintImpl nested(target, hostCallbacks);
  nested.multiLine = 0;
  nested.indentLevels = 0;
  nested.compactPass = 1;
  nested.unescapeStrings = unescapeStrings;
  nested.indentWidth = indentWidth;
  nested.fromMemory = true;
  nested.input = call.TextStream();
  if (!nested.input || !call.Run(&nested)) return false;
  nested.Finish(nullptr);
  return !nested.HasParserError() && !nested.HasLexerError();
}
