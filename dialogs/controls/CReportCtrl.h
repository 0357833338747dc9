#pragma once
// The report grid window: rows of cells under a header of columns, painted
// by the program itself (double-buffered) over CReportCtrlModel, which holds
// the rows, the selection, the tree and the geometry. The header is a strip
// the grid paints and clicks on it sort.
//
// The parent learns of user actions through LReportNotifyEvent (the
// notification codes RCN_* of ReportCtrlTypes.h), sent to the parent alone
// with the grid's id; a handler answers with SetAnswer, and a nonzero answer
// generally means that the parent handled the event:
//
//   grid->Create(RCS_SINGLESELECT | RCS_SHOWSELALWAYS, wxRect(0, 0, 400, 300), parent, 16001);
//   grid->DefineColumn(0, {HDF_STRING, 120, 0, 0, 0, u"Line"});
//   grid->ActivateColumn(0, 0);
//   int item = grid->AddItemText(u"12");
//   parent->Bind(EVT_REPORT_NOTIFY, [](LReportNotifyEvent& e) {
//     if (e.Code() == RCN_ITEMDBLCLICK) { GoTo(e.Item().item); e.SetAnswer(1); }
//   }, 16001);
//
// Rows with the state RCIS_OWNERDRAW ask the parent to paint each cell
// (RCN_DRAWCELL with the DC and the cell's rectangle), rows with a preview
// height ask it to paint the area below their cells (RCN_PREVIEWPAINT); that
// is how markup texts are drawn.

#include <wx/event.h>
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/window.h>

#include <memory>

#include "dialogs/controls/model/CReportCtrlModel.h"

class CFHDragWnd;
class CFHDropWnd;
class wxDC;

// One notification of a grid to its parent. It does not travel further up.
// The record lives only while the handler runs: handle the event where it
// arrives, never queue it (a queued copy would point at a record that is gone).
class LReportNotifyEvent : public wxEvent {
public:
  LReportNotifyEvent(wxEventType type, int id, LReportNMHDR& record);

  int Code() const { return record_->code; }
  LReportNMHDR& Record() const { return *record_; }
  // The record by its kind (the code tells which one it is).
  structNOTIFYITEM& Item() const { return static_cast<structNOTIFYITEM&>(*record_); }
  structNOTIFYCOLUMN& Column() const { return static_cast<structNOTIFYCOLUMN&>(*record_); }
  structNOTIFYEDIT& Edit() const { return static_cast<structNOTIFYEDIT&>(*record_); }
  structNOTIFYPREVIEW& Preview() const { return static_cast<structNOTIFYPREVIEW&>(*record_); }
  structNOTIFYDRAWCELL& DrawCell() const { return static_cast<structNOTIFYDRAWCELL&>(*record_); }
  structNOTIFYOWNERDATA& OwnerData() const { return static_cast<structNOTIFYOWNERDATA&>(*record_); }

  void SetAnswer(std::intptr_t answer) { answer_ = answer; }
  std::intptr_t Answer() const { return answer_; }

  wxEvent* Clone() const override { return new LReportNotifyEvent(*this); }

private:
  LReportNMHDR* record_;
  std::intptr_t answer_ = 0;
};

wxDECLARE_EVENT(EVT_REPORT_NOTIFY, LReportNotifyEvent);

class CReportCtrl : public wxWindow, public CReportCtrlModel {
public:
  // The control id of the in-place editor.
  static constexpr int kEditorId = 90;

  CReportCtrl();
  ~CReportCtrl() override;

  // Makes the child window and initialises it. `style` holds the RCS_*
  // styles; `windowStyle` the toolkit's (wxBORDER_SUNKEN for a border).
  bool Create(std::uint32_t style, const wxRect& rect, wxWindow* parent, int id,
              long windowStyle = wxBORDER_NONE);

  bool ModifyStyle(std::uint32_t remove, std::uint32_t add) override;
  // From the system colours; also when the system colours change.
  void ResetColors() override;

  // The image list draws cell images (and the header's); the state image
  // list, when given, replaces the drawn check boxes. The grid does not own
  // them: they must outlive it.
  bool SetImageList(wxImageList* images, wxImageList* stateImages = nullptr);
  wxImageList* GetImageList() const { return images_; }

  bool SetFont(const wxFont& font) override;
  const wxFont& GetNormalFont() const { return font_; }
  const wxFont& GetBoldFont() const { return boldFont_; }

  // The height of a word-wrapped text in the font, from the given rectangle's
  // width or the total column width; -1 without a device context.
  int MeasureText(const wxFont& font, const std::u16string& text,
                  const LReportRect* rect = nullptr);

  // Name clashes of the two bases.
  using CReportCtrlModel::HasFocus;
  using CReportCtrlModel::HitTest;
  using CReportCtrlModel::Layout;

  // Paints the part `clip` of the grid, header included, as the window's
  // paint handler does (which paints through an off-screen bitmap).
  void PaintTo(wxDC& dc, const LReportRect& clip);

