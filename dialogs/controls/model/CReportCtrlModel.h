#pragma once
// The report grid without its window: column definitions and the shown
// columns, rows with their cells, the row order, selection and focus, sorting,
// tree mode, the owner-data cache, the geometry of rows and cells, hit tests,
// scrolling, and what keys and mouse buttons do. CReportCtrl (the window)
// derives from it, paints what it describes and turns toolkit events into the
// On... calls below; the tests drive it without a window.
//
// Notifications go out through SendNotify (the mask of property 6 applies) to
// DeliverNotify, which the window sends to its parent; without a window the
// handler given to SetNotifyHandler answers.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/controls/model/ReportCtrlTypes.h"

class CReportSubItemListModel;

// Scroll request codes (the values of the usual scroll-bar codes).
enum : int {
  RCSB_LINEUP = 0,
  RCSB_LINEDOWN = 1,
  RCSB_PAGEUP = 2,
  RCSB_PAGEDOWN = 3,
  RCSB_THUMBPOSITION = 4,
  RCSB_THUMBTRACK = 5,
  RCSB_TOP = 6,
  RCSB_BOTTOM = 7,
};

// Keys the grid acts on (the toolkit's key codes) and the modifiers.
enum : int {
  RCK_ESCAPE = 27,
  RCK_SPACE = 32,
  RCK_END = 312,
  RCK_HOME = 313,
  RCK_LEFT = 314,
  RCK_UP = 315,
  RCK_RIGHT = 316,
  RCK_DOWN = 317,
  RCK_PAGEUP = 366,
  RCK_PAGEDOWN = 367,
};
enum : std::uint32_t { RCKM_SHIFT = 0x1, RCKM_CONTROL = 0x2 };

// The colour members, taken from the system colours by ResetColors.
struct LReportColors {
  LColorRef BackColor = RGBColor(255, 255, 255);
  LColorRef SelectedBackColor = RGBColor(0, 120, 215);
  LColorRef InactiveSelectedBackColor = RGBColor(240, 240, 240);
  LColorRef TextColor = RGBColor(0, 0, 0);
  LColorRef SelectedTextColor = RGBColor(255, 255, 255);
  LColorRef InactiveSelectedTextColor = RGBColor(0, 0, 0);
  LColorRef GridColor = RGBColor(240, 240, 240);
  LColorRef FaceColor = RGBColor(240, 240, 240);
  LColorRef LightColor = RGBColor(227, 227, 227);
  LColorRef ShadowColor = RGBColor(160, 160, 160);
  LColorRef HighlightColor = RGBColor(255, 255, 255);
  LColorRef DarkShadowColor = RGBColor(105, 105, 105);
};

class CReportCtrlModel : public LReportColors {
public:
  // (item 1, column 1, item 2, column 2, data) -> negative, zero or positive.
  using CompareFunction = int (*)(int, int, int, int, void*);
  using NotifyHandler = std::function<std::intptr_t(LReportNMHDR&)>;

  static constexpr int kDefaultColumnWidth = 200;
  static constexpr int kMaxTextLength = 255;
  static constexpr int kOwnerDataCacheSize = 128;
  // The height of a dialog frame: the edit row's band has two of them.
  static constexpr int kDialogFrame = 3;

  CReportCtrlModel();
  virtual ~CReportCtrlModel();
  CReportCtrlModel(const CReportCtrlModel&) = delete;
  CReportCtrlModel& operator=(const CReportCtrlModel&) = delete;

  // --- Styles and properties -----------------------------------------------
  std::uint32_t GetStyle() const { return style_; }
  // Takes the style of a new window without the rules of ModifyStyle.
  void InitializeStyle(std::uint32_t style);
  // False, with nothing done, when the style stays as it was.
  virtual bool ModifyStyle(std::uint32_t remove, std::uint32_t add);
  // 1 after storing the property, 0 for an unknown number or a refused value.
  int SetProperty(int number, std::intptr_t value);
  // The text properties 3, 5 and 15.
  int SetProperty(int number, std::u16string_view text);
  std::intptr_t GetProperty(int number) const;
  const std::u16string& GetEmptyText() const { return emptyText_; }
  const std::u16string& GetHeaderTipFormat() const { return headerTipFormat_; }
  // The header tip of a column: its caption in the tip format, or empty
  // without the column's tooltip flag.
  std::u16string GetHeaderTip(int column) const;
  // Shared by every grid of the process.
  static char16_t GetSeparator() { return separator_; }
  static const std::u16string& GetTreeIndent() { return treeIndent_; }

