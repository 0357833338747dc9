#pragma once
// What the line selector knows without its window: the line numbers it
// shows, the selected range, and the go-to-line input of typed digits, which
// goes off once 750 ms pass without a new digit.

#include <cstdint>
#include <string>

// "1.234.567": groups of three digits joined by ".".
std::u16string FormatThousands(std::uint64_t number);

class LLineSelectorModel {
public:
  static constexpr std::uint32_t kDigitPauseMs = 750;

  // A digit was typed at `tick` (milliseconds).
  void OnDigit(char digit, std::uint32_t tick);
  bool HasPendingDigits() const { return lastDigitTick_ != 0; }
  // After the pause: the typed number (0 for none, or too large) and the
  // input cleared; before it, 0 and the input kept.
  std::uint32_t TakeTypedLine(std::uint32_t tick);

  // A click on `line`; with Shift the selection grows to it.
  void Click(std::uint32_t line, bool shift);
  // Shift+Up and Shift+Down: the selection's end moves; false when nothing changed.
  bool ShrinkSelection();
  bool GrowSelection();
  bool IsSelected(std::uint32_t line) const {
    return selectionStart_ != 0 && line >= selectionStart_ && line <= selectionEnd_;
  }
  std::uint32_t SelectionStart() const { return selectionStart_; }
  std::uint32_t SelectionEnd() const { return selectionEnd_; }

private:
  std::u16string typedDigits_;
  std::uint32_t lastDigitTick_ = 0;
  std::uint32_t selectionStart_ = 0;
  std::uint32_t selectionEnd_ = 0;
};
