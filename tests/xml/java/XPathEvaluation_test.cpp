// XPath over a document's text in the real Java machine with Saxon-HE: the
// context entry, values, nodes found again in the tagged DOM, errors cut
// before their code, and the context taken from the caret.

#include "xml/java/XPathEvaluation.h"

#include <string>

#include "JavaTestSupport.h"

namespace {

using javatest::N;

// Six elements: the library, two shelves and three books. The prefix b is declared on the root
// alone, so expressions that use it show that the document's own bindings are known to XPath.
constexpr char16_t kLibrary[] =
    uR"(<?xml version="1.0"?>
<library xmlns:b="urn:books">
  <shelf name="a">
    <b:book id="1">Dune</b:book>
    <b:book id="2">Emma</b:book>
  </shelf>
  <shelf name="b">
    <b:book id="3">Ulysses</b:book>
  </shelf>
</library>
)";

// The parts of an entry that the table below compares, as narrow strings so that failures print
// readably. The detail is left out.
struct LRow {
  std::int32_t kind;
  std::string text;
  std::string nodePath;
};

std::vector<LRow> Rows(const std::vector<LXPathEntry>& entries) {
  std::vector<LRow> rows;
  for (const LXPathEntry& e : entries) rows.push_back({e.kind, N(e.text), N(e.nodePath)});
  return rows;
}

std::string Describe(const std::vector<LXPathEntry>& entries) {
  std::string out;
  for (const LXPathEntry& e : entries)
    out += std::to_string(e.kind) + " [" + N(e.text) + "] [" + N(e.nodePath) + "] [" + N(e.detail) +
           "]\n";
  return out;
}

// A table of expressions with their expected rows. Every evaluation puts an entry naming the
// context first, which is checked apart and then cut off.
TEST(XPathEvaluation, ExpressionsOverADocument) {
  REQUIRE_JAVA();
  // Note that //b:book[last()] takes the last book of each shelf, so it gives both Emma and
  // Ulysses. A text node is reported with the path of its element, and an element's text repeats
  // the namespace declaration it inherits. The empty sequence gives no rows at all.
  const struct {
    const char16_t* expression;
    std::vector<LRow> rows;  // after the context entry
  } cases[] = {
      {u"count(//*)", {{kXPathEntryValue, "6", ""}}},
      {u"//b:book[@id = '2']",
       {{kXPathEntryNode, "<b:book xmlns:b=\"urn:books\" id=\"2\">Emma</b:book>",
         "library[1]/shelf[1]/b:book[2]"}}},
      {u"//shelf/@name",
       {{kXPathEntryNode, "name=\"a\"", "library[1]/shelf[1]/@name"},
        {kXPathEntryNode, "name=\"b\"", "library[1]/shelf[2]/@name"}}},
      {u"//b:book[last()]/text()",
       {{kXPathEntryNode, "Emma", "library[1]/shelf[1]/b:book[2]"},
        {kXPathEntryNode, "Ulysses", "library[1]/shelf[2]/b:book[1]"}}},
      // XPath 2.0: sequences, "xs" bound, functions of the 2.0 library.
      {u"for $b in //b:book return xs:integer($b/@id) * 10",
       {{kXPathEntryValue, "10", ""}, {kXPathEntryValue, "20", ""}, {kXPathEntryValue, "30", ""}}},
      {u"upper-case(string-join(//b:book, ','))", {{kXPathEntryValue, "DUNE,EMMA,ULYSSES", ""}}},
      {u"()", {}},
  };
  for (const auto& c : cases) {
    std::vector<LXPathEntry> entries;
    ASSERT_EQ(EvaluateXPathOnText(kLibrary, u"", c.expression, LXPathContext(), entries),
              LXPathOutcome::Evaluated);
    // Must hold before the copy below, which starts one past the first entry.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].kind, kXPathEntryInfo);
    EXPECT_EQ(N(entries[0].text), "Context: Document");
    const std::vector<LXPathEntry> results(entries.begin() + 1, entries.end());
    const std::vector<LRow> rows = Rows(results);
    // Stops the test on a wrong count, since the loop indexes both lists together.
    ASSERT_EQ(rows.size(), c.rows.size()) << N(c.expression) << "\n" << Describe(results);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].kind, c.rows[i].kind) << N(c.expression);
      EXPECT_EQ(rows[i].text, c.rows[i].text) << N(c.expression);
      EXPECT_EQ(rows[i].nodePath, c.rows[i].nodePath) << N(c.expression);
    }
  }
}

// A wrong expression still counts as Evaluated; the failure shows as an error entry after the
// context. The four samples are an open predicate, a missing operand, an unknown function and an
// unbound prefix.
TEST(XPathEvaluation, AnErrorIsOneEntryCutBeforeItsCode) {
  REQUIRE_JAVA();
  for (const char16_t* expression :
       {u"//shelf[", u"//b:book + ", u"unknown-function(1)", u"//nope:book"}) {
    std::vector<LXPathEntry> entries;
    ASSERT_EQ(EvaluateXPathOnText(kLibrary, u"", expression, LXPathContext(), entries),
              LXPathOutcome::Evaluated);
    ASSERT_EQ(entries.size(), 2u) << Describe(entries);
    EXPECT_EQ(N(entries[0].text), "Context: Document");
    const LXPathEntry& error = entries[1];
    EXPECT_EQ(error.kind, kXPathEntryError) << N(expression);
    EXPECT_FALSE(error.text.empty());
    EXPECT_FALSE(error.detail.empty()) << N(expression);
    EXPECT_EQ(error.text.find(u"[err:"), std::u16string::npos) << N(error.text);
    // The code belongs in detail and must not appear in the text as well. The check on detail
    // above matters here, because an empty string is found in any text.
    EXPECT_EQ(error.text.find(error.detail), std::u16string::npos) << N(error.text);
  }
}

