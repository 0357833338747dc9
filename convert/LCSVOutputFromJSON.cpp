/*
 * Converts JSON to CSV from parser events. Run prepares the quoting settings, writes the header
 * line and starts the parser, which calls the On... methods. Container events push or pop a level,
 * then TrackTarget looks for the container that the pointer names and UpdateCollecting decides
 * whether values count. OnValue stores the wanted values in pendingLine_, and WriteLine turns them
 * into a line once the depth is back at the target. Each step reads state left by the one before,
 * so their order matters. Errors go to a capped list, and a row limit can end the parse early.
 */
#include "convert/LCSVOutputFromJSON.h"

#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONParseLevel.h"
#include "json/JSONParser.h"

namespace {

// The token text of an event: the position's length where it has one, so
// that a U+0000 inside a string does not cut it short.
std::u16string_view TokenText(const char16_t* text, const LJSONParsePosition* pos) {
  if (!text) return {};
  if (pos && pos->length > 0)
    return std::u16string_view(text, static_cast<std::size_t>(pos->length));
  return std::u16string_view(text);
}

std::int32_t Clamp32(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  // A negative line would otherwise wrap to a huge number when AddError casts it to unsigned.
  if (value < 0) return 0;
  return static_cast<std::int32_t>(value);
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool IsCurlyQuote(char16_t c) {
  return c == u'\x201C' || c == u'\x201D';
}

// A lexer that reads this stream sees the end of the input at once.
ANTLR3_UINT32 EndOfInput(pANTLR3_INT_STREAM, ANTLR3_INT32) {
  return ANTLR3_CHARSTREAM_EOF;
}

// The segments of a JSON Pointer, unescaped; a leading "#" and a missing
// leading "/" are accepted.
std::vector<std::u16string> PointerSegments(std::u16string_view pointer) {
  if (!pointer.empty() && pointer.front() == u'#') pointer.remove_prefix(1);
  // `/items/0`, `#/items/0` and `items/0` all give `items` and `0`. An empty pointer or a lone `#`
  // gives no segments and so selects the outermost container, while `/` gives one empty segment.
  std::vector<std::u16string> segments;
  if (pointer.empty()) return segments;
  if (pointer.front() == u'/') pointer.remove_prefix(1);
  while (true) {
    const std::size_t slash = pointer.find(u'/');
    const std::u16string_view segment = pointer.substr(0, slash);
    std::u16string unescaped;
    // A segment with a bad escape is taken as it stands.
    if (!DecodeJSONPointerToken(segment, unescaped)) unescaped.assign(segment);
    segments.push_back(std::move(unescaped));
    if (slash == std::u16string_view::npos) break;
    pointer.remove_prefix(slash + 1);
  }
  return segments;
}

}  // namespace

std::u16string QuoteCSVField(std::u16string_view text, bool curlyQuotesToPlain,
                             std::u16string_view separator) {
  if (!text.empty() && text.front() == u'"') text.remove_prefix(1);
  if (!text.empty() && text.back() == u'"') text.remove_suffix(1);
  // Most values hold nothing to decode, double or enclose.
  if (text.find_first_of(u"\\\"\n\r\x201C\x201D") == std::u16string_view::npos &&
      (separator.empty() || text.find(separator) == std::u16string_view::npos)) {
    return std::u16string(text);
  }
  std::u16string decoded;
  decoded.reserve(text.size());
  // A single left-to-right pass never reads a decoded character again: two backslashes followed by
  // n become a backslash and an n, not a line break.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\\' || i + 1 >= text.size()) {
      decoded.push_back(c);
      continue;
    }
    const char16_t next = text[i + 1];
    char16_t plain = 0;
    switch (next) {
      case u'\\':
        plain = u'\\';
        break;
      case u'"':
        plain = u'"';
        break;
      case u'n':
        plain = u'\n';
        break;
      case u'r':
        plain = u'\r';
        break;
      case u't':
        plain = u'\t';
        break;
      default:
        break;
    }
    if (plain) {
      decoded.push_back(plain);
      ++i;
      continue;
    }
    // Without four hex digits the backslash is kept and the rest is copied as ordinary text. Units
    // are decoded singly, so an escaped surrogate pair ends up as two adjacent units that form the
    // character again.
    if (next == u'u' && i + 5 < text.size() && HexValue(text[i + 2]) >= 0 &&
        HexValue(text[i + 3]) >= 0 && HexValue(text[i + 4]) >= 0 && HexValue(text[i + 5]) >= 0) {
      char16_t unit =
          static_cast<char16_t>((HexValue(text[i + 2]) << 12) | (HexValue(text[i + 3]) << 8) |
                                (HexValue(text[i + 4]) << 4) | HexValue(text[i + 5]));
      if (curlyQuotesToPlain && IsCurlyQuote(unit)) unit = u'"';
      decoded.push_back(unit);
      i += 5;
      continue;
    }
    // \/, \b, \f and anything unknown stay as written: a control character
    // would only garble the CSV.
    decoded.push_back(c);
  }
  // This has to precede the doubling below, since a curly quote made plain must be doubled and
  // enclosed like any other.
  if (curlyQuotesToPlain) {
    for (char16_t& c : decoded) {
      if (IsCurlyQuote(c)) c = u'"';
    }
  }
  const bool enclose = (!separator.empty() && decoded.find(separator) != std::u16string::npos) ||
                       decoded.find_first_of(u"\"\n\r") != std::u16string::npos;
  std::u16string field;
  field.reserve(decoded.size() + 2);
  if (enclose) field.push_back(u'"');
  for (char16_t c : decoded) {
    if (c == u'"') field.push_back(u'"');
    field.push_back(c);
  }
  if (enclose) field.push_back(u'"');
  return field;
}

