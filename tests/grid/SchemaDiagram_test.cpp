// The schema diagram without a window: header heights and rectangles with
// fake metrics, the palette, the profile colour ramp, zoom steps, the hover
// threshold, boxes found by JSON Pointer, copying and profile marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "grid/engine/GridColors.h"
#include "grid/schema/LJSONSchemaDiagramModel.h"
#include "grid/schema/SchemaDiagramRules.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

// 8 pixels a character, 16 a line; records what is drawn.
class RecordingCanvas : public LSchemaDiagramCanvas {
public:
  struct Text {
    std::u16string text;
    LGridRect rect;
    std::uint32_t color;
    int order = 0;  // the place of the call among all painting calls
  };
  void MeasureText(std::u16string_view text, LDiagramFont, int, int& width, int& height) override {
    width = static_cast<int>(text.size()) * 8;
    height = 16;
  }
  bool CanDraw() const override { return true; }
  void FillRect(const LGridRect& rect, std::uint32_t color) override {
    fills.push_back({rect, color, ++calls});
  }
  void FillRoundRect(const LGridRect& rect, std::uint32_t color, int) override {
    fills.push_back({rect, color, ++calls});
  }
  void FrameRoundRect(const LGridRect& rect, std::uint32_t color, int penWidth, int) override {
    frames.push_back({rect, color, penWidth});
  }
  void DrawText(std::u16string_view text, const LGridRect& rect, LDiagramFont, std::uint32_t color,
                const LDiagramTextFlags&) override {
    texts.push_back({std::u16string(text), rect, color, ++calls});
  }
  bool Drew(std::u16string_view text) const {
    for (const Text& t : texts)
      if (t.text == text) return true;
    return false;
  }
  struct Fill {
    LGridRect rect;
    std::uint32_t color;
    int order = 0;
  };
  struct Frame {
    LGridRect rect;
    std::uint32_t color;
    int penWidth;
  };
  std::vector<Fill> fills;
  std::vector<Frame> frames;
  std::vector<Text> texts;
  int calls = 0;
};

struct Diagram : LSchemaDiagramEvents {
  Diagram() : grid(&model) {
    model.Attach(&grid, this);
    grid.SetClientSize(1600, 1200);
  }
  ~Diagram() { model.Attach(nullptr, nullptr); }
  void OnDiagramSelectionChanged(const std::u16string& p, bool have) override {
    pointer = have ? p : u"(none)";
  }
  void OnDiagramContextMenu(int, int) override {}
  void OnDiagramFocus() override {}
  void OnDiagramModifiedChanged(bool, bool) override {}

  LJSONSchemaGridBox* Root() const { return grid.SchemaRoot(); }
  LJSONSchemaGridBox* Box(std::u16string_view path) {
    return static_cast<LJSONSchemaGridBox*>(model.FindBoxByPath(path, grid.GetRoot()));
  }
  void Paint(RecordingCanvas& canvas) {
    grid.Relayout();
    grid.PaintDiagram(canvas);
  }

  LJSONSchemaDiagramModel model;
  LJSONSchemaGridBase grid;
  std::u16string pointer;
};

constexpr int R = 20;  // the grid's row height at 100 %
constexpr int U = 320;
constexpr int e = R + 1;
constexpr int k = R + 1;
constexpr int m = R;

