#pragma once
// The interfaces through which a grid box reaches the data node it shows and is
// told when that node changes. They sit below the grid so that the document
// models (the JSON node tree, the schema tree, tool-pane rows) can implement
// them without depending on any window code.

#include <string>

// A grid box as a listener of its data node.
class LGridBoxDataAccessorEvents {
public:
  // Called by a node whose name, value or type changed.
  virtual void OnDataChanged() = 0;

protected:
  ~LGridBoxDataAccessorEvents() = default;
};

// The data node behind one grid box.
class LGridBoxDataAccessorInterface {
public:
  // Which family the node belongs to: 0 JSON or XML node, 1 JSON Schema node,
  // 2 and above the rows of the tool panes.
  virtual int GetAccessorKind() = 0;
  // Deletes the node.
  virtual void Release() = 0;
  // Registers the box that shows the node; the node never owns it.
  virtual void AttachBox(LGridBoxDataAccessorEvents* box) = 0;
  // Forgets the registered box.
  virtual void DetachBox() = 0;

protected:
  ~LGridBoxDataAccessorInterface() = default;
};

// Names, value texts and value types of JSON and XML nodes shown in a grid.
// Type codes are the family's own (for JSON: the value subtype of a value node).
class LJSON_XMLGridBoxDataAccessorInterface : public LGridBoxDataAccessorInterface {
public:
  // Null gives an empty name.
  virtual void SetName(const char16_t* name) = 0;
  virtual std::u16string GetName() = 0;
  // Null gives an empty text; nodes without a value ignore it.
  virtual void SetValueText(const char16_t* text) = 0;
  // Writes the value into `text`; nodes without a value leave it unchanged.
  virtual void GetValueText(std::u16string& text) = 0;
  virtual bool HasValue() = 0;
  // Type codes out of the family's range become 0.
  virtual void AssignValueSubtype(int subtype) = 0;
  virtual int GetKind() = 0;
  virtual int GetValueSubtype() = 0;
  // The short label of the current type shown in the name column.
  virtual std::u16string GetTypeLetter() = 0;
  // The types a user can choose from, by index.
  virtual int GetTypeChoiceCount() = 0;
  virtual std::u16string GetTypeChoiceLetter(int choice) = 0;
  virtual int TypeChoiceToSubtype(int choice) = 0;
  // Sets the type of the given choice and returns its type code.
  virtual int SetSubtypeFromChoice(int choice) = 0;

protected:
  ~LJSON_XMLGridBoxDataAccessorInterface() = default;
};
