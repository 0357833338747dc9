/*
 * Computes bar and caption colours and font heights from plain numbers, and settles the look at
 * start-up. The colour and font functions keep no state; the start-up choice lives in the options,
 * where one function reads it and another applies and clears it.
 */
#include "frame/LookRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"

namespace {

// Packs red into the lowest byte: (255, 225, 191) gives 0xBFE1FF.
constexpr std::uint32_t ColorRef(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b) << 16;
}

std::uint8_t Lower12(std::uint8_t channel) {
  return channel <= 11 ? 0 : static_cast<std::uint8_t>(channel - 12);
}

// Adding 50 rounds the percentage: 61 gives 61 + (194 * 87 + 50) / 100 = 230.
std::uint8_t Lighten87(std::uint8_t channel) {
  // The toolkit's "pixel alpha" lightening: 87 percent of the way to white.
  return static_cast<std::uint8_t>(std::min(255, channel + ((255 - channel) * 87 + 50) / 100));
}

}  // namespace

LRGB LightBarBackground(LRGB windowColour) {
  return {Lower12(windowColour.r), Lower12(windowColour.g), Lower12(windowColour.b)};
}

LCaptionColours InactiveCaptionColours(LRGB base, bool dark) {
  const LRGB fill{Lighten87(base.r), Lighten87(base.g), Lighten87(base.b)};
  // One channel above 192 is enough to count as light. The dark bar colour {61, 61, 64} becomes
  // {230, 230, 230} and so takes BarLight text.
  const bool light = fill.r > 192 || fill.g > 192 || fill.b > 192;
  LRGB text;
  if (dark)
    text = light ? LDarkLook::BarLight : LDarkLook::Bright;
  else
    text = light ? LRGB{0, 0, 0} : LRGB{255, 255, 255};
  return {fill, text};
}

void ApplyStartupUIMode(LAppOptions& options, LColorScheme& colors) {
  const std::uint32_t mode = options.SetUIModeStartup;
  // Other values return here without being cleared.
  if (mode != 1 && mode != 2) return;
  options.ActiveUIMode = mode;
  // The defaults go in before the grid colours, so that the dark look's own values are the last
  // ones set.
  colors.SetDefaults(static_cast<int>(mode));
  if (mode == 2) {
    colors.SetColor(u"color_grid_object", ColorRef(220, 220, 220));
    colors.SetColor(u"color_grid_objectframe", ColorRef(240, 240, 240));
    colors.SetColor(u"color_grid_array", ColorRef(255, 225, 191));
    colors.SetColor(u"color_grid_arrayframe", ColorRef(255, 225, 191));
    colors.SetColor(u"color_grid_valuelight", ColorRef(180, 180, 180));
    colors.SetColor(u"color_grid_valuedark", ColorRef(160, 160, 160));
    colors.SetColor(u"color_grid_nametext", ColorRef(16, 16, 16));
    colors.SetColor(u"color_grid_valuetext", ColorRef(16, 16, 16));
    colors.SetColor(u"color_grid_selection", ColorRef(128, 0, 128));
  }
  options.SetUIModeStartup = 0;
}

// Gives the same answer before and after ApplyStartupUIMode(), which moves the choice into
// ActiveUIMode.
bool StartsInDarkUIMode(const LAppOptions& options) {
  if (options.SetUIModeStartup == 1 || options.SetUIModeStartup == 2)
    return options.SetUIModeStartup == 2;
  return options.ActiveUIMode == 2;
}

int FontScaleNumerator(int dpi) {
  // At 144 DPI this is 96 + 48 / 2 = 120, a scale of 1.25; from 240 DPI up it stays at 168.
  return 96 + (std::clamp(dpi, 96, 240) - 96) / 2;
}

int ScaleFontHeight(int height, int dpi) {
  const int numerator = FontScaleNumerator(dpi);
  // Rounding works on the magnitude because integer division truncates towards zero: -13 at 144
  // DPI gives (1560 + 48) / 96 = 16, returned as -16.
  const long magnitude = std::labs(height);
  const long scaled = (magnitude * numerator + 48) / 96;
  return static_cast<int>(height < 0 ? -scaled : scaled);
}
