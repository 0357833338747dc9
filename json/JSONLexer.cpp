/*
 * Splits UTF-16 JSON text into tokens, read either straight from memory or through a sliding
 * window that a text source fills. Next picks a scanner by the token's first character; a scanner
 * that fails has reported the error and skipped some input, and Next tries again from there. pos_
 * and limit_ count from the start of the window, while base_, keepFrom_ and lineStart_ are offsets
 * in the whole input. Fetching more text can move the window, so code holds indexes across a fetch
 * and reads data_ afresh afterwards.
 */
#include "json/JSONLexer.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/JSONParseEvents.h"

namespace {

bool IsHighSurrogate(char16_t c) {
  // The mask keeps the top six bits, so D800 to DBFF match: DBFF & FC00 is D800.
  return (c & 0xFC00) == 0xD800;
}
bool IsLowSurrogate(char16_t c) {
  return (c & 0xFC00) == 0xDC00;
}
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
// Where the sweep over a string body stops: the closing quote, an escape, a
// line feed (a new line) and a high surrogate (a pair is one column).
bool EndsStringRun(char16_t c) {
  return c == u'"' || c == u'\\' || c == u'\n' || IsHighSurrogate(c);
}

// The first unit in [p, end) that ends a sweep, or end: eight units at a time
// while eight remain, the rest one by one.
const char16_t* FindStringRunEnd(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi16(u'"');
  const __m128i backslash = _mm_set1_epi16(u'\\');
  const __m128i lineFeed = _mm_set1_epi16(u'\n');
  const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xFC00));
  const __m128i highSurrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  while (end - p >= 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)),
        _mm_or_si128(_mm_cmpeq_epi16(units, lineFeed),
                     _mm_cmpeq_epi16(_mm_and_si128(units, surrogateBits), highSurrogate)));
    // The mask has one bit per byte, thus two per unit, and halving the lowest set bit's number
    // gives the unit. A quote in unit 3 sets bits 6 and 7, and 6 / 2 is 3.
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    p += 8;
  }
#endif
  while (p < end && !EndsStringRun(*p)) ++p;
  return p;
}

// Past the blanks that start at p, up to end: eight at a time while eight
// remain, then the caller's loop takes the rest. Indentation after a line
// feed is most of the white space of a formatted document.
const char16_t* SkipBlankRun(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi16(u' ');
  while (end - p >= 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, blank));
    // Inverting turns the first non-blank into the lowest set bit: after two blanks bit 4 is the
    // first one set, which gives unit 2. The test guarantees a zero among the low 16 bits, so the
    // inverted upper bits are not reached.
    if (mask != 0xFFFF) return p + __builtin_ctz(static_cast<unsigned>(~mask)) / 2;
    p += 8;
  }
#endif
  // Blanks may still follow here, and without SSE2 p comes back unchanged.
  return p;
}

}  // namespace

// A null text counts as empty whatever the length says. sourceEnded_ is set from the start so that
// Fill doesn't touch source_.
LJSONLexer::LJSONLexer(const char16_t* text, std::size_t length)
    : data_(text ? text : u""), limit_(text ? length : 0), sourceEnded_(true) {}

LJSONLexer::LJSONLexer(LJSONTextSource* source) : data_(u""), source_(source) {
  // Without a source the input counts as ended, which keeps Fill from calling through the null
  // pointer.
  if (!source_) sourceEnded_ = true;
}

// Tries to have count units from pos_ on in the window and tells whether they are there; false
// means that the input ends sooner.
bool LJSONLexer::Fill(std::size_t count) {
  if (!sourceEnded_) {
    // Units before the current token are never looked at again; drop them
    // once they are the larger part of the window, so the window stays small
    // and the moves stay linear in the input.
    const std::size_t dead = keepFrom_ - base_;
    // Example: in a window of 1000 units, 400 dead ones stay and 500 are dropped. base_ then grows
    // by 500 and pos_ shrinks by 500, so their sum, the place in the input, is unchanged.
    if (dead > 0 && dead >= window_.size() / 2) {
      window_.erase(0, dead);
      base_ += dead;
      pos_ -= dead;
    }
    while (window_.size() - pos_ < count) {
      if (!source_->ReadMore(window_)) {
        sourceEnded_ = true;
        break;
      }
    }
    // Erasing and reading both change the string and may reallocate it, so the view is taken again
    // before anyone reads through it.
    data_ = window_.data();
    limit_ = window_.size();
  }
  return limit_ - pos_ >= count;
}

void LJSONLexer::ConsumeChar() {
  if (!Have(1)) return;
  const char16_t c = data_[pos_++];
  if (c == u'\n') {
    // Line and pair counts are kept up during error recovery too, or the places of later tokens
    // would be off.
    NewLine();
  } else if (IsHighSurrogate(c) && Have(1) && IsLowSurrogate(data_[pos_])) {
    ++pos_;
    ++pairsOnLine_;
  }
}

