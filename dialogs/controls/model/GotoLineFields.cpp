/*
 * Parses and checks the number typed in a field, and builds the message that names the allowed
 * range.
 */
#include "dialogs/controls/model/GotoLineFields.h"

bool ReadGotoLineField(std::u16string_view text, std::int64_t maximum, std::int64_t& value) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  if (begin == end) return false;
  std::int64_t number = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    number = number * 10 + (text[i] - u'0');
    // Checking after each digit stops long input early: with a maximum of 999999999, a tenth
    // significant digit already fails.
    if (number > maximum) return false;
  }
  // Only zero is left to refuse here; "007" reads as 7.
  if (number < 1) return false;
  value = number;
  return true;
}

std::u16string GotoLineRangeMessage(std::int64_t maximum) {
  std::u16string digits;
  for (std::string d = std::to_string(maximum); char c : d) digits += static_cast<char16_t>(c);
  return u"Please enter an integer between 1 and " + digits + u".";
}
