/*
 * Checks the functions that work on the elements open at the caret, without an editor or a window.
 * Hand-made path entries, innermost first, go through the matching that pops closed tags, and
 * through the text that lists the open elements from the root down. The hover text is built from a
 * context whose element information is filled in step by step, so each later expectation adds to
 * the one before.
 */
#include "editor/document/XMLCaretScan.h"

#include <gtest/gtest.h>

#include "foundation/StringConvert.h"

namespace {

// The characters are held last first, so "<b>" becomes '>', 'b', '<'. The reverse loop does this
// one byte at a time, which suits the ASCII names used here.
LCaretPathEntry Tag(const std::string& text) {
  LCaretPathEntry entry;
  for (auto c = text.rbegin(); c != text.rend(); ++c)
    entry.tagName.characters.push_back(static_cast<unsigned char>(*c));
  return entry;
}

TEST(XMLCaretScan, MatchedTagsAndEmptyElementTagsArePopped) {
  struct Case {
    std::vector<std::string> open;     // innermost first
    std::vector<std::string> pending;  // nearest first
    bool nearestIsStart;
    bool popped;
    size_t openLeft;
  };
  for (const Case& c : {
           Case{{"<b>"}, {"</b>"}, false, true, 0},
           Case{{"<b>"}, {"</B>"}, false, false, 1},  // names compare with case
           Case{{"<br/>"}, {}, false, true, 0},
           Case{{"<br/>"}, {}, true, false, 1},  // the caret's own tag stays
           Case{{"<item>", "<list>"}, {"</list>"}, false, true, 1},
           Case{{"<a>"}, {}, false, false, 1},
       }) {
    // Popping changes the lists it is given, so each case works on copies and c.open can still
    // name the case in a failure message.
    std::vector<LCaretPathEntry> open, pending;
    for (const std::string& t : c.open) open.push_back(Tag(t));
    for (const std::string& t : c.pending) pending.push_back(Tag(t));
    EXPECT_EQ(PopMatchedXMLTags(open, pending, c.nearestIsStart), c.popped) << c.open.back();
    EXPECT_EQ(open.size(), c.openLeft) << c.open.back();
  }
}

TEST(XMLCaretScan, ParentPathAddsTheMissingAngleBracket) {
  LXMLCaretContext context;
  context.openElements = {Tag("<b>"), Tag("<a"), Tag("<root>")};
  EXPECT_EQ(BuildXMLParentPathText(context), u"<root> <a> <b> ");
  context.openElements.clear();
  EXPECT_EQ(BuildXMLParentPathText(context), u"");
}

TEST(XMLSchemaHoverText, SectionsOfTheElementInformation) {
  LXMLCaretContext context;
  context.element.name = u"price";
  context.element.namespaceURI = u"urn:shop";
  // The old content shows that the text is replaced, and emptied even when there is no valid
  // information.
  std::u16string text = u"old";
  BuildXMLSchemaHoverText(context, text, false);
  EXPECT_EQ(text, u"") << "information not valid";

  context.elementInfoValid = true;
  BuildXMLSchemaHoverText(context, text, false);
  EXPECT_EQ(text, u"urn:shop:price\n\n");

  // Twelve values are enough to show the line break after the tenth.
  for (int i = 1; i <= 12; ++i)
    context.element.enumeration.push_back(Utf8ToUtf16(std::to_string(i)));
  context.element.typeName = u"priceType";
  context.element.patterns = {u"[0-9]+"};
  context.element.contentModel = u"(#PCDATA)";
  BuildXMLSchemaHoverText(context, text, false);
  EXPECT_EQ(text,
            u"urn:shop:price\npriceType\n\nEnumeration:\n1, 2, 3, 4, 5, 6, 7, 8, 9, 10, \n11, "
            u"12Pattern:\n[0-9]+\nContent model:\n(#PCDATA)\n");
  BuildXMLSchemaHoverText(context, text, true);
  EXPECT_EQ(text.find(u"Content model"), std::u16string::npos);
}

}  // namespace