bool EncodingMapsCurlyQuotesToPlain(TextEncoding encoding) {
  if (encoding == kEncodingNotSet) return false;
  std::string bytes;
  bool lossless = true;
  // U+201C alone serves as the probe. If encoding fails outright, the answer is false and the
  // quotes stay typographic.
  if (!EncodeText(u"\x201C", encoding, bytes, &lossless)) return false;
  return !lossless;
}

LCSVOutputFromJSON::LCSVOutputFromJSON(pANTLR3_INPUT_STREAM input, LMemChunkBuffer* output,
                                       const LJSON2CSVSettings& settings)
    : LJSON_ANTLR_ImplBase(output),
      LCSVOutputBase(settings),
      input_(input),
      targetSegments_(PointerSegments(settings.jsonPointer)) {
  results_.status = kValidateStatusJSONToCSV;
}

LCSVOutputFromJSON::~LCSVOutputFromJSON() {
  // Run closes the stream and nulls the pointer itself, so this closes only a stream that was
  // never run.
  if (input_) input_->close(input_);
}

bool LCSVOutputFromJSON::Run(bool inputIsText) {
  if (!input_) return false;
  started_ = true;
  // WriteHeader and all later fields use these two values, so they are set before anything is
  // written.
  curlyQuotesToPlain_ = EncodingMapsCurlyQuotesToPlain(settings_.encoding);
  separator_ = settings_.SeparatorText();
  fromMemory = inputIsText;
  input = input_;
  bool ran = false;
  {
    LJSONParserStreams streams;
    json_grammarLexer* lexer = nullptr;
    json_grammarParser* parser = CreateJSONParser(streams, input_, lexer);
    if (parser && lexer) {
      SetJSONLexerStrictNumbers(lexer, false);
      if (settings_.createHeaderRow) WriteHeader();
      SetJSONParserSink(parser, this);
      SetJSONLexerSink(lexer, this);
      RunJSONDocument(parser);
      ran = true;
    }
    // The parser and lexer go before the streams, and those before the input they read. This
    // clean-up also runs when creation failed; the function then returns false.
    FreeJSONParser(parser);
    FreeJSONLexer(lexer);
    streams.Release();
  }
  input_->close(input_);
  input_ = nullptr;
  input = nullptr;
  return ran;
}

bool LCSVOutputFromJSON::Run(LJSONParseCall& call) {
  if (input_ || started_) return false;
  started_ = true;
  curlyQuotesToPlain_ = EncodingMapsCurlyQuotesToPlain(settings_.encoding);
  separator_ = settings_.SeparatorText();
  fromMemory = call.FromMemory();
  input = call.TextStream();
  call.strictNumbers = false;
  if (settings_.createHeaderRow) WriteHeader();
  const bool ran = call.Run(this);
  input = nullptr;
  return ran;
}

