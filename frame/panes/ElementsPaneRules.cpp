/*
 * Turns element data, a row number and a pane size into text, colour and rectangles, without
 * keeping any state.
 */
#include "frame/panes/ElementsPaneRules.h"

#include "jsonschema/model/ElementsInfoData.h"

std::u16string ElementsRowTypeText(const LElementsInfoData& row) {
  if (row.hasEnum) return u"enumeration";
  static constexpr struct {
    std::uint32_t flag;
    const char16_t* name;
  } kTypes[] = {{4, u"object"},  {8, u"array"},    {16, u"string"}, {128, u"boolean"},
                {64, u"number"}, {32, u"integer"}, {256, u"null"}};
  std::u16string text;
  for (const auto& type : kTypes) {
    // Names come out in table order, not flag order: 96 (64 + 32) gives "number, integer".
    if (!(row.typeSet & type.flag)) continue;
    if (!text.empty()) text += u", ";
    text += type.name;
  }
  return text;
}

std::uint32_t ElementsRowBackground(int rowIndex, std::uint32_t light, std::uint32_t dark) {
  return rowIndex % 2 == 0 ? light : dark;
}

LSchemaInfoPaneLayout LayOutSchemaInfoPane(int clientWidth, int clientHeight) {
  LSchemaInfoPaneLayout layout;
  layout.text = {0, 0, clientWidth - 1, clientHeight - 30};
  // Width 200 gives 100 - 4 = 96, so the button spans x 4 to 100; at 369 both branches meet at
  // 180.
  const int buttonWidth = clientWidth / 2 < 185 ? clientWidth / 2 - 4 : 180;
  layout.button = {4, clientHeight - 28, 4 + buttonWidth, clientHeight - 4};
  return layout;
}
