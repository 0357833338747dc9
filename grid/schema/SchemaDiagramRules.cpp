/*
 * Supplies the stateless decisions behind the schema diagram: which colour is shown, whether a
 * property counts as required, what a profiling box displays and how far a zoom step goes. The
 * node queries only read the schema tree through parent and group links. For profiling, a mode
 * selects both the number and its suffix, and the number is then coloured relative to the largest
 * one.
 */
#include "grid/schema/SchemaDiagramRules.h"

#include <algorithm>
#include <utility>

#include "jsonschema/model/JSONSchemaNode.h"

namespace {

// Each pair is design colour, then shown colour. Several designs may share one shown colour, so
// the mapping can't be reversed. No shown colour is also a design colour, so mapping twice changes
// nothing further.
constexpr std::pair<std::uint32_t, std::uint32_t> kPalette[] = {
    {DiagramRGB(0, 0, 0), DiagramRGB(23, 32, 51)},
    {DiagramRGB(250, 50, 50), DiagramRGB(118, 45, 25)},
    {DiagramRGB(90, 90, 90), DiagramRGB(83, 101, 118)},
    {DiagramRGB(120, 120, 120), DiagramRGB(138, 161, 184)},
    {DiagramRGB(140, 120, 120), DiagramRGB(31, 93, 155)},
    {DiagramRGB(150, 150, 150), DiagramRGB(184, 200, 218)},
    {DiagramRGB(180, 180, 180), DiagramRGB(184, 200, 218)},
    {DiagramRGB(250, 150, 150), DiagramRGB(164, 65, 37)},
    {DiagramRGB(245, 180, 180), DiagramRGB(255, 218, 207)},
    {DiagramRGB(235, 210, 180), DiagramRGB(255, 232, 204)},
    {DiagramRGB(245, 245, 180), DiagramRGB(255, 244, 207)},
    {DiagramRGB(190, 250, 190), DiagramRGB(218, 233, 246)},
    {DiagramRGB(200, 200, 200), DiagramRGB(215, 225, 236)},
    {DiagramRGB(210, 210, 210), DiagramRGB(215, 225, 236)},
    {DiagramRGB(255, 230, 200), DiagramRGB(255, 244, 232)},
    {DiagramRGB(225, 225, 225), DiagramRGB(244, 247, 251)},
    {DiagramRGB(255, 238, 238), DiagramRGB(255, 241, 236)},
    {DiagramRGB(238, 255, 238), DiagramRGB(238, 244, 250)},
    {DiagramRGB(255, 255, 238), DiagramRGB(255, 250, 240)},
    {DiagramRGB(240, 240, 240), DiagramRGB(255, 255, 255)},
    {DiagramRGB(250, 250, 250), DiagramRGB(255, 255, 255)},
    {DiagramRGB(180, 200, 245), DiagramRGB(198, 219, 239)},
    {DiagramRGB(240, 170, 250), DiagramRGB(235, 226, 244)},
    {DiagramRGB(210, 225, 255), DiagramRGB(220, 235, 248)},
    {DiagramRGB(220, 238, 255), DiagramRGB(234, 243, 251)},
};

}  // namespace

std::uint32_t MapDiagramColor(std::uint32_t color) {
  for (const auto& [design, shown] : kPalette)
    if (design == color) return shown;
  // Colours outside the table, such as the computed profile shades, pass through unchanged.
  return color;
}

bool IsRequiredProperty(const LJSONSchemaNode* node) {
  if (!node) return false;
  if (node->IsRequired()) return true;
  // Without its own flag, a node qualifies only as a member of a properties group whose owning
  // schema lists its name among the required values.
  const LJSONSchemaNode* group = node->GetParent();
  if (!group || group->GetKeywordGroup() != kSchemaGroupProperties) return false;
  const LJSONSchemaNode* schema = group->GetParent();
  const LJSONSchemaNode* required = schema ? schema->GetRequiredGroup() : nullptr;
  if (!required) return false;
  for (const LJSONSchemaNode* name : required->GetChildren())
    if (name->GetValueText() == node->GetName()) return true;
  return false;
}

std::uint32_t ProfileFigureColor(std::uint64_t figure, std::uint64_t largest) {
  if (figure == 0) return DiagramRGB(220, 220, 220);
  // With largest 1000, figures up to 100 deepen in blue and those above restart pale in red: 5
  // gives v = 218, 100 gives 180, 101 gives 220 and 1000 gives 180.
  const std::uint64_t tenth = largest == 0 ? 100 : largest / 10;
  if (figure > tenth) {
    // The minimum step of 1 prevents division by zero when the range is under 20.
    const std::uint64_t step = std::max<std::uint64_t>(1, (largest - tenth) / 20);
    const std::int64_t g = 110 - static_cast<std::int64_t>((figure - tenth) / step);
    const int v = static_cast<int>(std::max<std::int64_t>(180, 2 * g));
    return DiagramRGB(230, v, v);
  }
  const std::uint64_t step = std::max<std::uint64_t>(1, tenth / 20);
  const std::int64_t g = 110 - static_cast<std::int64_t>(figure / step);
  const int v = static_cast<int>(std::max<std::int64_t>(180, 2 * g));
  return DiagramRGB(v, v, 230);
}

std::uint64_t ProfileFigureOf(const LJSONSchemaNode& node, int mode) {
  // Negative counters become 0 before the cast, which would otherwise wrap them to huge values.
  const auto hits = static_cast<std::uint64_t>(std::max(0, node.GetHitCount()));
  const auto time = static_cast<std::uint64_t>(std::max(0, node.GetTotalTime()));
  switch (mode) {
    case kProfileHits:
      return hits;
    case kProfileMilliseconds:
      return time;
    case kProfileMillisecondsPerHit:
      // Whole-number division drops the fraction: 7 ms over 2 hits gives 3.
      return hits > 0 ? time / hits : time;
    default:
      return 0;
  }
}

std::u16string_view ProfileFigureSuffix(int mode) {
  switch (mode) {
    case kProfileHits:
      return u" hit(s)";
    case kProfileMilliseconds:
      return u" ms";
    case kProfileMillisecondsPerHit:
      return u" ms/hit";
    default:
      return u"";
  }
}

int NextDiagramZoom(int percent, bool zoomIn) {
  if (zoomIn) {
    // Steps are 1 below 20 percent and 10 from there on: 19 goes to 20, then 30.
    const int next = percent < 20 ? std::max(kDiagramZoomMinimum, percent + 1) : percent + 10;
    return std::min(kDiagramZoomMaximum, next);
  }
  if (percent > 20) return std::max(10, percent - 10);
  return std::max(kDiagramZoomMinimum, percent - 1);
}
