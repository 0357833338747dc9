#include "json/JSONParseUntilWellFormedError.h"

#include <cstdint>

void LJSON_ANTLR_ParseUntilWellFormedError::OnParserError(bool isExtraInput, const char16_t*,
                                                          const LJSONParsePosition* pos) {
  if (!hasError && pos) firstParserError = *pos;
  lastIsExtraInput = isExtraInput;
  hasError = true;
}

void LJSON_ANTLR_ParseUntilWellFormedError::OnLexerError(const char16_t*,
                                                         const LJSONParsePosition* pos) {
  if (!lexerErrorSeen && pos) firstLexerError = *pos;
  lexerErrorSeen = true;
}

void LJSON_ANTLR_ParseUntilWellFormedError::OnStop(const char16_t*, const LJSONParsePosition*,
                                                   const char16_t* start) {
  if (!fromMemory) {
    stopped = true;
    return;
  }
  if (stopped || !start) return;
  // The cut is the first error: a lexical error is reported when the lexer
  // meets it, which may be before the syntax error it causes, so the earlier
  // of the two wins.
  const char16_t* cut = start;
  const char16_t* parserCut = hasError ? firstParserError.start : nullptr;
  const char16_t* lexerCut = lexerErrorSeen ? firstLexerError.start : nullptr;
  if (parserCut && lexerCut) {
    cut = parserCut < lexerCut ? parserCut : lexerCut;
  } else if (parserCut) {
    cut = parserCut;
  } else if (lexerCut) {
    cut = lexerCut;
  }
  if (input && input->data) {
    const auto* begin = static_cast<const char16_t*>(input->data);
    const auto* end = begin + input->sizeBuf / sizeof(char16_t);
    if (cut < begin || cut > end) cut = start;
    restText.assign(cut, end);
    output->Clear();
    // In pieces: one append takes at most 2 GB.
    constexpr size_t kPiece = size_t{1} << 26;
    for (const char16_t* p = begin; p < cut;) {
      const size_t count =
          static_cast<size_t>(cut - p) < kPiece ? static_cast<size_t>(cut - p) : kPiece;
      output->AppendString(std::u16string_view(p, count));
      p += count;
    }
    output->AppendString(std::u16string_view(u"\0", 1));
  } else {
    restText.assign(cut);  // in-memory texts end with a zero character
  }
  stopped = true;
}
