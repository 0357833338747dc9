/*
 * Checks the SVG drawing of a schema that the documentation embeds. The frame is compared with
 * sizes taken from a separate run of the layout, so the test follows layout changes without fixed
 * numbers. Further cases pass either the document root or the top schema, and a name that cannot
 * be encoded.
 */
#include "jsonschema/documentation/SchemaDocDiagram.h"

#include <gtest/gtest.h>

#include <string>

#include "../model/SchemaTestHelpers.h"
#include "foundation/LMemChunkBuffer.h"
#include "jsonschema/model/SchemaDiagram.h"

namespace {

TEST(SchemaDocDiagram, FrameIsSizedToTheLayout) {
  auto tree = LoadTestSchema(uR"({"properties": {"a": {"type": "string", "pattern": "^a+$"}}})");
  LMemChunkBuffer scratch;
  int32_t rightMost = 0;
  const int32_t height = LayoutSchemaDiagram(TopSchema(tree), scratch, 0, 0, true, rightMost);
  // The drawing is 10 units wider than the rightmost point of the layout; the height is used
  // unchanged.
  const std::string w = std::to_string(rightMost + 10);
  const std::string h = std::to_string(height);

  const std::string svg = WriteSchemaDiagramSvg(tree.get());
  // rfind with position 0 can match only at the start, so this is a prefix check that does not
  // search the whole text.
  EXPECT_EQ(svg.rfind("<svg class=\"schema-diagram\" width=\"" + w + "\" height=\"" + h +
                          "\" viewBox=\"0 0 " + w + " " + h +
                          "\" preserveAspectRatio=\"xMinYMin meet\" "
                          "xmlns=\"http://www.w3.org/2000/svg\" aria-hidden=\"true\" "
                          "focusable=\"false\" shape-rendering=\"geometricPrecision\">\n"
                          "<style>.diagram-code-text "
                          "text{font-family:ui-monospace,SFMono-Regular,Consolas,'Liberation "
                          "Mono',monospace!important}</style>\n<rect ",
                      0),
            0u)
      << svg.substr(0, 600);
  // The closing tags with the line break between them are 4 + 1 + 6 = 11 characters.
  EXPECT_EQ(svg.substr(svg.size() - 11), "</g>\n</svg>");
  EXPECT_NE(svg.find("<g class=\"diagram-code-text\">"), std::string::npos);
}

TEST(SchemaDocDiagram, DocumentRootAndTopSchemaDrawTheSame) {
  auto tree = LoadTestSchema(uR"({"oneOf": [{"type": "string"}, {"enum": [1, 2]}]})");
  EXPECT_EQ(WriteSchemaDiagramSvg(tree.get()), WriteSchemaDiagramSvg(TopSchema(tree)));
}

TEST(SchemaDocDiagram, NameThatIsNoValidUtf16EmptiesTheDiagram) {
  auto tree = LoadTestSchema(uR"({"properties": {"ok": {}}})");
  EXPECT_FALSE(WriteSchemaDiagramSvg(tree.get()).empty());
  size_t position = 0;
  // A high surrogate with no low one after it has no UTF-8 form. The result is then an empty text,
  // not a diagram with a gap; the check before the renaming shows that the same tree drew
  // normally.
  TopSchema(tree)->GetPropertiesGroup()->FindChildByName(u"ok", position)->SetName(u"bad\xD800");
  EXPECT_EQ(WriteSchemaDiagramSvg(tree.get()), "");
}

}  // namespace
