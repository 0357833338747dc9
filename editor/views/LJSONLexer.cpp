/*
 * Styles JSON text, writes its fold levels and reports the member keys it met to the registered
 * listeners. LexJSON clamps the range, picks the mode and builds a LexRun, which reads the text
 * and collects styles and names for either mode until Finish hands them over. PlainLexer begins at
 * the range's start and relies on the previous style and the stored fold levels; SchemaLexer walks
 * from the text's first byte and recurses through objects and arrays, so that it knows the
 * nesting. Fold levels, unlike styles, go to the accessor during the scan.
 */
#include "editor/views/LJSONLexer.h"

#include <algorithm>
#include <vector>

#include "foundation/StringConvert.h"

namespace {

// Holds plain pointers that it does not own, so a listener has to be removed before it is
// destroyed.
std::set<LJSONLexerEvents*>& Listeners() {
  static std::set<LJSONLexerEvents*> listeners;
  return listeners;
}

// Longest word the keyword check reads.
constexpr std::size_t kMaxWordLength = 99;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The state shared by both modes: the styles of the requested range, kept
// until the run ends, and the keys met on the way.
class LexRun {
public:
  // Needs start <= end, which LexJSON ensures; otherwise the size of the style buffer would wrap
  // round.
  LexRun(std::size_t start, std::size_t end, std::span<const LJSONWordList* const> lists,
         LJSONLexerAccessor& accessor)
      : start_(start), end_(end), lists_(lists), accessor_(accessor), styles_(end - start, 0) {}

  char At(std::size_t position) const { return accessor_.CharAt(position); }
  bool Escaped(std::size_t position) const { return position > 0 && At(position - 1) == '\\'; }
  // In a "\r\n" pair only the '\n' counts, so each line ends once; a lone '\r' ends a line too.
  bool LineEndAt(std::size_t position) const {
    char c = At(position);
    return c == '\n' || (c == '\r' && At(position + 1) != '\n');
  }

  // Bytes outside the requested range keep the style they have.
  void Style(std::size_t position, char style) {
    if (position >= start_ && position < end_) styles_[position - start_] = style;
  }
  void StyleRange(std::size_t from, std::size_t to, char style) {
    for (std::size_t p = from; p < to; ++p) Style(p, style);
  }

  // Takes the bytes from `from` up to but not including `to`; an empty key is dropped, and a key
  // met twice is kept once.
  void AddName(std::size_t from, std::size_t to) {
    if (from >= to) return;
    std::string name;
    for (std::size_t p = from; p < to; ++p) name.push_back(At(p));
    names_.insert(std::move(name));
  }

  // The word at `position` when it is in the list that the situation chooses:
  // its bytes get the keyword style and the last byte's position is returned.
  // Besides the blanks and ',', a closing bracket ends a word, so that the last
  // value of a container ("[true]", "{"a": null}") is still recognised.
  bool Keyword(std::size_t& position, bool key, bool schemaKey) {
    std::size_t listIndex = schemaKey ? 1 : 0;
    // A list that is missing, null or empty just means that no word matches.
    const LJSONWordList* list = listIndex < lists_.size() ? lists_[listIndex] : nullptr;
    if (list == nullptr || list->empty()) return false;
    std::string word;
    std::size_t length = accessor_.Length();
    // Reads up to the text's end, not the range's, so a word cut by the end of the range is still
    // recognised; Style then drops the bytes outside.
    for (std::size_t p = position; p < length && word.size() < kMaxWordLength; ++p) {
      char c = At(p);
      if (c == ',' || IsBlank(c) || c == '}' || c == ']' || (key && c == '"')) break;
      word.push_back(c);
    }
    if (word.empty() || !list->contains(word)) return false;
    char style = schemaKey ? kJSONStyleSchemaKeyword : kJSONStyleKeyword;
    StyleRange(position, position + word.size(), style);
    // Stops on the word's last byte, not after it, because the callers' loops step on by one
    // themselves. For "true" at 10 the position becomes 13.
    position += word.size() - 1;
    return true;
  }

  // Called once, after the scan. The styles are written before the listeners are told, and the
  // listeners are told even when no key was met.
  void Finish() {
    if (!styles_.empty()) accessor_.SetStyles(start_, styles_);
    std::set<std::u16string> names;
    for (const std::string& name : names_) names.insert(Utf8ToUtf16(name));
    names_.clear();
    // A listener may unregister itself while it is told.
    std::vector<LJSONLexerEvents*> listeners(Listeners().begin(), Listeners().end());
    for (LJSONLexerEvents* listener : listeners) {
      // Looks at the live set again, since a listener told earlier in this loop may have removed
      // this one.
      if (Listeners().contains(listener))
        listener->OnPropertyNames(names, accessor_.Document(), kJSONLexerLanguage);
    }
  }

