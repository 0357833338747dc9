#include "frame/LQuorriDockPane.h"

#include "foundation/StringConvert.h"

LQuorriDockPane::LQuorriDockPane(wxWindow* parent, int windowId, const std::u16string& caption)
    : wxPanel(parent, windowId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              wxString::FromUTF8(Utf16ToUtf8(caption))),
      caption_(wxString::FromUTF8(Utf16ToUtf8(caption))) {}
