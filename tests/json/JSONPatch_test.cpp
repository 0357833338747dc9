/*
 * Checks JSON Patch operations and JSON Pointer handling on small hand-built node trees. Two
 * tables hold factories for one patch operation each. Parameterised tests run every row against a
 * fresh sample document and compare the resulting tree as Dump text: unchanged for the failure
 * rows, equal to the row's text for the success rows. Further tests cover what a table row cannot
 * express, such as null arguments, badly linked nodes, a root pointer that moves, and a long run
 * of operations on one object. The root is passed as a raw pointer beside the owning NodePtr, so
 * the tests also check whether the two still agree.
 */
#include "json/JSONPatch.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "tests/json/JSONTestTrees.h"

namespace {

using namespace testtrees;

// {"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash","2020":"year"} in a document.
NodePtr SampleDocument() {
  // Member order matters here: the expected dumps and the children[1], [3] and [4] lookups in the
  // Pointer test depend on it. The names are picked to be awkward: "a/b" can be reached only as
  // "/a~1b" because "/a/b" leads to the 1 inside "a", and "2020" looks like an array index but is
  // a member name.
  return Doc(Obj({{u"a", Obj({{u"b", Int(u"1")}})},
                  {u"arr", Arr(Int(u"1"), Int(u"2"))},
                  {u"n", Int(u"5")},
                  {u"a/b", Str(u"slash")},
                  {u"2020", Str(u"year")}}));
}

// Without a value this suits "remove"; the failure table also uses it to leave out "value" or
// "from" on purpose.
NodePtr Op(std::u16string op, std::u16string path) {
  return Obj({{u"op", Str(std::move(op))}, {u"path", Str(std::move(path))}});
}
// Links the value by hand: name and parent are set while the handle still holds the node, then
// release() hands the raw pointer to AddChild. The parent pointer stays good when the object is
// returned, since that moves the handle and not the node.
NodePtr WithMember(NodePtr object, std::u16string name, NodePtr value) {
  value->name = std::move(name);
  value->parent = object.get();
  object->AddChild(value.release());
  return object;
}
// The value node gets the name "value" here, which is why that name shows up in dumps of array
// items added by a patch.
NodePtr Op(std::u16string op, std::u16string path, NodePtr value) {
  return WithMember(Op(std::move(op), std::move(path)), u"value", std::move(value));
}
// The arguments run source first, then target, for "copy" and "move".
NodePtr FromOp(std::u16string op, std::u16string from, std::u16string path) {
  return WithMember(Op(std::move(op), std::move(path)), u"from", Str(std::move(from)));
}

// Holds a factory instead of a ready node because gtest copies parameters while an owning NodePtr
// cannot be copied. Each run therefore builds its own operation.
struct FailureCase {
  std::function<NodePtr()> operation;
  // By the rows below: 0 add, 1 remove, 2 replace, 3 copy, 4 move, 5 test, and 6 when no known
  // operation could be read.
  int code;
  const char16_t* message;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Failing rows are then shown by their message.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << Utf16ToUtf8(c.message);
}

// Every failure ApplyJSONPatch can report, each on the sample document, which
// must come out unchanged.
const FailureCase kFailures[] = {
    {[] { return Obj({}); }, 6, u"Empty patch object. No parameters defined."},
    {[] {
       return Obj({{u"path", Str(u"/a")}});
     },
     6, u"Missing 'op' property. No operation defined."},
    {[] {
       return Obj({{u"op", Int(u"1")}, {u"path", Str(u"/a")}});
     },
     6, u"The 'op' property must be a string."},
    {[] { return Op(u"ADD", u"/a", Int(u"1")); }, 6, u"Unknown operation."},
    {[] {
       // The code is already 0 (add) though the path is missing, so "op" is evaluated before
       // "path".
       return Obj({{u"op", Str(u"add")}});
     },
     0, u"Missing 'path' property."},
    {[] {
       return Obj({{u"op", Str(u"remove")}, {u"path", Null()}});
     },
     1, u"The 'path' property must be a string."},
    {[] { return Op(u"remove", u"a"); }, 1, u"Invalid JSON Pointer in path property."},
    {[] { return Op(u"add", u"/x"); }, 0, u"Missing 'value' property."},
    {[] { return Op(u"replace", u"/n"); }, 2, u"Missing 'value' property."},
    {[] { return Op(u"test", u"/n"); }, 5, u"Missing 'value' property."},
    {[] { return Op(u"copy", u"/x"); }, 3, u"Missing 'from' property."},
    {[] { return WithMember(Op(u"move", u"/x"), u"from", Bool(true)); }, 4,
     u"The 'from' property must be a string."},
    {[] { return FromOp(u"copy", u"n", u"/x"); }, 3, u"Invalid JSON Pointer in from property."},
    {[] { return FromOp(u"move", u"/missing", u"/x"); }, 4,
     u"Unable to resolve source node from from property."},
    {[] { return FromOp(u"move", u"/a", u"/a/b"); }, 4,
     u"The from location must not be a proper prefix of path."},
    {[] { return FromOp(u"move", u"", u"/x"); }, 4,
     u"The from location must not be a proper prefix of path."},
    {[] { return Op(u"remove", u"/missing"); }, 1,
     u"Unable to resolve target node from path property."},
    {[] { return Op(u"replace", u"/arr/7", Int(u"1")); }, 2,
     u"Unable to resolve target node from path property."},
    {[] { return Op(u"test", u"/n", Int(u"6")); }, 5, u"Test operation failed."},
    {[] { return Op(u"test", u"/arr", Arr(Int(u"2"), Int(u"1"))); }, 5, u"Test operation failed."},
    {[] { return Op(u"add", u"/a~2", Int(u"1")); }, 0,
     u"Invalid escape sequence in path property."},
    {[] { return Op(u"add", u"/x/y", Int(u"1")); }, 0,
     u"Unable to resolve parent node from path property."},
    {[] { return Op(u"add", u"/arr/3", Int(u"1")); }, 0,
     u"Array index in path property is out of bounds."},
    {[] { return Op(u"add", u"/arr/01", Int(u"1")); }, 0, u"Invalid array index in path property."},
    {[] { return Op(u"add", u"/arr/x", Int(u"1")); }, 0, u"Invalid array index in path property."},
    {[] { return Op(u"add", u"/n/x", Int(u"1")); }, 0,
     u"The path parent is neither an object nor an array."},
    {[] { return FromOp(u"copy", u"/n", u"/arr/9"); }, 3,
     u"Array index in path property is out of bounds."},
    // The move removes /arr/0 first; the add then fails and the value must
    // come back to where it was.
    {[] { return FromOp(u"move", u"/arr/0", u"/arr/2"); }, 4,
     u"Array index in path property is out of bounds."},
    {[] { return FromOp(u"move", u"/a", u"/missing/a"); }, 4,
     u"Unable to resolve parent node from path property."},
    // Array indexes are "0" or a digit 1-9 followed by digits, in every
    // operation and every segment; "~" escapes only "~0" and "~1".
    {[] { return Op(u"remove", u"/arr/01"); }, 1,
     u"Unable to resolve target node from path property."},
    {[] { return Op(u"remove", u"/arr/00"); }, 1,
     u"Unable to resolve target node from path property."},
    {[] { return Op(u"replace", u"/arr/+1", Int(u"7")); }, 2,
     u"Unable to resolve target node from path property."},
    {[] { return Op(u"test", u"/arr/-0", Int(u"1")); }, 5,
     u"Unable to resolve target node from path property."},
    {[] { return FromOp(u"copy", u"/arr/001", u"/x"); }, 3,
     u"Unable to resolve source node from from property."},
    {[] { return Op(u"add", u"/arr/01/x", Int(u"1")); }, 0,
     u"Unable to resolve parent node from path property."},
    {[] { return Op(u"remove", u"/a~2b"); }, 1,
     u"Unable to resolve target node from path property."},
    {[] { return Op(u"add", u"/a~/b", Int(u"1")); }, 0,
     u"Unable to resolve parent node from path property."},
};

class PatchFailures : public ::testing::TestWithParam<FailureCase> {};

// The code and message start with values no row expects, so a call that returns false without
// setting them is caught.
TEST_P(PatchFailures, ReportTheMessageAndLeaveTheDocumentAsItWas) {
  NodePtr document = SampleDocument();
  const std::u16string before = Dump(document.get());
  NodePtr operation = GetParam().operation();
  // The patch call takes this pointer by reference and may change it. The document keeps
  // ownership, so the two are compared again after the call.
  LJSONNode* root = document.get();
  int code = -1;
  std::u16string message = u"stale";
  EXPECT_FALSE(ApplyJSONPatch(operation.get(), root, code, message));
  EXPECT_EQ(message, GetParam().message);
  EXPECT_EQ(code, GetParam().code);
  EXPECT_EQ(root, document.get());
  EXPECT_EQ(Dump(document.get()), before);
}

// Rows are named by index because messages repeat and contain spaces, which test names may not.
// Inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Messages, PatchFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(PatchFailures, TreeOperationsReportInternalErrors) {
  NodePtr document = SampleDocument();
  LJSONNode* root = document.get();
  int code = -1;
  std::u16string message;
  NodePtr op = Op(u"remove", u"/n");
  // A named variable is needed, since a literal nullptr cannot bind to the non-const reference
  // taken for the root.
  LJSONNode* none = nullptr;
  EXPECT_FALSE(ApplyJSONPatch(nullptr, root, code, message));
  EXPECT_EQ(message, u"Missing patch operation or target document.");
  EXPECT_FALSE(ApplyJSONPatch(op.get(), none, code, message));
  EXPECT_EQ(message, u"Missing patch operation or target document.");

