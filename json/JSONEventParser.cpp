/*
 * Recursive descent over a single lookahead token: Run enters Document, which parses one Value,
 * and Value recurses through Object, Pair and Array. The state they share is `token_` with
 * `haveToken_`, the nesting count `depth_`, and `pending_`, which is set when no sink is there to
 * take an error. Consume merely clears the flag, so `token_` still describes the token when Send
 * reports it right afterwards. A rule that fails leaves its token unread for the rule around it.
 * After a value, AfterValue asks the sink whether to stop and, if so, drains the input.
 */
#include "json/JSONEventParser.h"

namespace {

// Lets Array tell a first element from an empty or broken array. In `[,1]` the comma starts no
// value, so Array goes straight to its check for `]` and reports the comma there.
bool StartsValue(LJSONTokenKind kind) {
  switch (kind) {
    case LJSONTokenKind::String:
    case LJSONTokenKind::Integer:
    case LJSONTokenKind::Double:
    case LJSONTokenKind::True:
    case LJSONTokenKind::False:
    case LJSONTokenKind::Null:
    case LJSONTokenKind::LBrace:
    case LJSONTokenKind::LBracket:
      return true;
    default:
      return false;
  }
}

}  // namespace

LJSONEventParser::LJSONEventParser(LJSONLexer& lexer, LJSON_ANTLR_Interface* sink)
    : lexer_(lexer), sink_(sink), byLength_(sink && sink->ReadsTextsByLength()) {
  // The lexer has to know about string pieces before it reads a token, so this is set here rather
  // than in Run. Without a sink `byLength_` is false and the call is skipped.
  if (byLength_) lexer_.SetStringPieces(sink_, sink_->StringPieceUnits());
}

void LJSONEventParser::Run() {
  Document();
}

// The returned pointer leads either into the lexer's text or into `text_`, and in the second case
// it holds only until the next call that copies. At the end of input `pos.start` stays null unless
// the lexer is direct; SendStop relies on that.
const char16_t* LJSONEventParser::Describe(LJSONParsePosition& pos, bool terminated) {
  pos.line = token_.line;
  pos.column = token_.column;
  pos.length = token_.length;
  const char16_t* inText = lexer_.TextAt(token_.offset);
  pos.start = lexer_.IsDirect() ? inText : nullptr;
  if (token_.kind == LJSONTokenKind::End) return u"";
  if (byLength_ && !terminated) {
    if (!pos.start) pos.start = inText;
    return inText;
  }
  text_.assign(inText, static_cast<std::size_t>(token_.length));
  if (!pos.start) pos.start = text_.c_str();
  return text_.c_str();
}

// Inlined at every call, where the event is a constant: each call site then
// makes its own sink call instead of all events passing one jump table, whose
// target the processor cannot foresee.
[[gnu::always_inline]] inline void LJSONEventParser::Send(Event event) {
  if (!sink_) return;
  LJSONParsePosition pos;
  const char16_t* text;
  if (byLength_) {
    // What Describe gives a sink that reads by length, for a token that is
    // never the end.
    pos.line = token_.line;
    pos.column = token_.column;
    pos.length = token_.length;
    text = lexer_.TextAt(token_.offset);
    pos.start = text;
  } else {
    text = Describe(pos, false);
  }
  switch (event) {
    case Event::MemberName:
      sink_->OnMemberName(text, &pos);
      break;
    case Event::BeginObject:
      sink_->OnBeginObject(&pos);
      break;
    case Event::EndObject:
      sink_->OnEndObject(&pos);
      break;
    case Event::BeginArray:
      sink_->OnBeginArray(&pos);
      break;
    case Event::EndArray:
      sink_->OnEndArray(&pos);
      break;
    case Event::Comma:
      sink_->OnComma(&pos);
      break;
    case Event::String:
      sink_->OnString(text, &pos);
      break;
    case Event::Integer:
      sink_->OnInteger(text, &pos);
      break;
    case Event::Double:
      sink_->OnDouble(text, &pos);
      break;
    case Event::True:
      sink_->OnTrue(&pos);
      break;
    case Event::False:
      sink_->OnFalse(&pos);
      break;
    case Event::Null:
      sink_->OnNull(&pos);
      break;
  }
}

