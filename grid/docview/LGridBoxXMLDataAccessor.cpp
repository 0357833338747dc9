/*
 * Turns an XML box's node type into the label of the type list and a place in that list back into
 * a node type, and stores a new value before telling the attached box about it.
 */
#include "grid/docview/LGridBoxXMLDataAccessor.h"

#include <array>

namespace {

struct TypeChoice {
  const char16_t* label;
  int type;
};

// A choice number is an index into this table, so moving a row changes what a choice selects;
// GetTypeChoiceCount has to match its length.
constexpr std::array<TypeChoice, 7> kChoices{{{u"Attr", 2},
                                              {u"Txt", 3},
                                              {u"PI", 7},
                                              {u"CData", 4},
                                              {u"Comment", 8},
                                              {u"DTD", 10},
                                              {u"Notation", 12}}};

}  // namespace

void LGridBoxXMLDataAccessor::SetValueText(const char16_t* text) {
  value_ = text ? text : u"";
  if (sink_) sink_->OnDataChanged();
}

std::u16string LGridBoxXMLDataAccessor::GetTypeLetter() {
  for (const TypeChoice& choice : kChoices)
    if (choice.type == type_) return choice.label;
  // Types without a row, such as elements, get an empty label.
  return {};
}

std::u16string LGridBoxXMLDataAccessor::GetTypeChoiceLetter(int choice) {
  if (choice < 0 || choice >= static_cast<int>(kChoices.size())) return {};
  return kChoices[static_cast<size_t>(choice)].label;
}

int LGridBoxXMLDataAccessor::TypeChoiceToSubtype(int choice) {
  if (choice < 0 || choice >= static_cast<int>(kChoices.size())) return kXMLTypeNotSet;
  return kChoices[static_cast<size_t>(choice)].type;
}

int LGridBoxXMLDataAccessor::SetSubtypeFromChoice(int choice) {
  type_ = TypeChoiceToSubtype(choice);
  return type_;
}
