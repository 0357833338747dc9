// The styled text control of the document windows in a real window: the
// message numbers the program sends through the direct-call function, the
// JSON lexer running as the container lexer, and the colour themes.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "AppWindowTests.h"
#include "editor/views/EditorStyles.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/ScintillaMessages.h"
#include "foundation/LColorScheme.h"

namespace {

using windowtest::Pump;

// Gives each test a new control in a small frame of its own, so texts and styles do not carry over
// from one test to the next.
class StyledTextWindow : public ::testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "styled text", wxDefaultPosition, wxSize(600, 400));
    control_ = new LQuorriStyledTextCtrl(frame_, wxID_ANY);
    frame_->Show();
    Pump();
  }
  void TearDown() override {
    // The control is a child of the frame and goes with it. Destroy() on a frame puts the deletion
    // off until idle time, which Pump() allows for.
    frame_->Destroy();
    Pump();
  }

  // Can be called again on the same control to switch between the plain and the schema keywords,
  // as the test with both kinds of cases does.
  void SetUpJSON(bool schema = false) {
    colors_.SetDefaults(1);
    SetupEditorLexer(control_->DirectFunction(), control_->DirectPointer(), kEditorSyntaxJSON,
                     false, true, schema, colors_, 1, nullptr, &control_->WordLists());
  }
  // Gives one character for each byte of the text, so that a result compares with a literal:
  // styles 0 to 9 become digits, 10 becomes a and 11 becomes b.
  std::string Styles() {
    std::string styles;
    for (int p = 0; p < control_->GetLength(); ++p) {
      int style = control_->GetStyleAt(p);
      styles.push_back(style < 10 ? static_cast<char>('0' + style)
                                  : static_cast<char>('a' + style - 10));
    }
    return styles;
  }

  wxFrame* frame_ = nullptr;
  LQuorriStyledTextCtrl* control_ = nullptr;
  LColorScheme colors_;
};

