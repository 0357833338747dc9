#include "jsonschema/model/JSONSchemaNode.h"

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"

using namespace schema_test;

TEST(JSONSchemaNodeTest, NewNodeHasDraftFiveAndNoRelations) {
  LJSONSchemaNode node(7, 1, 0);
  EXPECT_EQ(node.GetDraft(), kSchemaDraftUnknown);
  EXPECT_EQ(node.GetTypeFlags(), 1u);
  EXPECT_EQ(node.GetKeywordGroup(), 7);
  EXPECT_EQ(node.GetParent(), nullptr);
  EXPECT_EQ(node.GetChildCount(), 0u);
  EXPECT_EQ(node.GetAccessorKind(), 1);
}
