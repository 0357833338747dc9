/*
 * Checks the scroll arithmetic of a helper against a fake window that needs no real one. The
 * helper asks the window for its sizes, works out page and position, and hands back scroll bar
 * values and the distance to move the contents. A window must be attached before sizes and
 * positions are set.
 */
#include "dialogs/controls/model/LScrollHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window of a given size that records its bars and scrolls.
struct FakeWindow : LScrollWindow {
  int clientWidth = 100;
  int clientHeight = 100;
  bool barsShown = false;
  int lines = 3;
  // Indexed by the vertical flag: 0 is the horizontal bar, 1 the vertical one.
  struct Bar {
    int maximum = 0, page = 0, position = 0;
  } bars[2];
  std::vector<std::pair<int, int>> scrolls;

  void GetClientSize(int& w, int& h) const override {
    w = clientWidth;
    h = clientHeight;
  }
  // While the bars are shown they take 15 pixels of the window that the client area does not
  // include.
  void GetWindowSize(int& w, int& h) const override {
    w = clientWidth + (barsShown ? 15 : 0);
    h = clientHeight + (barsShown ? 15 : 0);
  }
  int VerticalBarWidth() const override { return 15; }
  int HorizontalBarHeight() const override { return 15; }
  void SetScrollBar(bool vertical, int maximum, int page, int position) override {
    bars[vertical] = Bar{maximum, page, position};
  }
  int GetScrollBarPosition(bool vertical) const override { return bars[vertical].position; }
  bool IsScrollRangeEmpty(bool vertical) const override { return bars[vertical].maximum == 0; }
  void ScrollContents(int dx, int dy) override { scrolls.emplace_back(dx, dy); }
  int WheelScrollLines() const override { return lines; }
};

TEST(LScrollHelper, AResizeRescalesThePositionAndKeepsItInRange) {
  // Declared before the helper, which is given its address, so the window is destroyed last.
  FakeWindow window;
  LScrollHelper helper;
  helper.Attach(&window);
  helper.SetDisplaySize(1000, 1000);
  helper.SetScrollPosition(0, 950);
  EXPECT_EQ(helper.PageY(), 100);
  EXPECT_EQ(helper.PositionY(), 899);  // at most total - page - 1
  helper.SetScrollPosition(0, 450);
  // Forgets the scrolls of the setup, so that the one counted below comes from OnSize.
  window.scrolls.clear();
  window.clientHeight = 200;
  helper.OnSize();
  EXPECT_EQ(helper.PageY(), 200);
  EXPECT_EQ(helper.PositionY(), 799);  // 450 x 200 / 100 = 900, limited
  // The largest position in content of 1000, counted from 0.
  EXPECT_EQ(window.bars[1].maximum, 999);
  EXPECT_EQ(window.bars[1].page, 200);
  ASSERT_EQ(window.scrolls.size(), 1u);
  // The distance is old position minus new, here -349: going down moves the contents up.
  EXPECT_EQ(window.scrolls[0], std::make_pair(0, 450 - 799));
}

TEST(LScrollHelper, ContentThatFitsHasNoRange) {
  FakeWindow window;
  window.barsShown = true;  // the bars' room counts as available
  LScrollHelper helper;
  helper.Attach(&window);
  // With the bars' room the width is 100 + 15 = 115, enough for 110. Without it only 100 remain,
  // so a range up to 109 appears, but not before UpdateScrollBars is called.
  helper.SetDisplaySize(110, 50);
  EXPECT_EQ(helper.PageX(), 0);
  EXPECT_EQ(helper.PositionX(), 0);
  EXPECT_EQ(window.bars[0].maximum, 0);
  EXPECT_EQ(window.bars[1].maximum, 0);
  window.barsShown = false;
  helper.UpdateScrollBars();
  EXPECT_EQ(helper.PageX(), 100);
  EXPECT_EQ(window.bars[0].maximum, 109);
}

TEST(LScrollHelper, StepsOfEachScrollCode) {
  FakeWindow window;
  LScrollHelper helper;
  helper.Attach(&window);
  helper.SetLineStep(7);
  // Positions now count units of two pixels, so the 100 pixel window shows 50 of them.
  helper.PixelsPerUnit = 2;
  helper.SetDisplaySize(500, 500);  // pages of 50 units
  helper.SetScrollPosition(100, 100);
  window.scrolls.clear();
  // The rows build on one another, each starting where the last one for its bar ended: vertically
  // 100, 107, 157, 107, 450, 0, 0. The thumb stops at 500 - 50 = 450.
  const struct {
    bool vertical;
    int code, track, position;
  } cases[] = {
      {false, LScrollHelper::kLineDown, 0, 160},  // 60 units, whatever the line step
      {false, LScrollHelper::kLineUp, 0, 100},
      {true, LScrollHelper::kLineDown, 0, 107},
      {true, LScrollHelper::kPageDown, 0, 157},
      {true, LScrollHelper::kPageUp, 0, 107},
      {true, LScrollHelper::kThumbTrack, 600, 450},  // not past total - page
      {true, LScrollHelper::kThumbPosition, -5, 0},
      {true, 6, 0, 0},  // codes above the thumb codes do nothing
  };
  for (const auto& c : cases) {
    if (c.vertical)
      helper.OnVScroll(c.code, c.track);
    else
      helper.OnHScroll(c.code, c.track);
    EXPECT_EQ(c.vertical ? helper.PositionY() : helper.PositionX(), c.position) << c.code;
  }
  ASSERT_FALSE(window.scrolls.empty());
  EXPECT_EQ(window.scrolls[0], std::make_pair(-120, 0));  // pixels: 60 units of 2
  EXPECT_EQ(window.bars[1].position, 0);
}

TEST(LScrollHelper, WheelNotchesBecomeLineSteps) {
  // Each row starts at 100. The results fit a third of the system's line count per notch, rounded
  // down but at least 1: 10 lines give 3 steps. A count of -1 moves a whole page of 100.
  const struct {
    int lines, delta, position;
  } cases[] = {
      {3, -120, 101}, {3, -240, 102}, {10, -120, 103},
      {10, 120, 97},  {0, -120, 101}, {-1, -120, 200},
  };
  for (const auto& c : cases) {
    FakeWindow window;
    window.lines = c.lines;
    LScrollHelper helper;
    helper.Attach(&window);
    helper.SetDisplaySize(100, 1000);
    helper.SetScrollPosition(0, 100);
    EXPECT_TRUE(helper.OnMouseWheel(0, c.delta));
    EXPECT_EQ(helper.PositionY(), c.position) << c.lines << " lines, delta " << c.delta;
  }
  FakeWindow fits;
  LScrollHelper helper;
  helper.Attach(&fits);
  helper.SetDisplaySize(10, 10);
  // False tells that nothing was scrolled, here because the content fits.
  EXPECT_FALSE(helper.OnMouseWheel(0, -120));
  helper.Detach();
  EXPECT_FALSE(helper.OnMouseWheel(0, -120));
}

}  // namespace
