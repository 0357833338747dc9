/*
 * Checks three rules of the elements and schema info panes by passing plain values and comparing
 * the results, so no window is needed.
 */
#include "frame/panes/ElementsPaneRules.h"

#include <gtest/gtest.h>

#include "jsonschema/model/ElementsInfoData.h"

namespace {

TEST(ElementsPaneRules, TypeTextsInTheirFixedOrder) {
  struct Case {
    std::uint32_t types;
    bool hasEnum;
    const char16_t* text;
  };
  // Type set 1 gives an empty text by itself and reads as enumeration when hasEnum is set. Several
  // set bits give several names, joined by a comma and a blank.
  for (const Case& c :
       {Case{16, false, u"string"}, Case{16 | 256, false, u"string, null"}, Case{1, false, u""},
        Case{1, true, u"enumeration"},
        Case{4 | 8 | 32 | 64 | 128, false, u"object, array, boolean, number, integer"}}) {
    LElementsInfoData row;
    row.typeSet = c.types;
    row.hasEnum = c.hasEnum;
    EXPECT_EQ(ElementsRowTypeText(row), c.text) << c.types;
  }
}

TEST(ElementsPaneRules, RowsAlternateFromLight) {
  EXPECT_EQ(ElementsRowBackground(0, 1, 2), 1u);
  EXPECT_EQ(ElementsRowBackground(1, 1, 2), 2u);
  EXPECT_EQ(ElementsRowBackground(2, 1, 2), 1u);
}

TEST(ElementsPaneRules, SchemaInfoButtonShrinksInANarrowPane) {
  const LSchemaInfoPaneLayout wide = LayOutSchemaInfoPane(400, 300);
  EXPECT_EQ(wide.text.right, 399);
  EXPECT_EQ(wide.text.bottom, 270);
  EXPECT_EQ(wide.button.left, 4);
  EXPECT_EQ(wide.button.top, 272);
  EXPECT_EQ(wide.button.right - wide.button.left, 180);
  EXPECT_EQ(wide.button.bottom - wide.button.top, 24);
  // At a width of 400 the button measures 180; at 300 it gives up 34 and measures 146.
  const LSchemaInfoPaneLayout narrow = LayOutSchemaInfoPane(300, 300);
  EXPECT_EQ(narrow.button.right - narrow.button.left, 146);
}

}  // namespace