void LCSVOutputFromJSON::WriteHeader() {
  line_.clear();
  for (std::size_t i = 0; i < settings_.columnDefinitions.size(); ++i) {
    if (i > 0) line_ += separator_;
    line_ += QuoteCSVField(settings_.columnDefinitions[i], curlyQuotesToPlain_, separator_);
  }
  line_ += u'\n';
  output->AppendString(line_);
  // The header counts as a line, so a row limit of 3 leaves room for two data lines.
  ++rowCount_;
}

void LCSVOutputFromJSON::AddError(std::u16string_view text, std::int32_t line,
                                  std::int32_t column) {
  const auto lineNumber = static_cast<std::uint32_t>(line);
  if (!results_.findings.empty()) {
    LValidateResult& last = *results_.findings.back();
    if (last.kind == kValidateResultError && last.line == lineNumber) {
      // Errors at columns 5, 6, 6 and 7 of one line become a single finding at column 5: 6 and 7
      // extend its text and the repeated 6 is dropped. lastErrorColumn_ follows the end of the
      // run.
      if (column == lastErrorColumn_ + 1) {
        last.description += EscapeHTMLText(text);
        ++lastErrorColumn_;
        return;
      }
      if (column == lastErrorColumn_) return;
    }
  }
  // Joining comes before this test, so a full list can still extend its last finding. A dropped
  // error leaves lastErrorColumn_ alone, because it must keep describing the last finding stored.
  if (results_.GetCount() >= kMaxJSONToCSVErrors) return;
  std::u16string shown(text);
  // A lone control character is shown by its code; a tab appears as 0009.
  if (text.size() == 1 && text[0] <= 31) shown = FormatText(u"%0.4d", static_cast<int>(text[0]));
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kValidateResultError;
  finding->line = lineNumber;
  finding->column = static_cast<std::uint32_t>(column);
  finding->description = u"Unexpected character(s): " + EscapeHTMLText(shown);
  lastErrorColumn_ = column;
  results_.AddFinding(std::move(finding));
}

void LCSVOutputFromJSON::OnParserError(bool, const char16_t* text, const LJSONParsePosition* pos) {
  // A syntax error means that not all of the input was converted; it is
  // reported like a lexical one. Parser errors count columns from 0.
  if (pos) AddError(TokenText(text, nullptr), Clamp32(pos->line), Clamp32(pos->column + 1));
}

void LCSVOutputFromJSON::OnLexerError(const char16_t* text, const LJSONParsePosition* pos) {
  if (pos) AddError(TokenText(text, nullptr), Clamp32(pos->line), Clamp32(pos->column));
}

bool LCSVOutputFromJSON::StopRequested() {
  if (rowLimit_ < 1 || rowCount_ < rowLimit_) return false;
  // Nothing more is wanted: let the lexer meet the end of the input now
  // instead of reading the rest of a large file.
  if (input_) input_->istream->_LA = EndOfInput;
  return true;
}

bool LCSVOutputFromJSON::IsTargetRoot() const {
  if (levels.empty() || levels.size() - 1 < targetSegments_.size()) return false;
  for (std::size_t i = 0; i < targetSegments_.size(); ++i) {
    const LJSONParseLevel& parent = levels[i];
    // Each segment is matched against the step from one level to the next: an item index below an
    // array, a member name below an object. For `/data/2`, levels[1].name must be `data` and
    // levels[1].itemIndex must be 2.
    const std::u16string token =
        parent.isArray ? FormatText(u"%d", parent.itemIndex) : levels[i + 1].name;
    if (token != targetSegments_[i]) return false;
  }
  return true;
}

void LCSVOutputFromJSON::TrackTarget() {
  if (done_) return;
  const auto n = static_cast<std::int32_t>(levels.size());
  if (targetDepth_ == -1) {
    if (n > 0 && IsTargetRoot()) {
      // The first match fixes the target for the whole run. Its depth is one more than the number
      // of segments, as the outermost container counts too.
      targetDepth_ = n;
      targetPath_ = BuildCurrentPath(u"", kKeepLastLevel, kPlainNames);
      targetPathLength_ = static_cast<std::int32_t>(targetPath_.size());
    }
  } else if (n < targetDepth_) {
    // The target has closed. done_ is never cleared, so a later container with the same path, such
    // as a duplicate member, adds no lines.
    done_ = true;
  }
}

