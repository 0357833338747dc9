/*
 * Lets caret scans run on real lexer output without an editing component. The constructor records
 * where lines start, gives each line the base fold level and runs LexJSON once over the whole
 * text; the lexer reads the text and writes styles and levels back through LexAccess. After that
 * the LStyledTextReader methods only look up the stored results. Insert does not patch them but
 * builds a new object from the changed text, so styles, lines and levels cannot drift apart.
 */
#pragma once
// A JSON text in memory, styled by the program's JSON lexer, that answers the
// caret scans' questions (bytes, styles, lines) the way the editing
// component does. Lines end at LF.

#include <map>
#include <span>
#include <string>
#include <vector>

#include "editor/document/StyledTextReader.h"
#include "editor/views/LJSONLexer.h"

class LexedText : public LStyledTextReader {
public:
  // `schema` lexes in JSON Schema mode with the given keywords.
  explicit LexedText(std::string text, bool schema = false,
                     LJSONWordList schemaWords = {"type", "properties", "items", "$ref", "format",
                                                  "$schema", "exclusiveMaximum"})
      : text_(std::move(text)), styles_(text_.size(), 0), schemaWords_(std::move(schemaWords)) {
    // Any non-empty value stands for schema mode; Insert tests for that to carry the mode over to
    // the new object.
    if (schema) schema_ = "1";
    for (std::size_t p = 0; p < text_.size(); ++p)
      if (text_[p] == '\n') starts_.push_back(static_cast<std::int64_t>(p + 1));
    // The lexer's level access uses at(), which throws out of range, so there must be one level
    // per line before Lex runs.
    levels_.assign(starts_.size(), kFoldLevelBase);
    Lex();
  }
  // Puts `utf8` at `position` and styles the text again, as typing does.
  void Insert(std::int64_t position, std::string_view utf8) {
    *this = LexedText(text_.substr(0, static_cast<std::size_t>(position)) + std::string(utf8) +
                          text_.substr(static_cast<std::size_t>(position)),
                      !schema_.empty(), schemaWords_);
  }
  const std::string& Text() const { return text_; }
  // The position of the `nth` occurrence of `what`, plus `offset`.
  std::int64_t Find(std::string_view what, std::int64_t offset = 0, int nth = 0) const {
    // nth counts from 0, and each search resumes one byte after the last hit, so overlapping
    // occurrences count. In "a,a", nth 1 with offset 1 gives 3. When nothing is found the result
    // is -1, without the offset.
    std::size_t at = text_.find(what);
    while (nth-- > 0 && at != std::string::npos) at = text_.find(what, at + 1);
    return at == std::string::npos ? -1 : static_cast<std::int64_t>(at) + offset;
  }

  // LStyledTextReader
  std::int64_t Length() const override { return static_cast<std::int64_t>(text_.size()); }
  char CharAt(std::int64_t p) const override {
    return p >= 0 && p < Length() ? text_[static_cast<std::size_t>(p)] : '\0';
  }
  int StyleAt(std::int64_t p) const override {
    return p >= 0 && p < Length() ? styles_[static_cast<std::size_t>(p)] : 0;
  }
  std::int64_t LineFromPosition(std::int64_t p) const override {
    std::int64_t line = 0;
    while (line + 1 < static_cast<std::int64_t>(starts_.size()) &&
           starts_[static_cast<std::size_t>(line + 1)] <= p)
      ++line;
    return line;
  }
  std::int64_t PositionFromLine(std::int64_t line) const override {
    return line >= 0 && line < static_cast<std::int64_t>(starts_.size())
               ? starts_[static_cast<std::size_t>(line)]
               : -1;
  }
  std::int64_t LineEndPosition(std::int64_t line) const override {
    // The position of the LF itself is the line's end; the last line ends with the text.
    if (line + 1 < static_cast<std::int64_t>(starts_.size()))
      return starts_[static_cast<std::size_t>(line + 1)] - 1;
    return Length();
  }

private:
  // What the lexer reads and writes of the text.
  class LexAccess : public LJSONLexerAccessor {
  public:
    explicit LexAccess(LexedText& text) : t_(text) {}
    std::size_t Length() const override { return t_.text_.size(); }
    char CharAt(std::size_t p) const override { return t_.CharAt(static_cast<std::int64_t>(p)); }
    std::size_t LineFromPosition(std::size_t p) const override {
      return static_cast<std::size_t>(t_.LineFromPosition(static_cast<std::int64_t>(p)));
    }
    int LevelAt(std::size_t line) const override { return t_.levels_.at(line); }
    void SetLevel(std::size_t line, int level) override { t_.levels_.at(line) = level; }
    std::string Property(std::string_view name) const override {
      return name == kJSONSchemaLexerProperty ? t_.schema_ : std::string();
    }
    void SetStyles(std::size_t start, std::span<const char> styles) override {
      // Styles that would reach past the end of the text are dropped.
      for (std::size_t i = 0; i < styles.size() && start + i < t_.styles_.size(); ++i)
        t_.styles_[start + i] = styles[i];
    }
    const void* Document() const override { return &t_; }

  private:
    LexedText& t_;
  };

  void Lex() {
    const LJSONWordList values{"true", "false", "null"};
    // The lexer gets the literal values as the first list and the schema keywords as the second.
    const LJSONWordList* const lists[] = {&values, &schemaWords_};
    LexAccess access(*this);
    LexJSON(0, text_.size(), 0, lists, access);
  }

  // Must stay declared before styles_: members are initialized in this order, and styles_ takes
  // its size from text_.
  std::string text_;
  std::vector<char> styles_;
  std::vector<std::int64_t> starts_{0};
  std::vector<int> levels_;
  std::string schema_;
  LJSONWordList schemaWords_;
};