  std::size_t start_;
  std::size_t end_;
  std::span<const LJSONWordList* const> lists_;
  LJSONLexerAccessor& accessor_;
  std::vector<char> styles_;
  std::set<std::string> names_;
};

// Scans the requested range only, without a stack of open containers: a string is a key when a ':'
// follows it, and the fold level is a running count of brackets.
class PlainLexer {
public:
  // At the text's start there is no byte before, so the given style is ignored there.
  PlainLexer(LexRun& run, int initStyle) : run_(run), initStyle_(run.start_ == 0 ? 0 : initStyle) {
    std::size_t line = run.accessor_.LineFromPosition(run.start_);
    // The level stored for the line carries flags as well; the mask leaves the number, which is
    // what the bracket count goes on from.
    level_ = run.accessor_.LevelAt(line) & kFoldLevelNumberMask;
    if (level_ == kFoldLevelBase && line > 0)
      level_ = run.accessor_.LevelAt(line - 1) & kFoldLevelNumberMask;
    writeFolds_ = line == 0 || level_ > kFoldLevelBase;
  }

  void Run() {
    std::size_t p = run_.start_;
    if (p < run_.end_) p = ContinueToken(p);
    // A keyword is looked for only at a visible byte that follows a blank or opens the run, so the
    // "true" inside "untrue" does not match.
    bool previousVisible = p > run_.start_ && !IsBlank(run_.At(p - 1));
    for (; p < run_.end_; ++p) {
      char c = run_.At(p);
      if (c == '{' || c == '[') {
        Consume(p, c == '{' ? kJSONStyleBrace : kJSONStyleBracket);
      } else if (c == '}' || c == ']') {
        Consume(p, c == '}' ? kJSONStyleBrace : kJSONStyleBracket);
      } else if (c == '"') {
        p = String(p);
      } else if (!IsBlank(c) && !previousVisible) {
        std::size_t word = p;
        if (run_.Keyword(word, false, false)) {
          // Keyword has already styled these bytes; going through Consume as well counts them as
          // visible, so the line is not flagged as white. The loop ends on the word's last byte
          // for the outer ++p.
          for (; p <= word && p < run_.end_; ++p) Consume(p, kJSONStyleKeyword);
          p = word;
        } else {
          Consume(p, kJSONStyleDefault);
        }
      } else {
        Consume(p, kJSONStyleDefault);
      }
      previousVisible = p < run_.end_ && !IsBlank(run_.At(p));
    }
  }

private:
  // Styles one byte and keeps the fold bookkeeping; brackets change the level.
  void Consume(std::size_t p, char style) {
    run_.Style(p, style);
    char c = run_.At(p);
    if (!IsBlank(c)) ++visible_;
    // Brackets inside a key or string arrive with another style and so do not change the level.
    // The last bracket on a line decides whether the line is a fold header.
    if (style == kJSONStyleBrace || style == kJSONStyleBracket) {
      if (c == '{' || c == '[') {
        ++level_;
        header_ = true;
      } else if (c == '}' || c == ']') {
        --level_;
        header_ = false;
      }
    }
    if (run_.LineEndAt(p)) FoldLine(p);
  }

  void FoldLine(std::size_t p) {
    std::size_t line = run_.accessor_.LineFromPosition(p);
    if (writeFolds_ && line != lastFoldedLine_) {
      // A header line carries the level outside the container it opens. A line with just "{"
      // raises 0x400 to 0x401 and is stored as 0x2400; the lines inside it get 0x401.
      int level = header_ ? (level_ - 1) | kFoldLevelHeaderFlag : level_;
      if (visible_ == 0) level |= kFoldLevelWhiteFlag;
      run_.accessor_.SetLevel(line, level);
      lastFoldedLine_ = line;
    }
    // These two describe one line only and start afresh for the next, even when no level was
    // written.
    header_ = false;
    visible_ = 0;
  }

  // A run that starts inside a token finishes it first; returns where the
  // ordinary scan goes on.
  std::size_t ContinueToken(std::size_t p) {
    switch (initStyle_) {
      case kJSONStyleBrace:
      case kJSONStyleBracket:
        Consume(p, static_cast<char>(initStyle_));
        return p + 1;
      case kJSONStyleKey:
        // The rest of a key is styled but not reported as a name, because its beginning lies
        // before the range.
        for (; p < run_.end_ && run_.At(p) != '"'; ++p) Consume(p, kJSONStyleKey);
        if (p < run_.end_) Consume(p++, kJSONStyleDefault);
        return p;
      case kJSONStyleString:
        for (; p < run_.end_; ++p) {
          char c = run_.At(p);
          Consume(p, kJSONStyleString);
          if ((c == '"' && !run_.Escaped(p)) || c == '\n') return p + 1;
        }
        return p;
      default:
        return p;
    }
  }

