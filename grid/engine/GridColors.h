#pragma once
// The colours every grid paints with, shared by all grids of the process, and
// the widest type label drawn so far (the type selector is sized from it).
// Colours are COLORREF values: red in the low byte, then green, then blue.

#include <cstdint>

inline constexpr std::uint32_t GridRGB(unsigned red, unsigned green, unsigned blue) {
  return static_cast<std::uint32_t>(red | (green << 8) | (blue << 16));
}

struct LGridColorTable {
  std::uint32_t object = GridRGB(200, 200, 200);
  std::uint32_t objectFrame = GridRGB(255, 251, 240);
  std::uint32_t array = GridRGB(255, 186, 186);
  std::uint32_t arrayFrame = GridRGB(255, 251, 240);
  std::uint32_t valueLight = GridRGB(195, 219, 245);
  std::uint32_t valueDark = GridRGB(166, 202, 240);
  std::uint32_t nameText = 0;
  std::uint32_t valueText = 0;
  std::uint32_t selection = 0;
};

// The one table of the process; only the user-interface thread touches it.
LGridColorTable& GridColors();
// Grows only; starts at 0.
int& GridWidestTypeLabel();

// Each channel raised (lowered) by `amount`, capped at 255 (floored at 0).
std::uint32_t LightenGridColor(std::uint32_t color, int amount);
std::uint32_t DarkenGridColor(std::uint32_t color, int amount);