TEST(SchemaDiagramBoxes, HeaderHeightsFollowGroupKindTypeGridAndKeywords) {
  struct Case {
    const char16_t* schema;
    const char16_t* path;
    bool expand;
    int height;
  } cases[] = {
      // A schema: its name row, the two type rows and a row per keyword.
      {u"{\"type\":\"object\"}", u"/", false, R + 2 * e},
      {u"{\"minLength\":1,\"title\":\"t\"}", u"/", false, R + 2 * e + 2 * k},
      // A container group: two rows collapsed, one open with members.
      {u"{\"properties\":{\"a\":{}}}", u"/properties", false, 2 * R},
      {u"{\"properties\":{\"a\":{}}}", u"/properties", true, R},
      {u"{\"enum\":[1,2]}", u"/enum", false, 2 * R},
      // An item of an array-valued group and a literal member.
      {u"{\"enum\":[1,2]}", u"/enum/1", false, R},
      // Any other group: two rows and, at a schema position, the type grid.
      {u"{\"not\":{}}", u"/not", false, 2 * R + 2 * e},
      {u"{\"not\":{\"maxLength\":3}}", u"/not", false, 2 * R + 2 * e + k},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.schema, c.schema + std::char_traits<char16_t>::length(c.schema)));
    Diagram d;
    ASSERT_TRUE(d.model.SetText(c.schema));
    LJSONSchemaGridBox* box = d.Box(c.path);
    ASSERT_NE(box, nullptr);
    box->collapsed = !c.expand;
    EXPECT_EQ(box->MeasureSchemaHeight(R), c.height);
  }
}

TEST(SchemaDiagramBoxes, ContainerAndColumnRectanglesFromTheLayoutPass) {
  Diagram d;
  ASSERT_TRUE(d.model.SetText(u"{\"properties\":{\"a\":{},\"b\":{}},\"allOf\":[]}"));
  LJSONSchemaGridBox* properties = d.Box(u"/properties");
  LJSONSchemaGridBox* allOf = d.Box(u"/allOf");
  ASSERT_TRUE(properties && allOf);
  d.grid.Relayout();
  // Collapsed: one column unit wide, header high.
  const int H = 2 * R;
  EXPECT_EQ(properties->boxRect.right - properties->boxRect.left, U);
  EXPECT_EQ(properties->boxRect.bottom - properties->boxRect.top, H);
  // Open without members: as wide, twice the header high.
  allOf->collapsed = false;
  d.grid.Relayout();
  EXPECT_EQ(allOf->boxRect.right - allOf->boxRect.left, U);
  EXPECT_EQ(allOf->boxRect.bottom - allOf->boxRect.top, 2 * H);

  // Open with members: the members stand inside the frame under the header.
  properties->collapsed = false;
  d.grid.Relayout();
  LJSONSchemaGridBox* a = d.Box(u"/properties/a");
  LJSONSchemaGridBox* b = d.Box(u"/properties/b");
  const int openH = R;
  EXPECT_EQ(a->boxRect.left - properties->boxRect.left, m);
  EXPECT_EQ(a->boxRect.top - properties->boxRect.top, openH + m);
  // Siblings are 2m/3 apart.
  EXPECT_EQ(b->boxRect.top - a->boxRect.bottom, 2 * m / 3);
  const int membersHeight = b->boxRect.bottom - a->boxRect.top;
  EXPECT_EQ(properties->boxRect.bottom - properties->boxRect.top,
            std::max(membersHeight, openH) + 2 * m + openH);
  EXPECT_EQ(properties->boxRect.right - properties->boxRect.left, U + 2 * m);

  // The root schema, laid out at (R, R), is a column: its header one unit
  // wide less a margin, its groups to the right of it.
  LJSONSchemaGridBox* root = d.Root();
  EXPECT_EQ(root->headerRect.left, R + m / 2);
  EXPECT_EQ(root->headerRect.right, R + U - m / 2);
  EXPECT_EQ(root->headerRect.top, R + m);
  EXPECT_EQ(properties->boxRect.left, R + U);
  EXPECT_EQ(properties->boxRect.top, R + m);
  // A paint stores the same rectangles.
  const LGridRect laidOut = properties->boxRect;
  RecordingCanvas canvas;
  d.grid.PaintDiagram(canvas);
  EXPECT_EQ(properties->boxRect.left, laidOut.left);
  EXPECT_EQ(properties->boxRect.top, laidOut.top);
  EXPECT_EQ(properties->boxRect.bottom, laidOut.bottom);
}

