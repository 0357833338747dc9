#pragma once
// A grid without a window for the tests: a canvas with fake metrics (8
// pixels a character, 16 a line, words wrapped at the width), editors that
// hold their text in memory, and a host that records what it was told.

#include <string>
#include <vector>

#include "grid/docview/GridXMLWriter.h"
#include "grid/docview/LGridDocumentModel.h"
#include "grid/engine/LGridViewBase.h"

namespace gridtest {

class FakeCanvas : public LGridCanvas {
public:
  static constexpr int kCharWidth = 8;
  static constexpr int kLineHeight = 16;

  int MeasureWrappedHeight(std::u16string_view text, int width) override {
    const int perLine = std::max(1, width / kCharWidth);
    int lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(u'\n', start);
      if (end == std::u16string_view::npos) end = text.size();
      const int length = static_cast<int>(end - start);
      lines += std::max(1, (length + perLine - 1) / perLine);
      start = end + 1;
    }
    return lines * kLineHeight;
  }
  int TextWidth(std::u16string_view text, LGridFont) override {
    return static_cast<int>(text.size()) * kCharWidth;
  }
};

class FakeEditors : public LGridInPlaceEditors {
public:
  void ShowTextEditor(const LGridRect& r, const std::u16string& t, std::uint32_t) override {
    textVisible = true;
    text = t;
    modified = false;
    rect = r;
  }
  void MoveTextEditor(const LGridRect& r) override { rect = r; }
  bool IsTextEditorVisible() const override { return textVisible; }
  std::u16string GetEditorText() const override { return text; }
  bool IsEditorModified() const override { return modified; }
  void HideTextEditor() override {
    textVisible = false;
    text.clear();
  }
  bool GetEditorCaretY(int& y) const override {
    y = 0;
    return true;
  }
  void ShowTypeSelector(const LGridRect&, const std::vector<std::u16string>& l, int s) override {
    typesVisible = true;
    labels = l;
    selection = s;
  }
  bool IsTypeSelectorVisible() const override { return typesVisible; }
  int GetTypeSelection() const override { return selection; }
  void HideTypeSelector() override { typesVisible = false; }
  void FocusGrid() override {}

  // What a user does in the open editor.
  void Type(const std::u16string& t) {
    text = t;
    modified = true;
  }

  bool textVisible = false;
  bool typesVisible = false;
  bool modified = false;
  std::u16string text;
  LGridRect rect;
  std::vector<std::u16string> labels;
  int selection = -1;
};

// The grid, its document model and the fakes, wired as the window wires them.
class TestDocument : public LGridDocumentEvents {
public:
  TestDocument() {
    grid.SetMeasuringCanvas(&canvas);
    grid.SetEditors(&editors);
    grid.SetClientSize(800, 600);
    model.Attach(&grid, this);
  }
  void OnGridModifiedChanged(bool backToClean, bool modified) override {
    notifications.push_back({backToClean, modified});
  }
  void OnGridEditProblem(const std::u16string& text) override { problems.push_back(text); }
  void OnGridClipboardText(const std::u16string& text) override { clipboard = text; }
  void OnGridSelectionChanged(const std::u16string& path, bool havePath) override {
    selections.push_back(havePath ? path : u"<none>");
  }

  std::u16string Text(const std::u16string& unit = u"\t") {
    std::u16string text;
    model.GetText(text, unit);
    return text;
  }
  // The boxes written afresh, as the writers write a tree made without a
  // text (the text kept from SetText aside).
  std::u16string Written(const std::u16string& unit = u"\t") {
    std::u16string text;
    if (model.Format() == kGridFormatXML)
      WriteGridAsXML(grid.GetRoot(), text, 0, kGridBoxUnset);
    else
      grid.GetRoot()->WriteJSON(text, 0, kGridBoxUnset, false, unit);
    return text;
  }
  LGridBox* At(const std::u16string& pointer) {
    model.SelectBoxByPath(pointer);
    return model.GetCaretBox();
  }

  struct Notification {
    bool backToClean;
    bool modified;
    bool operator==(const Notification&) const = default;
  };

  FakeCanvas canvas;
  FakeEditors editors;
  LGridDocumentModel model;
  // Declared after the model: the grid's boxes go first.
  LGridViewBase grid{&model};
  std::vector<Notification> notifications;
  std::vector<std::u16string> problems;
  std::u16string clipboard;
  // The caret paths the model reported; "<none>" when it gave none.
  std::vector<std::u16string> selections;
};

}  // namespace gridtest
