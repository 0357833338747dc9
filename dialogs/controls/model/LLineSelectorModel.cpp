#include "dialogs/controls/model/LLineSelectorModel.h"

#include <string>

#include "foundation/StringConvert.h"

std::u16string FormatThousands(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  // The first group takes the leftover digits: 1234567 has 7, so 1 leads and 234 and 567 follow.
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  std::string grouped = digits.substr(0, lead);
  for (std::size_t i = lead; i < digits.size(); i += 3) grouped += "." + digits.substr(i, 3);
  return Utf8ToUtf16(grouped);
}

void LLineSelectorModel::OnDigit(char digit, std::uint32_t tick) {
  if (digit < '0' || digit > '9') return;
  // A tick of 0 means "no digit pending".
  lastDigitTick_ = tick == 0 ? 1 : tick;
  typedDigits_.push_back(static_cast<char16_t>(digit));
}

std::uint32_t LLineSelectorModel::TakeTypedLine(std::uint32_t tick) {
  // Unsigned subtraction keeps the pause right when the tick wraps; exactly 750 ms still waits.
  if (lastDigitTick_ == 0 || tick - lastDigitTick_ <= kDigitPauseMs) return 0;
  lastDigitTick_ = 0;
  std::uint64_t line = 0;
  for (char16_t c : typedDigits_) {
    line = line * 10 + static_cast<std::uint64_t>(c - u'0');
    // Stopping here keeps a long run of digits from overflowing 64 bits.
    if (line > UINT32_MAX) break;
  }
  typedDigits_.clear();
  return line > UINT32_MAX ? 0 : static_cast<std::uint32_t>(line);
}

void LLineSelectorModel::Click(std::uint32_t line, bool shift) {
  // The other end stays: with 10 to 20 selected, Shift on 5 gives 5 to 20, Shift on 15 gives 10 to
  // 15.
  if (!shift || selectionStart_ == 0) {
    selectionStart_ = selectionEnd_ = line;
  } else if (line < selectionStart_) {
    selectionStart_ = line;
  } else {
    selectionEnd_ = line;
  }
}

bool LLineSelectorModel::ShrinkSelection() {
  if (selectionStart_ == 0 || selectionEnd_ <= selectionStart_) return false;
  --selectionEnd_;
  return true;
}

bool LLineSelectorModel::GrowSelection() {
  if (selectionStart_ == 0) return false;
  ++selectionEnd_;
  return true;
}
