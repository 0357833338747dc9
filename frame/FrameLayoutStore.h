#pragma once
// The main frame's saved layout: the docking manager's description of bars
// and panes, the pane shown in front in each dock group, and the window's
// place, kept as values of one registry key.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct LFrameLayout {
  std::u16string Perspective;                               // the docking manager's own text
  std::vector<std::pair<std::u16string, int>> ActivePages;  // group name, pane id
  int X = 0;
  int Y = 0;
  int Width = 0;  // 0: no saved place
  int Height = 0;
  bool Maximized = false;
};

// The "Workspace" sub-key of `key`. False when there is no saved layout.
bool LoadFrameLayout(std::u16string_view key, LFrameLayout& layout);
bool SaveFrameLayout(std::u16string_view key, const LFrameLayout& layout);

// The text forms of the active pages ("results=59650;find=59652") and of the
// window's place ("20,20,1080,700,0"). Parsing skips malformed entries.
std::u16string FormatActivePages(const std::vector<std::pair<std::u16string, int>>& pages);
std::vector<std::pair<std::u16string, int>> ParseActivePages(std::u16string_view text);
std::u16string FormatPlacement(const LFrameLayout& layout);
bool ParsePlacement(std::u16string_view text, LFrameLayout& layout);
