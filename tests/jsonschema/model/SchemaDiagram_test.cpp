/*
 * Draws small JSON schemas as SVG and checks the layout numbers, the markup and the escaping of
 * the result. The drawing tests load a schema text, take its top schema and pass it to Draw, which
 * runs the layout and keeps the SVG, the height and the right edge. GroupOf then cuts out the part
 * that belongs to one schema location, so that a match elsewhere in the drawing cannot satisfy a
 * check. Expected coordinates are literals that follow from box sizes, margins and header heights
 * added up along the nesting.
 */
#include "jsonschema/model/SchemaDiagram.h"

#include <gtest/gtest.h>

#include <string>

#include "SchemaTestHelpers.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

struct Drawn {
  std::string svg;
  int32_t height = 0;
  int32_t rightMost = 0;
};

Drawn Draw(const LJSONSchemaNode* node, bool measureOnly = false) {
  Drawn drawn;
  LMemChunkBuffer body;
  // The layout reports its extent in two ways: the height is returned and the right edge goes out
  // through the reference. The body can be read only after this call, because the layout writes
  // the SVG into it.
  drawn.height = LayoutSchemaDiagram(node, body, 0, 0, measureOnly, drawn.rightMost);
  std::u16string text;
  body.ToString(text, true);
  drawn.svg = Utf16ToUtf8(text);
  return drawn;
}

// The schema must have a properties group, because the group pointer is used without a check. The
// search position starts at 0 on each call, so lookups do not depend on one another.
LJSONSchemaNode* Property(LJSONSchemaNode* schema, std::u16string_view name) {
  size_t position = 0;
  return schema->GetPropertiesGroup()->FindChildByName(name, position);
}

// The SVG text of the node group with this id, up to the next group.
std::string GroupOf(const std::string& svg, const std::string& id) {
  // The closing quote and bracket belong to the search text, so an id does not match a longer id
  // that begins with it.
  const size_t start = svg.find("<g id=\"" + id + "\">");
  if (start == std::string::npos) return {};
  // Starting one character later skips the group's own tag. Groups without an id, such as the
  // clip-path and code groups, do not match and stay in the result, while the group of a nested
  // schema ends it.
  const size_t next = svg.find("<g id=", start + 1);
  return svg.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

std::string IdOf(std::u16string_view location) {
  return Utf16ToUtf8(MakeDiagramNodeId(location));
}

TEST(SchemaDiagram, LeafSchemaBoxGeometry) {
  auto root = LoadTestSchema(u"{}");
  const LJSONSchemaNode* top = TopSchema(root);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->ComputeDocWeight(kDiagramTextWidth, kDiagramLineHeight), 60);
  LDiagramBoxGeometry g;
  // The column starts at 0, 0 and is given a height of 60, the weight computed above. The outer
  // box takes the full column width, 0 to 320, and the node box stands 10 in from the left and
  // right but keeps the full height.
  top->ComputeDiagramBoxGeometry(0, 0, kDiagramColumnWidth, 20, 60, 0, 0, g);
  EXPECT_EQ((std::vector<int32_t>{g.outer.left, g.outer.top, g.outer.right, g.outer.bottom}),
            (std::vector<int32_t>{0, 0, 320, 60}));
  EXPECT_EQ((std::vector<int32_t>{g.node.left, g.node.top, g.node.right, g.node.bottom}),
            (std::vector<int32_t>{10, 0, 310, 60}));

  const Drawn drawn = Draw(top);
  EXPECT_EQ(drawn.height, 60);
  // With no groups beside it, the drawing ends at the outer box's right edge, not at the node
  // box's edge of 310.
  EXPECT_EQ(drawn.rightMost, 320);
  // The root's location is empty: its group has no id.
  EXPECT_EQ(drawn.svg.rfind("<g>\n", 0), 0u) << drawn.svg;
  EXPECT_NE(drawn.svg.find(">{ }</text>"), std::string::npos);
  // A schema position shows the type grid; without "type" no cell is marked.
  for (const char* type : {"object", "array", "string", "integer", "number", "boolean", "null"})
    EXPECT_NE(drawn.svg.find(std::string(">") + type + "</text>"), std::string::npos) << type;
  EXPECT_EQ(drawn.svg.find("rgb(31, 93, 155)"), std::string::npos);
}

