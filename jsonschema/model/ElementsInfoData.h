#pragma once
// LElementsInfoData: one property row of a schema position (name, type,
// required mark, where it is declared), shown by the Elements pane as a grid
// box and kept in the display data of a walk context.

#include <cstdint>
#include <string>

#include "json/GridBoxDataAccessor.h"

class LElementsInfoData : public LGridBoxDataAccessorInterface {
public:
  LElementsInfoData() = default;
  // Copies carry the data, never the box that shows the original.
  LElementsInfoData(const LElementsInfoData& other) { CopyData(other); }
  LElementsInfoData& operator=(const LElementsInfoData& other) {
    if (this != &other) CopyData(other);
    return *this;
  }
  virtual ~LElementsInfoData() = default;

  int GetAccessorKind() override { return 2; }
  void Release() override { delete this; }
  void AttachBox(LGridBoxDataAccessorEvents* box) override { gridBox = box; }
  void DetachBox() override { gridBox = nullptr; }

  LGridBoxDataAccessorEvents* gridBox = nullptr;  // not owned
  std::u16string name;
  std::u16string schemaPath;     // file path of the schema document
  std::u16string schemaPointer;  // pointer of the property's schema node
  uint32_t typeSet = 1;          // schema type flags of the property (1 none)
  bool required = false;         // listed in the declaring schema's "required"
  bool hasEnum = false;          // no type, but an "enum" group
  std::u16string ownerName;      // keyword text of the declaring schema (or of its parent)

private:
  void CopyData(const LElementsInfoData& other) {
    name = other.name;
    schemaPath = other.schemaPath;
    schemaPointer = other.schemaPointer;
    typeSet = other.typeSet;
    required = other.required;
    hasEnum = other.hasEnum;
    ownerName = other.ownerName;
  }
};
