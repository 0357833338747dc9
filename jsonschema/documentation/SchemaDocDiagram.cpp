/*
 * Draws the schema diagram into a buffer and wraps it in an svg element whose size comes from the
 * layout. The layout has to run first, because the opening tag needs the width and height that
 * only it yields. The finished text is converted to UTF-8 in one go, so a single invalid sequence
 * empties the whole result.
 */
#include "jsonschema/documentation/SchemaDocDiagram.h"

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "jsonschema/documentation/SchemaDocModel.h"
#include "jsonschema/model/SchemaDiagram.h"

std::string WriteSchemaDiagramSvg(const LJSONSchemaNode* tree) {
  const LJSONSchemaNode* root = FindDocumentedRoot(tree);
  LMemChunkBuffer drawing;
  int32_t rightMost = 0;
  const int32_t height = LayoutSchemaDiagram(root, drawing, 0, 0, false, rightMost);
  // The width is rightMost plus 10, so 240 gives 250. The viewBox uses the same numbers as the
  // size, which keeps one drawing unit equal to one pixel.
  const std::u16string width = IntToText(rightMost + 10);
  const std::u16string heightText = IntToText(height);

  LMemChunkBuffer output;
  output.AppendString(u"<svg class=\"schema-diagram\" width=\"" + width + u"\" height=\"" +
                      heightText + u"\" viewBox=\"0 0 " + width + u" " + heightText +
                      u"\" preserveAspectRatio=\"xMinYMin meet\"" +
                      u" xmlns=\"http://www.w3.org/2000/svg\" aria-hidden=\"true\"" +
                      u" focusable=\"false\" shape-rendering=\"geometricPrecision\">\n");
  output.AppendString(
      u"<style>.diagram-code-text text{font-family:ui-monospace,SFMono-Regular,Consolas,"
      u"'Liberation Mono',monospace!important}</style>\n");
  output.AppendChunksFrom(drawing, false);
  output.AppendString(u"</svg>");

  std::u16string text;
  output.ToString(text, true);
  bool valid = true;
  std::string utf8 = Utf16ToUtf8(text, &valid);
  return valid ? utf8 : std::string();
}
