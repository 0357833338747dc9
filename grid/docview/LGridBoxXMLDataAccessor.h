#pragma once
// The data node of one box of an XML grid: the name, value and W3C DOM node
// type of an element, attribute, text, comment and so on (100 marks the XML
// declaration, -1 a new accessor). The XML parse tree is gone once the boxes
// are built: these records are the document.

#include <string>

#include "json/GridBoxDataAccessor.h"

// The W3C DOM node types the grid shows.
inline constexpr int kXMLTypeElement = 1;
inline constexpr int kXMLTypeAttribute = 2;
inline constexpr int kXMLTypeText = 3;
inline constexpr int kXMLTypeCDATA = 4;
inline constexpr int kXMLTypeEntityReference = 5;
inline constexpr int kXMLTypeInstruction = 7;
inline constexpr int kXMLTypeComment = 8;
inline constexpr int kXMLTypeDocumentType = 10;
inline constexpr int kXMLTypeNotation = 12;
// XML type codes beyond the DOM's.
inline constexpr int kXMLTypeNotSet = -1;
inline constexpr int kXMLTypeDeclaration = 100;

class LGridBoxXMLDataAccessor : public LJSON_XMLGridBoxDataAccessorInterface {
public:
  LGridBoxXMLDataAccessor() = default;
  virtual ~LGridBoxXMLDataAccessor() = default;

  int GetAccessorKind() override { return 0; }
  void Release() override { delete this; }
  void AttachBox(LGridBoxDataAccessorEvents* box) override { sink_ = box; }
  void DetachBox() override { sink_ = nullptr; }
  void SetName(const char16_t* text) override { name_ = text ? text : u""; }
  std::u16string GetName() override { return name_; }
  // Tells the box, also when the text did not change.
  void SetValueText(const char16_t* text) override;
  void GetValueText(std::u16string& text) override { text = value_; }
  bool HasValue() override { return !value_.empty(); }
  void AssignValueSubtype(int type) override { type_ = type; }
  int GetKind() override { return type_; }
  int GetValueSubtype() override { return type_; }
  std::u16string GetTypeLetter() override;
  int GetTypeChoiceCount() override { return 7; }
  std::u16string GetTypeChoiceLetter(int choice) override;
  int TypeChoiceToSubtype(int choice) override;
  int SetSubtypeFromChoice(int choice) override;

  const std::u16string& Value() const { return value_; }

private:
  std::u16string name_;
  std::u16string value_;
  int type_ = kXMLTypeNotSet;
  LGridBoxDataAccessorEvents* sink_ = nullptr;
};