// Sends the program's numbers through Call() and holds the result against the control's own
// methods. A setter is checked by reading the value back, so a wrong number shows as a value that
// did not change.
TEST_F(StyledTextWindow, MessageNumbersMatchTheControl) {
  control_->SetText("line one\n\tline two\n");
  EXPECT_EQ(control_->Call(sci::kGetLength), control_->GetLength());
  EXPECT_EQ(control_->Call(sci::kGetLineCount), control_->GetLineCount());
  EXPECT_EQ(control_->Call(sci::kPositionFromLine, 1), control_->PositionFromLine(1));
  EXPECT_EQ(control_->Call(sci::kLineFromPosition, 12), control_->LineFromPosition(12));
  EXPECT_EQ(control_->Call(sci::kGetLineEndPosition, 1), control_->GetLineEndPosition(1));
  EXPECT_EQ(control_->Call(sci::kLineLength, 1), control_->LineLength(1));
  EXPECT_EQ(control_->Call(sci::kGetCharAt, 9), '\t');
  // Compares the text behind the two pointers, not the addresses.
  EXPECT_STREQ(reinterpret_cast<const char*>(control_->Call(sci::kGetCharacterPointer)),
               control_->GetCharacterPointer());

  control_->Call(sci::kSetSel, 5, 8);
  EXPECT_EQ(control_->GetSelectionStart(), 5);
  EXPECT_EQ(control_->GetSelectionEnd(), 8);
  EXPECT_EQ(control_->Call(sci::kGetSelectionStart), 5);
  EXPECT_EQ(control_->Call(sci::kGetSelectionEnd), 8);
  EXPECT_EQ(control_->Call(sci::kGetCurrentPos), control_->GetCurrentPos());
  EXPECT_EQ(control_->Call(sci::kGetColumn, 10), control_->GetColumn(10));

  control_->Call(sci::kSetCodePage, 65001);
  EXPECT_EQ(control_->GetCodePage(), 65001);
  control_->Call(sci::kSetWrapMode, 1);
  EXPECT_EQ(control_->GetWrapMode(), 1);
  control_->Call(sci::kSetTabWidth, 7);
  EXPECT_EQ(control_->GetTabWidth(), 7);
  control_->Call(sci::kSetMarginWidthN, 0, 60);
  EXPECT_EQ(control_->GetMarginWidth(0), 60);
  EXPECT_EQ(control_->Call(sci::kGetMarginWidthN, 0), 60);
  // Show, click and change are the bits 1, 2 and 4, together 7.
  control_->Call(sci::kSetAutomaticFold, sci::kAutomaticFoldShowClickChange);
  EXPECT_EQ(control_->GetAutomaticFold(), 7);
  control_->Call(sci::kAnnotationSetVisible, 2);
  EXPECT_EQ(control_->AnnotationGetVisible(), 2);
  EXPECT_EQ(control_->Call(sci::kAnnotationGetVisible), 2);
  control_->Call(sci::kSetLexer, sci::kLexerXML);
  EXPECT_EQ(control_->GetLexer(), wxSTC_LEX_XML);
  EXPECT_EQ(control_->Call(sci::kGetLexer), wxSTC_LEX_XML);
  // Scintilla keeps red in the lowest byte, so 0x0000FF is red and 0xFF0000 below is blue.
  control_->Call(sci::kStyleSetFore, 3, 0x0000FF);
  EXPECT_EQ(control_->StyleGetForeground(3), wxColour(255, 0, 0));
  control_->Call(sci::kStyleSetBack, 3, 0xFF0000);
  EXPECT_EQ(control_->StyleGetBackground(3), wxColour(0, 0, 255));
  control_->Call(sci::kSetReadOnly, 1);
  EXPECT_TRUE(control_->GetReadOnly());
  EXPECT_EQ(control_->Call(sci::kGetReadOnly), 1);
  // Has to be off again, or the insertion below would change nothing.
  control_->Call(sci::kSetReadOnly, 0);

  // Forgets the earlier steps, so the undo below takes back the inserted x and the text starts
  // with the l of "line" again.
  control_->EmptyUndoBuffer();
  control_->Call(sci::kInsertText, 0, reinterpret_cast<std::intptr_t>("x"));
  EXPECT_EQ(control_->GetTextRange(0, 1), "x");
  EXPECT_EQ(control_->Call(sci::kCanUndo), 1);
  control_->Call(sci::kUndo);
  EXPECT_EQ(control_->GetTextRange(0, 1), "l");
  EXPECT_EQ(control_->Call(sci::kCanRedo), 1);

  control_->SetText("{[]}");
  EXPECT_EQ(control_->Call(sci::kBraceMatch, 0), control_->BraceMatch(0));
  // Checked against the number too, since two equal failures, such as -1 on both sides, would pass
  // the line above.
  EXPECT_EQ(control_->Call(sci::kBraceMatch, 0), 3);
  // Checked while compiling: a constant that differs from the one in wxWidgets stops the build.
  static_assert(
      sci::kMarkBoxPlus == wxSTC_MARK_BOXPLUS && sci::kMarkLeftRect == wxSTC_MARK_LEFTRECT &&
      sci::kMarkBackground == wxSTC_MARK_BACKGROUND &&
      sci::kMarkNumFolderOpen == wxSTC_MARKNUM_FOLDEROPEN &&
      sci::kIndicTextFore == wxSTC_INDIC_TEXTFORE && sci::kStyleCallTip == wxSTC_STYLE_CALLTIP &&
      sci::kLexerYAML == wxSTC_LEX_YAML && sci::kMaskFolders == wxSTC_MASK_FOLDERS);
}

