/*
 * Lays out marked-up text through LayoutMarkupText and paints the resulting runs on a device
 * context. LDCMarkupMetrics measures words for the layout and then hands the same fonts to the
 * drawing loop, so the widths that placed a run still hold when it is drawn. With
 * kDrawTextCalcRect the painting loop is skipped. The context's font, text colour and background
 * mode are saved at entry and put back at the end.
 */
#include "dialogs/controls/DrawMarkupText.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/font.h>

#include <array>

#include "dialogs/controls/WxText.h"
#include "foundation/StringConvert.h"

namespace {

// The fonts of the style variants, made from the starting font on first use
// and measured on the device context.
class LDCMarkupMetrics : public LMarkupMetrics {
public:
  explicit LDCMarkupMetrics(wxDC& dc) : dc_(dc), base_(dc.GetFont()) {
    // All variants are copies of base_, so a context without a valid font needs this substitute.
    if (!base_.IsOk()) base_ = *wxNORMAL_FONT;
  }

  int LineHeight() override {
    wxCoord w = 0, h = 0;
    // One fixed sample in the base font sets the height, so lines are equally high whatever styles
    // they contain.
    dc_.GetTextExtent(wxString::FromUTF8("\xC3\x85y"), &w, &h, nullptr, nullptr, &base_);
    return h;
  }
  int TextWidth(std::u16string_view word, unsigned style) override {
    wxCoord w = 0, h = 0;
    dc_.GetTextExtent(ToWx(word), &w, &h, nullptr, nullptr, &Font(style));
    return w;
  }
  int SpaceWidth(unsigned style) override {
    wxCoord w = 0, h = 0;
    dc_.GetTextExtent(wxString(' '), &w, &h, nullptr, nullptr, &Font(style));
    return w;
  }

  const wxFont& Font(unsigned style) {
    // The mask keeps the index inside the 32 slots. A slot whose font is not Ok has not been made
    // yet.
    wxFont& font = variants_[style & 0x1F];
    if (font.IsOk()) return font;
    font = base_;
    font.SetWeight((style & kMarkupBold) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    font.SetStyle((style & kMarkupItalic) ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    font.SetUnderlined((style & kMarkupUnderline) != 0);
    // Both scripts take 7/10 of the base size, in whole pixels: 15 becomes 105 / 10 = 10. Without
    // a positive pixel height the point size is scaled instead.
    if (style & (kMarkupSuperscript | kMarkupSubscript)) {
      const int pixels = base_.GetPixelSize().y;
      if (pixels > 0)
        font.SetPixelSize(wxSize(0, pixels * 7 / 10));
      else
        font.SetFractionalPointSize(base_.GetFractionalPointSize() * 7 / 10);
    }
    return font;
  }

private:
  wxDC& dc_;
  wxFont base_;
  std::array<wxFont, 32> variants_;
};

}  // namespace

int DrawMarkupText(wxDC* dc, std::u16string_view text, wxRect* rect, unsigned flags) {
  if (!dc || !text.data()) return 0;
  const wxFont entryFont = dc->GetFont();
  const wxColour entryColour = dc->GetTextForeground();
  const int entryMode = dc->GetBackgroundMode();

  const wxRect area = rect ? *rect : wxRect(wxPoint(0, 0), dc->GetSize());
  LDCMarkupMetrics metrics(*dc);
  const LMarkupLayout layout = LayoutMarkupText(text, metrics, area.width, flags);

  if (!(flags & kDrawTextCalcRect)) {
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const LMarkupRun& run : layout.runs) {
      const wxFont& font = metrics.Font(run.style);
      dc->SetFont(font);
      dc->SetTextForeground(
          run.colour == kMarkupStartColour
              ? entryColour
              : wxColour((run.colour >> 16) & 0xFF, (run.colour >> 8) & 0xFF, run.colour & 0xFF));
      const int top = area.y + run.y;
      const wxRect box(area.x + run.x, top, run.right - run.x, layout.lineHeight);
      if (box.width <= 0) continue;
      wxString word = ToWx(run.text);
      wxCoord w = 0, h = 0;
      dc->GetTextExtent(word, &w, &h);
      if ((flags & kDrawTextEndEllipsis) && w > box.width) {
        word = wxControl::Ellipsize(word, *dc, wxELLIPSIZE_END, box.width);
        dc->GetTextExtent(word, &w, &h);
      }
      // A subscript sits on the bottom of its line, everything else on top.
      const int textTop = (run.style & kMarkupSubscript) ? box.GetBottom() + 1 - h : top;
      // The inner block ends this clip before the word's clip is set; clips intersect, so the word
      // would otherwise vanish.
      if (run.gapWidth > 0) {
        wxDCClipper gapClip(*dc, wxRect(box.x - run.gapWidth, top, run.gapWidth, box.height));
        dc->DrawText(wxString(' '), box.x - run.gapWidth, textTop);
      }
      wxDCClipper clip(*dc, box);
      dc->DrawText(word, box.x, textTop);
    }
  }

  if (entryFont.IsOk()) dc->SetFont(entryFont);
  dc->SetTextForeground(entryColour);
  dc->SetBackgroundMode(entryMode);
  if ((flags & kDrawTextCalcRect) && rect) {
    rect->width = layout.widest;
    rect->height = layout.lastLineTop + layout.lineHeight;
  }
  return layout.lastLineTop;
}