TEST(SchemaDiagramBoxes, EnumItemsStandOnePixelApart) {
  Diagram d;
  ASSERT_TRUE(d.model.SetText(u"{\"enum\":[\"x\",\"y\"]}"));
  d.Box(u"/enum")->collapsed = false;
  d.grid.Relayout();
  EXPECT_EQ(d.Box(u"/enum/1")->boxRect.top - d.Box(u"/enum/0")->boxRect.bottom, 1);
}

TEST(SchemaDiagramRules, PaletteMapsDesignColoursOnly) {
  const struct {
    std::uint32_t in, out;
  } cases[] = {
      {DiagramRGB(0, 0, 0), DiagramRGB(23, 32, 51)},
      {DiagramRGB(190, 250, 190), DiagramRGB(218, 233, 246)},
      {DiagramRGB(240, 240, 240), DiagramRGB(255, 255, 255)},
      {DiagramRGB(220, 238, 255), DiagramRGB(234, 243, 251)},
      {DiagramRGB(1, 2, 3), DiagramRGB(1, 2, 3)},
      {DiagramRGB(23, 32, 51), DiagramRGB(23, 32, 51)},
  };
  for (const auto& c : cases) EXPECT_EQ(MapDiagramColor(c.in), c.out) << c.in;
}

TEST(SchemaDiagramRules, ProfileRampIsGreyBlueThenRed) {
  const struct {
    std::uint64_t figure, largest;
    std::uint32_t color;
  } cases[] = {
      {0, 1000, DiagramRGB(220, 220, 220)},    {1, 1000, DiagramRGB(220, 220, 230)},
      {100, 1000, DiagramRGB(180, 180, 230)},   // a tenth: the deepest blue
      {101, 1000, DiagramRGB(230, 220, 220)},   // above it: the palest red
      {1000, 1000, DiagramRGB(230, 180, 180)},  // the largest: the deepest red
      {50, 0, DiagramRGB(200, 200, 230)},       // no largest figure: a tenth is 100
      {5, 5, DiagramRGB(230, 210, 210)},        // a tenth of 5 is 0: red at once
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProfileFigureColor(c.figure, c.largest), c.color) << c.figure << "/" << c.largest;
}

TEST(SchemaDiagramRules, ZoomStepsAndTheirLimits) {
  const struct {
    int from;
    bool in;
    int to;
  } cases[] = {{19, true, 20},  {20, true, 30},  {495, true, 500}, {500, true, 500},
               {8, true, 9},    {20, false, 19}, {30, false, 20},  {8, false, 8},
               {15, false, 14}, {100, false, 90}};
  for (const auto& c : cases)
    EXPECT_EQ(NextDiagramZoom(c.from, c.in), c.to) << c.from << (c.in ? " in" : " out");
}

TEST(SchemaDiagramRules, RequiredByFlagOrByTheSchemasRequiredGroup) {
  // The view reads "required" into the properties' flags.
  Diagram d;
  ASSERT_TRUE(d.model.SetText(u"{\"properties\":{\"a\":{},\"b\":{}},\"required\":[\"a\"]}"));
  EXPECT_TRUE(IsRequiredProperty(d.Box(u"/properties/a")->GetSchemaNode()));
  EXPECT_FALSE(IsRequiredProperty(d.Box(u"/properties/b")->GetSchemaNode()));
  EXPECT_FALSE(IsRequiredProperty(nullptr));
  // A "required" group (the validator's form of the tree) names them too.
  LJSONSchemaNode schema(kSchemaGroupNone, kSchemaTypeAny, 0);
  auto* properties = new LJSONSchemaNode(kSchemaGroupProperties, kSchemaTypeAny, 0);
  auto* c = new LJSONSchemaNode(kSchemaGroupNone, kSchemaTypeAny, 0);
  c->SetName(u"c");
  properties->AddChild(c);
  schema.AddChild(properties);
  auto* required = new LJSONSchemaNode(kSchemaGroupRequired, kSchemaTypeAny, 0);
  auto* name = new LJSONSchemaNode(kSchemaGroupNone, kSchemaTypeAny, 0);
  name->SetValueText(u"c");
  required->AddChild(name);
  EXPECT_FALSE(IsRequiredProperty(c));
  schema.AddChild(required);
  EXPECT_TRUE(IsRequiredProperty(c));
}