TEST(SchemaDiagram, GroupsStandRightOfTheirSchemaAndStackTheirMembers) {
  auto root =
      LoadTestSchema(uR"({"type": "object", "properties": {"a": {"type": "string"}, "b": {}}})");
  const LJSONSchemaNode* top = TopSchema(root);
  const Drawn drawn = Draw(top);

  // The group starts to the right of the schema's node box, one margin down.
  const std::string group = GroupOf(drawn.svg, IdOf(u"/properties"));
  ASSERT_FALSE(group.empty()) << drawn.svg;
  // The x of 320 is the right edge of the schema's own column. The width is one column plus a
  // margin on both sides, 320 + 2 * 8. The height is two members with their gap, 60 + 13 + 60 =
  // 133, plus a header of 20 and margins of 2 * 8, which gives 169.
  const std::string container =
      "<rect x=\"320\" y=\"8\" width=\"336\" height=\"169\" style=\"fill:rgb(238, 244, 250)\" />";
  EXPECT_NE(drawn.svg.find(container), std::string::npos) << drawn.svg;
  // Its header counts the members.
  EXPECT_NE(group.find(">properties</text>"), std::string::npos);
  EXPECT_NE(group.find("text-anchor: end;\">2</text>"), std::string::npos);

  // Members start one margin inside the group, below its header, and are 13
  // apart: a (60 high) at y 36, b at 36 + 60 + 13. Their headings are filled
  // 14 pixels inside their node boxes, which keep half the leaf margin.
  EXPECT_NE(GroupOf(drawn.svg, IdOf(u"/properties/a"))
                .find("<rect x=\"352\" y=\"36\" width=\"272\" height=\"20\""),
            std::string::npos)
      << drawn.svg;
  EXPECT_NE(GroupOf(drawn.svg, IdOf(u"/properties/b"))
                .find("<rect x=\"352\" y=\"109\" width=\"272\" height=\"20\""),
            std::string::npos)
      << drawn.svg;
  // The string cell of a is marked, and only that one.
  const std::string a = GroupOf(drawn.svg, IdOf(u"/properties/a"));
  EXPECT_NE(a.find("style=\"fill:rgb(31, 93, 155)\""), std::string::npos);
  EXPECT_NE(
      a.find("fill: rgb(255, 255, 255);font-family:system-ui,-apple-system,BlinkMacSystemFont,"
             "'Segoe UI',sans-serif;font-size: 10px;text-anchor: middle;\">string</text>"),
      std::string::npos);

  // One margin above and one below the container: 169 + 16 = 185, well over the schema's own 60.
  EXPECT_EQ(drawn.height, 169 + 2 * 8);
  // The container ends at 320 + 336 = 656, and one more margin makes 664.
  EXPECT_EQ(drawn.rightMost, 320 + 336 + 8);
  // Measuring gives the same extent and writes nothing.
  const Drawn measured = Draw(top, true);
  // Callers can measure first and draw later only if both passes agree, so the extent is compared
  // with the drawn one and not with literals.
  EXPECT_EQ(measured.height, drawn.height);
  EXPECT_EQ(measured.rightMost, drawn.rightMost);
  EXPECT_TRUE(measured.svg.empty());
}

TEST(SchemaDiagram, EnumMembersStackOnePixelApart) {
  auto root = LoadTestSchema(uR"({"enum": [1, "two"]})");
  const LJSONSchemaNode* enumGroup = TopSchema(root)->GetEnumGroup();
  ASSERT_TRUE(enumGroup);
  // The members (20 + 1 + 20), margins 2 * 8, and the header height again.
  EXPECT_EQ(Draw(enumGroup, true).height, 41 + 16 + 20);
  // Drawing now starts at the top schema, so the enum group is reached as a child. The number
  // appears as written, and the string appears without its JSON quotes.
  const Drawn drawn = Draw(TopSchema(root));
  EXPECT_NE(drawn.svg.find(">1</text>"), std::string::npos);
  EXPECT_NE(drawn.svg.find(">two</text>"), std::string::npos);
}

TEST(SchemaDiagram, RequiredPropertiesGetBadgeAndUnderline) {
  // The list says "name" while the property is "Name", so this property checks the case-sensitive
  // comparison and "note" the plain absence from the list.
  auto root = LoadTestSchema(
      uR"({"properties": {"id": {}, "note": {}, "Name": {}}, "required": ["id", "name"]})");
  LJSONSchemaNode* top = TopSchema(root);
  EXPECT_TRUE(IsRequiredInDiagram(Property(top, u"id")));
  EXPECT_FALSE(IsRequiredInDiagram(Property(top, u"note")));
  EXPECT_FALSE(IsRequiredInDiagram(Property(top, u"Name")));  // names compare exactly

  const Drawn drawn = Draw(top);
  const std::string id = GroupOf(drawn.svg, IdOf(u"/properties/id"));
  const std::string note = GroupOf(drawn.svg, IdOf(u"/properties/note"));
  EXPECT_NE(id.find(">required</text>"), std::string::npos) << id;
  // This stroke is the underline; it is sought in the group of id alone, because the container and
  // other members have lines of their own.
  EXPECT_NE(id.find("style=\"stroke-width: 2; stroke:rgb(164, 65, 37)\""), std::string::npos);
  // Required names start at the left; others are centred.
  EXPECT_NE(id.find("font-size: 14px;\">id</text>"), std::string::npos) << id;
  EXPECT_EQ(note.find(">required</text>"), std::string::npos);
  EXPECT_NE(note.find("font-size: 14px;text-anchor: middle;\">note</text>"), std::string::npos);
}

