#pragma once
// The File Explorer's small images: the ten state images of LExplorerImage,
// then the icon of plain files, as 16 x 16 bitmaps drawn from SVG.

#include <wx/bitmap.h>

// The image at an index of LExplorerImage, or kExplorerImageCount for a file.
wxBitmap ExplorerImageBitmap(int index);