  // --- Colour table --------------------------------------------------------
  // Inserts the colour at the index (later entries move up; an index past the
  // end extends the table with black). Returns the index.
  int SetColor(int index, LColorRef color);
  LColorRef GetColor(int index) const;
  int GetColorCount() const { return static_cast<int>(colorTable_.size()); }
  virtual void ResetColors();

  // --- Columns -------------------------------------------------------------
  // Inserts the definition at the index; the column is not shown until
  // ActivateColumn. Returns the column.
  int DefineColumn(int column, const structSUBITEM& definition, bool refreshChooser = false);
  // Shows the column at the position; the header item index (the position),
  // or -1 when the column is already shown or does not exist.
  int ActivateColumn(int column, int position);
  int DeactivateColumn(int column);
  int DeactivateAllColumns();
  // Also refreshes an attached chooser.
  int UndefineColumn(int column);
  void UndefineAllColumns();
  bool IsColumnActive(int column) const;
  int GetColumnPosition(int column) const;
  int GetColumnAtPosition(int position) const;
  int GetActiveColumnCount() const { return static_cast<int>(header_.size()); }
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  const structSUBITEM& GetColumnDefinition(int column) const;
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  int GetTotalWidth() const { return totalWidth_; }
  // Dragging a header item: where a column dragged from `draggedPosition`
  // would land with the pointer at x. On an item the divider is its position,
  // plus 1 right of its middle; the dragged item's own dividers give -1 (no
  // move). Off the header (`overHeader` false) the divider is -1 and the
  // outcome says what the drop does.
  enum LHeaderDropOutcome : int {
    kHeaderDropReorder = 0,
    kHeaderDropRemove = -1,
    kHeaderDropRefused = 2
  };
  int HeaderDropDivider(int draggedPosition, int x, bool overHeader, int& outcome) const;
  // Moves the column shown at `position` to the divider (0 to the count of
  // shown columns); false when nothing moved.
  bool MoveColumnToDivider(int position, int divider);
  // The shown columns in display order.
  std::vector<int> GetColumnOrder() const;
  // Where a column brought from outside the header lands with the pointer
  // at x: on an item its position, plus 1 right of its middle; 0 left of the
  // first item, the count of shown columns right of the last.
  int HeaderInsertDivider(int x) const;

  // --- Column chooser --------------------------------------------------------
  // Links the chooser and the grid both ways and refreshes the chooser; null
  // lets the present chooser go. The grid does not own its chooser.
  void AttachColumnChooser(CReportSubItemListModel* chooser);
  CReportSubItemListModel* GetColumnChooser() const { return chooser_; }
  // The column whose header shows the sort marker (-1 none) and its direction.
  int GetSortColumn() const { return sortColumn_; }
  bool IsSortAscending() const { return sortAscending_; }

