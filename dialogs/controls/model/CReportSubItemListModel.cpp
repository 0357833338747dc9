// The report grid's column chooser without its window.

#include "dialogs/controls/model/CReportSubItemListModel.h"

#include <algorithm>

#include "dialogs/controls/model/CReportCtrlModel.h"

CReportSubItemListModel::~CReportSubItemListModel() {
  // Only a grid that still names this chooser is unlinked; one that has since taken another keeps
  // it.
  if (grid_ && grid_->GetColumnChooser() == this) grid_->AttachColumnChooser(nullptr);
}

void CReportSubItemListModel::AttachToGrid(CReportCtrlModel* grid) {
  if (grid) {
    grid->AttachColumnChooser(this);
    return;
  }
  if (grid_ && grid_->GetColumnChooser() == this) {
    grid_->AttachColumnChooser(nullptr);
    return;
  }
  // No grid names this chooser at this point, so the refresh leaves an empty list.
  grid_ = nullptr;
  Refresh();
}

void CReportSubItemListModel::Refresh() {
  entries_.clear();
  if (grid_) {
    for (int column = 0; column < grid_->GetColumnCount(); ++column)
      if (!grid_->IsColumnActive(column) && CanListColumn(column))
        entries_.push_back(Entry{column, grid_->GetColumnDefinition(column).text});
  }
  // A drag without a column (-1) survives a refresh. The cancel comes before EntriesChanged, so an
  // override sees list and drag in step.
  if (dragging_ && draggedColumn_ >= 0 &&
      std::none_of(entries_.begin(), entries_.end(),
                   [this](const Entry& entry) { return entry.column == draggedColumn_; }))
    EndDrag();
  EntriesChanged();
}

int CReportSubItemListModel::GetEntryColumn(int entry) const {
  if (entry < 0 || entry >= GetEntryCount()) return -1;
  return entries_[entry].column;
}

bool CReportSubItemListModel::CanListColumn(int /*column*/) {
  return true;
}

bool CReportSubItemListModel::IsColumnLocked(int /*column*/) {
  return false;
}

bool CReportSubItemListModel::BeginDrag(int entry) {
  EndDrag();
  if (!grid_ || entries_.empty()) return false;
  const int column = GetEntryColumn(entry);
  // Entry -1 gives column -1, which skips the lock check and starts a drag without a column.
  if (column >= 0 && IsColumnLocked(column)) return false;
  dragging_ = true;
  draggedColumn_ = column;
  dropPosition_ = -1;
  return true;
}

void CReportSubItemListModel::DragOver(int divider) {
  if (dragging_) dropPosition_ = divider;
}

void CReportSubItemListModel::CancelDrag() {
  EndDrag();
}

int CReportSubItemListModel::Drop() {
  const int column = dragging_ ? draggedColumn_ : -1;
  const int divider = dropPosition_;
  // Column and divider are copied first because EndDrag resets both. With the drag over before
  // activation, the grid's refresh of this chooser finds none to cancel.
  EndDrag();
  if (column < 0 || !grid_) return -1;
  // A grid without shown columns takes position 0 even when the divider is -1.
  if (grid_->GetActiveColumnCount() == 0) return grid_->ActivateColumn(column, 0);
  if (divider < 0) return -1;
  return grid_->ActivateColumn(column, divider);
}

void CReportSubItemListModel::EndDrag() {
  dragging_ = false;
  draggedColumn_ = -1;
  dropPosition_ = -1;
}
