/*
 * Checks the rules that pick colours, the light or dark look and font sizes. The functions under
 * test work on plain values, LAppOptions and LColorScheme, so no window is needed. The numbers in
 * the tables sit at the limits of each rule: channels near zero, settings without a known meaning,
 * and resolutions beyond the highest one that still scales.
 */
#include "frame/LookRules.h"

#include <gtest/gtest.h>

#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"

namespace {

// Channels stop at 0 instead of wrapping round: 11 and 12 both give 0, and 13 gives 1.
TEST(LightBarBackground, LowersEachChannelByTwelveDownToZero) {
  EXPECT_EQ(LightBarBackground({255, 255, 255}), (LRGB{243, 243, 243}));
  EXPECT_EQ(LightBarBackground({10, 10, 10}), (LRGB{0, 0, 0}));
  EXPECT_EQ(LightBarBackground({11, 12, 13}), (LRGB{0, 0, 1}));
}

TEST(InactiveCaptionColours, TextStaysReadableOnTheLightenedFill) {
  const LCaptionColours light = InactiveCaptionColours({200, 200, 200}, false);
  // Lightening moves a channel 87 % of the way to 255: 200 + 55 * 0.87 = 247.85, rounded to 248.
  // Black gives 221.85, so 222.
  EXPECT_EQ(light.fill, (LRGB{248, 248, 248}));
  EXPECT_EQ(light.text, (LRGB{0, 0, 0}));
  const LCaptionColours dark = InactiveCaptionColours(LDarkLook::BarBackground, true);
  EXPECT_EQ(dark.text, LDarkLook::BarLight);  // 61 lightened by 87 % is above 192
  const LCaptionColours black = InactiveCaptionColours({0, 0, 0}, false);
  EXPECT_EQ(black.fill, (LRGB{222, 222, 222}));
}

// A missing tag gives 0xFFFFFFFF, which can't be mistaken for a colour, since those use the lower
// 24 bits.
std::uint32_t ColorOf(const LColorScheme& colors, std::u16string_view tag) {
  for (const auto& e : colors.Entries)
    if (e.Tag == tag) return e.Color;
  return 0xFFFFFFFF;
}

TEST(ApplyStartupUIMode, TheChoiceForTheNextStartTakesEffectOnce) {
  LAppOptions options;
  LColorScheme colors;
  colors.SetEntry(u"color_grid_object", u"Grid Object", 0x010101);

  // 0 means no choice was made for this start, so neither the active look nor the colours change.
  options.SetUIModeStartup = 0;
  options.ActiveUIMode = 2;
  ApplyStartupUIMode(options, colors);
  EXPECT_EQ(colors.Entries.size(), 1u);  // untouched
  EXPECT_EQ(options.ActiveUIMode, 2u);

  options.SetUIModeStartup = 2;
  options.ActiveUIMode = 1;
  ApplyStartupUIMode(options, colors);
  // The choice is used up, so the following start keeps the look instead of applying it again.
  EXPECT_EQ(options.SetUIModeStartup, 0u);
  EXPECT_EQ(options.ActiveUIMode, 2u);
  // Red sits in the lowest byte: 255, 225, 191 are FF, E1, BF and read backwards in the number.
  EXPECT_EQ(ColorOf(colors, u"color_grid_array"), 0xBFE1FFu);   // (255,225,191) appended
  EXPECT_EQ(ColorOf(colors, u"color_grid_object"), 0xDCDCDCu);  // (220,220,220) updated
  EXPECT_EQ(ColorOf(colors, u"color_grid_selection"), 0x800080u);
  // An entry that exists gets a new colour but keeps its friendly name.
  EXPECT_EQ(colors.Entries[0].FriendlyName, u"Grid Object");

  LColorScheme lightColors;
  options.SetUIModeStartup = 1;
  ApplyStartupUIMode(options, lightColors);
  EXPECT_EQ(options.ActiveUIMode, 1u);
  EXPECT_EQ(ColorOf(lightColors, u"color_grid_array"), 0xFFFFFFFFu);  // no grid colours in light
  EXPECT_FALSE(lightColors.Entries.empty());                          // the editor defaults
}

TEST(StartsInDarkUIMode, TheNextStartsChoiceComesBeforeTheActiveLook) {
  struct Case {
    std::uint32_t startup, active;
    bool dark;
  };
  // A startup value of 1 or 2 decides alone. With 0, or with an unknown value such as 5, the
  // active look decides.
  const Case cases[] = {{0, 1, false}, {0, 2, true}, {2, 1, true}, {1, 2, false}, {5, 2, true}};
  for (const auto& c : cases) {
    LAppOptions options;
    options.SetUIModeStartup = c.startup;
    options.ActiveUIMode = c.active;
    EXPECT_EQ(StartsInDarkUIMode(options), c.dark) << c.startup << " " << c.active;
  }
}

TEST(ScaleFontHeight, HalfOfTheDpiIncreaseUpTo240Dpi) {
  struct Case {
    int height, dpi, expected;
  };
  // The numerator is 96 plus half of what the dpi exceeds 96 by: 144 gives 120, and -12 * 120 / 96
  // = -15. Above 240 dpi it stays at 168. The sign is kept, and -13 at 120 dpi gives -14.625,
  // rounded to -15.
  const Case cases[] = {{-12, 96, -12},  {-12, 144, -15}, {12, 144, 15}, {-12, 192, -18},
                        {-12, 240, -21}, {-12, 300, -21}, {0, 144, 0},   {-13, 120, -15}};
  for (const auto& c : cases)
    EXPECT_EQ(ScaleFontHeight(c.height, c.dpi), c.expected) << c.height << " at " << c.dpi;
  EXPECT_EQ(FontScaleNumerator(144), 120);
  EXPECT_EQ(FontScaleNumerator(500), 168);
}

}  // namespace