  // --- Rows ----------------------------------------------------------------
  // The new item, or -2 (owner data, tree mode).
  int InsertItem(const structITEMINFO& info);
  // InsertItem at the record's item; with null a copy of the template row.
  int AddItem(const structITEMINFO* info);
  int InsertItemText(int index, std::u16string_view text, int image = -1, int check = -1,
                     int textColor = -1);
  int AddItemText(std::u16string_view text, int image = -1, int check = -1, int textColor = -1);
  // 1; 0 for a negative item; -2 with owner data or in tree mode.
  int DeleteItem(int item);
  // 1; 0 with owner data.
  int DeleteAllItems();
  int GetItemCount() const;
  // Owner data: the number of rows the parent supplies.
  void SetOwnerDataItemCount(int count);
  bool GetItem(structITEMINFO& info);
  bool SetItem(const structITEMINFO& info);
  bool SetItemText(int item, int column, std::u16string_view text);
  std::u16string GetItemText(int item, int column);
  // The buffer form: the length copied (at most size - 1), 0 when unreadable.
  int GetItemText(int item, int column, char16_t* buffer, int size);
  bool SetItemData(int item, std::uintptr_t data);
  std::uintptr_t GetItemData(int item);
  bool SetItemCheck(int item, int column, int check);
  int GetItemCheck(int item, int column);
  // The stored row's cell string (the template row for -1).
  const std::u16string& GetItemCells(int item) const;
  std::uint32_t GetRowState(int row);
  int GetItemOfRow(int row) const;
  int GetRowOfItem(int item) const;
  const std::vector<int>& GetRowOrder() const { return rowOrder_; }
  int GetRowCount() const;
  bool MoveRowUp(int row);
  bool MoveRowDown(int row);
  // The shown cells of the item joined by `separator`, with a line feed.
  virtual std::u16string GetRowText(int item, char16_t separator);

  // --- Selection, focus and view --------------------------------------------
  int GetFirstSelectedItem() const;
  int GetNextSelectedItem(int item) const;
  int GetSelectedItems(int* items, int capacity) const;
  void SelectItem(int item, bool keepOthers);
  bool SetFocusedCell(int row, int position);
  int GetFocusRow() const { return focusRow_; }
  int GetFocusColumn() const { return focusColumn_; }
  int GetAnchorRow() const { return anchorRow_; }
  bool HasFocus() const { return hasFocus_; }
  bool EnsureVisible(int item, bool wholeRows);
  void EnsureColumnVisible(int position);
  int GetRowsPerPage(bool wholeRowsOnly) const;
  // Client coordinates after scrolling; the part is one of RCIR_*.
  bool GetItemRect(int item, int column, LReportRect& rect, int part);
  int HitTest(structHITTESTINFO& info);
  void InvalidateItem(int item, int otherItem);
  // Moves the focus row and changes selections.
  virtual void SelectRows(int focusRow, int anchorRow, bool select, bool keepOthers = false,
                          bool toggle = false, bool notify = true);
  // The switches of SelectRows by name.
  static constexpr bool kSelect = true;
  static constexpr bool kKeepOthers = true;
  static constexpr bool kDropOthers = false;
  static constexpr bool kToggle = true;
  static constexpr bool kNoToggle = false;
  static constexpr bool kNotify = true;
  static constexpr bool kQuiet = false;
  static constexpr int kNoRow = -1;

  // --- Sorting ---------------------------------------------------------------
  bool SortItems(int column, bool ascending);
  void SetCompareFunction(CompareFunction function, void* data);
  virtual int CompareItems(int item1, int column1, int item2, int column2);
  virtual int CompareItemInfos(const structITEMINFO& info1, const structITEMINFO& info2);

  // --- Tree mode -------------------------------------------------------------
  // Parent and insert-after take a node or RCTI_ROOT, RCTI_FIRST, RCTI_LAST, RCTI_SORT.
  structTREENODE* InsertTreeItem(std::u16string_view text, int image, int check, int textColor,
                                 structTREENODE* parent, structTREENODE* insertAfter,
                                 int spanColumn = -1);
  bool Expand(structTREENODE* node, int code);
  structTREENODE* GetNextTreeItem(structTREENODE* node, int code);
  structTREENODE* GetTreeItem(int item) const;
  int GetItemIndex(const structTREENODE* node) const { return node ? node->item : -2; }
  bool ItemHasChildren(const structTREENODE* node) const;
  const structTREENODE* GetRootNode() const { return &root_; }
  bool IsTreeMode() const { return (style_ & (RCS_TREE | RCS_TREE2)) != 0; }