TEST(SchemaDiagramPaint, RequiredBadgeCountsSelectionFrameAndBlackShownAsInk) {
  Diagram d;
  ASSERT_TRUE(
      d.model.SetText(u"{\"properties\":{\"a\":{},\"b\":{},\"c\":{}},\"required\":[\"b\"]}"));
  d.Box(u"/properties")->collapsed = false;
  GridColors().selection = 0;
  d.grid.SelectBox(d.Box(u"/properties/a"));
  RecordingCanvas canvas;
  d.Paint(canvas);
  EXPECT_TRUE(canvas.Drew(u"required"));
  EXPECT_TRUE(canvas.Drew(u"properties"));
  EXPECT_TRUE(canvas.Drew(u"3"));  // the member count in the group's header
  bool framed = false;
  for (const auto& f : canvas.frames)
    if (f.penWidth == 2 && f.color == DiagramRGB(23, 32, 51)) framed = true;
  EXPECT_TRUE(framed);
}

TEST(SchemaDiagramPaint, EmptyDiagramPaintsNothing) {
  Diagram d;
  ASSERT_TRUE(d.model.SetText(u"{\"title\":\"no groups\"}"));
  ASSERT_NE(d.Root(), nullptr);
  RecordingCanvas canvas;
  d.Paint(canvas);
  EXPECT_TRUE(canvas.fills.empty() && canvas.texts.empty());
  // JSON that gives no schema tree: an empty diagram, yet accepted.
  EXPECT_TRUE(d.model.SetText(u"[1, 2]"));
  EXPECT_FALSE(d.model.SetText(u"{\"a\":"));
}

TEST(SchemaDiagramHover, SixteenCharactersShowFifteenDoNot) {
  Diagram d;
  ASSERT_TRUE(
      d.model.SetText(u"{\"description\":\"1234567890123456\",\"title\":\"123456789012345\","
                      u"\"properties\":{\"a\":{}}}"));
  RecordingCanvas canvas;
  d.Paint(canvas);
  const LGridRect keys = d.Root()->keywordRect;
  ASSERT_GT(keys.bottom, keys.top);
  const int valueX = keys.left + 3 * (keys.right - keys.left) / 4;
  // Row 0 is "description" (keys in ascending order), row 1 "title".
  LSchemaHoverAnswer first = d.grid.OnDiagramHover(valueX, keys.top + k / 2);
  EXPECT_EQ(first.action, LSchemaHoverAnswer::Show);
  EXPECT_EQ(first.text, u"1234567890123456");
  // Moving within the same text keeps the popup.
  EXPECT_EQ(d.grid.OnDiagramHover(valueX + 2, keys.top + k / 2 + 1).action,
            LSchemaHoverAnswer::Keep);
  EXPECT_EQ(d.grid.OnDiagramHover(valueX, keys.top + k + k / 2).action, LSchemaHoverAnswer::Hide);
  // The keyword's own name is short: no popup either.
  EXPECT_EQ(d.grid.OnDiagramHover(keys.left + 2, keys.top + k / 2).action,
            LSchemaHoverAnswer::Hide);
  EXPECT_EQ(d.grid.OnDiagramHover(-50, -50).action, LSchemaHoverAnswer::Hide);
}

