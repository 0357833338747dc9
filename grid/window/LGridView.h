#pragma once
// The grid window: paints the box tree into an off-screen bitmap, scrolls
// it, turns mouse and keys into the grid's operations, shows the in-place
// editors (LGridEdit, LGridComboBox) and keeps a pool of ready boxes that a
// worker refills: the worker hands its boxes over through a queue that the
// window drains on the user-interface thread, and nothing ever waits on it.

#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dialogs/controls/LSuggestionsBox.h"
#include "grid/window/LGridDCCanvas.h"
#include "grid/window/LGridWindow.h"

class LGridView;

// The in-place text editor: borderless and multi-line; Enter, Tab, Escape
// and the page keys belong to the grid.
class LGridEdit : public wxTextCtrl {
public:
  LGridEdit(LGridView* grid, wxWindow* parent);

private:
  void OnKeyDown(wxKeyEvent& event);
  LGridView* grid_;
};

// The in-place list of value types.
class LGridComboBox : public wxChoice {
public:
  LGridComboBox(LGridView* grid, wxWindow* parent);

private:
  void OnKeyDown(wxKeyEvent& event);
  LGridView* grid_;
};

// Boxes made by refill workers, waiting for the window to take them. Shared
// with the workers, so a worker that outlives its window hands its boxes to
// a queue that frees them.
struct LGridPoolRefills {
  std::mutex mutex;
  std::vector<std::vector<LGridBox*>> batches;
  ~LGridPoolRefills();
};

class LGridView : public LGridWindow<LGridViewBase>,
                  public LSuggestionsBoxCallback,
                  private LGridInPlaceEditors {
public:
  static constexpr int kEditId = 1092;
  static constexpr int kTypeSelectorId = 1093;
  static constexpr size_t kPoolBatch = 2000;
  static constexpr size_t kPoolLowWater = 1000;

  LGridView(wxWindow* parent, wxWindowID id, LGridViewNodeFactory* factory,
            LGridViewManager* manager, const wxString& name);
  ~LGridView() override;

  LGridBox* CreateBox(bool direct) override;
  void SetRoot(LGridBox* box) override;
  LGridCanvas* MeasuringCanvas() override;
  void OnNameCommitted(const std::u16string& name) override;
  void EndInPlaceEdit(bool redraw) override;
  // The suggestions popup under the open editor, filtered by its text.
  void ShowSuggestions();
  void OnSuggestionChosen(const LSuggestionEntry& entry) override;
  LSuggestionsBox* Suggestions() const { return suggestions_; }
  // The editor's text changed.
  void OnEditorTextChanged();

  // The grid font; with measureRows the row height follows it.
  void SetGridFont(const wxFont& font, bool measureRows, bool redraw);
  int GetNameColumnWidth() const { return NameColumnWidth(); }
  // Boxes in the pool now (for tests of the refill).
  size_t PoolSize() const { return pool_.size(); }
  // Takes the boxes that refill workers finished.
  void TakeRefills();

  // Called when the window goes, before anything of it is gone.
  std::function<void()> onDestroy;

  LGridEdit* EditControl() const { return edit_; }
  bool IsTextEditorShown() const { return IsEditing() && IsTextEditorVisible(); }
  LGridComboBox* TypeSelector() const { return types_; }
  // Keys of the editors; true when the key was used.
  bool EditorKey(int key, bool control);
  // Page Up and Page Down inside a value editor taller than the grid: the
  // caret moves a page of lines and the grid scrolls to it; false (the key
  // left to the editor) when the editor fits.
  bool PageInEditor(bool down);

private:
  // LGridInPlaceEditors
  void ShowTextEditor(const LGridRect& rect, const std::u16string& text,
                      std::uint32_t color) override;
  void MoveTextEditor(const LGridRect& rect) override;
  bool IsTextEditorVisible() const override;
  std::u16string GetEditorText() const override;
  bool IsEditorModified() const override;
  void HideTextEditor() override;
  bool GetEditorCaretY(int& y) const override;
  void ShowTypeSelector(const LGridRect& rect, const std::vector<std::u16string>& labels,
                        int selected) override;
  bool IsTypeSelectorVisible() const override;
  int GetTypeSelection() const override;
  void HideTypeSelector() override;
  void FocusGrid() override;

  // LGridWindow
  void OnViewMoved() override { RepositionEditor(); }

  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnKeyEvent(wxKeyEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnIdle(wxIdleEvent& event);
  void StartRefill();

  LGridFonts fonts_;
  wxBitmap measureBitmap_;
  wxMemoryDC measureDC_;
  std::unique_ptr<LGridDCCanvas> measuring_;
  LGridEdit* edit_ = nullptr;
  LGridComboBox* types_ = nullptr;
  wxTimer expandTimer_;
  std::vector<LGridBox*> pool_;
  std::shared_ptr<LGridPoolRefills> refills_ = std::make_shared<LGridPoolRefills>();
  int runningRefills_ = 0;
  bool resizingNameColumn_ = false;
  LSuggestionsBox* suggestions_ = nullptr;
};
