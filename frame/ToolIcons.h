#pragma once
// The program's own toolbar icons: small SVG drawings for the commands the
// desktop's icon theme has no icon for, in a light and a dark colouring.

#include <wx/bmpbndl.h>

#include <string>
#include <string_view>

// The SVG text of the icon `name` drawn for the dark look or the light one;
// empty for a name the set does not have.
std::string ToolIconSVG(std::string_view name, bool dark);

// The icon as a bundle of the given default size; an empty bundle for an
// unknown name.
wxBitmapBundle ToolIconBundle(std::string_view name, bool dark, const wxSize& size);
