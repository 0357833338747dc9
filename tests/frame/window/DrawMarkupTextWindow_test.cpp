// The markup drawing on a real device context: measuring, wrapping, colours
// and the font variants, and that the device context is as before afterwards.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <string>

#include "dialogs/controls/DrawMarkupText.h"

namespace {

// Gives each test a fresh white 400 by 200 bitmap with a 14-pixel font and black text. The tests
// compare the device context with these starting values after drawing.
class DrawMarkupTextWindow : public ::testing::Test {
protected:
  void SetUp() override {
    bitmap_.Create(400, 200, 24);
    dc_.SelectObject(bitmap_);
    dc_.SetBackground(*wxWHITE_BRUSH);
    dc_.Clear();
    font_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font_.SetPixelSize(wxSize(0, 14));
    dc_.SetFont(font_);
    dc_.SetTextForeground(*wxBLACK);
  }
  // Takes the bitmap out of the device context before the two members are destroyed.
  void TearDown() override { dc_.SelectObject(wxNullBitmap); }

  // Width is the room to wrap in, while the height starts at zero. With kDrawTextCalcRect the call
  // writes the measured size back into the rectangle, which is then returned.
  wxRect Measure(const std::u16string& text, int width, unsigned flags = 0) {
    wxRect rect(0, 0, width, 0);
    DrawMarkupText(&dc_, text, &rect, flags | kDrawTextCalcRect);
    return rect;
  }
  // Counts pixels within 60 of the colour in each channel, so slightly blended glyph edges count
  // too. The bitmap leaves the device context while it is read and is selected again for further
  // drawing.
  int PixelsLike(const wxColour& colour) {
    dc_.SelectObject(wxNullBitmap);
    const wxImage image = bitmap_.ConvertToImage();
    dc_.SelectObject(bitmap_);
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (std::abs(image.GetRed(x, y) - colour.Red()) < 60 &&
            std::abs(image.GetGreen(x, y) - colour.Green()) < 60 &&
            std::abs(image.GetBlue(x, y) - colour.Blue()) < 60)
          ++count;
    return count;
  }

  wxBitmap bitmap_;
  wxMemoryDC dc_;
  wxFont font_;
};

TEST_F(DrawMarkupTextWindow, MeasuresLinesAndWordsLikeTheLayout) {
  const wxRect one = Measure(u"word", 400);
  EXPECT_GT(one.width, 0);
  EXPECT_GT(one.height, 0);
  // Smaller variants for subscripts; references drawn as their characters.
  EXPECT_LT(Measure(u"<sub>word</sub>", 400).width, one.width);
  // The entities must become the three characters of "<i>" and must not then be read as a tag,
  // which would have no width.
  EXPECT_EQ(Measure(u"&lt;i&gt;", 400).width, dc_.GetTextExtent("<i>").x);

  // Wrapping in a narrow box, and the offset of the last line's top.
  wxRect narrow(0, 0, one.width + 4, 0);
  // The box has room for one word and 4 pixels more, so three words take three lines. The result
  // is the top of the last line, two line heights down, while the rectangle gets all three.
  const int lastTop =
      DrawMarkupText(&dc_, u"word word word", &narrow, kDrawTextWordBreak | kDrawTextCalcRect);
  EXPECT_EQ(narrow.height, 3 * one.height);
  EXPECT_EQ(lastTop, 2 * one.height);
  EXPECT_EQ(Measure(u"a<br/>b", 400, kDrawTextSingleLine).height, one.height);
  EXPECT_EQ(Measure(u"a<br/>b", 400).height, 2 * one.height);

  // A null device context or an empty text gives 0, and the rectangle may then be null as well.
  EXPECT_EQ(DrawMarkupText(nullptr, u"x", nullptr, 0), 0);
  EXPECT_EQ(DrawMarkupText(&dc_, std::u16string_view(), nullptr, 0), 0);
}

TEST_F(DrawMarkupTextWindow, DrawsColouredWordsAndRestoresTheDeviceContext) {
  wxRect area(10, 10, 380, 100);
  DrawMarkupText(&dc_, u"plain words only", &area, kDrawTextWordBreak);
  EXPECT_GT(PixelsLike(*wxBLACK), 20);
  // No red yet, so red pixels counted after the next drawing come from the font element.
  EXPECT_EQ(PixelsLike(wxColour(255, 0, 0)), 0);

  DrawMarkupText(&dc_, u"<font color=\"#FF0000\"><b>RED RED</b></font> black", &area,
                 kDrawTextWordBreak);
  EXPECT_GT(PixelsLike(wxColour(255, 0, 0)), 20);
  // The tags change the text colour and the font weight while drawing; both must be back to the
  // values from SetUp.
  EXPECT_EQ(dc_.GetTextForeground(), *wxBLACK);
  EXPECT_EQ(dc_.GetFont().GetWeight(), font_.GetWeight());

  // Measuring draws nothing.
  dc_.Clear();
  // A copy, because measuring writes its result into the rectangle it is given.
  wxRect measured = area;
  DrawMarkupText(&dc_, u"<font color=\"#FF0000\">RED</font>", &measured, kDrawTextCalcRect);
  EXPECT_EQ(PixelsLike(wxColour(255, 0, 0)), 0);
}

}  // namespace