TEST_F(StyledTextWindow, JSONLexerStylesTheControlAsItStylesItsTestTexts) {
  SetUpJSON();
  EXPECT_EQ(EditorLexerOf(control_->DirectFunction(), control_->DirectPointer()),
            kJSONLexerLanguage);
  // For the control this is a container lexer, which leaves the styling to the program; the
  // program's own language is asked through EditorLexerOf().
  EXPECT_EQ(control_->GetLexer(), wxSTC_LEX_CONTAINER);
  // In the first text the braces have style 1, the quotes 0, the key 2, and the value true has 10,
  // written as four times a. In the last, the emoji gives four 2s and the accented letter two 4s,
  // so 14 bytes give 14 characters.
  struct Case {
    const char* text;
    const char* styles;
  };
  for (const Case& c :
       {Case{R"({"a": true})", "102000aaaa1"}, Case{R"([true, null])", "9000000aaaa9"},
        Case{"[1,\r\nnull\r\n]", "90000aaaa009"},
        // Characters outside the BMP are four bytes; what follows keeps its place.
        Case{"{\"\xF0\x9F\x98\x80\": \"\xC3\xA9\"}", "10222200004401"}}) {
    control_->SetText(wxString::FromUTF8(c.text));
    // An end of -1 means the end of the text.
    control_->Colourise(0, -1);
    EXPECT_EQ(Styles(), c.styles) << c.text;
  }
  // Folding comes from the lexer's levels.
  control_->SetText("{\n  \"a\": [\n    1\n  ]\n}\n");
  control_->Colourise(0, -1);
  EXPECT_TRUE(control_->GetFoldLevel(0) & wxSTC_FOLDLEVELHEADERFLAG);
  EXPECT_GT(control_->GetFoldLevel(2) & wxSTC_FOLDLEVELNUMBERMASK,
            control_->GetFoldLevel(0) & wxSTC_FOLDLEVELNUMBERMASK);
}

TEST_F(StyledTextWindow, SchemaModeUsesTheSchemaKeywords) {
  SetUpJSON(true);
  control_->SetText(R"({"type": "object"})");
  control_->Colourise(0, -1);
  // Bytes 2 to 5 are the word type, after the brace and the quote. The b stands for style 11,
  // where a plain key has 2.
  EXPECT_EQ(Styles().substr(2, 4), "bbbb");
}

TEST_F(StyledTextWindow, TypedTextIsStyledAsTheWholeTextWouldBe) {
  SetUpJSON();
  const char* typed = "{\"a\": [1, true], \"b\": null}";
  control_->SetText(typed);
  control_->Colourise(0, -1);
  const std::string whole = Styles();

  control_->SetText("{}");
  Pump();
  control_->GotoPos(1);
  control_->AddText("\"a\": [1, true], \"b\": null");
  // The repaint makes the control style what it shows. Colourise is not called after the
  // insertion, as it would style the whole text again and hide a difference.
  control_->Refresh();
  control_->Update();
  Pump();
  ASSERT_EQ(control_->GetText(), typed);
  EXPECT_EQ(Styles(), whole);
  // Without this, two results that both lack the keyword style would count as equal.
  EXPECT_NE(whole.find("aaaa"), std::string::npos);
}

