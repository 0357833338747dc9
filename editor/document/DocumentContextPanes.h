#pragma once
// What the documents and their views show about the caret outside the
// editor: the Elements pane (the properties or child elements allowed
// there), the Schema Info pane (the text describing the schema definition
// and where it is), and the parent path in the first pane of the status
// line. The application implements it over the main frame's panes.

#include <string>
#include <string_view>
#include <vector>

#include "jsonschema/model/ElementsInfoData.h"

class LQuorriDocument;
struct LXMLCaretContext;

class LDocumentContextPanes {
public:
  virtual ~LDocumentContextPanes() = default;

  // The main window shows its editor tab (the panes follow the active
  // document only then).
  virtual bool IsEditorTabShown() const = 0;

  virtual void ClearElements() = 0;
  // The rows become the pane's list (JSON documents).
  virtual void ShowElements(const std::vector<LElementsInfoData>& rows) = 0;
  // The child elements and attributes of the context's element (XML documents).
  virtual void ShowXMLElements(const LXMLCaretContext& context) = 0;

  // The pane's text, and the definition its "Show definition" opens (both
  // empty: none).
  virtual void SetSchemaInfo(std::u16string_view text, std::u16string_view schemaPath,
                             std::u16string_view schemaPointer) = 0;

  // The first pane of the status line, written at once.
  virtual void ShowParentPath(std::u16string_view text) = 0;
  // The "Display JSON pointer in status line" switch: while on, the first
  // pane shows the pointer and the parent path is not written.
  virtual bool IsJSONPointerShownInStatusLine() const = 0;

  // Opens the schema document at `schemaPath` (relative paths against the
  // folder of `from`; empty: `from` itself) and selects `schemaPointer`
  // there: the Elements pane's links, "Show definition" and Ctrl+click on a
  // reference.
  virtual void OpenSchemaDefinition(std::u16string_view schemaPath,
                                    std::u16string_view schemaPointer, LQuorriDocument& from) = 0;
  // The class names of the JSON-LD vocabulary loaded at start-up (empty
  // without one), offered for "@type" and "@id".
  virtual std::vector<std::u16string> JSONLDClassNames() const { return {}; }
};
