#include "foundation/TextCase.h"

char16_t LowerCaseChar(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  // Latin-1: À..Þ without the multiplication sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return u'i';  // İ
    if (c == 0x178) return 0xFF;  // Ÿ
    // Pairs of upper (even) and lower (odd) letters, shifted by one between
    // U+0139 and U+0148 and from U+0179 on.
    const bool shifted = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    const bool upper = shifted ? (c % 2 == 1) : (c % 2 == 0);
    return upper ? static_cast<char16_t>(c + 1) : c;
  }
  // Greek: Ά Έ Ή Ί, Ό Ύ Ώ, Α..Ω (U+03A2 is unassigned).
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return static_cast<char16_t>(c + 0x25);
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return static_cast<char16_t>(c + 0x3F);
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  // Cyrillic: Ѐ..Џ, А..Я.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  return c;
}

std::u16string LowerCaseText(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = LowerCaseChar(c);
  return lower;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerCaseChar(a[i]) != LowerCaseChar(b[i])) return false;
  }
  return true;
}
