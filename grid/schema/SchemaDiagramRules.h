#pragma once
// The small rules of the schema diagram that need neither boxes nor a
// window: its palette, the "required" test of a property, the colour ramp of
// profile figures, the zoom steps and when a text earns the hover popup.

#include <cstdint>
#include <string_view>

class LJSONSchemaNode;

constexpr std::uint32_t DiagramRGB(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16);
}

// The diagram's palette: each of its design colours becomes the colour it is
// shown as; every other colour passes unchanged.
std::uint32_t MapDiagramColor(std::uint32_t color);

// Whether a property node is required: by its own flag, or by a "required"
// group of the schema that holds its "properties" group naming it.
bool IsRequiredProperty(const LJSONSchemaNode* node);

// The background of a profile figure `figure` when the largest figure is
// `largest`: grey for 0, blues up to a tenth of the largest, reds above.
std::uint32_t ProfileFigureColor(std::uint64_t figure, std::uint64_t largest);

// Profile modes of the diagram and the figure of a node in one of them.
inline constexpr int kProfileOff = 0;
inline constexpr int kProfileHits = 1;
inline constexpr int kProfileMilliseconds = 2;
inline constexpr int kProfileMillisecondsPerHit = 3;
std::uint64_t ProfileFigureOf(const LJSONSchemaNode& node, int mode);
// " hit(s)", " ms", " ms/hit" or nothing.
std::u16string_view ProfileFigureSuffix(int mode);

// Zoom of the diagram in percent: one step in or out.
inline constexpr int kDiagramZoomMinimum = 8;
inline constexpr int kDiagramZoomMaximum = 500;
int NextDiagramZoom(int percent, bool zoomIn);

// Texts this long or longer are shown whole in the hover popup.
inline constexpr size_t kDiagramHoverMinimumLength = 16;
inline bool DiagramTextWantsHover(std::u16string_view text) {
  return text.size() >= kDiagramHoverMinimumLength;
}