// With a sink the token stays in `token_` with `haveToken_` set, so the enclosing rule tests the
// same token next. Without a sink nothing is reported, and the loops and later steps check
// `pending_` to unwind.
void LJSONEventParser::Fail() {
  if (!sink_) {
    pending_ = true;
    return;
  }
  Peek();
  LJSONParsePosition pos;
  const char16_t* text = Describe(pos, true);
  if (token_.kind == LJSONTokenKind::End) text = u"<EOF>";
  // Error positions differ from value positions: a token at column 5 is reported at column 4 with
  // length 0.
  pos.column -= 1;
  pos.length = 0;
  sink_->OnParserError(false, text, &pos);
}

// Anything left after the one value is an error of its own, marked by `true` as first argument.
// The text `]` therefore gives two errors for one token: Fail reports it from Value with `false`,
// then it is still unread here. Without a sink the rest is not looked at.
void LJSONEventParser::Document() {
  Value();
  if (pending_ || !sink_ || Peek() == LJSONTokenKind::End) return;
  LJSONParsePosition pos;
  const char16_t* text = Describe(pos, true);
  pos.column -= 1;
  pos.length = 0;
  sink_->OnParserError(true, text, &pos);
  if (sink_->WantsRestOfInput()) SendStop();
}

void LJSONEventParser::Value() {
  // A token is already waiting when Array has peeked at its first element; that element takes the
  // general way below. Values after a comma or colon come here with the token consumed.
  if (!haveToken_) {
    // The token is read by the branch on its first character, which then
    // handles it: no second branch on the token's kind. A token with a
    // lexical error, and any token that starts no value, take the general
    // way below.
    switch (lexer_.StartToken(token_)) {
      case u'"':
        // Leaving the switch on failure keeps `haveToken_` false, so PeekValue reads the token
        // again through the general lexer call. On success the flag also stays false, which is why
        // no Consume is needed before Send.
        if (!lexer_.TakeString(token_, LJSONStringRole::Value)) break;
        Send(Event::String);
        AfterValue();
        return;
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
        if (!lexer_.TakeNumber(token_)) break;
        if (token_.kind == LJSONTokenKind::Integer) {
          Send(Event::Integer);
        } else {
          Send(Event::Double);
        }
        AfterValue();
        return;
      case u't':
        if (!lexer_.TakeLiteral(LJSONTokenKind::True, token_)) break;
        Send(Event::True);
        AfterValue();
        return;
      case u'f':
        if (!lexer_.TakeLiteral(LJSONTokenKind::False, token_)) break;
        Send(Event::False);
        AfterValue();
        return;
      case u'n':
        if (!lexer_.TakeLiteral(LJSONTokenKind::Null, token_)) break;
        Send(Event::Null);
        AfterValue();
        return;
      case u'{':
        lexer_.TakeMark(LJSONTokenKind::LBrace, token_);
        // The brace must count as unread: Object consumes it itself, and EnterContainer, when it
        // refuses the container, has to meet it again to start its bracket count at one.
        haveToken_ = true;
        Object();
        if (pending_) return;
        AfterValue();
        return;
      case u'[':
        lexer_.TakeMark(LJSONTokenKind::LBracket, token_);
        haveToken_ = true;
        Array();
        if (pending_) return;
        AfterValue();
        return;
      default:
        break;
    }
  }
  switch (PeekValue()) {
    case LJSONTokenKind::String:
      Consume();
      Send(Event::String);
      break;
    case LJSONTokenKind::Integer:
      Consume();
      Send(Event::Integer);
      break;
    case LJSONTokenKind::Double:
      Consume();
      Send(Event::Double);
      break;
    case LJSONTokenKind::True:
      Consume();
      Send(Event::True);
      break;
    case LJSONTokenKind::False:
      Consume();
      Send(Event::False);
      break;
    case LJSONTokenKind::Null:
      Consume();
      Send(Event::Null);
      break;
    case LJSONTokenKind::LBrace:
      Object();
      if (pending_) return;
      break;
    case LJSONTokenKind::LBracket:
      Array();
      if (pending_) return;
      break;
    default:
      Fail();
      return;
  }
  AfterValue();
}