  // Passed as a raw pointer to each failing call below and reused after it, so a failed call must
  // leave ownership with the caller. Taking the node on failure would end in a double delete.
  NodePtr value = Int(u"1");
  EXPECT_FALSE(AddJSONNodeAtPointer(none, u"/a", value.get(), message));
  EXPECT_EQ(message, u"Internal error while adding JSON node.");
  EXPECT_FALSE(AddJSONNodeAtPointer(root, u"a", value.get(), message));
  EXPECT_EQ(message, u"Invalid JSON Pointer in path property.");

  // Builds a document node with two values, which the add at the empty pointer must reject.
  NodePtr twoRoots = Doc(Int(u"1"));
  NodePtr second = Int(u"2");
  second->parent = twoRoots.get();
  twoRoots->AddChild(second.release());
  LJSONNode* twoRootsPtr = twoRoots.get();
  EXPECT_FALSE(AddJSONNodeAtPointer(twoRootsPtr, u"", value.get(), message));
  EXPECT_EQ(message, u"Internal error: Invalid JSON document node.");

  EXPECT_FALSE(ReplaceJSONNode(root, nullptr, value.get(), message));
  EXPECT_EQ(message, u"Internal error while replacing JSON node.");
  NodePtr stray = Int(u"3");
  stray->parent = root;  // claims a parent that does not list it
  EXPECT_FALSE(ReplaceJSONNode(root, stray.get(), value.get(), message));
  EXPECT_EQ(message, u"Internal error: Target node is not linked to its parent.");
  // Drops the false link so that the node is destroyed as an unattached one.
  stray->parent = nullptr;
}

