// The search of the schema library: a name matches when it holds the text
// anywhere, without regard to case; "*" and "?" stay wildcards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SchemaLibraryDialog.h"

namespace {

TEST(SchemaLibraryFilter, ANameMatchesWhenItHoldsTheSearchText) {
  LJSONSchemaCatalogEntries entries(4);
  entries[0].name = u"GeoJSON";
  entries[1].name = u"package.json";
  entries[2].name = u"tsconfig.json";
  entries[3].name = u"";
  const struct {
    const char16_t* search;
    std::vector<std::size_t> rows;
  } cases[] = {
      {u"", {0, 1, 2, 3}},  // an empty text matches every name
      {u"geo", {0}},        // any case
      {u".JSON", {1, 2}},   // anywhere in the name
      {u"ts?onfig", {2}},   // "?" is one character
      {u"pack*json", {1}},  // "*" any run
      {u"yaml", {}},        // nothing matches: an empty list
  };
  for (const auto& c : cases) EXPECT_EQ(FilterSchemaLibrary(entries, c.search), c.rows);
}

}  // namespace
