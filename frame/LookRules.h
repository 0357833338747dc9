#pragma once
// The rules of the program's two looks, light and dark, and of its font
// scaling: the colours of bars, captions and tabs, and the start-up choice of
// the look. The window classes apply them; none of this needs a window.

#include <cstdint>

class LAppOptions;
class LColorScheme;

struct LRGB {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const LRGB&) const = default;
};

// The light look's bar background: the system window colour with each channel
// lowered by 12 (a channel of 11 or less becomes 0).
LRGB LightBarBackground(LRGB windowColour);

// The fixed colours of the dark look.
struct LDarkLook {
  static constexpr LRGB BarBackground{61, 61, 64};  // bars, button face, inactive captions
  static constexpr LRGB Face{44, 44, 52};           // bar face, window background
  static constexpr LRGB Text{241, 241, 241};        // bar, button, window and caption text
  static constexpr LRGB BarLight{99, 99, 99};       // grayed text, text on light captions
  static constexpr LRGB Bright{250, 250, 250};      // highlighted text, text on dark captions
  static constexpr LRGB Accent{30, 160, 224};       // text of the active tab
  static constexpr LRGB StatusBar{202, 81, 0};      // the status bar's background
};

// Both looks' highlight colour of the results windows' preview text.
inline constexpr LRGB kResultsHighlightColour{30, 160, 224};

// The light look's menu highlight: its fill and its 1-pixel frame.
inline constexpr LRGB kLightMenuHighlightFill{237, 244, 252};
inline constexpr LRGB kLightMenuHighlightFrame{168, 210, 253};

// The look of an inactive pane caption: `base` (the bar colour of the look)
// lightened to 87 percent towards white, with black or the dark look's bar
// light as text on a light fill (a channel above 192) and white or bright on a
// dark one.
struct LCaptionColours {
  LRGB fill;
  LRGB text;
};
LCaptionColours InactiveCaptionColours(LRGB base, bool dark);

// The start-up rule of the look: a look chosen for the next start (1 light, 2
// dark) becomes the active look, the colour table takes that look's default
// editor colours (and, for the dark look, its grid colours), and the choice is
// cleared so that it takes effect once. A choice of 0 changes nothing.
void ApplyStartupUIMode(LAppOptions& options, LColorScheme& colors);

// True when the look of the coming start is the dark one: the choice for the
// next start when there is one, else the active look.
bool StartsInDarkUIMode(const LAppOptions& options);

// The font scale of the main frame for a window's DPI: half of the increase
// over 96 DPI, counted up to 240 DPI, over a denominator of 96.
int FontScaleNumerator(int dpi);
// A font height scaled by FontScaleNumerator(dpi)/96, rounded to the nearest
// integer, with its sign kept; 0 stays 0.
int ScaleFontHeight(int height, int dpi);