// There is no code field here: the success rows compare the tree and the message, while the code
// after a success is checked in the root removal test.
struct SuccessCase {
  std::function<NodePtr()> operation;
  const char16_t* after;  // Dump of the document's value afterwards
};

void PrintTo(const SuccessCase& c, std::ostream* os) {
  *os << Utf16ToUtf8(c.after);
}

// The texts are Dump output, not strict JSON: an array item that carries a name is printed with
// it, so an added 3 appears as "value":3 and a copied "a" keeps its name. Moving "/arr/0" to
// "/arr/-" takes 1 out of [1,2], leaving [2], then appends it, giving [2,1]. The "test" rows
// expect the unchanged sample, and show that 5 equals 5.0 and that escapes are decoded before
// strings are compared.
const SuccessCase kSuccesses[] = {
    {[] { return Op(u"add", u"/n", Str(u"x")); },
     uR"({"a":{"b":1},"arr":[1,2],"n":"x","a/b":"slash","2020":"year"})"},
    {[] { return Op(u"add", u"/new", Null()); },
     uR"({"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash","2020":"year","new":null})"},
    {[] { return Op(u"add", u"/arr/-", Int(u"3")); },
     uR"({"a":{"b":1},"arr":[1,2,"value":3],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return Op(u"add", u"/arr/2", Int(u"3")); },
     uR"({"a":{"b":1},"arr":[1,2,"value":3],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return Op(u"add", u"/arr/0", Int(u"0")); },
     uR"({"a":{"b":1},"arr":["value":0,1,2],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return Op(u"remove", u"/a~1b"); }, uR"({"a":{"b":1},"arr":[1,2],"n":5,"2020":"year"})"},
    {[] { return Op(u"remove", u"/2020"); }, uR"({"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash"})"},
    {[] { return Op(u"remove", u"/arr/1"); },
     uR"({"a":{"b":1},"arr":[1],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return Op(u"replace", u"/a/b", Bool(false)); },
     uR"({"a":{"b":false},"arr":[1,2],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return FromOp(u"copy", u"/a", u"/arr/-"); },
     uR"({"a":{"b":1},"arr":[1,2,"a":{"b":1}],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return FromOp(u"move", u"/arr/0", u"/arr/-"); },
     uR"({"a":{"b":1},"arr":[2,1],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return FromOp(u"move", u"/n", u"/a/m"); },
     uR"({"a":{"b":1,"m":5},"arr":[1,2],"a/b":"slash","2020":"year"})"},
    {[] { return FromOp(u"move", u"/n", u"/n"); },
     uR"({"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return Op(u"test", u"/n", Dbl(u"5.0")); },
     uR"({"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return Op(u"test", u"/a~1b", Str(u"sl\\u0061sh")); },
     uR"({"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return Op(u"test", u"/arr/1", Int(u"2")); },
     uR"({"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash","2020":"year"})"},
    // Path strings are JSON strings: their escapes are decoded first.
    {[] { return Op(u"remove", u"/\\u0061"); },
     uR"({"arr":[1,2],"n":5,"a/b":"slash","2020":"year"})"},
    {[] { return Op(u"add", u"/q\\\"", Int(u"1")); },
     uR"({"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash","2020":"year","q\"":1})"},
    {[] { return Op(u"replace", u"", Arr()); }, uR"([])"},
    {[] {
       // The members are listed in reverse, yet the test must pass: object equality ignores member
       // order. Array order does count, as the failing [2,1] row shows.
       return Op(u"test", u"",
                 Obj({{u"2020", Str(u"year")},
                      {u"a/b", Str(u"slash")},
                      {u"n", Int(u"5")},
                      {u"arr", Arr(Int(u"1"), Int(u"2"))},
                      {u"a", Obj({{u"b", Int(u"1")}})}}));
     },
     uR"({"a":{"b":1},"arr":[1,2],"n":5,"a/b":"slash","2020":"year"})"},
};

