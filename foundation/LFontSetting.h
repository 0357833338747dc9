#pragma once
// Font settings of the views, kept in the fonts file of the settings folder.
// The only entry the program reads is the one titled "StandardScintilla", the
// font of the text editor.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LFontSetting {
  std::u16string Name;    // face name
  std::int32_t Size = 8;  // points
  bool Bold = false;
};

struct LFontEntry {
  std::u16string Title;  // the view the font belongs to
  std::u16string Name;
  std::int32_t Size = 8;
  bool Bold = false;
};

inline constexpr char16_t kEditorFontTitle[] = u"StandardScintilla";

// Replaces `list` by the entries of a fonts-file text; true when the "Fonts"
// key was found.
bool ParseFontsArray(std::string_view text, std::vector<LFontEntry>& list);
// The whole fonts-file text of `list`.
std::string FormatFontsArray(const std::vector<LFontEntry>& list);