// With a sink, `{"a":1,}` still gets its EndObject: Pair fails on `}` after the comma, the loop
// ends because `}` is no comma, and the closing check then accepts the same token.
void LJSONEventParser::Object() {
  if (!EnterContainer()) return;
  Consume();
  Send(Event::BeginObject);
  if (PeekName() == LJSONTokenKind::String) {
    Pair();
    while (!pending_ && PeekMark(u',', LJSONTokenKind::Comma) == LJSONTokenKind::Comma) {
      Consume();
      Send(Event::Comma);
      Pair();
    }
  }
  if (!pending_) {
    if (PeekMark(u'}', LJSONTokenKind::RBrace) == LJSONTokenKind::RBrace) {
      Consume();
      Send(Event::EndObject);
    } else {
      Fail();
    }
  }
  // Reached after errors as well, so every successful EnterContainer is balanced and containers
  // side by side do not add up.
  --depth_;
}

void LJSONEventParser::Pair() {
  if (PeekName() != LJSONTokenKind::String) {
    Fail();
    return;
  }
  Consume();
  Send(Event::MemberName);
  if (PeekMark(u':', LJSONTokenKind::Colon) != LJSONTokenKind::Colon) {
    Fail();
    return;
  }
  Consume();
  Value();
}

// In `[1 2]` the loop ends at `2`, Fail reports it and no EndArray is sent; `2` stays unread for
// the enclosing rule.
void LJSONEventParser::Array() {
  if (!EnterContainer()) return;
  Consume();
  Send(Event::BeginArray);
  if (StartsValue(PeekValue())) {
    Value();
    while (!pending_ && PeekMark(u',', LJSONTokenKind::Comma) == LJSONTokenKind::Comma) {
      Consume();
      Send(Event::Comma);
      Value();
    }
  }
  if (!pending_) {
    if (PeekMark(u']', LJSONTokenKind::RBracket) == LJSONTokenKind::RBracket) {
      Consume();
      Send(Event::EndArray);
    } else {
      Fail();
    }
  }
  --depth_;
}

// Returns false with `depth_` unchanged, so the caller must not decrement it. With a limit of 1000
// the 1001st nested container is refused; given a sink it yields one error and no begin or end
// event, and parsing goes on behind it.
bool LJSONEventParser::EnterContainer() {
  if (depth_ < kJSONMaxNestingDepth) {
    ++depth_;
    return true;
  }
  if (!sink_) {
    pending_ = true;
    return false;
  }
  LJSONParsePosition pos;
  const char16_t* text = Describe(pos, true);
  pos.column -= 1;
  pos.length = 0;
  sink_->OnParserError(false, text, &pos);
  // The whole container goes, up to its closing token or the end.
  std::uint64_t open = 0;
  // The first token taken is the container's own opening one, so `open` is at least 1 before a
  // closing token can lower it. For `[[1],2]` it runs 1, 2, 1, 0. Braces and brackets are counted
  // together without matching their kinds.
  for (;;) {
    const LJSONTokenKind kind = PeekSkipped();
    if (kind == LJSONTokenKind::End) break;
    Consume();
    if (kind == LJSONTokenKind::LBrace || kind == LJSONTokenKind::LBracket) {
      ++open;
    } else if (kind == LJSONTokenKind::RBrace || kind == LJSONTokenKind::RBracket) {
      if (--open == 0) break;
    }
  }
  return false;
}

// After a requested stop the input is read through to the end, which stays as the lookahead token.
// Enclosing rules then see End, so their comma loops finish.
void LJSONEventParser::AfterValue() {
  if (!sink_ || !sink_->StopRequested()) return;
  if (sink_->WantsRestOfInput()) SendStop();
  while (PeekSkipped() != LJSONTokenKind::End) Consume();
}

void LJSONEventParser::SendStop() {
  const bool atEnd = Peek() == LJSONTokenKind::End;
  LJSONParsePosition pos;
  const char16_t* text = Describe(pos, true);
  // A null start means the end of input in a lexer that is not direct: there is no text to point
  // at, so no stop event is sent.
  if (!pos.start) return;
  sink_->OnStop(atEnd ? nullptr : text, &pos, pos.start);
}