void LJSONLexer::Error(bool dropNext) {
  if (sink_) {
    // Room for a surrogate pair and the closing zero. At the end of input the text stays empty.
    // The array is local, so the sink has to copy what it wants to keep.
    char16_t text[3] = {0, 0, 0};
    if (Have(1)) {
      text[0] = data_[pos_];
      if (IsHighSurrogate(text[0]) && Have(2) && IsLowSurrogate(data_[pos_ + 1]))
        text[1] = data_[pos_ + 1];
    }
    LJSONParsePosition position;
    position.line = line_;
    position.column = Column();
    // A pointer is given just for text in memory; one into the window would go stale with the next
    // fetch.
    position.start = IsDirect() ? data_ + pos_ : nullptr;
    position.length = 0;
    sink_->OnLexerError(text, &position);
  }
  // Skipped after the report, so that the position names the offending character and not the one
  // behind it.
  ConsumeChar();
  if (dropNext) ConsumeChar();
}

bool LJSONLexer::MatchRest(const char16_t* literal) {
  for (; *literal; ++literal) {
    if (!Have(1) || data_[pos_] != *literal) {
      // Drops the mismatch and the character after it: in nul,1 the comma is reported, and both
      // the comma and the 1 are lost.
      Error(true);
      return false;
    }
    ++pos_;
  }
  return true;
}

void LJSONLexer::SkipWhiteSpace() {
  for (;;) {
    const char16_t* p = data_ + pos_;
    const char16_t* const end = data_ + limit_;
    while (p < end) {
      const char16_t c = *p;
      if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\f') {
        ++p;
      } else if (c == u'\n') {
        ++p;
        ++line_;
        // Kept as an offset in the whole input, so it stays right when Fill drops the front of the
        // window.
        lineStart_ = base_ + static_cast<std::size_t>(p - data_);
        pairsOnLine_ = 0;
        p = SkipBlankRun(p, end);
      } else {
        break;
      }
    }
    pos_ = static_cast<std::size_t>(p - data_);
    // Gives up the skipped space, so that the fetch in the next line may drop it from the window.
    keepFrom_ = base_ + pos_;
    // Running out of window is not the end of the white space: when more text arrives, the loop
    // goes on with it.
    if (pos_ < limit_ || !Have(1)) return;
  }
}

// Hands over the string text gathered since keepFrom_ and then releases it. For a skipped string,
// or with no piece sink, it is just released, which keeps a long string from filling the window.
// Each piece carries the line and column of the token, and its pointer holds only until the window
// changes.
void LJSONLexer::PassStringPiece(LJSONStringRole role, const LJSONToken& token) {
  const std::size_t from = keepFrom_ - base_;
  if (role == LJSONStringRole::Value && pieceSink_) {
    LJSONParsePosition position;
    position.line = token.line;
    position.column = token.column;
    position.start = data_ + from;
    position.length = static_cast<std::int32_t>(pos_ - from);
    pieceSink_->OnStringPiece(data_ + from, &position);
  }
  keepFrom_ = base_ + pos_;
}

bool LJSONLexer::ScanString(LJSONStringRole role, const LJSONToken& token) {
  ++pos_;  // the opening quote
  // Parts end where a sweep stops: between characters and escapes.
  std::size_t partUnits = 0;
  // Parts matter just for a source; text in memory is there in full already. 0 means that the
  // string is not split.
  if (source_ && role == LJSONStringRole::Value && pieceSink_) partUnits = pieceUnits_;
  if (source_ && role == LJSONStringRole::Skipped) partUnits = kJSONSkippedStringPieceUnits;
  for (;;) {
    std::size_t stop = limit_;
    if (partUnits > 0) {
      if (base_ + pos_ - keepFrom_ >= partUnits) PassStringPiece(role, token);
      stop = std::min(stop, keepFrom_ - base_ + partUnits);
    }
    const char16_t* p = data_ + pos_;
    const char16_t* const end = data_ + stop;
    p = FindStringRunEnd(p, end);
    pos_ = static_cast<std::size_t>(p - data_);
    if (!Have(1)) {
      Error(true);  // no closing quote
      return false;
    }
    const char16_t c = data_[pos_];
    // Also taken when the sweep stopped at the part limit; the next round then passes the part on.
    if (!EndsStringRun(c)) continue;  // more text arrived
    ++pos_;
    if (c == u'"') return true;
    if (c == u'\n') {
      // A raw line feed is accepted inside a string and merely counted.
      NewLine();
    } else if (c == u'\\') {
      if (!Have(1)) {
        Error(false);
        return false;
      }
      switch (data_[pos_]) {
        case u'"':
        case u'/':
        case u'\\':
        case u'b':
        case u'f':
        case u'n':
        case u'r':
        case u't':
          ++pos_;
          break;
        case u'u':
          ++pos_;
          for (int i = 0; i < 4; ++i) {
            if (!Have(1) || !IsHexDigit(data_[pos_])) {
              Error(true);
              return false;
            }
            ++pos_;
          }
          break;
        default:
          Error(false);
          return false;
      }
    } else if (Have(1) && IsLowSurrogate(data_[pos_])) {
      // Takes both halves together, so that no part ends between them. A high surrogate without
      // its partner passes as an ordinary character.
      ++pos_;
      ++pairsOnLine_;
    }
  }
}

