/*
 * Checks the context object a schema walk carries: its defaults, merging, copying, the combinator
 * query, and the lookups from constraint index to keyword name and from format name to code. Some
 * constraints have a flag of their own, such as minimumSet, while others, such as minItems, count
 * as defined by their value alone. Merging writes into the target and collects, in a set the
 * caller passes, the constraints that both sides define.
 */
#include "jsonschema/model/JSONSchemaWalkContext.h"

#include <gtest/gtest.h>

#include <memory>

#include "SchemaTestSupport.h"
#include "jsonschema/model/JSONSchemaNode.h"

using namespace schema_test;

TEST(SchemaWalkContextTest, FreshContextDefinesNothing) {
  LJSONSchemaWalkContext context;
  for (int32_t index = 0; index <= kConstraintMaxContains; ++index)
    EXPECT_FALSE(context.IsConstraintDefined(index)) << index;
  EXPECT_EQ(context.draft, 5);
  EXPECT_EQ(context.typeSet, 1u);
  EXPECT_TRUE(context.additionalItems);
  // -1 marks a count as unset, because 0 is a legal limit in a schema.
  EXPECT_EQ(context.minItems, -1);
  EXPECT_EQ(context.maxContains, -1);
  EXPECT_EQ(context.streaming.level, 1);
  EXPECT_EQ(context.streaming.arrayItemIndex, -1);
}

TEST(SchemaWalkContextTest, MergeConstraints) {
  LJSONSchemaWalkContext target, source;
  target.minimum = 10;
  target.minimumSet = true;
  source.maximum = 5;
  source.maximumSet = true;
  std::set<int32_t> conflicts;
  // A minimum of 10 with a maximum of 5 cannot be met, yet no conflict arises: what counts is the
  // same keyword on both sides.
  target.MergeConstraints(source, conflicts);
  EXPECT_TRUE(conflicts.empty());
  EXPECT_TRUE(target.minimumSet && target.maximumSet);
  EXPECT_EQ(target.minimum, 10);
  EXPECT_EQ(target.maximum, 5);

  LJSONSchemaWalkContext a, b;
  a.minItems = 1;
  b.minItems = 3;
  b.formatCode = kSchemaFormatEmail;
  b.uniqueItems = true;
  b.uniqueItemsSet = true;
  b.exclusiveMinimumSet = true;  // never merged
  b.exclusiveMinimum = 4;
  a.MergeConstraints(b, conflicts);
  // The second merge finds format and uniqueItems on both sides, as the first one brought them
  // into the target, so they join minItems in the set although their values are now equal.
  a.MergeConstraints(b, conflicts);
  EXPECT_EQ(conflicts,
            (std::set<int32_t>{kConstraintMinItems, kConstraintUniqueItems, kConstraintFormat}));
  EXPECT_EQ(a.minItems, 3);
  EXPECT_EQ(a.formatCode, kSchemaFormatEmail);
  EXPECT_TRUE(a.uniqueItems);
  EXPECT_FALSE(a.exclusiveMinimumSet);
}

TEST(SchemaWalkContextTest, ConstraintNamesAndFormatCodes) {
  EXPECT_EQ(ConstraintKeywordName(0), u"minItems");
  EXPECT_EQ(ConstraintKeywordName(9), u"format");
  EXPECT_EQ(ConstraintKeywordName(10), u"minContains");
  EXPECT_EQ(ConstraintKeywordName(11), u"maxContains");
  EXPECT_EQ(ConstraintKeywordName(12), u"");
  EXPECT_EQ(ConstraintKeywordName(-1), u"");
  EXPECT_EQ(SchemaFormatCode(u"uuid", 0), kSchemaFormatUUID);
  EXPECT_EQ(SchemaFormatCode(u"date-time", 0), kSchemaFormatDateTime);
  // Lookup is case-sensitive, and an unknown name gives back the second argument.
  EXPECT_EQ(SchemaFormatCode(u"Date-Time", 7), 7);
}

TEST(SchemaWalkContextTest, CopiesAreDeep) {
  LJSONSchemaWalkContext context;
  context.propertyRows.resize(1);
  context.propertyRows[0].name = u"p";
  LJSONSchemaWalkContext branch;
  branch.name = u"branch";
  context.branchContexts.push_back(std::make_shared<const LJSONSchemaWalkContext>(branch));
  LJSONSchemaWalkContext copy = context;
  copy.propertyRows[0].name = u"q";
  // Branch contexts never change once appended, so copies share them.
  copy.branchContexts.clear();
  EXPECT_EQ(context.propertyRows[0].name, u"p");
  ASSERT_EQ(context.branchContexts.size(), 1u);
  EXPECT_EQ(context.branchContexts[0]->name, u"branch");
}

TEST(SchemaWalkContextTest, CombinatorContext) {
  LJSONSchemaWalkContext context;
  EXPECT_FALSE(IsInCombinatorContext(nullptr, context));
  context.underDefinitions = true;
  // Being under definitions does not count as a combinator; being under allOf does.
  EXPECT_FALSE(IsInCombinatorContext(nullptr, context));
  context.underAllOf = true;
  EXPECT_TRUE(IsInCombinatorContext(nullptr, context));
}