void LCSVOutputFromJSON::UpdateCollecting(Container event) {
  const auto n = static_cast<std::int32_t>(levels.size());
  const std::int32_t t = targetDepth_;
  const bool deep = settings_.collectDeep;
  const bool begin = event == Container::BeginObject || event == Container::BeginArray;
  // Objects switch collecting off until a rule below switches it on again, whereas the start of an
  // array does not clear it. So the elements of `tags` in an item are collected, but members of an
  // object nested in the item only with collectDeep.
  if (event == Container::BeginObject || event == Container::EndObject) collecting_ = false;
  if (done_ || n == 0 || t <= 0) return;
  const bool topIsArray = levels.back().isArray;
  const bool parentIsArray = n >= 2 && levels[static_cast<std::size_t>(n) - 2].isArray;
  if (begin) {
    if (n == t || (n == t + 1 && parentIsArray) || (deep && n > t)) collecting_ = true;
    return;
  }
  // The closed container is already popped, so n == t here means that an item of the target array
  // has just ended. Collecting must be on for the WriteLine that follows to accept it.
  if ((topIsArray && n == t) || (deep && n > t)) collecting_ = true;
  // Back inside an item after an object nested in it: the item's later values
  // belong to its line as much as the earlier ones.
  if (!deep && n > t && levels[static_cast<std::size_t>(t) - 1].isArray) {
    bool onlyArraysBelowItem = true;
    // levels[t - 1] is the target and levels[t] the item, so the check starts below both. With t =
    // 1, closing an object inside an item's `tags` array leaves levels[2], that array, and
    // collecting resumes.
    for (std::size_t i = static_cast<std::size_t>(t) + 1; i < levels.size(); ++i) {
      if (!levels[i].isArray) onlyArraysBelowItem = false;
    }
    if (onlyArraysBelowItem) collecting_ = true;
  }
  if (event == Container::EndArray && n < t && !topIsArray) scalarRows_ = false;
}

void LCSVOutputFromJSON::OnMemberName(const char16_t* text, const LJSONParsePosition* pos) {
  std::u16string_view name = TokenText(text, pos);
  if (!name.empty() && name.front() == u'"') name.remove_prefix(1);
  if (!name.empty() && name.back() == u'"') name.remove_suffix(1);
  pendingName.assign(name);
  hasPendingName = true;
}

void LCSVOutputFromJSON::OnBeginObject(const LJSONParsePosition*) {
  // The item is counted in the enclosing container before the push, because IsTargetRoot compares
  // the parent's index with the pointer.
  CountContainerItem();
  PushObjectLevel();
  TrackTarget();
  UpdateCollecting(Container::BeginObject);
}

void LCSVOutputFromJSON::OnEndObject(const LJSONParsePosition*) {
  pendingName.clear();
  hasPendingName = false;
  // Popping first lets the later steps see the enclosing depth. With the target at depth 1,
  // closing an item leaves 1 and a line is written; closing an object nested in the item leaves 2,
  // and WriteLine returns at once.
  PopLevel();
  TrackTarget();
  UpdateCollecting(Container::EndObject);
  WriteLine();
}

void LCSVOutputFromJSON::OnBeginArray(const LJSONParsePosition*) {
  CountContainerItem();
  PushArrayLevel();
  TrackTarget();
  UpdateCollecting(Container::BeginArray);
}

void LCSVOutputFromJSON::OnEndArray(const LJSONParsePosition*) {
  PopLevel();
  TrackTarget();
  UpdateCollecting(Container::EndArray);
  WriteLine();
}

void LCSVOutputFromJSON::OnString(const char16_t* text, const LJSONParsePosition* pos) {
  OnValue(0, TokenText(text, pos));
}
void LCSVOutputFromJSON::OnInteger(const char16_t* text, const LJSONParsePosition* pos) {
  OnValue(1, TokenText(text, pos));
}
void LCSVOutputFromJSON::OnDouble(const char16_t* text, const LJSONParsePosition* pos) {
  OnValue(2, TokenText(text, pos));
}
void LCSVOutputFromJSON::OnTrue(const LJSONParsePosition*) {
  OnValue(3, u"true");
}
void LCSVOutputFromJSON::OnFalse(const LJSONParsePosition*) {
  OnValue(4, u"false");
}
void LCSVOutputFromJSON::OnNull(const LJSONParsePosition*) {
  OnValue(5, u"null");
}

