#pragma once
// Drawing of the markup text of finding descriptions and info tips (see
// MarkupText.h for the markup) on a device context, word by word, in the
// font and text colour the device context has, with its variants for bold,
// italic, underline, subscript and superscript.

#include <string_view>

#include "dialogs/controls/model/MarkupText.h"

class wxDC;
class wxRect;

// Draws `text` into `rect` with `flags` (LDrawTextFlag): kDrawTextWordBreak
// wraps at spaces, kDrawTextSingleLine ignores line and paragraph breaks,
// kDrawTextCalcRect only measures and then sets the rectangle's size to the
// widest line and the height of all lines; kDrawTextEndEllipsis shortens a
// word that does not fit. Without a rectangle the text starts at the origin
// and may use the device context's width. Returns the vertical offset of the
// last line's top from the start; 0 at once without a device context or text.
// The device context's font and colours are as before afterwards.
int DrawMarkupText(wxDC* dc, std::u16string_view text, wxRect* rect, unsigned flags);