  // --- Geometry ------------------------------------------------------------
  // Fonts and images: the window measures them and tells the model.
  void SetFontMetrics(int textHeightWithLeading);
  void SetImageSize(int width, int height);
  void SetStateImageSize(int width, int height);
  int GetRowHeight() const { return rowHeight_; }
  int GetImageWidth() const { return imageWidth_; }
  int GetImageHeight() const { return imageHeight_; }
  int GetCheckWidth() const { return checkWidth_; }
  int GetCheckHeight() const { return checkHeight_; }
  bool HasStateImages() const { return hasStateImages_; }
  // The client size and the header's height; computes the layout.
  void SetClientSize(int width, int height);
  void SetHeaderHeight(int height);
  void Layout();
  const LReportRect& GetClientRect() const { return client_; }
  const LReportRect& GetHeaderRect() const { return headerRect_; }
  const LReportRect& GetEditRowRect() const { return editRowRect_; }
  const LReportRect& GetItemArea() const { return itemArea_; }
  // A row's height with its preview area (property 9).
  int GetRowFullHeight(int row);
  // The header item of a position: left edge (scrolled) and width.
  LReportRect GetHeaderItemRect(int position) const;

  // --- Scrolling -------------------------------------------------------------
  int GetTopRow() const { return topRow_; }
  int GetScrollX() const { return scrollX_; }
  // The vertical bar: page and maximum in rows; horizontal in pixels.
  int GetVScrollPage() const { return vPage_; }
  int GetVScrollMax() const { return vMax_; }
  int GetHScrollPage() const { return hPage_; }
  int GetHScrollMax() const { return hMax_; }
  void ScrollVertical(int code, int trackPosition = 0);
  void ScrollHorizontal(int code, int trackPosition = 0);
  // One wheel event; `wheelLines` is the lines per notch, -1 for pages.
  void OnMouseWheel(int delta, int wheelLines);

  // --- Input -----------------------------------------------------------------
  // Each returns true when the window should also do its default handling.
  bool OnKeyDown(int key, std::uint32_t modifiers);
  // True when the character started an edit (and is used up).
  bool OnChar(unsigned character);
  void OnLeftButtonDown(LReportPoint point, std::uint32_t keys);
  void OnLeftButtonDoubleClick(LReportPoint point, std::uint32_t keys);
  void OnLeftButtonUp(LReportPoint point, std::uint32_t keys);
  void OnRightButtonDown(LReportPoint point, std::uint32_t keys);
  // True when mouse-leave tracking should be requested now.
  bool OnMouseMove(LReportPoint point, std::uint32_t keys);
  void OnMouseLeave();
  void OnSetFocus();
  void OnKillFocus(bool toChild);
  // A click on a header item (its position): RCN_COLUMNCLICK, then sorting.
  void OnHeaderClick(int position);
  const structHITTESTINFO& GetHoverHit() const { return hover_; }

  // --- Notifications -----------------------------------------------------------
  void SetNotifyHandler(NotifyHandler handler) { notifyHandler_ = std::move(handler); }
  void SetControlId(int id) { controlId_ = id; }
  int GetControlId() const { return controlId_; }
  // Applies the mask and delivers; true when the answer was nonzero.
  virtual bool SendNotify(LReportNMHDR& record);

protected:
  // What the window does for the model; without a window nothing.
  virtual std::intptr_t DeliverNotify(LReportNMHDR& record);
  virtual void Invalidate(const LReportRect& /*area*/) {}
  virtual void ScrollStateChanged() {}
  virtual void UpdateNow() {}
  virtual void HideTip() {}
  virtual void TakeFocus() {}
  virtual bool IsEditing() const { return false; }
  // In-place editing; the model itself has no editor.
  virtual bool BeginEdit(int /*row*/, int /*position*/, unsigned /*key*/) { return false; }
  virtual void EndEdit(bool /*store*/) {}

  // Owner data.
  virtual structITEM* FindCachedRow(int item);
  virtual structITEM* AllocateCachedRow(int item);
  virtual void InvalidateCachedRow(int item);
  virtual structITEM* GetRowRecord(int item, int column, std::uint32_t mask);
  virtual void QueryOwnerData(structITEM& record, int item, int column, std::uint32_t mask);

  // Sorting steps.
  virtual void QuickSortRows(int column, int low, int high, bool ascending);
  virtual void SortTreeChildren(int column, structTREENODE* node, bool ascending, bool recursive);