  // The string whose opening quote is at `open`; returns the last byte it
  // styled (the closing quote or the last blank after it).
  std::size_t String(std::size_t open) {
    Consume(open, kJSONStyleDefault);
    std::size_t close = open + 1;
    while (close < run_.end_ && !(run_.At(close) == '"' && !run_.Escaped(close))) ++close;
    // Without a closing quote in the range, the rest of the range becomes string text. Returning
    // the end also ends the loop in Run.
    if (close >= run_.end_) {
      for (std::size_t p = open + 1; p < run_.end_; ++p) Consume(p, kJSONStyleString);
      return run_.end_;
    }
    // Looks past the blanks for a ':' to tell a key from a value. In `"a" : 1` the quotes are at 0
    // and 2 and the ':' at 4, so "a" is a key and 3 is returned.
    std::size_t after = close + 1;
    while (after < run_.end_ && (run_.At(after) == ' ' || run_.At(after) == '\t')) ++after;
    bool key = after < run_.end_ && run_.At(after) == ':';
    for (std::size_t p = open + 1; p < close; ++p)
      Consume(p, key ? kJSONStyleKey : kJSONStyleString);
    if (key) run_.AddName(open + 1, close);
    for (std::size_t p = close; p < after; ++p) Consume(p, kJSONStyleDefault);
    return after - 1;
  }

  LexRun& run_;
  int initStyle_;
  int level_ = kFoldLevelBase;
  bool writeFolds_ = false;
  bool header_ = false;
  int visible_ = 0;
  std::size_t lastFoldedLine_ = static_cast<std::size_t>(-1);
};

// Follows the nesting by recursion: Object and Array start after their opening bracket, call each
// other for inner containers and return the position of the closing one. It needs no earlier style
// or level, since it has seen all the text before the range.
class SchemaLexer {
public:
  explicit SchemaLexer(LexRun& run) : run_(run) {}

  void Run() {
    for (std::size_t p = 0; p < run_.end_; ++p) {
      char c = run_.At(p);
      if (c == '{') {
        run_.Style(p, kJSONStyleBrace);
        p = Object(p, false);
      } else if (c == '[') {
        run_.Style(p, kJSONStyleBracket);
        p = Array(p);
      } else {
        run_.Style(p, kJSONStyleDefault);
      }
    }
  }

private:
  // The values equal the style numbers of the header's JSONLexerStyle, so a state can be passed to
  // Style directly: kKey is kJSONStyleKey, kBetween is kJSONStyleObjectContent. Change them only
  // together.
  enum State : char { kKey = 2, kArray = 3, kValue = 4, kMember = 5, kBetween = 6 };

  void FoldLine(std::size_t p) {
    if (p >= run_.start_) {
      // Compares the depth at this line's end with that at the previous line's. A first line "{"
      // goes from 0 to 1 and is stored as 0x2400, the next line as 0x401, and a closing "}" line
      // as 0x400.
      int level = depth_ > previousDepth_ ? (previousDepth_ + kFoldLevelBase) | kFoldLevelHeaderFlag
                                          : depth_ + kFoldLevelBase;
      run_.accessor_.SetLevel(run_.accessor_.LineFromPosition(p), level);
    }
    // Updated for the lines before the range too, or the first line inside it would be compared
    // with a wrong depth.
    previousDepth_ = depth_;
  }

