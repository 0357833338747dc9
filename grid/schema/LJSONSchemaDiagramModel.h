#pragma once
// The JSON Schema view without its window: it turns a document's JSON text
// into a tree of diagram boxes, one per schema node, finds and selects boxes
// by JSON Pointer, gives the pointer of the selected box, copies selected
// schemas as JSON, folds the tree, and carries the profile and coverage
// marks of a validation run. As the diagram's manager it answers the grid;
// what needs the program (status bar, document, menu) goes to its events.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "grid/engine/LGridViewManager.h"
#include "grid/schema/LJSONSchemaGridBase.h"

class LJSONSchemaNode;

// The pointer by which the diagram finds the box of a visited schema
// location: the validator names the schema's root with the empty pointer,
// the diagram's root box reads "/".
inline std::u16string_view SchemaViewPointer(std::u16string_view schemaPointer) {
  return schemaPointer.empty() ? std::u16string_view(u"/") : schemaPointer;
}

class LSchemaDiagramEvents {
public:
  // The selection changed; `pointer` is the selected box's JSON Pointer
  // (`havePointer` false when nothing is selected).
  virtual void OnDiagramSelectionChanged(const std::u16string& pointer, bool havePointer) = 0;
  virtual void OnDiagramContextMenu(int screenX, int screenY) = 0;
  virtual void OnDiagramFocus() = 0;
  virtual void OnDiagramModifiedChanged(bool backToClean, bool modified) = 0;

protected:
  ~LSchemaDiagramEvents() = default;
};

class LJSONSchemaDiagramModel : public LGridViewManager, public LGridViewNodeFactory {
public:
  LJSONSchemaDiagramModel() = default;
  ~LJSONSchemaDiagramModel();
  LJSONSchemaDiagramModel(const LJSONSchemaDiagramModel&) = delete;
  LJSONSchemaDiagramModel& operator=(const LJSONSchemaDiagramModel&) = delete;

  void Attach(LJSONSchemaGridBase* grid, LSchemaDiagramEvents* events);
  LJSONSchemaGridBase* Grid() const { return grid_; }

  // Builds the boxes of a schema text. False, with nothing changed, when the
  // text is not well-formed JSON; well-formed JSON that is no schema gives
  // an empty diagram. Every box below the root starts collapsed.
  bool SetText(std::u16string_view text);
  // Drops the boxes, their nodes and the kept text.
  void Reset();
  // The text last taken, exactly; nothing without a diagram.
  void GetText(std::u16string& text) const;
  bool HasDiagram() const { return grid_ && grid_->GetRoot(); }

  LGridBox* FindBoxByPath(std::u16string_view pointer, LGridBox* box) const;
  bool SelectBoxByPath(std::u16string_view pointer);
  // The pointer of the first selected box; false when nothing is selected.
  bool GetJSONPointerAtCaret(std::u16string& pointer) const;
  // A new schema tree copied from a box and its child boxes; null for a box
  // without a node. The caller owns it.
  std::unique_ptr<LJSONSchemaNode> CloneSchemaTreeFromBoxes(const LGridBox* box) const;
  // The selected schemas as JSON, separated by a comma and a line feed.
  void CopySelectionAsJSON(std::u16string& text) const;
  void SetAllExpanded(bool expand);

  // Profile and coverage marks: one visit of the schema location at
  // `schemaPointer`; the box marked, or null when none matches.
  LGridBox* MarkSchemaLocation(std::u16string_view schemaPointer, std::int32_t milliseconds);
  void ClearSchemaLocationMarks(LGridBox* box);
  // Starts a run of marks in a profile mode (figures cleared).
  void BeginProfileMarks(int mode);
  void RefreshGrid();

  // LGridViewManager
  void ShowContextMenu(int screenX, int screenY, LGridBox* box, int part) override;
  void OnModifiedChanged(bool backToClean, bool modified) override;
  void OnGridFocus() override;
  void OnSelectionChanged() override;
  void ConfirmEdit(LGridBox* /*box*/, int /*part*/, bool& allow) override { allow = true; }
  bool CanEdit(LGridBox* box, int /*part*/) override { return box != nullptr; }
  bool GetTypeColor(int type, std::uint32_t& color) override;
  std::u16string& GetEditText(std::u16string& text) override {
    text.clear();
    return text;
  }
  int GetEditPart() override { return 0; }
  int GetRowStyle() override { return 2; }
  bool IsBoxSelected(LGridBox* box) override;

  // LGridViewNodeFactory: the diagram makes no nodes.
  LGridBoxDataAccessorInterface* CreateAccessor(int /*kind*/) override { return nullptr; }

private:
  void BuildSchemaBoxes(LJSONSchemaNode* node, LGridBox* parent, int depth);

  LJSONSchemaGridBase* grid_ = nullptr;
  LSchemaDiagramEvents* events_ = nullptr;
  // The document root node of the schema tree; its one child belongs to the
  // diagram's root box.
  std::unique_ptr<LJSONSchemaNode> schemaRoot_;
  std::u16string keptText_;
};