class PatchSuccesses : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(PatchSuccesses, ChangeTheDocument) {
  NodePtr document = SampleDocument();
  NodePtr operation = GetParam().operation();
  LJSONNode* root = document.get();
  int code = -1;
  std::u16string message = u"stale";
  // Asserts instead of expecting, because the checks below read the tree on the assumption that
  // the patch was applied.
  ASSERT_TRUE(ApplyJSONPatch(operation.get(), root, code, message)) << Utf16ToUtf8(message);
  EXPECT_EQ(message, u"");
  ASSERT_EQ(root, document.get());
  ASSERT_EQ(document->children.size(), 1u);
  // Matters most for the row that replaces the whole value: the new node must point back to the
  // document node.
  EXPECT_EQ(document->children[0]->parent, document.get());
  EXPECT_EQ(Dump(document->children[0]), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Operations, PatchSuccesses, ::testing::ValuesIn(kSuccesses),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Patch, RemovingTheRootValueLeavesAnEmptyDocument) {
  NodePtr document = SampleDocument();
  NodePtr operation = Op(u"remove", u"");
  LJSONNode* root = document.get();
  int code = -1;
  std::u16string message;
  ASSERT_TRUE(ApplyJSONPatch(operation.get(), root, code, message));
  // The code names the operation on success too, here 1 for remove.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(root, document.get());
  EXPECT_TRUE(document->children.empty());
  // Adding at the empty pointer gives the empty document a root again.
  NodePtr add = Op(u"add", u"", Int(u"7"));
  ASSERT_TRUE(ApplyJSONPatch(add.get(), root, code, message));
  // The added node keeps the name "value" it had inside the operation, even as the document's
  // root.
  EXPECT_EQ(Dump(document.get()), u"<doc>(\"value\":7)");
}

TEST(Patch, ReplacingABareRootMovesTheRootPointer) {
  NodePtr value = Obj({{u"a", Int(u"1")}});
  // There is no document node here, so the replacement becomes the root itself and the call must
  // redirect this pointer. The handle is released first, as it would otherwise keep pointing to
  // the replaced node; a new handle takes over whatever root points to afterwards.
  LJSONNode* root = value.release();
  NodePtr operation = Op(u"replace", u"", Int(u"2"));
  int code = -1;
  std::u16string message;
  ASSERT_TRUE(ApplyJSONPatch(operation.get(), root, code, message));
  NodePtr owner(root);
  EXPECT_EQ(Dump(root), u"2");  // the replacement takes the old, empty name
}

TEST(Pointer, LookupAndTokenRules) {
  NodePtr document = SampleDocument();
  LJSONNode* doc = document.get();
  LJSONNode* object = doc->children[0];
  // From a document node, the empty pointer means the value inside it, not the document node
  // itself.
  EXPECT_EQ(FindJSONNodeByPointer(doc, u""), object);
  EXPECT_EQ(FindJSONNodeByPointer(doc, static_cast<const char16_t*>(nullptr)), nullptr);
  EXPECT_EQ(FindJSONNodeByPointer(doc, u"/arr/1"), object->children[1]->children[1]);
  EXPECT_EQ(FindJSONNodeByPointer(doc, u"/arr/2"), nullptr);
  EXPECT_EQ(FindJSONNodeByPointer(doc, u"/arr/arr"), nullptr);  // items have no names
  EXPECT_EQ(FindJSONNodeByPointer(doc, u"/a~1b"), object->children[3]);
  EXPECT_EQ(FindJSONNodeByPointer(doc, u"/2020"), object->children[4]);
  LJSONNode* b = FindJSONNodeByPointer(doc, u"/a/b");
  ASSERT_NE(b, nullptr);
  // A leading "#" starts from the top of the tree, even when the search is begun at an inner node.
  EXPECT_EQ(FindJSONNodeByPointer(b, u"#/arr"), object->children[1]);
  EXPECT_EQ(FindJSONNodeByPointer(doc, u"#"), object);
  EXPECT_EQ(FindJSONNodeByPointer(doc, u"a"), nullptr);

  std::u16string text;
  // Decoding must be a single pass: "~01" becomes "~1". Replacing "~0" first and "~1" afterwards
  // would wrongly turn it into "/".
  EXPECT_TRUE(DecodeJSONPointerToken(u"a~1b~0c~01", text));
  EXPECT_EQ(text, u"a/b~c~1");
  EXPECT_FALSE(DecodeJSONPointerToken(u"a~", text));
  EXPECT_FALSE(DecodeJSONPointerToken(u"a~2", text));

  // Starts at 99 so that the 0 expected next must have been written by the call.
  uint64_t index = 99;
  EXPECT_TRUE(ParseJSONPointerArrayIndex(u"0", index));
  EXPECT_EQ(index, 0u);
  // This is 2^64 - 1, the largest index that fits. The last entry in the list below is one higher
  // and must fail instead of wrapping to 0.
  EXPECT_TRUE(ParseJSONPointerArrayIndex(u"18446744073709551615", index));
  EXPECT_EQ(index, UINT64_MAX);
  for (auto bad : {u"", u"01", u"-1", u"+1", u"1a", u"18446744073709551616"})
    EXPECT_FALSE(ParseJSONPointerArrayIndex(bad, index)) << Utf16ToUtf8(bad);

  EXPECT_TRUE(IsJSONPointerText(u""));
  EXPECT_TRUE(IsJSONPointerText(u"/x"));
  // The lookup accepts the "#" form, but it does not count as plain pointer text.
  EXPECT_FALSE(IsJSONPointerText(u"#/x"));
}

}  // namespace

