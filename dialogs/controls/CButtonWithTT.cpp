/*
 * Uses one text as both caption and tooltip, so a clipped caption can still be read.
 */
#include "dialogs/controls/CButtonWithTT.h"

#include "dialogs/controls/WxText.h"

CButtonWithTT::CButtonWithTT(wxWindow* parent, int id, const std::u16string& text,
                             const wxSize& size)
    : wxButton(parent, id, ToWx(text), wxDefaultPosition, size, wxBU_EXACTFIT) {
  SetToolTip(ToWx(text));
}