TEST(XPathEvaluation, TheCaretGivesTheContext) {
  REQUIRE_JAVA();
  const std::u16string text = kLibrary;
  LXPathContext context;
  // The offset counts UTF-16 units and falls inside the second book of the first shelf.
  context.caretOffset = static_cast<std::int64_t>(text.find(u"Emma"));
  // The attribute appears in the context's name, but the expression starts from its element:
  // string(@id) gives 2, and name(..) gives shelf, where starting from the attribute would give
  // b:book.
  context.attributeName = u"id";
  std::vector<LXPathEntry> entries;
  ASSERT_EQ(EvaluateXPathOnText(text, u"", u"string(@id), name(..)", context, entries),
            LXPathOutcome::Evaluated);
  ASSERT_EQ(entries.size(), 3u) << Describe(entries);
  EXPECT_EQ(N(entries[0].text), "Context: library[1]/shelf[1]/b:book[2]/@id");
  EXPECT_EQ(N(entries[1].text), "2");
  EXPECT_EQ(N(entries[2].text), "shelf");

  // A grid selection names the context by its path; an attribute stands for its element.
  LXPathContext selection;
  selection.selectionPath = u"library[1]/shelf[2]/@name";
  entries.clear();
  ASSERT_EQ(EvaluateXPathOnText(text, u"", u"string(@name)", selection, entries),
            LXPathOutcome::Evaluated);
  ASSERT_EQ(entries.size(), 2u) << Describe(entries);
  EXPECT_EQ(N(entries[0].text), "Context: library[1]/shelf[2]/@name");
  EXPECT_EQ(N(entries[1].text), "b");
}

// Unlike a wrong expression, a broken document has an outcome of its own and leaves not even the
// context entry.
TEST(XPathEvaluation, TextThatIsNotWellFormedGivesNoEntries) {
  REQUIRE_JAVA();
  std::vector<LXPathEntry> entries;
  EXPECT_EQ(EvaluateXPathOnText(u"<a><b></a>", u"", u"count(//*)", LXPathContext(), entries),
            LXPathOutcome::NotWellFormed);
  EXPECT_TRUE(entries.empty());
}

TEST(XPathEvaluation, ManyNodesAndLongTexts) {
  REQUIRE_JAVA();
  std::u16string text = u"<list>";
  for (int i = 0; i < 9000; ++i) text += u"<i/>";
  text += u"<long>" + std::u16string(1500, u'x') + u"</long></list>";
  std::vector<LXPathEntry> entries;
  ASSERT_EQ(EvaluateXPathOnText(text, u"", u"/list/i", LXPathContext(), entries),
            LXPathOutcome::Evaluated);
  // The 9000 nodes plus the context entry, so a long result is not cut. Index 9000 is therefore
  // the last node, and its path counts from 1.
  ASSERT_EQ(entries.size(), 9001u);
  EXPECT_EQ(N(entries[9000].nodePath), "list[1]/i[9000]");
  entries.clear();
  ASSERT_EQ(EvaluateXPathOnText(text, u"", u"string(//long)", LXPathContext(), entries),
            LXPathOutcome::Evaluated);
  ASSERT_EQ(entries.size(), 2u);
  // A value of 1500 characters is cut to its first 1000, with three dots added.
  EXPECT_EQ(entries[1].text, std::u16string(1000, u'x') + u"...");
}

TEST(XPathEvaluation, AnExternalEntityIsNotRead) {
  REQUIRE_JAVA();
  // The tagged DOM refuses the document before Java sees it; the Java side's
  // own parser reads no external entity either.
  std::vector<LXPathEntry> entries;
  // The outcome is left open on purpose; what counts is that no entry carries a non-empty value,
  // which would be the content of the entity.
  const LXPathOutcome outcome =
      EvaluateXPathOnText(u"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>",
                          u"", u"string(/a)", LXPathContext(), entries);
  for (const LXPathEntry& entry : entries)
    EXPECT_EQ(entry.kind == kXPathEntryValue && !entry.text.empty(), false) << Describe(entries);
  (void)outcome;
}

// Works on strings alone and so needs no Java machine.
TEST(XPathEvaluation, ErrorTextsAreCutBeforeTheCode) {
  // With an empty code the cut is made before the bracketed [err: mark, otherwise before the given
  // code, and the space in front goes too. A mark at the very start leaves the message whole,
  // since cutting there would leave nothing, and so does a code that does not occur.
  const struct {
    const char16_t* message;
    const char16_t* code;
    const char16_t* cut;
  } cases[] = {
      {u"Unexpected token [err:XPST0003]", u"", u"Unexpected token"},
      {u"Static error XPST0003: bad", u"XPST0003", u"Static error"},
      {u"[err:XPST0003] at the start", u"", u"[err:XPST0003] at the start"},
      {u"no code here", u"XPST0017", u"no code here"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(N(CutXPathErrorText(c.message, c.code)), N(c.cut)) << N(c.message);
}

}  // namespace