  void RepaintRow(int row);
  void RefreshChooser();
  void RepaintItemArea();
  // Re-applies both scroll ranges with the current positions.
  void ApplyScrollRanges();
  void ApplyVerticalRange();
  void ApplyHorizontalRange();

private:
  struct HeaderItem {
    int column = 0;
    int width = 0;
  };
  struct CacheEntry {
    int key = -2;
    structITEM row;
  };

  structITEM* StoredRow(int item);
  const structITEM* StoredRow(int item) const;
  structITEM NewRow() const;
  bool IsItemInRange(int item) const;
  void RebuildRowMap() const;
  void SetRowStateBits(int row, std::uint32_t set, std::uint32_t clear);
  void SetFocusRowTo(int row);
  void NotifyItem(structNOTIFYITEM& record, int code, int item);
  // The notification of a mouse event at a hit: where, which keys, and the item's data.
  structNOTIFYITEM NotifyOfHit(const structHITTESTINFO& hit, std::uint32_t keys, int code);
  bool ChangeSelection(int row, bool selected, bool notify);
  void DeselectOthers(int first, int last, bool notify);
  int LastWhollyVisibleRow() const;
  int LastTopRow() const;
  int PageTopEndingAt(int lastRow) const;
  void ScrollToTop(int top);
  void RebuildTreeOrder();
  void NormalizeTreeView();
  void DeleteTreeRows(structTREENODE* node);
  void LinkTreeNode(structTREENODE* node, structTREENODE* parent, structTREENODE* after);
  void PageMove(bool down, std::uint32_t modifiers);
  void FocusAfterTreeChange(structTREENODE* focusedNode);
  structTREENODE* ResolveNode(structTREENODE* node);
  int CellLeft(int position, int level) const;

  std::uint32_t style_ = 0;
  int controlId_ = 0;
  CReportSubItemListModel* chooser_ = nullptr;
  NotifyHandler notifyHandler_;

  std::vector<structSUBITEM> columns_;
  std::vector<HeaderItem> header_;  // in display order
  int totalWidth_ = 0;
  int sortColumn_ = -1;
  bool sortAscending_ = true;

  std::vector<structITEM> rows_;
  structITEM template_;
  std::vector<int> rowOrder_;
  mutable std::vector<int> rowMap_;
  mutable bool rowMapStale_ = true;
  std::set<int> selected_;
  int ownerDataCount_ = 0;
  std::array<CacheEntry, kOwnerDataCacheSize> cache_;
  bool templateCached_ = false;
  structITEM templateCache_;

  structTREENODE root_;
  std::vector<std::unique_ptr<structTREENODE>> nodes_;

  int focusRow_ = -1;
  int focusColumn_ = -1;
  int anchorRow_ = 0;
  bool hasFocus_ = false;
  bool allowCharEdit_ = false;
  bool tracking_ = false;
  structHITTESTINFO hover_;

  CompareFunction compare_ = nullptr;
  void* compareData_ = nullptr;

  std::vector<LColorRef> colorTable_;

  int spacing_ = 6;
  std::u16string emptyText_;
  int gridStyle_ = RCGS_SOLID;
  std::u16string headerTipFormat_;
  std::uint32_t notifyMask_ = 0xFFFFFFFFu;
  bool ownerDataCacheOn_ = true;
  bool previewHeights_ = true;
  bool hScrollBar_ = true;
  int checkLook_ = 0;
  int imageMode_ = 0;
  LColorRef blendColor_ = RGBColor(255, 255, 255);
  static char16_t separator_;
  static char16_t tabCharacter_;
  static std::u16string treeIndent_;

  int rowHeight_ = 18;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  int checkWidth_ = 8;
  int checkHeight_ = 8;
  bool hasStateImages_ = false;
  int headerHeight_ = 0;
  LReportRect client_;
  LReportRect headerRect_;
  LReportRect editRowRect_;
  LReportRect itemArea_;
  int topRow_ = 0;
  int scrollX_ = 0;
  int vPage_ = 0;
  int vMax_ = 0;
  int hPage_ = 0;
  int hMax_ = 0;
};
