#include "editor/views/LQuorriStyledTextCtrl.h"

#include <algorithm>
#include <string>

#include "editor/views/ScintillaMessages.h"

namespace {

// Beyond the lines on screen a styling request styles at most this much more,
// and one run styles at most a slice: colourising a whole large text at once
// would hold the window.
constexpr std::int64_t kStylingAhead = 64 * 1024;
constexpr std::int64_t kStylingSlice = 512 * 1024;

// Bytes around the range to style that the lexer may look at (an escape
// before it, a word running past its end) without the whole text.
constexpr std::size_t kLexMarginBefore = 16;
constexpr std::size_t kLexMarginAfter = 256;

// The lexer's view of the component: the text, lines, fold levels and styles
// through its messages. The text of the range to style comes through a
// pointer to that range: the component's text is split around the place
// last edited, and a pointer to the whole text would join it, moving every
// byte after that place on each key typed into a large text. Only a read
// outside the range (the schema lexer reads from the text's start) takes the
// whole text.
class ControlAccessor : public LJSONLexerAccessor {
public:
  ControlAccessor(const LQuorriStyledTextCtrl& control, std::size_t start, std::size_t end)
      : control_(control), length_(static_cast<std::size_t>(control.Call(sci::kGetLength))) {
    end = std::min(end + kLexMarginAfter, length_);
    rangeStart_ = start > kLexMarginBefore ? start - kLexMarginBefore : 0;
    rangeEnd_ = std::max(rangeStart_, end);
    range_ = reinterpret_cast<const char*>(control.Call(
        sci::kGetRangePointer, rangeStart_, static_cast<std::intptr_t>(rangeEnd_ - rangeStart_)));
  }

  std::size_t Length() const override { return length_; }
  char CharAt(std::size_t position) const override {
    if (position >= length_) return '\0';
    // The range's pointer is void once the whole text was taken.
    if (whole_ == nullptr && range_ != nullptr && position >= rangeStart_ && position < rangeEnd_)
      return range_[position - rangeStart_];
    if (whole_ == nullptr)
      whole_ = reinterpret_cast<const char*>(control_.Call(sci::kGetCharacterPointer));
    return whole_ != nullptr ? whole_[position] : '\0';
  }
  std::size_t LineFromPosition(std::size_t position) const override {
    return static_cast<std::size_t>(control_.Call(sci::kLineFromPosition, position));
  }
  int LevelAt(std::size_t line) const override {
    return static_cast<int>(control_.Call(sci::kGetFoldLevel, line));
  }
  void SetLevel(std::size_t line, int level) override {
    control_.Call(sci::kSetFoldLevel, line, level);
  }
  std::string Property(std::string_view name) const override {
    std::string key(name);
    auto size = control_.Call(sci::kGetProperty, reinterpret_cast<std::uintptr_t>(key.c_str()));
    if (size <= 0) return {};
    std::string value(static_cast<std::size_t>(size) + 1, '\0');
    control_.Call(sci::kGetProperty, reinterpret_cast<std::uintptr_t>(key.c_str()),
                  reinterpret_cast<std::intptr_t>(value.data()));
    value.resize(static_cast<std::size_t>(size));
    return value;
  }
  void SetStyles(std::size_t start, std::span<const char> styles) override {
    if (styles.empty()) return;
    control_.Call(sci::kStartStyling, start, 0);
    control_.Call(sci::kSetStylingEx, styles.size(),
                  reinterpret_cast<std::intptr_t>(styles.data()));
  }
  const void* Document() const override {
    return reinterpret_cast<const void*>(control_.DirectPointer());
  }

private:
  const LQuorriStyledTextCtrl& control_;
  std::size_t length_;
  std::size_t rangeStart_ = 0;
  std::size_t rangeEnd_ = 0;
  const char* range_ = nullptr;
  mutable const char* whole_ = nullptr;
};

}  // namespace

LQuorriStyledTextCtrl::LQuorriStyledTextCtrl(wxWindow* parent, wxWindowID id,
                                             const wxPoint& position, const wxSize& size,
                                             long style)
    : wxStyledTextCtrl(parent, id, position, size, style) {
  function_ = reinterpret_cast<LSciDirectFunction>(GetDirectFunction());
  pointer_ = reinterpret_cast<std::intptr_t>(GetDirectPointer());
  Bind(wxEVT_STC_STYLENEEDED, &LQuorriStyledTextCtrl::OnStyleNeeded, this);
  // Further slices run one per idle event, never from the pending-event
  // queue: the queue takes what is added while it is processed in the same
  // pass, so slices queued there would all run before the window answers.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    if (!continuationQueued_) return;
    StyleSlice();
    Refresh(false);
    if (continuationQueued_) event.RequestMore();
  });
}

void LQuorriStyledTextCtrl::OnStyleNeeded(wxStyledTextEvent& event) {
  // The component asks again while the lexer writes fold levels (to find the
  // end of a new fold); those requests wait for the run that is going on.
  if (styling_) return;
  requestedEnd_ = std::max<std::int64_t>(requestedEnd_, event.GetPosition());
  StyleSlice();
}

void LQuorriStyledTextCtrl::StyleSlice() {
  continuationQueued_ = false;
  const std::int64_t endStyled = Call(sci::kGetEndStyled);
  // Nothing far beyond the screen is styled: what is scrolled to later asks again.
  const std::int64_t target = std::min(requestedEnd_, VisibleEnd() + kStylingAhead);
  if (target <= endStyled) {
    requestedEnd_ = 0;
    return;
  }
  StyleJSONTo(std::min(target, endStyled + kStylingSlice));
  if (Call(sci::kGetEndStyled) < target &&
      EditorLexerOf(function_, pointer_) == kJSONLexerLanguage) {
    // The rest comes in later slices, so that the window answers meanwhile.
    continuationQueued_ = true;
  } else {
    requestedEnd_ = 0;
  }
}

std::int64_t LQuorriStyledTextCtrl::VisibleEnd() const {
  const std::intptr_t lastVisible = Call(sci::kGetFirstVisibleLine) + Call(sci::kLinesOnScreen) + 1;
  const std::intptr_t line =
      Call(sci::kDocLineFromVisible, static_cast<std::uintptr_t>(lastVisible));
  return Call(sci::kGetLineEndPosition, static_cast<std::uintptr_t>(line));
}

void LQuorriStyledTextCtrl::StyleJSONTo(std::int64_t end) {
  if (EditorLexerOf(function_, pointer_) != kJSONLexerLanguage) return;
  const std::int64_t length = Call(sci::kGetLength);
  end = std::clamp<std::int64_t>(end, 0, length);
  // Styling restarts at the start of the line of the first unstyled byte, so
  // that a token cut by the last run is lexed whole.
  const auto line =
      Call(sci::kLineFromPosition, static_cast<std::uintptr_t>(Call(sci::kGetEndStyled)));
  const std::int64_t start = Call(sci::kPositionFromLine, static_cast<std::uintptr_t>(line));
  if (end <= start) return;
  const int initStyle = start > 0 ? static_cast<int>(Call(sci::kGetStyleAt, start - 1)) : 0;
  const LJSONWordList* lists[] = {&wordLists_.Keywords, &wordLists_.SchemaKeywords};
  ControlAccessor accessor(*this, static_cast<std::size_t>(start), static_cast<std::size_t>(end));
  styling_ = true;
  LexJSON(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), initStyle, lists,
          accessor);
  styling_ = false;
}
