// Edits of an XML text through the grid change only the node they edit:
// every byte before and after it stays (odd indentation, comments, CDATA,
// attributes in single quotes, CRLF), what is written is escaped as its
// place needs, and the text is well-formed XML that the grid opens again
// with the edited value.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "foundation/StringConvert.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"

namespace {

using gridtest::TestDocument;

// Nearly every line has something that a fresh writing would even out: blanks inside tags, both
// kinds of quotes, mixed indentation, references. The regions below search for these very strings,
// so a changed line needs its edit changed too.
std::u16string Lines(const std::u16string& newline) {
  const char16_t* lines[] = {
      u"<?xml version='1.0' encoding=\"UTF-8\" ?>",
      u"<!-- lead -->",
      u"<doc   xmlns:p='urn:p'  >",
      u"     <item id='1'   kind = \"a&amp;b\">first &lt; value</item>",
      u"  <item id=\"2\"><![CDATA[raw <text> & more]]></item>",
      u"\t<p:note>  spaced  </p:note>",
      u"  <!--inner-->",
      u"  <empty   />",
      u"  <?proc data?>",
      u"  <mixed>Hello <b>bold</b> tail &#65;</mixed>",
      u"</doc>",
      u"<!-- trailing -->",
  };
  std::u16string text;
  for (const char16_t* line : lines) text += std::u16string(line) + newline;
  return text;
}

// The `nth` box of a type (and name, when given) in document order.
LGridBox* FindBox(LGridBox* top, int type, const std::u16string& name = {}, int nth = 0) {
  // An explicit stack instead of recursion. `top` itself is looked at first and may be the result.
  std::vector<LGridBox*> pending{top};
  while (!pending.empty()) {
    LGridBox* box = pending.back();
    pending.pop_back();
    LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
    // The count goes down only at a box whose type and name both fit, since && stops before it
    // otherwise. With nth 1 the first fit is passed over and the second returned.
    if (data && data->GetKind() == type && (name.empty() || data->GetName() == name) && nth-- == 0)
      return box;
    // Pushed from last to first, so the first child is popped next and the walk follows the
    // document order.
    for (auto child = box->children.rbegin(); child != box->children.rend(); ++child)
      pending.push_back(*child);
  }
  return nullptr;
}

// Looks at direct children only. A null box gives null, so a failed FindBox can be passed straight
// in and shows up in the caller's check.
LGridBox* ChildOfType(LGridBox* box, int type) {
  for (LGridBox* child : box ? box->children : std::vector<LGridBox*>())
    if (child->Data() && child->Data()->GetKind() == type) return child;
  return nullptr;
}

// Empty for a missing box as well as for an empty value, so tests that must tell them apart check
// the box first.
std::u16string ValueOf(LGridBox* box) {
  std::u16string value;
  if (box && box->Data()) box->Data()->GetValueText(value);
  return value;
}

size_t After(const std::u16string& text, const std::u16string& what, size_t from = 0) {
  return text.find(what, from) + what.size();
}

// A failed ASSERT leaves only this helper, not the test that called it. In the table test the
// unchanged text is then caught by the comparison of before and after.
void EditValue(TestDocument& doc, LGridBox* box, int part, const std::u16string& typed) {
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(doc.grid.BeginInPlaceEdit(box, part));
  doc.editors.Type(typed);
  doc.grid.EndInPlaceEdit(false);
}

// One row of the table: an edit, the bytes it may touch, the text it must leave there and the
// value a newly opened grid must show. `region` gives offsets into the text before the edit, the
// end not included.
struct Edit {
  const char* name;
  std::function<void(TestDocument&)> run;
  // The part of the text the edit may change.
  std::function<std::pair<size_t, size_t>(const std::u16string&)> region;
  // Given with plain line feeds; the test turns them into CRLF for that variant.
  const char16_t* written;  // what the text holds there afterwards
  // The box in the reopened grid and the value it must hold.
  std::function<LGridBox*(LGridBox*)> reopened;
  const char16_t* value;
};

std::vector<Edit> Edits() {
  // Counts from 0. The rows capture these two lambdas by value, because they run after this
  // function has returned.
  auto item = [](LGridBox* root, int nth) { return FindBox(root, kXMLTypeElement, u"item", nth); };
  auto attribute = [item](LGridBox* root, const char16_t* name) {
    return FindBox(item(root, 0), kXMLTypeAttribute, name);
  };
  return {
      {"text of an element with attributes",
       [item](TestDocument& doc) {
         // This item has attributes, so its text is edited in a child box of its own.
         EditValue(doc, ChildOfType(item(doc.grid.GetRoot(), 0), kXMLTypeText), kGridPartValue,
                   u"x<y&z>");
       },
       [](const std::u16string& t) {
         // Up to the first end tag, which is that of the first item. In text "<", "&" and ">" are
         // all escaped; in the attribute of the next row ">" stays as it is.
         return std::make_pair(After(t, u"b\">"), t.find(u"</item>"));
       },
       u">x&lt;y&amp;z&gt;</item>",
       [item](LGridBox* root) { return ChildOfType(item(root, 0), kXMLTypeText); }, u"x<y&z>"},
      {"attribute in double quotes",
       [attribute](TestDocument& doc) {
         EditValue(doc, attribute(doc.grid.GetRoot(), u"kind"), kGridPartValue,
                   u"say \"hi\" & <bye>");
       },
       [](const std::u16string& t) {
         // The closing quote is outside the region, so the edit must keep the kind of quote and
         // escape the ones typed.
         return std::make_pair(After(t, u"kind = \""), t.find(u"\">first"));
       },
       u"kind = \"say &quot;hi&quot; &amp; &lt;bye>\">",
       [attribute](LGridBox* root) { return attribute(root, u"kind"); }, u"say \"hi\" & <bye>"},
      {"attribute in single quotes",
       [attribute](TestDocument& doc) {
         // Here the apostrophe is the one to escape and the double quote may stay. The tab becomes
         // a character reference, since an XML parser reads a raw tab in an attribute as a space.
         EditValue(doc, attribute(doc.grid.GetRoot(), u"id"), kGridPartValue, u"o'k\"\t2");
       },
       [](const std::u16string& t) {
         return std::make_pair(After(t, u"id='"), t.find(u"'   kind"));
       },
       u"<item id='o&apos;k\"&#9;2'   kind",
       [attribute](LGridBox* root) { return attribute(root, u"id"); }, u"o'k\"\t2"},
      {"element name",
       [](TestDocument& doc) {
         EditValue(doc, FindBox(doc.grid.GetRoot(), kXMLTypeElement, u"p:note"), kGridPartName,
                   u"p:memo");
       },
       [](const std::u16string& t) {
         // A name stands in two tags, so the region runs from the start tag to the end of the end
         // tag. The content between must come out unchanged, blanks included, as the expected text
         // shows.
         return std::make_pair(After(t, u"<p:"), t.find(u">", t.find(u"</p:note")));
       },
       u"<p:memo>  spaced  </p:memo>",
       [](LGridBox* root) { return FindBox(root, kXMLTypeElement, u"p:memo"); }, u"  spaced  "},
      {"element value",
       [](TestDocument& doc) {
         // The element holds nothing but text, so its value is edited on the element box; the
         // blanks around the old text go with it.
         EditValue(doc, FindBox(doc.grid.GetRoot(), kXMLTypeElement, u"p:note"), kGridPartValue,
                   u"a & b");
       },
       [](const std::u16string& t) {
         return std::make_pair(After(t, u"<p:note>"), t.find(u"</p:note>"));
       },
       u"<p:note>a &amp; b</p:note>",
       [](LGridBox* root) { return FindBox(root, kXMLTypeElement, u"p:note"); }, u"a & b"},
      {"CDATA",
       [item](TestDocument& doc) {
         // "]]>" would end the section, so it has to be split: one section ends after "]]" and the
         // next begins with ">".
         EditValue(doc, ChildOfType(item(doc.grid.GetRoot(), 1), kXMLTypeCDATA), kGridPartValue,
                   u"a]]>b");
       },
       [](const std::u16string& t) {
         // The region takes in the delimiters, as the edit writes a second pair of them.
         return std::make_pair(t.find(u"<![CDATA["), After(t, u"more]]>"));
       },
       u"<![CDATA[a]]]]><![CDATA[>b]]></item>",
       // Two sections in the grid now, the first up to "]]".
       [item](LGridBox* root) { return ChildOfType(item(root, 1), kXMLTypeCDATA); }, u"a]]"},
      {"comment deleted",
       [](TestDocument& doc) {
         // Comments count from 0 in document order: lead, inner, trailing. Number 1 is "inner",
         // and once it is gone number 1 is "trailing", which the reopened grid must find.
         doc.grid.SelectBox(FindBox(doc.grid.GetRoot(), kXMLTypeComment, {}, 1));
         doc.grid.DeleteSelection(true);
       },
       // (The change may end on either side of the "<" both texts have there.)
       [](const std::u16string& t) {
         return std::make_pair(After(t, u"</p:note>"), t.find(u"<empty") + 1);
       },
       u"</p:note>", [](LGridBox* root) { return FindBox(root, kXMLTypeComment, {}, 1); },
       u"trailing"},
      {"element added after another",
       [item](TestDocument& doc) {
         // The new element follows the second item and takes its two spaces, while the next line
         // keeps its tab.
         doc.grid.SelectBox(item(doc.grid.GetRoot(), 1));
         ASSERT_TRUE(doc.model.ExecuteViewCommand(33062));
         ASSERT_TRUE(doc.grid.IsNamingNewBox());
         doc.editors.Type(u"added");
         doc.grid.EndInPlaceEdit(false);
       },
       // (The change may lie on either side of the white space there.)
       [](const std::u16string& t) {
         return std::make_pair(After(t, u"more]]></item>"), t.find(u"<p:note>"));
       },
       u"</item>\n  <added/>\n\t<p:note>",
       [](LGridBox* root) { return FindBox(root, kXMLTypeElement, u"added"); }, u""},
      {"text of mixed content",
       [](TestDocument& doc) {
         // Only the first text of the mixed content changes. The later one lies outside the
         // region, so its &#65; must stay a reference and not become the letter.
         EditValue(
             doc, ChildOfType(FindBox(doc.grid.GetRoot(), kXMLTypeElement, u"mixed"), kXMLTypeText),
             kGridPartValue, u"Bye ");
       },
       [](const std::u16string& t) { return std::make_pair(After(t, u"<mixed>"), t.find(u"<b>")); },
       u"<mixed>Bye <b>",
       [](LGridBox* root) {
         return ChildOfType(FindBox(root, kXMLTypeElement, u"mixed"), kXMLTypeText);
       },
       u"Bye "},
  };
}

TEST(GridXMLTextKeeping, AnEditChangesOnlyTheBytesOfItsNode) {
  for (const std::u16string newline : {u"\n", u"\r\n"}) {
    const std::u16string before = Lines(newline);
    for (const Edit& edit : Edits()) {
      SCOPED_TRACE(std::string(edit.name) + (newline.size() == 2 ? ", CRLF" : ", LF"));
      TestDocument doc;
      ASSERT_TRUE(doc.model.SetText(before));
      ASSERT_EQ(doc.model.Format(), kGridFormatXML);
      edit.run(doc);
      const std::u16string after = doc.Text();
      // An edit that did nothing would pass the region checks below, so it is ruled out here.
      ASSERT_NE(after, before);
      // Every byte before and after the region stays.
      size_t start = 0;
      while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
      size_t tail = 0;
      // The limit keeps start and tail from overlapping. For the added element with LF, the start
      // takes the line feed after "</item>"; the tail could match that same line feed again, but
      // stops at the tab, so the change is an empty range in the old text.
      while (tail < before.size() - start && tail < after.size() - start &&
             before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
      const auto [from, to] = edit.region(before);
      EXPECT_GE(start, from) << Utf16ToUtf8(after);
      EXPECT_LE(before.size() - tail, to) << Utf16ToUtf8(after);
      std::u16string written = edit.written;
      if (newline.size() == 2)
        for (size_t at = written.find(u'\n'); at != std::u16string::npos;
             at = written.find(u'\n', at + 2))
          written.insert(at, u"\r");
      EXPECT_NE(after.find(written), std::u16string::npos) << Utf16ToUtf8(after);
      // Well-formed, and the grid shows the edit again.
      TestDocument again;
      // Opening the result proves the escaping: a bad one makes the text malformed or gives
      // another value than the one typed.
      ASSERT_TRUE(again.model.SetText(after)) << Utf16ToUtf8(after);
      ASSERT_EQ(again.model.Format(), kGridFormatXML);
      LGridBox* box = edit.reopened(again.grid.GetRoot());
      ASSERT_NE(box, nullptr) << Utf16ToUtf8(after);
      // Compared as UTF-8 so that a failure prints readable text.
      EXPECT_EQ(Utf16ToUtf8(ValueOf(box)), Utf16ToUtf8(edit.value));
    }
  }
}

// An edit undone gives the text back byte for byte, also after other steps
// were made and undone; references to declared entities stay references;
// a text the layout cannot follow (an attribute a DTD defaults) is still
// written whole and well-formed.
TEST(GridXMLTextKeeping, UndoneEditsKeepEveryByteAndOtherTextsStayWhole) {
  const std::u16string before = Lines(u"\r\n");
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(before));
  LGridBox* note = FindBox(doc.grid.GetRoot(), kXMLTypeElement, u"p:note");
  EditValue(doc, note, kGridPartValue, u"one");
  EditValue(doc, FindBox(doc.grid.GetRoot(), kXMLTypeAttribute, u"id"), kGridPartValue, u"9");
  // Takes back the attribute edit, the later of the two, so the note keeps its new value.
  doc.grid.Undo();
  // One step left: only the note differs.
  std::u16string expected = before;
  // Ten characters: "spaced" and two blanks on each side.
  expected.replace(expected.find(u"  spaced  "), 10, u"one");
  EXPECT_EQ(doc.Text(), expected);
  doc.grid.Undo();
  EXPECT_EQ(doc.Text(), before);
  // Both steps were undone, so one Redo brings back only the first, and the text is the one
  // expected after the single edit.
  doc.grid.Redo();
  EXPECT_EQ(doc.Text(), expected);

  // One reference stands inside a text and one between elements. Editing "b" must leave both as
  // "&e;" and not write the entity's value in their place.
  const std::u16string entities =
      u"<!DOCTYPE d [<!ENTITY e 'entity'>]>\n<d>\n  <a>x &e; y</a>\n  &e;\n  <b>2</b>\n</d>\n";
  TestDocument referring;
  ASSERT_TRUE(referring.model.SetText(entities));
  EditValue(referring, FindBox(referring.grid.GetRoot(), kXMLTypeElement, u"b"), kGridPartValue,
            u"3");
  std::u16string changed = entities;
  changed.replace(changed.find(u"<b>2"), 4, u"<b>3");
  EXPECT_EQ(referring.Text(), changed);

  // The parser may give "b" an attribute that its tag in the text does not have, so boxes and text
  // no longer match one to one. Only the new value and the well-formed text are checked here, not
  // the bytes.
  const std::u16string defaults =
      u"<!DOCTYPE d [<!ATTLIST b k CDATA 'dflt'>]>\n<d>\n  <b>2</b>\n</d>\n";
  TestDocument defaulted;
  ASSERT_TRUE(defaulted.model.SetText(defaults));
  EditValue(defaulted,
            ChildOfType(FindBox(defaulted.grid.GetRoot(), kXMLTypeElement, u"b"), kXMLTypeText),
            kGridPartValue, u"3");
  const std::u16string after = defaulted.Text();
  TestDocument again;
  ASSERT_TRUE(again.model.SetText(after)) << Utf16ToUtf8(after);
  EXPECT_EQ(
      ValueOf(ChildOfType(FindBox(again.grid.GetRoot(), kXMLTypeElement, u"b"), kXMLTypeText)),
      u"3");
}

}  // namespace
