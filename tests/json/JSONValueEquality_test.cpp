/*
 * Checks that JSON equality gives one answer in its several forms: direct tree comparison,
 * canonical text, digests of collected array items and the search for the first repeated item. A
 * table of pairs feeds the first two, and later tests tie the digest to the SHA-256 of the
 * canonical text and compare the search with a plain pairwise loop. Canonical numbers and decoded
 * strings are also tested alone, because the other forms rest on 1 and 1.0, or an escape and its
 * character, being equal.
 */
#include "json/JSONValueEquality.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "json/JSONArrayItemContent.h"
#include "json/JSONNode.h"
#include "tests/json/JSONTestTrees.h"

namespace {

using namespace testtrees;

// Holds builders instead of finished trees: ValuesIn copies the cases, and a NodePtr cannot be
// copied. Calling a builder gives the test fresh trees of its own.
struct EqualityCase {
  const char* what;
  std::function<NodePtr()> a;
  std::function<NodePtr()> b;
  bool equal;
};

// The one equality that patch "test", enum, const and uniqueItems share.
const EqualityCase kEqualityCases[] = {
    {"integer and double of the same value", [] { return Int(u"1"); }, [] { return Dbl(u"1.0"); },
     true},
    {"exponent notation", [] { return Int(u"100"); }, [] { return Dbl(u"1e2"); }, true},
    {"fraction with exponent", [] { return Dbl(u"0.1e1"); }, [] { return Int(u"1"); }, true},
    {"trailing zeros", [] { return Dbl(u"1.50"); }, [] { return Dbl(u"15e-1"); }, true},
    {"negative zero", [] { return Dbl(u"-0.0"); }, [] { return Int(u"0"); }, true},
    {"tiny doubles differ", [] { return Dbl(u"0.0000001"); }, [] { return Dbl(u"0.0000002"); },
     false},
    {"big integers keep every digit", [] { return Int(u"9007199254740993"); },
     [] { return Int(u"9007199254740992"); }, false},
    {"sign matters", [] { return Int(u"-1"); }, [] { return Int(u"1"); }, false},
    {"huge exponents compare exactly", [] { return Dbl(u"1e100000000000000000001"); },
     [] { return Dbl(u"10e100000000000000000000"); }, true},
    {"huge exponents that differ", [] { return Dbl(u"1e100000000000000000001"); },
     [] { return Dbl(u"1e100000000000000000000"); }, false},
    {"string escape and its character", [] { return Str(u"\\u0041"); }, [] { return Str(u"A"); },
     true},
    {"escaped solidus", [] { return Str(u"a\\/b"); }, [] { return Str(u"a/b"); }, true},
    {"escaped quote and newline", [] { return Str(u"\\\"\\n"); }, [] { return Str(u"\"\n"); },
     true},
    {"strings differ", [] { return Str(u"a"); }, [] { return Str(u"b"); }, false},
    {"string and number", [] { return Str(u"1"); }, [] { return Int(u"1"); }, false},
    {"true and false", [] { return Bool(true); }, [] { return Bool(false); }, false},
    {"null and null", [] { return Null(); }, [] { return Null(); }, true},
    {"arrays in order", [] { return Arr(Int(u"1"), Int(u"2")); },
     [] { return Arr(Int(u"1"), Int(u"2")); }, true},
    {"arrays in another order", [] { return Arr(Int(u"1"), Int(u"2")); },
     [] { return Arr(Int(u"2"), Int(u"1")); }, false},
    {"arrays of other lengths", [] { return Arr(Int(u"1")); },
     [] { return Arr(Int(u"1"), Int(u"1")); }, false},
    {"members in another order",
     [] {
       return Obj({{u"a", Int(u"1")}, {u"b", Arr(Str(u"x"))}});
     },
     [] {
       return Obj({{u"b", Arr(Str(u"x"))}, {u"a", Dbl(u"1.0")}});
     },
     true},
    {"member names differ",
     [] {
       return Obj({{u"a", Int(u"1")}});
     },
     [] {
       return Obj({{u"b", Int(u"1")}});
     },
     false},
    {"member names compare decoded",
     [] {
       return Obj({{u"\\u0061", Int(u"1")}});
     },
     [] {
       return Obj({{u"a", Int(u"1")}});
     },
     true},
    {"extra member",
     [] {
       return Obj({{u"a", Int(u"1")}});
     },
     [] {
       return Obj({{u"a", Int(u"1")}, {u"b", Null()}});
     },
     false},
    {"object and array", [] { return Obj({}); }, [] { return Arr(); }, false},
    {"nested values differ deep down",
     [] {
       return Obj({{u"a", Arr(Obj({{u"x", Int(u"1")}}))}});
     },
     [] {
       return Obj({{u"a", Arr(Obj({{u"x", Int(u"2")}}))}});
     },
     false},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the description in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const EqualityCase& c, std::ostream* os) {
  *os << c.what;
}

class EqualityTable : public ::testing::TestWithParam<EqualityCase> {};

// Compares in both directions, so an implementation that looks at the members of just one side
// fails on "extra member". The canonical texts must then match exactly when the trees are equal:
// 100 and 1e2 both become 1e2, while 1 and -1 stay apart.
TEST_P(EqualityTable, IsEqualToAndCanonicalTextAgree) {
  const EqualityCase& c = GetParam();
  NodePtr a = c.a(), b = c.b();
  EXPECT_EQ(a->IsEqualTo(b.get()), c.equal) << c.what;
  EXPECT_EQ(b->IsEqualTo(a.get()), c.equal) << c.what;
  EXPECT_EQ(MakeCanonicalJSONNodeText(a.get()) == MakeCanonicalJSONNodeText(b.get()), c.equal)
      << c.what;
}

// Test names may hold only letters, digits and underscores, so the index serves as the suffix, not
// the description with its blanks. Adding a row in the middle renumbers the rows after it.
INSTANTIATE_TEST_SUITE_P(Cases, EqualityTable, ::testing::ValuesIn(kEqualityCases),
                         [](const auto& info) { return std::to_string(info.index); });

// With names x and y two equal numbers differ, as members of an object would. The item in the
// array has no name and b is still called y, yet they are equal: being an array item takes the
// name out of the comparison.
TEST(NodeEquality, OwnNamesCountUnlessTheNodeIsAnArrayItem) {
  NodePtr a = Int(u"1"), b = Int(u"1");
  a->name = u"x";
  b->name = u"y";
  EXPECT_FALSE(a->IsEqualTo(b.get()));
  EXPECT_FALSE(a->IsEqualTo(nullptr));
  NodePtr arr = Arr(Int(u"1"));
  EXPECT_TRUE(arr->children[0]->IsEqualTo(b.get()));
}

// Nests 200000 arrays inside the root, a depth at which one stack frame per level could exhaust
// the stack. The tree is built in a loop for the same reason.
TEST(NodeEquality, DeepTreesCompareWithoutRecursion) {
  auto deep = [] {
    NodePtr root = Arr();
    LJSONNode* at = root.get();
    for (int i = 0; i < 200000; ++i) {
      LJSONNode* next = CreateJSONNode(kJSONNodeKindArray).release();
      next->parent = at;
      at->AddChild(next);
      at = next;
    }
    return root;
  };
  NodePtr a = deep(), b = deep();
  EXPECT_TRUE(a->IsEqualTo(b.get()));
}

// The canonical form is the sign, the digits without leading or trailing zeros, then e and the
// exponent that restores the value. For -2.5E+3 the digits are 25 with one decimal place, so the
// exponent is 3 - 1 = 2 and the result is -25e2. Zero is the exception: it loses its sign and
// exponent and is just 0. Leading zeros are accepted, as 007 shows.
TEST(CanonicalNumber, Forms) {
  struct {
    std::u16string text, canonical;
  } cases[] = {{u"0", u"0"},           {u"-0", u"0"},       {u"0.000", u"0"},
               {u"1", u"1e0"},         {u"1.50", u"15e-1"}, {u"100", u"1e2"},
               {u"-2.5E+3", u"-25e2"}, {u"007", u"7e0"},    {u"1e-7", u"1e-7"},
               {u"0.0000001", u"1e-7"}};
  for (auto& c : cases) {
    std::u16string out;
    ASSERT_TRUE(MakeCanonicalJSONNumber(c.text, out));
    EXPECT_EQ(out, c.canonical);
  }
  for (std::u16string_view bad : {u"", u"-", u"1e", u"1.2.3", u"abc", u"0x10", u".", u"1e+"}) {
    // The preset text proves that a rejected number leaves the caller's string untouched.
    std::u16string out = u"kept";
    EXPECT_FALSE(MakeCanonicalJSONNumber(bad, out));
    EXPECT_EQ(out, u"kept");
  }
}

TEST(DecodeJSONString, EscapesAndInvalidBackslashes) {
  EXPECT_EQ(DecodeJSONStringText(u"a\\tb\\u00e9\\\\"), u"a\tb\u00e9\\");
  // The two escapes are the halves of a surrogate pair; decoded one unit at a time they form the
  // single character U+1F600.
  EXPECT_EQ(DecodeJSONStringText(u"\\ud83d\\ude00"), u"\U0001F600");
  // No valid escape: kept as written.
  EXPECT_EQ(DecodeJSONStringText(u"\\q\\u12"), u"\\q\\u12");
  // A backslash at the very end has nothing to escape, so it is kept and the decoder must not read
  // past the text.
  EXPECT_EQ(DecodeJSONStringText(u"end\\"), u"end\\");
}

// The canonical text must never let two different values meet: length
// prefixes keep parts from running into each other.
TEST(CanonicalText, DifferentValuesNeverShareAText) {
  // Several entries would collide if parts were merely joined: the name a|string|1:x with null
  // against the name a with the string |string|1:x, or the member a/b against b nested in a.
  // Others differ just in type, such as the string null and null itself, or an empty string,
  // object and array.
  std::vector<std::function<NodePtr()>> values = {
      [] {
        return Obj({{u"a", Int(u"1")}});
      },
      [] {
        return Obj({{u"b", Int(u"1")}});
      },
      [] {
        return Obj({{u"a", Str(u"1")}});
      },
      [] {
        return Obj({{u"0", Int(u"1")}});
      },
      [] { return Arr(Int(u"1")); },
      [] { return Arr(Arr(Int(u"1"))); },
      [] {
        return Obj({{u"a|string|1:x", Null()}});
      },
      [] {
        return Obj({{u"a", Str(u"|string|1:x")}});
      },
      [] {
        return Obj({{u"a/b", Null()}});
      },
      [] {
        return Obj({{u"a", Obj({{u"b", Null()}})}});
      },
      [] { return Str(u""); },
      [] { return Obj({}); },
      [] { return Arr(); },
      [] { return Str(u"null"); },
      [] { return Null(); },
  };
  std::set<std::u16string> seen;
  for (auto& make : values) {
    NodePtr node = make();
    // insert reports false in second when the same text is already in the set, so this fails at
    // the later of two colliding values.
    EXPECT_TRUE(seen.insert(MakeCanonicalJSONNodeText(node.get())).second);
  }
}

// Digests of items collected as instance data (paths with quoted or plain
// member tokens, names still escaped) agree with the tree equality.
LJSONSchemaArrayItemsContentEntry Item(
    std::initializer_list<std::pair<std::u16string, LJSONInstanceValueInfo>> values) {
  // Paths start with the item's index in its array, followed by the member or index tokens below
  // it. The entry with the bare index describes the item itself.
  LJSONSchemaArrayItemsContentEntry entry;
  for (auto& [path, info] : values) entry.values.emplace(path, info);
  entry.ComputeContentHash();
  return entry;
}

// The items sit at different indexes, list their members in another order and write A and 1
// differently, yet the digests must match. So the leading index is not part of the digest, and
// names and values count in their decoded or canonical form.
TEST(ItemDigest, EqualItemsGiveEqualDigests) {
  // [{"a":1,"b":"A"}, {"b":"\u0041","a":1.0}] at items 0 and 3.
  auto first = Item({{u"/0", {6, u""}}, {u"/0/\"a\"", {2, u"1"}}, {u"/0/\"b\"", {1, u"A"}}});
  auto second =
      Item({{u"/3", {6, u""}}, {u"/3/\"b\"", {1, u"\\u0041"}}, {u"/3/\"a\"", {3, u"1.0"}}});
  ASSERT_EQ(first.digest.size(), 32u);
  EXPECT_EQ(first.digest, second.digest);
  // Computing the digest also gives up the collected data: the values are cleared and the content
  // text is empty, so the digest is what remains for comparing.
  EXPECT_TRUE(first.values.empty());
  EXPECT_EQ(first.contentText->GetTotalSize(), 0u);
  // A decoded name in the path equals its escaped form.
  auto escapedName =
      Item({{u"/1", {6, u""}}, {u"/1/\"\\u0061\"", {2, u"1"}}, {u"/1/\"b\"", {1, u"A"}}});
  EXPECT_EQ(first.digest, escapedName.digest);
}

// The pairs here must stay apart although they have the same shape: another member name, another
// tiny number, another item order. The last pair is the opposite check, an integer and a double of
// the same value.
TEST(ItemDigest, CounterExamplesDiffer) {
  auto a = Item({{u"/0", {6, u""}}, {u"/0/\"a\"", {2, u"1"}}});
  auto b = Item({{u"/1", {6, u""}}, {u"/1/\"b\"", {2, u"1"}}});
  EXPECT_NE(a.digest, b.digest);  // {"a":1} and {"b":1}
  // Printed with six decimals both numbers would read 0.000000, so this fails if the digest is
  // taken from a rounded text.
  auto small = Item({{u"/0", {3, u"0.0000001"}}});
  auto smaller = Item({{u"/1", {3, u"0.0000002"}}});
  EXPECT_NE(small.digest, smaller.digest);
  auto ordered = Item({{u"/0", {7, u""}}, {u"/0/0", {2, u"1"}}, {u"/0/1", {2, u"2"}}});
  auto swapped = Item({{u"/1", {7, u""}}, {u"/1/0", {2, u"2"}}, {u"/1/1", {2, u"1"}}});
  EXPECT_NE(ordered.digest, swapped.digest);
  auto one = Item({{u"/0", {2, u"1"}}});
  auto oneDouble = Item({{u"/1", {3, u"1.0"}}});
  EXPECT_EQ(one.digest, oneDouble.digest);
}

// Ties the two routes together: hashing the canonical text of a tree must give the very digest
// computed from paths and values. A change to the canonical format therefore has to be made in
// both.
TEST(ItemDigest, MatchesTheTreeCanonicalText) {
  // The item {"a":[1,"x"]} collected as instance data and built as a tree.
  LJSONSchemaArrayItemsContentEntry entry;
  entry.values.emplace(u"/2", LJSONInstanceValueInfo{6, u""});
  entry.values.emplace(u"/2/\"a\"", LJSONInstanceValueInfo{7, u""});
  entry.values.emplace(u"/2/\"a\"/0", LJSONInstanceValueInfo{2, u"1"});
  entry.values.emplace(u"/2/\"a\"/1", LJSONInstanceValueInfo{1, u"x"});
  entry.ComputeContentHash();
  NodePtr tree = Obj({{u"a", Arr(Int(u"1"), Str(u"x"))}});
  std::u16string text = MakeCanonicalJSONNodeText(tree.get());
  std::vector<uint8_t> treeDigest;
  // ComputeSHA256 takes a length in bytes, and a char16_t is two bytes, hence the doubled size.
  ASSERT_TRUE(ComputeSHA256(text.data(), text.size() * 2, treeDigest));
  EXPECT_EQ(entry.digest, treeDigest);
}

// The pair "uniqueItems" names: the first item with a later equal one and
// its first partner, found through hash buckets, against the rule of
// comparing all pairs in order. The arrays are generated from a small pool
// of values with equal ones written differently (1, 1.0, 1e0; "A", "\u0041";
// objects with their members in another order), so repeats come early, late
// and not at all.
TEST(FirstEqualItems, SameAsComparingAllPairs) {
  // Drawing uses a prefix of this list, so its order matters: the first three entries are the same
  // value, which makes repeats likely even with the smallest prefix of four.
  const std::vector<std::function<NodePtr()>> pool = {
      [] { return Int(u"1"); },
      [] { return Dbl(u"1.0"); },
      [] { return Dbl(u"1e0"); },
      [] { return Int(u"2"); },
      [] { return Str(u"A"); },
      [] { return Str(u"\\u0041"); },
      [] { return Str(u"1"); },
      [] { return Null(); },
      [] {
        return Obj({{u"a", Int(u"1")}, {u"b", Arr(Str(u"x"))}});
      },
      [] {
        return Obj({{u"b", Arr(Str(u"x"))}, {u"a", Dbl(u"1.00")}});
      },
      [] {
        return Obj({{u"a", Int(u"1")}});
      },
      [] { return Arr(Int(u"1"), Int(u"2")); },
      [] { return Arr(Int(u"2"), Int(u"1")); },
  };
  // A fixed seed makes the rounds identical on each run, so a failing round number can be
  // reproduced.
  unsigned seed = 7;
  // The comma operator first advances the seed and then returns bits 16 to 30, a number from 0 to
  // 32767. The low bits of such a generator repeat in short cycles, which is why they are dropped;
  // the unsigned overflow wraps by definition.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 300; ++round) {
    // Gives 0 to 11 items, so empty arrays and arrays of one item, which cannot hold a pair, occur
    // too.
    const size_t count = next() % 12;
    NodePtr array = CreateJSONNode(kJSONNodeKindArray);
    // Draw from only a part of the pool in some rounds, so that some arrays
    // have no repeat at all.
    const size_t spread = round % 3 == 0 ? pool.size() : 4 + next() % (pool.size() - 4);
    for (size_t i = 0; i < count; ++i) {
      LJSONNode* item = pool[next() % spread]().release();
      item->parent = array.get();
      array->AddChild(item);
    }
    // The loops stop at the first hit, so the lowest first index wins and then its nearest
    // partner. For 2, 1, 1.0, 1e0 the expected pair is 1 and 2, not 1 and 3 or 2 and 3.
    bool expected = false;
    size_t expectedFirst = 0, expectedSecond = 0;
    for (size_t i = 0; i < count && !expected; ++i)
      for (size_t j = i + 1; j < count && !expected; ++j)
        if (array->children[i]->IsEqualTo(array->children[j])) {
          expected = true;
          expectedFirst = i;
          expectedSecond = j;
        }
    // No array here reaches index 99, so an index the search failed to set shows up in the
    // comparison.
    size_t first = 99, second = 99;
    SCOPED_TRACE(round);
    ASSERT_EQ(FindFirstEqualItems(array.get(), first, second), expected);
    if (expected) {
      EXPECT_EQ(first, expectedFirst);
      EXPECT_EQ(second, expectedSecond);
    }
  }
}

// With nothing collected the digest stays empty instead of becoming the hash of an empty text, so
// such an entry can be told from a hashed one.
TEST(ItemDigest, EmptyValuesLeaveTheEntryAlone) {
  LJSONSchemaArrayItemsContentEntry entry;
  entry.ComputeContentHash();
  EXPECT_TRUE(entry.digest.empty());
}

// Compares the first eight bytes of the well-known SHA-256 test value for abc. It pins the hash
// itself, which the other digest tests use on both sides and so could not catch.
TEST(ItemDigest, SHA256OfAKnownText) {
  std::vector<uint8_t> digest;
  ASSERT_TRUE(ComputeSHA256("abc", 3, digest));
  const uint8_t expected[] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), digest.begin()));
}

}  // namespace