TEST(SchemaDiagramPointers, SelectBoxByPathFollowsKeywordsAndMembers) {
  Diagram d;
  ASSERT_TRUE(
      d.model.SetText(u"{\"properties\":{\"a\":{\"type\":\"string\",\"minLength\":1},"
                      u"\"x/y~z\":{}},\"required\":[\"a\"],\"oneOf\":[{},{}]}"));
  LGridBox* a = d.Box(u"/properties/a");
  ASSERT_NE(a, nullptr);
  const struct {
    const char16_t* pointer;
    LGridBox* box;
  } cases[] = {
      {u"/properties/a/type", a},
      {u"/properties/a/minLength", a},
      {u"/properties/a", a},
      {u"/required", d.Root()},
      {u"/required/0", nullptr},  // the index goes to the object-valued schema
      {u"/properties/nope", nullptr},
      {u"/oneOf/2", nullptr},
      {u"/oneOf/1", d.Root()->children.back()->children[1]},
      {u"/properties/x~1y~0z", d.Box(u"/properties")->children[1]},
      {u"#/properties/a", a},
      {u"/", d.Root()},
      {u"no-slash", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pointer, c.pointer + std::char_traits<char16_t>::length(c.pointer)));
    EXPECT_EQ(d.model.FindBoxByPath(c.pointer, d.grid.GetRoot()), c.box);
  }
  // Selecting tells the pointer; the ancestors open to show the box.
  EXPECT_TRUE(d.model.SelectBoxByPath(u"/properties/a/type"));
  EXPECT_EQ(d.pointer, u"/properties/a");
  EXPECT_FALSE(a->parent->collapsed);
  EXPECT_FALSE(d.model.SelectBoxByPath(u"/required/0"));
  EXPECT_EQ(d.pointer, u"/properties/a");  // the selection stays
  // Tokens escape "~" first, then "/"; items give their index.
  d.model.SelectBoxByPath(u"/properties/x~1y~0z");
  EXPECT_EQ(d.pointer, u"/properties/x~1y~0z");
  d.model.SelectBoxByPath(u"/oneOf/1");
  EXPECT_EQ(d.pointer, u"/oneOf/1");
  EXPECT_EQ(static_cast<LJSONSchemaGridBox*>(d.Box(u"/oneOf/1"))->SchemaPathStep(), u"oneOf[1]");
  d.grid.SelectBox(d.Root());
  EXPECT_EQ(d.pointer, u"/");
}

TEST(SchemaDiagramCopy, TwoSiblingsAreCopiedWithACommaBetween) {
  Diagram d;
  const std::u16string text =
      u"{\"properties\":{\"a\":{\"type\":\"string\"},\"b\":{\"maximum\":3}}}";
  ASSERT_TRUE(d.model.SetText(text));
  std::u16string one;
  std::u16string other;
  d.grid.SelectBox(d.Box(u"/properties/a"));
  d.model.CopySelectionAsJSON(one);
  d.grid.SelectBox(d.Box(u"/properties/b"));
  d.model.CopySelectionAsJSON(other);
  EXPECT_NE(one.find(u"\"a\""), std::u16string::npos);
  EXPECT_NE(one.find(u"\"string\""), std::u16string::npos);
  EXPECT_NE(other.find(u"\"maximum\""), std::u16string::npos);
  d.grid.AddToSelection(d.Box(u"/properties/a"));
  std::u16string both;
  d.model.CopySelectionAsJSON(both);
  EXPECT_EQ(both, one + u",\n" + other);
  // Nothing selected leaves the text alone.
  d.grid.ClearSelection();
  std::u16string untouched = u"keep";
  d.model.CopySelectionAsJSON(untouched);
  EXPECT_EQ(untouched, u"keep");
  // The text comes back as it was given, whatever was opened or selected.
  d.model.SetAllExpanded(true);
  std::u16string back;
  d.model.GetText(back);
  EXPECT_EQ(back, text);
}