void LCSVOutputFromJSON::OnValue(std::int32_t kind, std::u16string_view rawText) {
  // Values outside the target are counted too, since they shift the index of what follows: in `[5,
  // {}]` the object is `/1`.
  CountContainerItem();
  std::u16string name;
  if (hasPendingName) name = std::move(pendingName);
  pendingName.clear();
  hasPendingName = false;
  if (done_) return;
  const auto n = static_cast<std::int32_t>(levels.size());
  const std::int32_t t = targetDepth_;
  if (!collecting_ && !scalarRows_ && n > 0) scalarRows_ = t > 0 && n == t;
  if (!collecting_ && !scalarRows_) return;

  const std::u16string path = BuildCurrentPath(name, kKeepLastLevel, kPlainNames);
  std::u16string relative;
  if (targetPathLength_ == -1) {
    relative = path;
  } else if (path.size() > static_cast<std::size_t>(targetPathLength_)) {
    relative = path.substr(static_cast<std::size_t>(targetPathLength_));
    // `/3/tags/0` loses its leading slash, then everything up to the next one, which leaves
    // `/tags/0`. Labels are thus alike for all items and can match the column definitions.
    if (!scalarRows_ && t > 0 && levels[static_cast<std::size_t>(t) - 1].isArray) {
      // Drop the item index: /3/name gives /name, /3 gives 3.
      const std::size_t start = relative.find_first_not_of(u'/');
      relative.erase(0, start == std::u16string::npos ? relative.size() : start);
      const std::size_t slash = relative.find(u'/');
      if (slash != std::u16string::npos && slash > 0) relative.erase(0, slash);
    }
  }

  LCSVValueCell cell;
  cell.kind = kind;
  cell.rawText.assign(rawText);
  cell.depth = n;
  // Below the target the label is the relative path, such as `/name`. Directly in the target it is
  // the item index or the bare member name, unless collectDeep is set.
  if (n > t || settings_.collectDeep) {
    cell.label = relative;
  } else if (n == t) {
    if (levels.back().isArray) {
      cell.label = FormatText(u"%d", levels.back().itemIndex);
      cell.indexLabel = true;
    } else {
      cell.label = name;
    }
  }
  cell.relativePath = std::move(relative);
  pendingLine_.push_back(std::move(cell));
  if (scalarRows_) WriteLine();
}

std::u16string LCSVOutputFromJSON::Field(std::u16string_view rawText) const {
  return QuoteCSVField(rawText, curlyQuotesToPlain_, separator_);
}

void LCSVOutputFromJSON::WriteLine() {
  const auto n = static_cast<std::int32_t>(levels.size());
  const std::int32_t t = targetDepth_;
  if (done_ || t <= 0 || n != t || (!collecting_ && !scalarRows_)) return;
  line_.clear();
  const std::vector<std::u16string>& definitions = settings_.columnDefinitions;
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    if (i > 0) line_ += separator_;
    const LCSVValueCell* cell = nullptr;
    if (scalarRows_) {
      if (!pendingLine_.empty()) cell = &pendingLine_.front();
    } else {
      // The first cell with the label wins, so a duplicate member name yields its first value. A
      // definition without a cell leaves an empty field whose separator is already written.
      for (const LCSVValueCell& candidate : pendingLine_) {
        if (candidate.label == definitions[i]) {
          cell = &candidate;
          break;
        }
      }
    }
    if (!cell) continue;
    // With a comma and the definitions `/id` and `/name`, the item `{"name": "A, B", "id": 7}`
    // gives `7,"A, B"`: the definitions set the order, not the input.
    switch (cell->kind) {
      case 3:
        line_ += u"TRUE";
        break;
      case 4:
        line_ += u"FALSE";
        break;
      case 5:
        line_ += u"NULL";
        break;
      default:
        line_ += Field(cell->rawText);
        break;
    }
  }
  line_ += u'\n';
  const std::size_t chunks = output->GetChunkCount();
  output->AppendString(line_);
  if (callbacks_) {
    callbacks_->OnRowWritten(rowCount_);
    // callbacks_ is tested again because OnRowWritten may have called SetCallbacks.
    if (callbacks_ && output->GetChunkCount() != chunks) callbacks_->OnOutputGrown(*output);
  }
  ++rowCount_;
  const bool topIsArray = !levels.empty() && levels.back().isArray;
  if (!(settings_.collectDeep && !topIsArray && !scalarRows_)) {
    // Values that matched no definition are included, so a caller can learn which columns the
    // input offers.
    for (const LCSVValueCell& cell : pendingLine_) columnLabels_.insert(cell.relativePath);
  }
  pendingLine_.clear();
}