  // The object whose '{' is at `open`; returns the position of its '}' (or the
  // end of the range when it is not closed there).
  std::size_t Object(std::size_t open, bool insideProperties) {
    ++depth_;
    char state = kBetween;
    // Remembers whether the last finished key was "properties", whose members are names chosen by
    // the schema's writer and not schema keywords.
    bool lastKeyIsProperties = false;
    std::size_t keyStart = 0;
    std::size_t p = open + 1;
    for (; p < run_.end_; ++p) {
      char c = run_.At(p);
      bool styled = false;
      switch (state) {
        case kBetween:
          if (c == '"') {
            run_.Style(p, kJSONStyleObjectContent);
            state = kKey;
            keyStart = ++p;
            if (p >= run_.end_) return p;
            // Inside "properties" the key is checked against list 0 instead of the schema words.
            // In {"properties": {"type": {"type": "string"}}} the first "type" is thus an ordinary
            // key and the second a schema keyword. After a match the state stays kKey, so the
            // closing quote is still handled and the name reported.
            if (run_.Keyword(p, true, !insideProperties)) continue;
            --p;  // the key's first byte is looked at again, in the key state
            continue;
          } else if (c == ':') {
            state = kMember;
          } else if (c == '[' || c == '{') {
            // Reached when a line break stands between the ':' and the container: the break led
            // back to kBetween, and lastKeyIsProperties still belongs to the right key.
            run_.Style(p, c == '[' ? kJSONStyleBracket : kJSONStyleBrace);
            p = c == '[' ? Array(p) : Object(p, lastKeyIsProperties);
            styled = true;
          } else if (c == '}') {
            run_.Style(p, kJSONStyleBrace);
            --depth_;
            return p;
          }
          break;
        case kKey:
          if (c == '"' && !run_.Escaped(p)) {
            run_.AddName(keyStart, p);
            std::string key;
            for (std::size_t k = keyStart; k < p; ++k) key.push_back(run_.At(k));
            lastKeyIsProperties = key == "properties";
            state = kBetween;
          } else if (c == '\n') {
            // A string cannot span lines, so a key left open ends here and the damage stays within
            // its line.
            state = kBetween;
          }
          break;
        case kMember:
          if (c == '\n' || c == ',') {
            state = kBetween;
          } else if (c == '"') {
            state = kValue;
          } else if (c == '[' || c == '{') {
            run_.Style(p, c == '[' ? kJSONStyleBracket : kJSONStyleBrace);
            p = c == '[' ? Array(p) : Object(p, lastKeyIsProperties);
            // The inner call has already styled the closing bracket; without this flag it would
            // get the state's style instead.
            styled = true;
            state = kBetween;
          } else if (c == '}') {
            run_.Style(p, kJSONStyleBrace);
            --depth_;
            return p;
          } else {
            // On a match p moves to the word's last byte; otherwise only this byte gets the
            // member-value style.
            styled = run_.Keyword(p, false, false);
          }
          break;
        case kValue:
          if (c == '"' && !run_.Escaped(p)) {
            run_.Style(p, kJSONStyleString);
            styled = true;
            state = kBetween;
          } else if (c == '\n') {
            state = kBetween;
          }
          break;
      }
      if (!styled) run_.Style(p, state);
      // An inner container or a keyword may have moved p to the end of the range or beyond, so it
      // is checked before the byte is looked at.
      if (p < run_.end_ && run_.LineEndAt(p)) FoldLine(p);
    }
    return p;
  }

  // Works like Object with two states only, inside a string or not. Objects in an array are never
  // taken for the content of "properties".
  std::size_t Array(std::size_t open) {
    ++depth_;
    char state = kArray;
    std::size_t p = open + 1;
    for (; p < run_.end_; ++p) {
      char c = run_.At(p);
      bool styled = false;
      if (state == kArray) {
        if (c == '"') {
          state = kValue;
        } else if (c == '[' || c == '{') {
          run_.Style(p, c == '[' ? kJSONStyleBracket : kJSONStyleBrace);
          p = c == '[' ? Array(p) : Object(p, false);
          styled = true;
        } else if (c == ']') {
          run_.Style(p, kJSONStyleBracket);
          --depth_;
          return p;
        } else {
          styled = run_.Keyword(p, false, false);
        }
      } else if (c == '"' && !run_.Escaped(p)) {
        run_.Style(p, kJSONStyleString);
        styled = true;
        state = kArray;
      } else if (c == '\n') {
        state = kArray;
      }
      if (!styled) run_.Style(p, state);
      if (p < run_.end_ && run_.LineEndAt(p)) FoldLine(p);
    }
    return p;
  }

  LexRun& run_;
  int depth_ = 0;
  int previousDepth_ = 0;
};

}  // namespace

// Either mode ends with Finish, even for an empty range, so the listeners hear of every run.
void LexJSON(std::size_t start, std::size_t length, int initStyle,
             std::span<const LJSONWordList* const> lists, LJSONLexerAccessor& accessor) {
  std::size_t documentLength = accessor.Length();
  start = std::min(start, documentLength);
  // Limits the length by what is left of the text instead of adding first, so a huge length cannot
  // overflow: with 100 bytes, start 90 and length 50, the end is 100.
  std::size_t end = start + std::min(length, documentLength - start);
  std::string mode = accessor.Property(kJSONSchemaLexerProperty);
  if (mode == "1" || mode == "true") {
    LexRun run(start, end, lists, accessor);
    SchemaLexer(run).Run();
    run.Finish();
  } else {
    LexRun run(start, end, lists, accessor);
    PlainLexer(run, initStyle).Run();
    run.Finish();
  }
}

// Adding the same listener twice keeps one entry, so it is told once per run and one removal is
// enough.
void AddJSONLexerListener(LJSONLexerEvents* listener) {
  Listeners().insert(listener);
}

// Does nothing for a listener that is not registered, and may be called from within
// OnPropertyNames, as Finish walks over a copy.
void RemoveJSONLexerListener(LJSONLexerEvents* listener) {
  Listeners().erase(listener);
}
