#pragma once
// What the documents and their views show about the caret outside the
// editor: the Elements pane (the properties or child elements allowed
// there), the Schema Info pane (the text describing the schema definition
// and where it is), and the parent path in the first pane of the status
// line. The application implements it over the main frame's panes.

#include <string_view>
#include <vector>

#include "jsonschema/model/ElementsInfoData.h"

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
};