// Keys typed into a long text are styled through a pointer to the lines being
// styled only; what the lexer reads outside them (the schema lexer reads from
// the text's start, an escape before a line, a keyword running on) must read
// the same bytes as with the whole text.
TEST_F(StyledTextWindow, KeysTypedIntoALongTextAreStyledAsTheWholeTextWouldBe) {
  struct Case {
    const char* name;
    bool schema;
    const char* typed;
  };
  const Case cases[] = {
      {"a member", false, "\"typed\": [true, null], "},
      {"a string with an escape", false, "\"a\\\"b\": \"c\\\\\", "},
      {"a keyword", false, "\"k\": fals"},
      {"schema keywords", true, "\"type\": \"string\", "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpJSON(c.schema);
    std::string text = "[\n";
    // Record i is on line i + 1 counted from zero, so record 750 has hundreds of lines on either
    // side. The escaped quote in each name tests that a string does not end too early.
    for (int i = 0; i < 1500; ++i)
      text += "  {\"id\": " + std::to_string(i) + ", \"name\": \"r\\\"" + std::to_string(i) +
              "\", \"ok\": true},\n";
    text += "  {}\n]\n";
    // The middle record's start: typing goes inside its braces.
    const std::size_t at = text.find("{\"id\": 750,") + 1;
    std::string expected = text;
    expected.insert(at, c.typed);
    // Styling reaches a little beyond the lines on screen: both texts are
    // shown at the place typed into.
    const auto showAt = [&] {
      control_->GotoPos(static_cast<int>(at));
      control_->ScrollToLine(control_->LineFromPosition(static_cast<int>(at)));
      Pump();
    };
    control_->SetText(expected);
    showAt();
    control_->Colourise(0, -1);
    Pump();
    const std::string whole = Styles();
    // Styles beyond this position are not settled, so it limits the comparison below.
    const int wholeStyled = control_->GetEndStyled();

    control_->SetText(text);
    showAt();
    control_->Colourise(0, -1);
    Pump();
    // One byte at a time, which is one character in these ASCII cases, with a repaint after each.
    // The lexer so meets unfinished states too, such as a string still open.
    for (const char* p = c.typed; *p; ++p) {
      control_->AddText(std::string(1, *p));
      control_->Refresh();
      control_->Update();
    }
    Pump();
    ASSERT_EQ(control_->GetText().utf8_string(), expected);
    const int styled = std::min(control_->GetEndStyled(), wholeStyled);
    // The compared part has to reach past the typed text, or the test could pass without looking
    // at it.
    ASSERT_GT(styled, static_cast<int>(at + std::strlen(c.typed)));
    const std::string typedStyles = Styles().substr(0, styled);
    std::size_t differs = 0;
    while (differs < typedStyles.size() && typedStyles[differs] == whole[differs]) ++differs;
    // The index equals the size when no style differs. Otherwise the message shows 60 characters
    // from 20 before the first difference, or from 0 if it lies nearer the start.
    EXPECT_EQ(differs, typedStyles.size())
        << "the styles differ at " << differs << ": "
        << expected.substr(differs > 20 ? differs - 20 : 0, 60) << "\n typed "
        << typedStyles.substr(differs > 20 ? differs - 20 : 0, 60) << "\n whole "
        << whole.substr(differs > 20 ? differs - 20 : 0, 60);
  }
}

TEST_F(StyledTextWindow, ThemesColourTheControl) {
  // Both rounds use the same control, so the second goes from XML back to JSON and has to replace
  // the colours of the first.
  for (int set : {1, 2}) {
    LColorScheme colors;
    colors.SetDefaults(set);
    const int mode = set == 2 ? kDarkUIMode : 1;
    SetupEditorLexer(control_->DirectFunction(), control_->DirectPointer(), kEditorSyntaxJSON, true,
                     true, false, colors, mode, nullptr, &control_->WordLists());
    const std::uint32_t back = SchemeColor(colors, u"color_json_background", 0);
    // Red is in the lowest byte: 0x1E2D3C gives 60, 45 and 30.
    const wxColour expected(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
    EXPECT_EQ(control_->StyleGetBackground(kJSONStyleKey), expected);
    EXPECT_EQ(control_->StyleGetBackground(wxSTC_STYLE_DEFAULT), expected);
    SetupEditorLexer(control_->DirectFunction(), control_->DirectPointer(), kEditorSyntaxXML, true,
                     false, false, colors, mode, nullptr, nullptr);
    EXPECT_EQ(control_->GetLexer(), wxSTC_LEX_XML);
    control_->SetText("<a b=\"c\"/>");
    control_->Colourise(0, -1);
    EXPECT_EQ(control_->GetStyleAt(1), 1);  // the tag name
    EXPECT_EQ(control_->GetStyleAt(3), 3);  // the attribute
  }
}

}  // namespace
