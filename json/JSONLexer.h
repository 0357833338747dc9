#pragma once
// The hand-written JSON lexer behind the fast parse engine (JSONEventParser.h).
//
// It reads the language of json_grammar.g exactly as the generated lexer does,
// including where lexical errors are reported and how many characters each
// error drops, but scans string bodies, white space and digits in tight loops
// over the UTF-16 text instead of one runtime call per character. Positions
// follow the event rules: lines count line feeds, columns count characters (a
// surrogate pair is one) from 1, lengths count code units.
//
// The text is either in memory (never copied; token texts point into it) or
// comes from an LJSONTextSource piece by piece; then the lexer keeps a window
// holding the current token and what follows, so memory does not grow with the
// input beyond the longest token; a string value whose sink takes it in parts
// (and a string the parser skips) is let go part by part, so even a string of
// any length costs only its part.

#include <cstddef>
#include <cstdint>
#include <string>

class LJSON_ANTLR_Interface;

// Text that arrives in pieces (a file decoded block by block).
class LJSONTextSource {
public:
  virtual ~LJSONTextSource() = default;
  // Appends the next piece to `text`; false at the end of the input.
  virtual bool ReadMore(std::u16string& text) = 0;
};

enum class LJSONTokenKind : std::uint8_t {
  End,
  Colon,
  Comma,
  LBrace,
  RBrace,
  LBracket,
  RBracket,
  True,
  False,
  Null,
  String,
  Integer,
  Double,
};

// What the parser will make of a string token it asks for: a value may come
// to its sink in parts (StringPieceUnits in JSONParseEvents.h); a skipped
// token's text is dropped as it is read; any other string is kept whole.
enum class LJSONStringRole : std::uint8_t {
  Whole,
  Value,
  Skipped,
};

struct LJSONToken {
  LJSONTokenKind kind = LJSONTokenKind::End;
  std::size_t offset = 0;  // first code unit in the lexer's window (TextAt)
  std::int32_t length = 0;
  std::int64_t line = 1;
  std::int64_t column = 1;
};

class LJSONLexer {
public:
  // In-memory text, not copied: it must outlive the lexer.
  LJSONLexer(const char16_t* text, std::size_t length);
  // Text read from `source` (not owned) as the lexer needs it.
  explicit LJSONLexer(LJSONTextSource* source);

  LJSONLexer(const LJSONLexer&) = delete;
  LJSONLexer& operator=(const LJSONLexer&) = delete;

  // Strict numbers (the default) reject leading zeros.
  void SetStrictNumbers(bool strict) { strict_ = strict; }
  // Receives OnLexerError; null for none.
  void SetSink(LJSON_ANTLR_Interface* sink) { sink_ = sink; }
  // Receives the parts of long string values of file input; `units` is the
  // part length (0: none).
  void SetStringPieces(LJSON_ANTLR_Interface* sink, std::size_t units) {
    pieceSink_ = sink;
    pieceUnits_ = units;
  }
  // True for in-memory text: token texts and error positions point into it.
  bool IsDirect() const { return source_ == nullptr; }

  // The next token the parser sees (white space is skipped); lexical errors
  // on the way go to the sink. At the end of the input: End, positioned at
  // the end, again on every call. A string read from a file in the role of a
  // value or a skipped token leaves only its last part in the window: the
  // token's offset and length then cover that part.
  void Next(LJSONToken& token, LJSONStringRole role = LJSONStringRole::Whole);
  // Where a token's text lies; valid until the next call of Next.
  const char16_t* TextAt(std::size_t offset) const { return data_ + offset; }

  // Next in pieces, for a parser that dispatches on the next character
  // itself (one branch on it instead of one in the lexer and another on the
  // token kind). StartToken skips white space, notes the token's line and
  // column and gives its first code unit, -1 at the end of the input. A Take
  // function then reads the token that character starts; one that meets a
  // lexical error reports it as Next does and answers false, and Next then
  // reads on to the token after it.
  int StartToken(LJSONToken& token) {
    if (pos_ < limit_ && data_[pos_] > u' ') {
      keepFrom_ = base_ + pos_;  // no white space: what SkipWhiteSpace leaves
    } else {
      SkipWhiteSpace();
    }
    token.line = line_;
    token.column = Column();
    return pos_ < limit_ ? static_cast<int>(data_[pos_]) : -1;
  }
  // One of : , { } [ ] at the current position.
  void TakeMark(LJSONTokenKind kind, LJSONToken& token) {
    ++pos_;
    FinishToken(kind, token);
  }
  bool TakeString(LJSONToken& token, LJSONStringRole role) {
    if (!ScanString(role, token)) return false;
    FinishToken(LJSONTokenKind::String, token);
    return true;
  }
  // At a minus sign or a digit.
  bool TakeNumber(LJSONToken& token);
  // At the t, f or n of true, false or null (the kind).
  bool TakeLiteral(LJSONTokenKind kind, LJSONToken& token);

private:
  void FinishToken(LJSONTokenKind kind, LJSONToken& token) const {
    token.kind = kind;
    token.offset = keepFrom_ - base_;
    token.length = static_cast<std::int32_t>(base_ + pos_ - keepFrom_);
  }
  std::int64_t Column() const {
    return static_cast<std::int64_t>(base_ + pos_ - lineStart_) - pairsOnLine_ + 1;
  }
  // Makes at least `count` code units available from the current one; false
  // when the input ends before.
  bool Have(std::size_t count) { return limit_ - pos_ >= count || (source_ && Fill(count)); }
  bool Fill(std::size_t count);
  void NewLine() {
    ++line_;
    lineStart_ = base_ + pos_;
    pairsOnLine_ = 0;
  }
  // Consumes one character (a surrogate pair whole); nothing at the end.
  void ConsumeChar();
  // Reports the character at the current position (nothing at the end) and
  // drops it; with `dropNext`, the character after it too.
  void Error(bool dropNext);
  bool MatchRest(const char16_t* literal);
  bool ScanString(LJSONStringRole role, const LJSONToken& token);
  // Hands the string text read since the last part on (or drops it) and
  // lets the window forget it.
  void PassStringPiece(LJSONStringRole role, const LJSONToken& token);
  bool ScanNumber(LJSONTokenKind& kind);
  bool ScanDigits(bool required);
  void SkipWhiteSpace();

  const char16_t* data_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t limit_ = 0;
  std::size_t base_ = 0;       // code units dropped from the window so far
  std::size_t keepFrom_ = 0;   // absolute index of the first unit still needed
  std::size_t lineStart_ = 0;  // absolute index where the current line starts
  std::int64_t pairsOnLine_ = 0;
  std::int64_t line_ = 1;
  LJSONTextSource* source_ = nullptr;
  bool sourceEnded_ = false;
  std::u16string window_;
  bool strict_ = true;
  LJSON_ANTLR_Interface* sink_ = nullptr;
  LJSON_ANTLR_Interface* pieceSink_ = nullptr;
  std::size_t pieceUnits_ = 0;
};

// Length of the parts in which a skipped string is dropped.
inline constexpr std::size_t kJSONSkippedStringPieceUnits = std::size_t{1} << 16;