bool LJSONLexer::ScanDigits(bool required) {
  // Set after a decimal point or an exponent, where at least one digit must stand; 1.x reports the
  // x and yields no number.
  if (required && (!Have(1) || !IsDigit(data_[pos_]))) {
    Error(false);
    return false;
  }
  for (;;) {
    while (pos_ < limit_ && IsDigit(data_[pos_])) ++pos_;
    // A digit run may cross the window's end, so it is over only when a non-digit is in view or
    // the input has ended.
    if (pos_ < limit_ || !Have(1)) return true;
  }
}

bool LJSONLexer::ScanNumber(LJSONTokenKind& kind) {
  if (data_[pos_] == u'-') ++pos_;  // a digit follows: the caller looked
  kind = LJSONTokenKind::Integer;
  // In strict mode a leading 0 ends the integer part, so 012 comes out as two tokens, 0 and 12.
  // Lenient mode takes 012 as one integer.
  if (data_[pos_] == u'0') {
    ++pos_;
    // Lenient leading zeros end the number: no fraction is looked for.
    if (!strict_ && Have(1) && IsDigit(data_[pos_])) return ScanDigits(false);
  } else {
    ++pos_;
    ScanDigits(false);
  }
  bool isDouble = false;
  if (Have(1) && data_[pos_] == u'.') {
    ++pos_;
    if (!ScanDigits(true)) return false;
    isDouble = true;
  }
  if (Have(1) && (data_[pos_] == u'e' || data_[pos_] == u'E')) {
    ++pos_;
    // The sign is optional but doesn't replace the digits: 1e+5 is a double, 1e+ an error.
    if (Have(1) && (data_[pos_] == u'+' || data_[pos_] == u'-')) ++pos_;
    if (!ScanDigits(true)) return false;
    isDouble = true;
  }
  if (isDouble) kind = LJSONTokenKind::Double;
  return true;
}

bool LJSONLexer::TakeNumber(LJSONToken& token) {
  // A minus sign starts a number only before a digit; otherwise it alone is
  // dropped.
  if (data_[pos_] == u'-' && (!Have(2) || !IsDigit(data_[pos_ + 1]))) {
    Error(false);
    return false;
  }
  LJSONTokenKind kind = LJSONTokenKind::Integer;
  if (!ScanNumber(kind)) return false;
  FinishToken(kind, token);
  return true;
}

bool LJSONLexer::TakeLiteral(LJSONTokenKind kind, LJSONToken& token) {
  // Next has already matched the first letter. Nothing checks what follows the word, so truex
  // gives True and then an error for the x.
  ++pos_;
  const char16_t* rest = kind == LJSONTokenKind::True    ? u"rue"
                         : kind == LJSONTokenKind::False ? u"alse"
                                                         : u"ull";
  if (!MatchRest(rest)) return false;
  FinishToken(kind, token);
  return true;
}

void LJSONLexer::Next(LJSONToken& token, LJSONStringRole role) {
  for (;;) {
    // Called anew in each round, because a failed attempt leaves the position, and so the token's
    // start, further on.
    switch (StartToken(token)) {
      case -1:
        token.kind = LJSONTokenKind::End;
        token.offset = pos_;
        token.length = 0;
        return;
      case u':':
        TakeMark(LJSONTokenKind::Colon, token);
        return;
      case u',':
        TakeMark(LJSONTokenKind::Comma, token);
        return;
      case u'{':
        TakeMark(LJSONTokenKind::LBrace, token);
        return;
      case u'}':
        TakeMark(LJSONTokenKind::RBrace, token);
        return;
      case u'[':
        TakeMark(LJSONTokenKind::LBracket, token);
        return;
      case u']':
        TakeMark(LJSONTokenKind::RBracket, token);
        return;
      case u't':
        if (TakeLiteral(LJSONTokenKind::True, token)) return;
        // Restarts the outer loop, not the switch: bad input yields no token, and the caller
        // simply gets the next good one.
        continue;
      case u'f':
        if (TakeLiteral(LJSONTokenKind::False, token)) return;
        continue;
      case u'n':
        if (TakeLiteral(LJSONTokenKind::Null, token)) return;
        continue;
      case u'"':
        if (TakeString(token, role)) return;
        continue;
      case u'-':
      case u'0':
      case u'1':
      case u'2':
      case u'3':
      case u'4':
      case u'5':
      case u'6':
      case u'7':
      case u'8':
      case u'9':
        if (TakeNumber(token)) return;
        continue;
      default:
        // Drops the unknown character, so each round moves forward and the loop reaches the end of
        // the input.
        Error(false);
        continue;
    }
  }
}
