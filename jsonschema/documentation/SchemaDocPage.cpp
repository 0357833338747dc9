/*
 * Writes the documentation as one HTML page with inline styles and no script, by appending to a
 * single string. GenerateSchemaDocumentation builds the model and the diagram, and
 * WriteDocumentationPage puts the sections together in page order. The children of the root are
 * sorted into sections by kind, and WriteNodeArticle and WriteNestedSchemas call each other to go
 * down the tree. Texts from the model have to pass through EscapeHtmlText or EscapeHtmlAttribute
 * before they are appended, while the diagram and the stylesheet go in as they are.
 */
#include <algorithm>
#include <functional>
#include <string_view>

#include "jsonschema/documentation/SchemaDocDiagram.h"
#include "jsonschema/documentation/SchemaDocText.h"
#include "jsonschema/documentation/SchemaDocumentation.h"

namespace {

using Selection = std::function<bool(const SchemaDocNode&)>;

// Counts all levels below the node, but not the node itself: one child with two children of its
// own gives 3.
size_t CountDescendants(const SchemaDocNode& node) {
  size_t count = 0;
  for (const SchemaDocNode& child : node.children) count += 1 + CountDescendants(child);
  return count;
}

// One record below the root brings no contents list, two do. WriteContents and the "has-toc" class
// both depend on this test, so list and layout agree.
bool HasContents(const SchemaDocNode& root) {
  return CountDescendants(root) > 1;
}

// HTML has no heading below h6, so deeper levels stay at 6.
std::string Level(int level) {
  return std::to_string(std::min(level, 6));
}

void WriteBadges(std::string& out, const SchemaDocNode& node) {
  out += "<span class=\"badges\" aria-label=\"Schema characteristics\">";
  // A boolean schema may have no types either, but it gets its own note, so it isn't called "Any
  // type".
  if (node.types.empty() && node.booleanSchema == 0) out += "<span class=\"badge\">Any type</span>";
  for (const std::string& type : node.types)
    out += "<span class=\"badge badge-type\">" + EscapeHtmlText(type) + "</span>";
  if (node.requirement == 2)
    out += "<span class=\"badge badge-required\">Required</span>";
  else if (node.requirement == 1)
    out += "<span class=\"badge\">Optional</span>";
  out += "</span>";
}

void WriteBooleanSchemaNote(std::string& out, const SchemaDocNode& node) {
  if (node.booleanSchema != 1 && node.booleanSchema != 2) return;
  const bool accepts = node.booleanSchema == 1;
  out += "<p class=\"boolean-schema\"><strong>Boolean schema: ";
  out += accepts ? "true" : "false";
  out += "</strong> - ";
  out += accepts ? "all instance values are accepted at this location."
                 : "no instance value is accepted at this location.";
  out += "</p>\n";
}

void WriteReferences(std::string& out, const SchemaDocNode& node, int level) {
  if (node.references.empty()) return;
  const std::string n = Level(level);
  out += "<section class=\"references\" aria-label=\"References\"><h" + n + ">References</h" + n +
         ">\n<ul class=\"reference-list\">\n";
  for (const SchemaDocReference& reference : node.references) {
    out += "<li><code>" + EscapeHtmlText(reference.keyword) + "</code>: ";
    // The anchor id is made by the same function as the ids of the records, so "#/definitions/a"
    // leads to the article with pointer "/definitions/a". Other targets are shown as text without
    // a link.
    if (!reference.localPointer.empty())
      out += "<a href=\"#" + EscapeHtmlAttribute(MakeAnchorId(reference.localPointer)) +
             "\"><code>" + EscapeHtmlText(reference.target) + "</code></a>";
    else
      out += "<code>" + EscapeHtmlText(reference.target) + "</code>";
    out += "</li>\n";
  }
  out += "</ul></section>\n";
}

void WriteConstraintGroups(std::string& out, const SchemaDocNode& node, int level) {
  static const char* const kCategoryNames[] = {"General constraints", "String constraints",
                                               "Numeric constraints", "Array constraints",
                                               "Object constraints"};
  const std::string n = Level(level);
  // Goes through the categories in the order of ConstraintCategory, which kCategoryNames must
  // follow since it is indexed by the number. A category without constraints gets no heading, and
  // inside a group the order of the model is kept.
  for (int category = kConstraintGeneral; category <= kConstraintObject; ++category) {
    const bool any =
        std::any_of(node.constraints.begin(), node.constraints.end(),
                    [&](const SchemaDocConstraint& c) { return c.category == category; });
    if (!any) continue;
    out += "<section class=\"constraint-group\"><h" + n + ">" + kCategoryNames[category] + "</h" +
           n + ">\n<dl class=\"keyword-list\">\n";
    for (const SchemaDocConstraint& constraint : node.constraints)
      if (constraint.category == category)
        out += "<dt><code>" + EscapeHtmlText(constraint.keyword) + "</code></dt><dd><code>" +
               EscapeHtmlText(constraint.value) + "</code></dd>\n";
    out += "</dl></section>\n";
  }
}

void WriteAdditionalKeywords(std::string& out, const SchemaDocNode& node) {
  if (node.otherKeywords.empty()) return;
  out += "<details class=\"additional-keywords\"><summary>Additional schema keywords (" +
         std::to_string(node.otherKeywords.size()) + ")</summary><dl class=\"keyword-list\">\n";
  for (const SchemaDocKeyword& keyword : node.otherKeywords)
    out += "<dt><code>" + EscapeHtmlText(keyword.keyword) + "</code></dt><dd><code>" +
           EscapeHtmlText(keyword.value) + "</code></dd>\n";
  out += "</dl></details>\n";
}

// Declared ahead because WriteNestedSchemas and WriteNodeArticle call each other.
void WriteNodeArticle(std::string& out, const SchemaDocNode& node, int level, int depth,
                      bool withIds, bool print);

void WriteNestedSchemas(std::string& out, const std::vector<SchemaDocNode>& children, int level,
                        int depth, bool withIds, bool print) {
  if (children.empty()) return;
  out += "<details class=\"nested-schemas\"";
  // On screen only the children of a top-level article start unfolded; in the print copy each list
  // is open, because folded contents wouldn't be printed.
  if (depth == 0 || print) out += " open";
  out += "><summary>Nested schema details (" + std::to_string(children.size()) +
         ")</summary><div class=\"node-children\">\n";
  for (const SchemaDocNode& child : children)
    WriteNodeArticle(out, child, level, depth + 1, withIds, print);
  out += "</div></details>\n";
}

// `level` is the heading level and stops at 6, while `depth` counts the nesting without a limit
// and decides what starts unfolded. With `withIds` false the article carries no id, which the
// second copy of a record needs, since an id may occur only once in a page.
void WriteNodeArticle(std::string& out, const SchemaDocNode& node, int level, int depth,
                      bool withIds, bool print) {
  out += "<article class=\"schema-node schema-node-";
  out += SchemaDocNodeKindName(node.kind);
  out += "\"";
  if (withIds) out += " id=\"" + EscapeHtmlAttribute(node.anchorId) + "\"";
  const std::string n = Level(level);
  out += ">\n<h" + n + " class=\"node-heading\"><span>" +
         EscapeHtmlText(GetSchemaDocHeading(node)) + "</span> ";
  WriteBadges(out, node);
  out += "</h" + n + ">\n";
  if (!node.title.empty() && node.title != node.name)
    out += "<p><strong>Title:</strong> " + EscapeHtmlText(node.title) + "</p>\n";

  WriteBooleanSchemaNote(out, node);
  if (!node.description.empty())
    out += "<p class=\"description\">" + EscapeHtmlText(node.description) + "</p>\n";
  if (!node.pointer.empty())
    out += "<p class=\"schema-path\"><span>JSON Pointer:</span> <code>" +
           EscapeHtmlText(node.pointer) + "</code></p>\n";
  // The parts of an article sit one heading level below it, and nested articles share that level:
  // 3 gives 4, and 6 stays 6.
  const int inner = std::min(level + 1, 6);
  WriteReferences(out, node, inner);
  WriteConstraintGroups(out, node, inner);
  WriteAdditionalKeywords(out, node);
  WriteNestedSchemas(out, node.children, inner, depth, withIds, print);
  out += "</article>\n";
}

// Writes the selected children twice, once for the screen with ids and once for print without ids
// and with all nested lists open. `id`, `heading` and `intro` are appended without escaping, so
// they must be fixed texts of the page. When no child is selected nothing is written and the
// result is false.
bool WriteSchemaSection(std::string& out, const SchemaDocNode& root, std::string_view id,
                        std::string_view heading, const char* intro, const Selection& selected) {
  if (std::none_of(root.children.begin(), root.children.end(), selected)) return false;
  out += "<section id=\"";
  out += id;
  out += "\"><h2>";
  out += heading;
  out += "</h2>\n";
  if (intro) {
    out += "<p>";
    out += intro;
    out += "</p>\n";
  }
  out += "<div class=\"screen-schema-group\">\n";
  for (const SchemaDocNode& child : root.children)
    if (selected(child)) WriteNodeArticle(out, child, 3, 0, true, false);
  out += "</div>\n<div class=\"print-schema-group\">\n";
  for (const SchemaDocNode& child : root.children)
    if (selected(child)) WriteNodeArticle(out, child, 3, 0, false, true);
  out += "</div>\n</section>\n";
  return true;
}

void WriteContentsEntry(std::string& out, const SchemaDocNode& node) {
  out += "<li><a href=\"#" + EscapeHtmlAttribute(node.anchorId) + "\">" +
         EscapeHtmlText(GetSchemaDocHeading(node)) + "</a>";
  if (!node.children.empty()) {
    out += "<ol>";
    for (const SchemaDocNode& child : node.children) WriteContentsEntry(out, child);
    out += "</ol>";
  }
  out += "</li>\n";
}

void WriteContents(std::string& out, const SchemaDocNode& root) {
  if (!HasContents(root)) return;
  out +=
      "<nav class=\"panel toc\" aria-labelledby=\"contents-heading\">"
      "<h2 id=\"contents-heading\">Contents</h2><ol>"
      "<li><a href=\"#root-overview\">Root schema</a></li>";
  for (const SchemaDocNode& child : root.children) WriteContentsEntry(out, child);
  out += "<li><a href=\"#diagram\">Diagram</a></li></ol></nav>\n";
}

// The root gets a section of its own instead of an article. Its title isn't written here because
// the page header shows it, and its children follow in the sections after it.
void WriteRootOverview(std::string& out, const SchemaDocNode& root) {
  out += "<section class=\"panel root-overview\" id=\"root-overview\"><h2>Root schema</h2>";
  WriteBadges(out, root);
  WriteBooleanSchemaNote(out, root);
  if (!root.description.empty())
    out += "<p class=\"description\">" + EscapeHtmlText(root.description) + "</p>";
  WriteReferences(out, root, 3);
  WriteConstraintGroups(out, root, 3);
  WriteAdditionalKeywords(out, root);
  out += "</section>\n";
}

// Collects pointers into the model in document order, a node before its children; they stay valid
// only as long as the model isn't changed. Pattern properties have another kind and are left out.
void CollectProperties(const SchemaDocNode& node, std::vector<const SchemaDocNode*>& list) {
  if (node.kind == kSchemaDocProperty) list.push_back(&node);
  for (const SchemaDocNode& child : node.children) CollectProperties(child, list);
}

void WritePropertyIndex(std::string& out, const SchemaDocNode& root) {
  std::vector<const SchemaDocNode*> properties;
  CollectProperties(root, properties);
  // Compares the UTF-8 bytes, so "Zip" comes before "age". Properties with equal names keep their
  // document order because the sort is stable.
  std::stable_sort(
      properties.begin(), properties.end(),
      [](const SchemaDocNode* a, const SchemaDocNode* b) { return a->name < b->name; });
  if (properties.empty()) return;
  out +=
      "<section class=\"panel property-index\" id=\"property-index\">"
      "<h2>Named-property index</h2><ul>\n";
  for (const SchemaDocNode* node : properties) {
    // Names can repeat at different places, so the pointer in the label and the tooltip tells the
    // entries apart.
    const std::string pointer = EscapeHtmlAttribute(node->pointer);
    out += "<li><a class=\"property-index-entry\" href=\"#" + EscapeHtmlAttribute(node->anchorId) +
           "\" aria-label=\"" + EscapeHtmlAttribute(node->name) + " (JSON Pointer: " + pointer +
           ")\" title=\"JSON Pointer: " + pointer + "\"><span>" + EscapeHtmlText(node->name) +
           "</span><svg class=\"property-index-link-icon\" viewBox=\"0 0 24 24\" "
           "aria-hidden=\"true\">"
           "<path d=\"M9.5 14.5l5-5\"></path><path d=\"M8 17H6a4 4 0 0 1 0-8h3\"></path>"
           "<path d=\"M16 7h2a4 4 0 0 1 0 8h-3\"></path></svg></a></li>\n";
  }
  out += "</ul></section>\n";
}

// The section is written even without a diagram, since the header and the contents list link to
// its id. The diagram is inserted as markup and therefore must already be a complete svg element.
void WriteDiagramSection(std::string& out, const std::string& diagram) {
  out +=
      "<section id=\"diagram\"><h2>Diagram</h2>"
      "<p>This structural view complements the reader-focused documentation above.</p>";
  if (!diagram.empty()) {
    out +=
        "<p class=\"diagram-help\">Use the scrollable region to explore the complete schema "
        "structure. Wide diagrams stay inside this panel instead of widening the page.</p>"
        "<div class=\"diagram-frame\" role=\"region\" aria-label=\"Scrollable JSON Schema "
        "structure diagram\" tabindex=\"0\">";
    out += diagram;
    out += "</div>";
  } else {
    out += "<p>The diagram is not available for this document.</p>";
  }
  out += "</section>\n";
}

}  // namespace

