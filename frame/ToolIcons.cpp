/*
 * Builds toolbar drawings by filling colour placeholders in fixed SVG fragments. A lookup by name
 * finds the fragment, wraps it in a common svg element that sets the default line style, and then
 * swaps each placeholder for the colour of the light or dark set. The bitmap routine goes through
 * the same text routine and hands its result to the toolkit's SVG loader. An empty text is the one
 * sign of an unknown name, and it turns into an empty bundle. The tables are constant, and each
 * call builds its own string.
 */
#include "frame/ToolIcons.h"

#include <utility>

namespace {

// Drawings on a 24 x 24 grid with round line ends; the colours are filled
// in for the look: {fg} the line colour, {accent}, {ok} and {bad}.
constexpr std::pair<std::string_view, std::string_view> kIcons[] = {
    {"json-well-formed",
     R"(<path d="M8 4c-2 0-2.5 1-2.5 3v2c0 1.5-1 2.5-2.5 3 1.5.5 2.5 1.5 2.5 3v2c0 2 .5 3 2.5 3"/>)"
     R"(<path d="M16 4c2 0 2.5 1 2.5 3v2c0 1.5 1 2.5 2.5 3-1.5.5-2.5 1.5-2.5 3v2c0 2-.5 3-2.5 3"/>)"
     R"(<path d="M9 12.5l2.2 2.2 4.3-4.7" stroke="{ok}" stroke-width="2.2"/>)"},
    {"json-validate", R"(<path d="M12 3l7.5 3v5.5c0 4.5-3.2 8-7.5 9.5-4.3-1.5-7.5-5-7.5-9.5V6z"/>)"
                      R"(<path d="M8.5 12l2.5 2.5 4.5-5" stroke="{ok}" stroke-width="2.2"/>)"},
    {"profiling",
     R"(<path d="M4 17a8 8 0 1 1 16 0"/><path d="M12 17l4-5" stroke="{accent}" stroke-width="2.2"/>)"
     R"(<circle cx="12" cy="17" r="1.6" fill="{fg}"/>)"},
    {"profiling-data",
     R"(<path d="M4 20h16"/><rect x="5.5" y="12" width="3" height="6" fill="{accent}" stroke="none"/>)"
     R"(<rect x="10.5" y="6" width="3" height="12" fill="{accent}" stroke="none"/>)"
     R"(<rect x="15.5" y="9" width="3" height="9" fill="{accent}" stroke="none"/>)"},
    {"annotations",
     R"(<path d="M4 5h16v11H10l-4 4v-4H4z"/><path d="M8 9h8M8 12h5" stroke="{accent}"/>)"},
    {"batch", R"(<rect x="8" y="3" width="11" height="13" rx="1"/><path d="M5 7v13h11"/>)"
              R"(<path d="M10.5 9.5l2 2 4-4" stroke="{ok}" stroke-width="2"/>)"},
    {"json-pointer",
     R"(<path d="M7 4c-2 0-2.5 1-2.5 3v2c0 1.5-1 2.5-2 3 1 .5 2 1.5 2 3v2c0 2 .5 3 2.5 3"/>)"
     R"(<path d="M17 4c2 0 2.5 1 2.5 3v2c0 1.5 1 2.5 2 3-1 .5-2 1.5-2 3v2c0 2-.5 3-2.5 3"/>)"
     R"(<path d="M14.5 7l-5 10" stroke="{accent}" stroke-width="2.2"/>)"},
    {"view-text",
     R"(<path d="M6 3h9l4 4v14H6z"/><path d="M9 10h7M9 13h7M9 16h5" stroke="{accent}"/>)"},
    {"view-grid",
     R"(<rect x="4" y="4" width="16" height="16" rx="1"/><path d="M4 9.5h16M4 15h16M10 4v16"/>)"
     R"(<path d="M5 6.7h4" stroke="{accent}" stroke-width="2.4"/>)"},
    {"view-schema",
     R"(<rect x="9" y="3" width="6" height="5" rx="1"/><rect x="3" y="16" width="6" height="5" rx="1"/>)"
     R"(<rect x="15" y="16" width="6" height="5" rx="1"/>)"
     R"(<path d="M12 8v4M6 16v-4h12v4" stroke="{accent}"/>)"},
    {"split-editor", R"(<rect x="3" y="4" width="18" height="16" rx="1"/>)"
                     R"(<path d="M12 4v16" stroke="{accent}" stroke-width="2.2"/>)"},
    {"feedback",
     R"(<path d="M4 5h16v11H10l-4 4v-4H4z"/><path d="M12 7.5v4" stroke="{accent}" stroke-width="2.2"/>)"
     R"(<circle cx="12" cy="13.8" r="0.8" fill="{accent}" stroke="{accent}"/>)"},
    {"debug-start",
     R"(<ellipse cx="12" cy="13.5" rx="4.5" ry="6"/>)"
     R"(<path d="M12 8v11M7.5 11H4M20 11h-3.5M7.5 16H4.5M19.5 16h-3M10 6L8.5 3.5M14 6l1.5-2.5"/>)"
     R"(<path d="M9.5 10.5h5" stroke="{accent}" stroke-width="2"/>)"},
    {"debug-step-in", R"(<path d="M12 3v10M8 9.5l4 4 4-4" stroke="{accent}" stroke-width="2.2"/>)"
                      R"(<circle cx="12" cy="19" r="2"/>)"},
    {"debug-run", R"(<path d="M7 4l12 8-12 8z" fill="{ok}" stroke="{ok}"/>)"},
    {"debug-break",
     R"(<rect x="6.5" y="5" width="3.5" height="14" fill="{accent}" stroke="none"/>)"
     R"(<rect x="14" y="5" width="3.5" height="14" fill="{accent}" stroke="none"/>)"},
    {"debug-stop",
     R"(<rect x="6" y="6" width="12" height="12" rx="1" fill="{bad}" stroke="{bad}"/>)"},
    {"debug-break-on-error", R"(<path d="M8.5 3h7l5 5v7l-5 5h-7l-5-5V8z" stroke="{bad}"/>)"
                             R"(<path d="M12 7.5v5" stroke="{bad}" stroke-width="2.2"/>)"
                             R"(<circle cx="12" cy="16.3" r="0.8" fill="{bad}" stroke="{bad}"/>)"},
    {"document", R"(<path d="M6 3h9l4 4v14H6z"/><path d="M15 3v4h4"/>)"},
    // The Quick Associations pane's "open the associated file" and "remove
    // the pool" buttons.
    {"open-associated", R"(<path d="M6 3h9l4 4v14H6z"/><path d="M15 3v4h4"/>)"
                        R"(<path d="M9 14h6M12.5 11l3 3-3 3" stroke="{accent}"/>)"},
    {"remove-pool", R"(<path d="M7 7l10 10M17 7L7 17" stroke="{bad}" stroke-width="2.2"/>)"},
};

// One colour for each placeholder in the drawings. A new placeholder needs a member here, a value
// in both sets below and a replacement step in ToolIconSVG, or its braces stay in the SVG as an
// invalid colour.
struct LIconColours {
  std::string_view fg, accent, ok, bad;
};
// The members are filled by position, in the order fg, accent, ok, bad; swapping two values would
// compile and recolour the icons.
constexpr LIconColours kLight{"#3d3d3d", "#2769c4", "#2b8a3e", "#c92a2a"};
constexpr LIconColours kDark{"#dcdcdc", "#74aef2", "#63c174", "#f0706a"};

// Replaces in place and resumes the search behind the inserted text, so a replacement that
// contained the searched text would not be expanded again. `from` must not be empty: an empty text
// is found at every position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// Searches the table from the top for an exact, case-sensitive match; the first entry wins if a
// name occurs twice.
std::string ToolIconSVG(std::string_view name, bool dark) {
  for (const auto& [iconName, body] : kIcons) {
    if (iconName != name) continue;
    const LIconColours& c = dark ? kDark : kLight;
    // Shapes inherit these attributes unless they set their own: no fill, the line colour and a
    // width of 1.7. A drawing that wants a solid shape therefore names its fill itself.
    std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" )"
        R"(fill="none" stroke="{fg}" stroke-width="1.7" stroke-linecap="round" )"
        R"(stroke-linejoin="round">)";
    svg += body;
    svg += "</svg>";
    // Runs on the joined text because the opening tag holds a placeholder too. The colours contain
    // no braces, so the order of the four steps does not matter. For "debug-run" in the dark set,
    // fill and stroke both become "#63c174".
    ReplaceAll(svg, "{fg}", c.fg);
    ReplaceAll(svg, "{accent}", c.accent);
    ReplaceAll(svg, "{ok}", c.ok);
    ReplaceAll(svg, "{bad}", c.bad);
    return svg;
  }
  return {};
}

// The size is the bundle's default size; being vector data, the drawing can be rendered at other
// sizes for scaled displays.
wxBitmapBundle ToolIconBundle(std::string_view name, bool dark, const wxSize& size) {
  const std::string svg = ToolIconSVG(name, dark);
  // Stops here so that the SVG parser is not given an empty text.
  if (svg.empty()) return {};
  return wxBitmapBundle::FromSVG(svg.c_str(), size);
}
