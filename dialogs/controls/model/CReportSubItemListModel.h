#pragma once
// The column chooser of a report grid without its window: the list of the
// grid's defined columns that are not shown, and the drag of one of them onto
// the grid's header, which shows the column where it is dropped.
//
// A chooser serves one grid and a grid one chooser; AttachToGrid links both.
// The grid refreshes its chooser whenever its shown columns change, and when
// columns are defined or undefined (DefineColumn with its refresh flag,
// UndefineColumn). The window CReportSubItemListCtrl derives from it:
//
//   chooser->AttachToGrid(grid);     // lists the hidden columns
//   chooser->BeginDrag(entry);       // a press on an entry (-1: none there)
//   chooser->DragOver(divider);      // the header divider under the pointer, -1 off it
//   chooser->Drop();                 // shows the column at that divider

#include <string>
#include <vector>

class CReportCtrlModel;

class CReportSubItemListModel {
public:
  struct Entry {
    int column = -1;
    std::u16string caption;
  };

  CReportSubItemListModel() = default;
  virtual ~CReportSubItemListModel();
  CReportSubItemListModel(const CReportSubItemListModel&) = delete;
  CReportSubItemListModel& operator=(const CReportSubItemListModel&) = delete;

  // Serves `grid` (null: none) and becomes the grid's chooser; a chooser the
  // grid had before, and a grid this chooser served, are let go. Refreshes.
  void AttachToGrid(CReportCtrlModel* grid);
  CReportCtrlModel* GetReportCtrl() const { return grid_; }

  // The entries again: every defined column, in definition order, that the
  // grid does not show and CanListColumn admits. A drag under way is
  // cancelled when its column is no longer listed.
  void Refresh();
  const std::vector<Entry>& GetEntries() const { return entries_; }
  int GetEntryCount() const { return static_cast<int>(entries_.size()); }
  // The column of an entry, -1 for an index outside the list.
  int GetEntryColumn(int entry) const;

  // A derived chooser hides columns from the list or keeps them from being
  // dragged.
  virtual bool CanListColumn(int column);
  virtual bool IsColumnLocked(int column);

  // A press on the entry (-1: none under the pointer). Refused (false) when
  // the list is empty or the entry's column is locked; without an entry the
  // drag runs without a column and its drop does nothing.
  bool BeginDrag(int entry);
  // The header divider under the pointer, -1 when the pointer is not over
  // the header.
  void DragOver(int divider);
  void CancelDrag();
  // Ends the drag: the dragged column is shown at the drop divider, or first
  // when the grid shows no column at all. The position it was shown at, or -1.
  int Drop();

  bool IsDragging() const { return dragging_; }
  int GetDraggedColumn() const { return draggedColumn_; }
  int GetDropPosition() const { return dropPosition_; }

protected:
  // The list changed; the window redraws it.
  virtual void EntriesChanged() {}

private:
  friend class CReportCtrlModel;
  void EndDrag();

  CReportCtrlModel* grid_ = nullptr;
  std::vector<Entry> entries_;
  bool dragging_ = false;
  int draggedColumn_ = -1;
  int dropPosition_ = -1;
};