// Also names the entries of the contents list, so a change shows in both places. The result is
// plain text that the callers escape. A composition with keyword "oneOf" and number "2" gives
// "oneOf option 2", and without a number "oneOf option".
std::string GetSchemaDocHeading(const SchemaDocNode& node) {
  const std::string number = ItemNumberText(node);
  switch (node.kind) {
    case kSchemaDocRoot:
      return "Root schema";
    case kSchemaDocProperty:
      return node.name.empty() ? "Unnamed property" : node.name;
    case kSchemaDocDefinition:
      return node.name.empty() ? "Unnamed definition" : node.name;
    case kSchemaDocArrayItem:
      return node.keyword == "additionalItems" ? "Additional array items" : "Array items";
    case kSchemaDocTupleItem:
      return number.empty() ? "Tuple item" : "Tuple item " + number;
    case kSchemaDocPatternProperty:
      return node.name.empty() ? "Pattern property" : node.name;
    case kSchemaDocAdditionalProperty:
      return "Additional properties";
    case kSchemaDocComposition:
      return number.empty() ? node.keyword + " option" : node.keyword + " option " + number;
    case kSchemaDocConditional:
      return HumaniseKeywordHeading(node.keyword);
    default:
      if (!node.name.empty()) return node.name;
      if (node.keyword.empty()) return "Schema detail";
      return HumaniseKeywordHeading(node.keyword);
  }
}