  // Painting; each step may be overridden.
  virtual void DrawItems(wxDC& dc, const LReportRect& clip);
  virtual void DrawRow(wxDC& dc, const LReportRect& rowRect, const LReportRect& clip, int row,
                       bool odd, structITEMINFO& info);
  virtual void DrawCell(wxDC& dc, const LReportRect& rect, structITEMINFO& info);
  virtual int DrawCellImage(wxDC& dc, const LReportRect& rect, const structITEMINFO& info);
  virtual int DrawCellCheck(wxDC& dc, const LReportRect& rect, const structITEMINFO& info);
  virtual int DrawCellText(wxDC& dc, const LReportRect& rect, const structITEMINFO& info);
  virtual int DrawTreeButton(wxDC& dc, const LReportRect& rect, bool expanded);
  virtual bool DrawBackground(wxDC& dc, const LReportRect& rect, LColorRef color);
  virtual void DrawHeader(wxDC& dc);
  // The image, caption and sort arrow of a column's header item in `rect`
  // (already narrowed by the spacing); `pressed` draws the pressed look.
  virtual void DrawHeaderItemContent(wxDC& dc, const LReportRect& rect, int column, bool pressed);
  // A whole item as the drag image shows it: background, 3-D frame, content.
  void DrawHeaderItemFrame(wxDC& dc, const LReportRect& rect, int column, bool pressed);

  // The floating windows of a header drag under way (null otherwise).
  CFHDragWnd* HeaderDragImage() const { return dragImage_; }
  CFHDropWnd* HeaderDropMarker() const { return dropMarker_; }

  // A column brought over the header from outside (the column chooser):
  // the red marker at the divider nearest the screen point, which is
  // returned; off the header no marker and -1.
  int SetHotDivider(const wxPoint& screenPoint);
  void ClearHotDivider();

  // The lines per wheel notch when the toolkit does not say (3).
  virtual int GetWheelScrollLines();

  // Sets a column's width to fit its caption and the cells of every row.
  void FitColumnWidth(int column);

  // The toolkit's form of a text.
  static wxString ToWx(std::u16string_view text);

  // In-place editing. BeginEdit asks the parent with RCN_BEGINEDIT: an
  // answer of 1 with an editor window in the record uses that editor (see
  // CReportEditors.h), 0 the grid's own edit box over a cell with text. The
  // key that started the edit: 1 the mouse, 13 Enter, 8 Backspace, else a
  // character, which replaces the text. False when the cell cannot be edited.
  bool IsEditing() const override { return editor_ != nullptr; }
  bool BeginEdit(int row, int position, unsigned key) override;
  // Ends a running edit: with `store` the cell gets the editor's text (cut
  // to the cell's 255 characters, as every cell is).
  void EndEdit(bool store) override;
  // The editor window of the running edit; null while none runs.
  wxWindow* Editor() const { return editor_; }
  int EditedItem() const { return editItem_; }
  int EditedColumn() const { return editColumn_; }
  // Told by an editor, once, that its edit ended with `key` (27 Escape) and
  // `text`. The parent hears RCN_ENDEDIT with the whole text; unless it
  // answers nonzero the text is stored, except after Escape.
  void OnEditorEnded(wxWindow* editor, unsigned key, const std::u16string& text);

protected:
  std::intptr_t DeliverNotify(LReportNMHDR& record) override;
  void Invalidate(const LReportRect& area) override;
  void ScrollStateChanged() override;
  void UpdateNow() override;
  void TakeFocus() override;

private:
  void ApplyFont(const wxFont& font);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnScrollWin(wxScrollWinEvent& event);
  void OnMouseWheelEvent(wxMouseEvent& event);
  void OnKeyDownEvent(wxKeyEvent& event);
  void OnCharEvent(wxKeyEvent& event);
  void OnMouseEvent(wxMouseEvent& event);
  void OnMouseLeaveEvent(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnFocusEvent(wxFocusEvent& event);
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  bool HeaderHitAt(int x, int y, int& position) const;
  void UpdateCellTip(std::uint32_t keys);
  // The window's tooltip; an empty text removes it.
  void ShowTip(const wxString& tip);
  void DrawEditRow(wxDC& dc);

  wxFont font_;
  wxFont boldFont_;
  wxImageList* images_ = nullptr;
  wxImageList* stateImages_ = nullptr;
  int resizing_ = -1;  // the position whose divider is being dragged
  // A press on a header item: its position, where it started, whether it has
  // become a drag, and where the column would land (-1 nowhere).
  int pressedHeader_ = -1;
  int pressX_ = 0;
  int pressY_ = 0;
  bool headerDragging_ = false;
  int dropDivider_ = -1;
  int dropOutcome_ = 0;
  // The drag's floating windows; they live from the drag's start to its end.
  CFHDragWnd* dragImage_ = nullptr;
  CFHDropWnd* dropMarker_ = nullptr;
  // The header's colours (button highlight, shadow, face and text).
  wxColour headerHighlight_;
  wxColour headerShadow_;
  wxColour headerFace_;
  wxColour headerText_;
  void HandleHeaderPress(wxEventType type, const LReportPoint& point);
  void ShowDropMarker();
  void EndHeaderDrag();
  void StoreEdit(bool store, const std::u16string* text);

  bool destroyed_ = false;
  bool ready_ = false;
  wxWindow* editor_ = nullptr;
  int editItem_ = -2;
  int editColumn_ = -1;
};