TEST(SchemaDiagramFolding, BoxesBelowTheRootStartClosedAndFoldAllClosesTheRoot) {
  Diagram d;
  ASSERT_TRUE(d.model.SetText(u"{\"properties\":{\"a\":{\"properties\":{\"b\":{}}}}}"));
  EXPECT_FALSE(d.Root()->collapsed);
  EXPECT_TRUE(d.Box(u"/properties")->collapsed);
  EXPECT_TRUE(d.Box(u"/properties/a")->collapsed);
  d.model.SetAllExpanded(true);
  EXPECT_FALSE(d.Box(u"/properties/a/properties")->collapsed);
  d.model.SetAllExpanded(false);
  EXPECT_TRUE(d.Root()->collapsed);
}

TEST(SchemaDiagramInput, ArrowClickTogglesKeysMoveAndExpand) {
  Diagram d;
  ASSERT_TRUE(d.model.SetText(u"{\"properties\":{\"a\":{},\"b\":{}},\"not\":{}}"));
  RecordingCanvas canvas;
  d.Paint(canvas);
  LJSONSchemaGridBox* properties = d.Box(u"/properties");
  const LGridRect arrow = properties->arrowRect;
  ASSERT_GT(arrow.right, arrow.left);
  d.grid.SelectBox(d.Root());
  EXPECT_TRUE(d.grid.OnDiagramClick((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2,
                                    false, false));
  EXPECT_FALSE(properties->collapsed);
  EXPECT_TRUE(d.grid.IsSelected(d.Root()));  // the arrow does not select
  // A click on the header selects.
  d.grid.PaintDiagram(canvas);
  const LGridRect header = properties->headerRect;
  d.grid.OnDiagramClick(header.left + 4, header.top + 4, false, false);
  EXPECT_TRUE(d.grid.IsSelected(properties));

  using G = LJSONSchemaGridBase;
  EXPECT_TRUE(d.grid.OnDiagramKeyUp(G::kKeyDown, false));
  EXPECT_EQ(d.pointer, u"/properties/a");
  EXPECT_TRUE(d.grid.OnDiagramKeyUp(G::kKeyDown, false));
  EXPECT_EQ(d.pointer, u"/properties/b");
  EXPECT_TRUE(d.grid.OnDiagramKeyUp(G::kKeyDown, false));  // on to the ancestor's sibling
  EXPECT_EQ(d.pointer, u"/not");
  EXPECT_FALSE(d.grid.OnDiagramKeyUp(G::kKeyDown, false));  // the end of the tree
  EXPECT_TRUE(d.grid.OnDiagramKeyUp(G::kKeyUp, false));
  EXPECT_EQ(d.pointer, u"/properties/b");
  EXPECT_TRUE(d.grid.OnDiagramKeyUp(G::kKeyLeft, false));
  EXPECT_EQ(d.pointer, u"/properties");
  EXPECT_TRUE(d.grid.OnDiagramKeyUp(G::kKeySubtract, false));
  EXPECT_TRUE(properties->collapsed);
  EXPECT_TRUE(d.grid.OnDiagramKeyUp(G::kKeyEnter, false));
  EXPECT_FALSE(properties->collapsed);
  EXPECT_FALSE(d.grid.OnDiagramKeyUp('.', false));
}

TEST(SchemaDiagramProfile, MarksCountVisitsAndBoxesPaintTheirFigures) {
  Diagram d;
  ASSERT_TRUE(d.model.SetText(u"{\"properties\":{\"a\":{},\"b\":{}},\"enum\":[1]}"));
  d.model.BeginProfileMarks(kProfileHits);
  EXPECT_EQ(d.model.MarkSchemaLocation(u"/properties/a", 4), d.Box(u"/properties/a"));
  d.model.MarkSchemaLocation(u"/properties/a", 6);
  d.model.MarkSchemaLocation(u"/enum/0", 1);
  EXPECT_EQ(d.model.MarkSchemaLocation(u"/properties/zz", 1), nullptr);
  const LJSONSchemaNode* a = d.Box(u"/properties/a")->GetSchemaNode();
  EXPECT_EQ(a->GetHitCount(), 2);
  EXPECT_EQ(a->GetTotalTime(), 10);
  RecordingCanvas canvas;
  d.Paint(canvas);
  // The collapsed group shows the largest figure of its members.
  EXPECT_TRUE(canvas.Drew(u"2 hit(s)"));
  EXPECT_EQ(d.model.largestProfileFigure, 2u);
  d.model.profileMode = kProfileMillisecondsPerHit;
  d.model.SetAllExpanded(true);
  RecordingCanvas perHit;
  d.Paint(perHit);
  EXPECT_TRUE(perHit.Drew(u"5 ms/hit"));
  // The enum group shows its item's figure; the item itself shows none.
  int enumFigures = 0;
  for (const auto& t : perHit.texts) enumFigures += t.text == u"1 ms/hit";
  EXPECT_EQ(enumFigures, 1);
  d.model.BeginProfileMarks(kProfileHits);
  EXPECT_EQ(a->GetHitCount(), 0);
  EXPECT_EQ(d.model.largestProfileFigure, 0u);
}

// A figure stays readable: no fill painted after it (its box's header, a
// neighbour, a member) covers any of its text, collapsed or expanded.
TEST(SchemaDiagramProfile, NothingPaintsOverAFigure) {
  Diagram d;
  ASSERT_TRUE(d.model.SetText(
      u"{\"type\":\"object\",\"properties\":{\"a\":{\"type\":\"string\",\"minLength\":1},"
      u"\"b\":{\"items\":[{},{}]},\"c\":{}},\"required\":[\"a\"],\"oneOf\":[{},{}]}"));
  d.model.BeginProfileMarks(kProfileHits);
  for (const char16_t* pointer : {u"/", u"/properties/a", u"/properties/b", u"/oneOf/0"})
    d.model.MarkSchemaLocation(pointer, 1);
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "expanded" : "collapsed");
    d.model.SetAllExpanded(expanded);
    RecordingCanvas canvas;
    d.Paint(canvas);
    int figures = 0;
    for (const auto& text : canvas.texts) {
      if (!text.text.ends_with(u" hit(s)")) continue;
      ++figures;
      // The fake canvas measures 8 pixels a character and 16 a line.
      const LGridRect drawn{text.rect.left, text.rect.top,
                            text.rect.left + 8 * static_cast<int>(text.text.size()),
                            text.rect.top + 16};
      for (const auto& fill : canvas.fills) {
        if (fill.order < text.order) continue;
        const bool overlaps = fill.rect.left < drawn.right && drawn.left < fill.rect.right &&
                              fill.rect.top < drawn.bottom && drawn.top < fill.rect.bottom;
        EXPECT_FALSE(overlaps) << Utf16ToUtf8(text.text) << " at " << drawn.left << "," << drawn.top
                               << " under a fill at " << fill.rect.left << "," << fill.rect.top
                               << "-" << fill.rect.right << "," << fill.rect.bottom;
      }
    }
    EXPECT_GE(figures, expanded ? 6 : 1);
  }
}

TEST(SchemaDiagramZoom, ZoomScalesRowsAndKeepsTheFirstBoxInView) {
  Diagram d;
  ASSERT_TRUE(d.model.SetText(u"{\"properties\":{\"a\":{}}}"));
  d.grid.Zoom(true);
  EXPECT_EQ(d.grid.ZoomPercent(), 110);
  EXPECT_GT(d.grid.RowHeight(), R);
  EXPECT_EQ(d.grid.ColumnUnit(), 16 * d.grid.RowHeight());
  for (int i = 0; i < 60; ++i) d.grid.Zoom(false);
  EXPECT_EQ(d.grid.ZoomPercent(), kDiagramZoomMinimum);
  EXPECT_GE(d.grid.RowHeight(), 1);
}

}  // namespace