std::string WriteDocumentationPage(const SchemaDocModel& model, const std::string& diagram) {
  const SchemaDocNode& root = model.root;
  const bool contents = HasContents(root);
  // Escaped once here, as it goes into both the title element and the h1.
  const std::string title =
      EscapeHtmlText(model.title.empty() ? std::string("JSON Schema documentation") : model.title);

  std::string out;
  // Room for the diagram and 16384 bytes more; a larger page still works and just makes the string
  // grow.
  out.reserve(diagram.size() + 16384);
  // The policy forbids scripts and lets in styles only inline, so the stylesheet has to stay
  // inside the page. The style element that comes with the diagram depends on this as well.
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:; script-src 'none'; object-src 'none'; "
      "base-uri 'none'; form-action 'none'\">\n";
  out += "<title>" + title;
  if (!model.title.empty()) out += " - JSON Schema documentation";
  out += "</title>\n<style>";
  out += SchemaDocStylesheet();
  out +=
      "</style>\n</head>\n<body>\n"
      "<a class=\"skip-link\" href=\"#documentation\">Skip to documentation</a>\n"
      "<header class=\"document-header\"><p class=\"eyebrow\">JSON Schema documentation</p><h1>" +
      title + "</h1>\n";
  if (!model.description.empty())
    out += "<p class=\"lede\">" + EscapeHtmlText(model.description) + "</p>\n";
  if (!model.dialect.empty() || !model.schemaId.empty()) {
    out += "<dl class=\"metadata\">";
    if (!model.dialect.empty())
      out += "<dt>Dialect</dt><dd><code>" + EscapeHtmlText(model.dialect) + "</code></dd>";
    if (!model.schemaId.empty())
      out +=
          "<dt>Schema identifier</dt><dd><code>" + EscapeHtmlText(model.schemaId) + "</code></dd>";
    out += "</dl>\n";
  }
  out +=
      "<nav class=\"view-links\" aria-label=\"Document views\">"
      "<a class=\"view-link-primary\" href=\"#documentation\">Documentation</a>"
      "<a href=\"#diagram\">Diagram</a></nav>"
      "</header>\n<main id=\"documentation\">\n<div class=\"document-layout";
  if (contents) out += " has-toc";
  out += "\">\n";
  WriteContents(out, root);
  out += "<div class=\"document-content\">\n";
  WriteRootOverview(out, root);
  // The three selections leave no child out and take none twice: properties and pattern
  // properties, then definitions, then everything else. A new kind would therefore land under
  // "Schema structure" by itself. The returned flag is ignored, as a section without entries is
  // simply left out of the page.
  WriteSchemaSection(out, root, "properties", "Top-level properties",
                     "Properties declared directly by the root schema. Nested properties are "
                     "documented within their parent property.",
                     [](const SchemaDocNode& n) {
                       return n.kind == kSchemaDocProperty || n.kind == kSchemaDocPatternProperty;
                     });
  WriteSchemaSection(out, root, "definitions", "Definitions", nullptr,
                     [](const SchemaDocNode& n) { return n.kind == kSchemaDocDefinition; });
  WriteSchemaSection(out, root, "schema-structure", "Schema structure", nullptr,
                     [](const SchemaDocNode& n) {
                       return n.kind != kSchemaDocProperty && n.kind != kSchemaDocPatternProperty &&
                              n.kind != kSchemaDocDefinition;
                     });
  WriteDiagramSection(out, diagram);
  WritePropertyIndex(out, root);
  out +=
      "<p class=\"back-link\"><a href=\"#documentation\">Back to documentation</a></p>\n"
      "</div>\n</div>\n</main><footer><p>Generated by Tesloom.</p></footer>\n</body>\n</html>";
  return out;
}

// Model and diagram both start from FindDocumentedRoot of the same tree, so they show the same
// schema. An empty diagram text doesn't stop the page.
std::string GenerateSchemaDocumentation(const LJSONSchemaNode* tree) {
  const SchemaDocModel model = BuildSchemaDocModel(tree);
  const std::string diagram = WriteSchemaDiagramSvg(tree);
  return WriteDocumentationPage(model, diagram);
}