namespace {

// Objects with many members are looked up through an index of decoded names:
// adds keep the member order, find existing members (also escaped ones and
// ones renamed since), and removals and inserts leave no stale entry.
TEST(Patch, ManyMembersOfOneObject) {
  NodePtr document = Doc(Obj({}));
  LJSONNode* root = document.get();
  int code = 0;
  std::u16string message;
  // Takes the operation by value, so it is destroyed after each call; the patched tree must not
  // depend on nodes still owned by it.
  auto apply = [&](NodePtr operation) {
    EXPECT_TRUE(ApplyJSONPatch(operation.get(), root, code, message)) << Utf16ToUtf8(message);
  };
  // Widens byte by byte, which is correct because the names are plain ASCII.
  auto name = [](int i) {
    const std::string n = "k" + std::to_string(i);
    return std::u16string(n.begin(), n.end());
  };
  for (int i = 0; i < 200; ++i) apply(Op(u"add", u"/" + name(i), Int(u"1")));
  // Held to the end of the test: the operations below change this object's members and never
  // replace the object.
  LJSONNode* object = root->children[0];
  ASSERT_EQ(object->children.size(), 200u);
  EXPECT_EQ(object->children[150]->name, u"k150");

  apply(Op(u"add", u"/k150", Int(u"2")));  // replaces in place
  ASSERT_EQ(object->children.size(), 200u);
  EXPECT_EQ(Dump(object->children[150]), u"\"k150\":2");

  // Renames the node outside of a patch. A lookup still listing it as "k10" would miss "/A", and
  // the later add of "/k10" would overwrite this node instead of making the 201st member.
  object->children[10]->SetName(u"\\u0041");  // "A", written escaped
  apply(Op(u"replace", u"/A", Int(u"3")));
  EXPECT_EQ(Dump(object->children[10]), u"\"\\u0041\":3");
  apply(Op(u"add", u"/k10", Int(u"4")));  // the old name is gone: a new member
  EXPECT_EQ(object->children.size(), 201u);

  apply(Op(u"remove", u"/k20"));
  apply(Op(u"add", u"/k20", Int(u"5")));  // comes back at the end
  EXPECT_EQ(Dump(object->children.back()), u"\"k20\":5");
  // The target already exists, so it is replaced while the source disappears. The count goes from
  // 201 to 200.
  apply(FromOp(u"move", u"/k30", u"/k31"));
  EXPECT_EQ(FindJSONNodeByPointer(root, u"/k30"), nullptr);
  EXPECT_EQ(object->children.size(), 200u);
}

}  // namespace