TEST(SchemaDiagram, LongNamesAreCutAndKeptWholeInATitle) {
  // At 7 pixels a character, 60 characters need 420 pixels, far more than the 268 available.
  const std::u16string name(60, u'n');
  auto root =
      LoadTestSchema(u"{\"properties\": {\"" + name + u"\": {}, \"short\": {}}, \"required\": []}");
  const Drawn drawn = Draw(TopSchema(root));
  const std::string nodeId = IdOf(u"/properties/" + name);
  const std::string group = GroupOf(drawn.svg, nodeId);
  // The clip id carries the node id, and the same string must appear in the clipPath and in the
  // url that refers to it, or the heading would not be clipped.
  const std::string clip = "diagram-clip-" + nodeId + "-heading";
  // The clip rectangle is the heading rectangle of 352 to 624 taken in by 2 on both sides: it
  // starts at 354 and is 268 wide. The full name goes into the title, so cutting the visible text
  // loses nothing.
  EXPECT_NE(group.find("<defs><clipPath id=\"" + clip +
                       "\"><rect x=\"354\" y=\"36\" width=\"268\" height=\"20\" "
                       "/></clipPath></defs>\n<g clip-path=\"url(#" +
                       clip + ")\">\n<title>" + std::string(60, 'n') + "</title>\n"),
            std::string::npos)
      << group;
  // 268 / 7 = 38 characters: 18, "...", 17.
  EXPECT_NE(
      group.find(">" + std::string(18, 'n') + "..." + std::string(17, 'n') + "</text>\n</g>\n"),
      std::string::npos);
  EXPECT_EQ(GroupOf(drawn.svg, IdOf(u"/properties/short")).find("<title>"), std::string::npos);
}

TEST(SchemaDiagram, PatternLinesUseTheCodeGroupAndHostileTextsAreEscaped) {
  // The property name, the pattern and the description all carry characters that are special in
  // XML, so three different text paths are checked with one drawing.
  auto root = LoadTestSchema(
      uR"({"properties": {"<b>&\"x'": {"type": "string",
      "pattern": "^[a-z]+</text>$", "description": "</script><script>alert(1)</script>"}}})");
  const Drawn drawn = Draw(TopSchema(root));
  EXPECT_NE(drawn.svg.find("<g class=\"diagram-code-text\">\n<text "), std::string::npos);
  EXPECT_NE(drawn.svg.find(">^[a-z]+&lt;/text&gt;$</text>\n</g>\n"), std::string::npos)
      << drawn.svg;
  // Only the one pattern line is code, not the description's lines.
  size_t codeGroups = 0;
  // Counts the occurrences by searching again one character after the last hit.
  for (size_t at = drawn.svg.find("diagram-code-text"); at != std::string::npos;
       at = drawn.svg.find("diagram-code-text", at + 1))
    ++codeGroups;
  EXPECT_EQ(codeGroups, 1u);
  EXPECT_NE(drawn.svg.find(">description</text>"), std::string::npos);
  // Decoded from the JSON escape and then escaped for XML.
  EXPECT_NE(drawn.svg.find(">&lt;b&gt;&amp;&quot;x&apos;</text>"), std::string::npos) << drawn.svg;
  EXPECT_EQ(drawn.svg.find("<script"), std::string::npos);
  EXPECT_EQ(drawn.svg.find("<b>"), std::string::npos);
}

TEST(SchemaDiagram, DisplayTextsDecodeEscapesAndDropControls) {
  // With true the text is treated as JSON string content and its escapes are decoded. With false,
  // as in the last check, a backslash stays as it is.
  EXPECT_EQ(DiagramDisplayText(u"a\\\"b\\u00e9\\n", true), u"a\"b\u00e9\n");
  // The control character is replaced by U+FFFD, so the text keeps its length instead of closing
  // up.
  EXPECT_EQ(DiagramDisplayText(u"\\u0001x", true), u"\uFFFDx");
  EXPECT_EQ(DiagramDisplayText(u"1e\\5", false), u"1e\\5");
}

}  // namespace
