/*
 * Draws a list image by joining a shared SVG head, the shapes chosen by index and a closing tag,
 * then rasterising the result. Nothing is cached, so each call parses the text and makes a bitmap
 * again.
 */
#include "frame/panes/ExplorerImages.h"

#include <wx/bmpbndl.h>

#include "frame/panes/ExplorerListRules.h"

namespace {

// Leaves the svg element open; ExplorerImageBitmap closes it. The view box equals the bitmap size,
// so shape coordinates are pixels from 0 to 16.
constexpr const char* kHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)";

const char* Body(int index) {
  switch (index) {
    case kExplorerImageFolder:
      return R"(<path d="M1 3h5l2 2h7v9H1z" fill="#e8b84a" stroke="#9a7424"/>)";
    case kExplorerImageValid:
      return R"(<path d="M2 8l4 4 8-9" fill="none" stroke="#1f9d3a" stroke-width="2.5"/>)";
    case kExplorerImageInvalid:
      return R"(<path d="M3 3l10 10M13 3L3 13" stroke="#d23030" stroke-width="2.5"/>)";
    // The same tick as the valid image, told apart by its stroke colour alone.
    case kExplorerImageWellFormed:
      return R"(<path d="M2 8l4 4 8-9" fill="none" stroke="#d9b100" stroke-width="2.5"/>)";
    case kExplorerImageNotWellFormed:
      return R"(<circle cx="8" cy="8" r="7" fill="#8a8a8a"/>)"
             R"(<path d="M8 3v6M8 11v2" stroke="#fff" stroke-width="2"/>)";
    case kExplorerImageNotAvailable:
      return R"(<text x="1" y="11" font-size="7" font-family="sans-serif" fill="#8a8a8a">n/a</text>)";
    // The three signature images share this curve; a change of shape must be made in all three.
    case kExplorerImageSignedUnverified:
      return R"(<path d="M2 12c3-8 5 2 7-4s3 4 5 1" fill="none" stroke="#5a5a5a" stroke-width="1.5"/>)";
    case kExplorerImageSignatureValid:
      return R"(<path d="M2 12c3-8 5 2 7-4s3 4 5 1" fill="none" stroke="#1f9d3a" stroke-width="1.5"/>)";
    case kExplorerImageSignatureInvalid:
      return R"(<path d="M2 12c3-8 5 2 7-4s3 4 5 1" fill="none" stroke="#d23030" stroke-width="1.5"/>)";
    case kExplorerImageWarnings:
      return R"(<path d="M8 1l7 14H1z" fill="#f0c020" stroke="#8a6a00"/>)"
             R"(<path d="M8 6v5M8 12v2" stroke="#000" stroke-width="1.5"/>)";
    // Takes kExplorerImageCount, the plain file, and also any index without a case, such as
    // kExplorerImageNone.
    default:
      return R"(<path d="M3 1h7l3 3v11H3z" fill="#fdfdfd" stroke="#7a7a7a"/>)"
             R"(<path d="M10 1v3h3" fill="none" stroke="#7a7a7a"/>)";
  }
}

}  // namespace

wxBitmap ExplorerImageBitmap(int index) {
  const std::string svg = std::string(kHead) + Body(index) + "</svg>";
  return wxBitmapBundle::FromSVG(svg.c_str(), wxSize(16, 16)).GetBitmap(wxSize(16, 16));
}
