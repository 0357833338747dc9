/*
 * Keeps one colour table and one widest-label counter for the process in function-local statics,
 * and shifts a colour's three channels by a signed amount.
 */
#include "grid/engine/GridColors.h"

#include <algorithm>

LGridColorTable& GridColors() {
  static LGridColorTable table;
  return table;
}

int& GridWidestTypeLabel() {
  static int widest = 0;
  return widest;
}

namespace {

std::uint32_t ShiftChannels(std::uint32_t color, int amount) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // A signed channel may pass either end before the clamp: 250 + 20 gives 270, stored as 255.
    const int channel = static_cast<int>((color >> shift) & 0xFF) + amount;
    result |= static_cast<std::uint32_t>(std::clamp(channel, 0, 255)) << shift;
  }
  return result;
}

}  // namespace

std::uint32_t LightenGridColor(std::uint32_t color, int amount) {
  return ShiftChannels(color, amount);
}

std::uint32_t DarkenGridColor(std::uint32_t color, int amount) {
  return ShiftChannels(color, -amount);
}
