// The report grid model: styles, properties, the colour table, columns, the
// layout of header, edit row and item area, and scrolling.

#include "dialogs/controls/model/CReportCtrlModel.h"

#include <algorithm>

#include "dialogs/controls/model/CReportSubItemListModel.h"
#include "dialogs/controls/model/ReportCells.h"

// These three are shared by all grids: setting the separator, tab character or tree indent through
// one grid's SetProperty changes it for the others too.
char16_t CReportCtrlModel::separator_ = u'|';
char16_t CReportCtrlModel::tabCharacter_ = u'\t';
std::u16string CReportCtrlModel::treeIndent_ = u"  ";

CReportCtrlModel::CReportCtrlModel()
    : emptyText_(u"There are no items to show in this view."), headerTipFormat_(u"Sort by: %s") {
  // The root heads the tree without being a row, so its item lies below -1, the number of the edit
  // row.
  root_.item = -2;
  root_.spanColumn = -1;
  root_.expanded = true;
  root_.level = 0;
}

CReportCtrlModel::~CReportCtrlModel() {
  // Breaks the link from both ends, or the chooser would be left pointing at a destroyed grid.
  AttachColumnChooser(nullptr);
}

// --- Styles and properties ---------------------------------------------------

void CReportCtrlModel::InitializeStyle(std::uint32_t style) {
  const bool hadGrid = (style_ & RCS_HGRID) != 0;
  style_ = style & 0xFFFF;
  const bool hasGrid = (style_ & RCS_HGRID) != 0;
  // The row height includes one pixel for the horizontal grid line, so it changes only when that
  // style does: a height of 18 becomes 19 when the line comes in.
  if (hadGrid != hasGrid) rowHeight_ += hasGrid ? 1 : -1;
  Layout();
}

// Bits to remove go before bits to add, so a bit named in both ends up set. A running edit is
// stored first, even if the style then turns out unchanged and the result is false.
bool CReportCtrlModel::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  EndEdit(true);
  const std::uint32_t style = ((style_ & ~remove) | add) & 0xFFFF;
  if (style == style_) return false;
  if ((style & RCS_HGRID) && !(style_ & RCS_HGRID)) ++rowHeight_;
  if (!(style & RCS_HGRID) && (style_ & RCS_HGRID)) --rowHeight_;
  // focusColumn_ has a meaning only with cell focus, so it goes back to -1 when that style is off.
  if (!(style & RCS_CELLFOCUS)) focusColumn_ = -1;
  style_ = style;
  Layout();
  RepaintItemArea();
  return true;
}

int CReportCtrlModel::SetProperty(int number, std::intptr_t value) {
  switch (number) {
    case RCP_SPACING:
      spacing_ = static_cast<int>(value);
      break;
    case RCP_CHECKSIZE:
      // Width in the low 16 bits, height in the high ones: 16 by 15 is passed as 15 * 65536 + 16 =
      // 983056. GetProperty packs them the same way.
      checkWidth_ = static_cast<int>(value & 0xFFFF);
      checkHeight_ = static_cast<int>((value >> 16) & 0xFFFF);
      break;
    case RCP_EMPTYTEXT:
    case RCP_HEADERTIPFORMAT:
    case RCP_TREEINDENT: {
      // The text properties arrive as a pointer to a null-terminated string and go on to the other
      // overload, which does the layout; a null pointer sets an empty text.
      const auto* text = reinterpret_cast<const char16_t*>(value);
      return SetProperty(number, text ? std::u16string_view(text) : std::u16string_view());
    }
    case RCP_GRIDSTYLE:
      if (value < RCGS_DOTTED || value > RCGS_SOLID) return 0;
      gridStyle_ = static_cast<int>(value);
      break;
    case RCP_NOTIFYMASK:
      notifyMask_ = static_cast<std::uint32_t>(value);
      break;
    case RCP_OWNERDATACACHE:
      ownerDataCacheOn_ = value != 0;
      InvalidateCachedRow(-2);
      InvalidateCachedRow(-1);
      break;
    case RCP_SEPARATOR:
      // A zero separator is refused and the old one stays, as with the other values that return 0
      // here: no layout, no repaint.
      if (value == 0) return 0;
      separator_ = static_cast<char16_t>(value);
      break;
    case RCP_PREVIEWHEIGHTS:
      previewHeights_ = value != 0;
      break;
    case RCP_HSCROLLBAR:
      hScrollBar_ = value != 0;
      break;
    case RCP_CHECKLOOK:
      if (value < 0 || value > 2) return 0;
      checkLook_ = static_cast<int>(value);
      break;
    case RCP_IMAGEMODE:
      imageMode_ = static_cast<int>(value);
      break;
    case RCP_BLENDCOLOR:
      blendColor_ = static_cast<LColorRef>(value);
      break;
    case RCP_TABCHARACTER:
      tabCharacter_ = static_cast<char16_t>(value);
      break;
    default:
      return 0;
  }
  Layout();
  RepaintItemArea();
  return 1;
}

int CReportCtrlModel::SetProperty(int number, std::u16string_view text) {
  switch (number) {
    case RCP_EMPTYTEXT:
      emptyText_ = text;
      break;
    case RCP_HEADERTIPFORMAT:
      headerTipFormat_ = text;
      break;
    case RCP_TREEINDENT:
      treeIndent_ = text;
      break;
    default:
      return 0;
  }
  Layout();
  RepaintItemArea();
  return 1;
}

// Numbers and flags only. The text properties have no case here and give 0, the same as an unknown
// number.
std::intptr_t CReportCtrlModel::GetProperty(int number) const {
  switch (number) {
    case RCP_SPACING:
      return spacing_;
    case RCP_CHECKSIZE:
      return (checkWidth_ & 0xFFFF) | ((checkHeight_ & 0xFFFF) << 16);
    case RCP_GRIDSTYLE:
      return gridStyle_;
    case RCP_NOTIFYMASK:
      return notifyMask_;
    case RCP_OWNERDATACACHE:
      return ownerDataCacheOn_;
    case RCP_SEPARATOR:
      return separator_;
    case RCP_PREVIEWHEIGHTS:
      return previewHeights_;
    case RCP_HSCROLLBAR:
      return hScrollBar_;
    case RCP_CHECKLOOK:
      return checkLook_;
    case RCP_IMAGEMODE:
      return imageMode_;
    case RCP_BLENDCOLOR:
      return blendColor_;
    case RCP_TABCHARACTER:
      return tabCharacter_;
    default:
      return 0;
  }
}

std::u16string CReportCtrlModel::GetHeaderTip(int column) const {
  if (column < 0 || column >= GetColumnCount()) return {};
  const structSUBITEM& definition = columns_[column];
  if (!(definition.flags & RCCF_TOOLTIP)) return {};
  std::u16string tip = headerTipFormat_;
  const std::size_t at = tip.find(u"%s");
  // The first %s is replaced as plain text, not through a formatting call, so percent signs in a
  // column's name do no harm. "Sort by: %s" for the column Name gives "Sort by: Name".
  if (at != std::u16string::npos) tip.replace(at, 2, definition.text);
  return tip;
}

// --- Colour table ------------------------------------------------------------

int CReportCtrlModel::SetColor(int index, LColorRef color) {
  if (index < 0) return -1;
  // An index past the end first fills the gap with 0: with two colours in the table, index 5 adds
  // three zeros, and the new colour then lands at 5.
  if (static_cast<std::size_t>(index) > colorTable_.size()) colorTable_.resize(index, 0);
  colorTable_.insert(colorTable_.begin() + index, color);
  return index;
}

LColorRef CReportCtrlModel::GetColor(int index) const {
  if (index < 0 || index >= GetColorCount()) return 0;
  return colorTable_[index];
}

void CReportCtrlModel::ResetColors() {
  // Assigns just the LReportColors part of the object and leaves the rest of the model alone.
  // Nothing is repainted here.
  static_cast<LReportColors&>(*this) = LReportColors{};
}

// --- Columns -------------------------------------------------------------------

int CReportCtrlModel::DefineColumn(int column, const structSUBITEM& definition,
                                   bool refreshChooser) {
  // A column equal to the count is allowed and appends.
  if (column < 0 || column > GetColumnCount()) return -1;
  structSUBITEM stored = definition;
  if (stored.width < 0) stored.width = kDefaultColumnWidth;
  if (!(stored.flags & HDF_IMAGE)) stored.image = 0;
  columns_.insert(columns_.begin() + column, stored);
  // Header items and the sort column refer to columns by index, so those at or after the new one
  // move up. Inserting at 1 turns column 1 into 2, while a sort column of -1 stays.
  for (HeaderItem& item : header_)
    if (item.column >= column) ++item.column;
  if (sortColumn_ >= column) ++sortColumn_;
  const std::u16string empty = EmptyReportCell(separator_);
  // Stored rows and the template row get an empty cell at the same index, which keeps cells and
  // columns in step. Owner-data rows store no cells here, so for them the cache is dropped
  // instead.
  InsertReportCell(template_.cells, column, empty);
  templateCached_ = false;
  if (!(style_ & RCS_OWNERDATA)) {
    for (structITEM& row : rows_) InsertReportCell(row.cells, column, empty);
  } else {
    InvalidateCachedRow(-2);
  }
  if (refreshChooser) RefreshChooser();
  return column;
}

// Puts a defined column into the header at `position`, which is clamped to the ends. A column
// already shown is refused with -1.
int CReportCtrlModel::ActivateColumn(int column, int position) {
  if (column < 0 || column >= GetColumnCount() || IsColumnActive(column)) return -1;
  position = std::clamp(position, 0, GetActiveColumnCount());
  structSUBITEM& definition = columns_[column];
  int width = std::max(definition.width, definition.minWidth);
  // The maximum is applied after the minimum and so wins if the two conflict; 0 means no maximum.
  if (definition.maxWidth > 0) width = std::min(width, definition.maxWidth);
  definition.width = width;
  header_.insert(header_.begin() + position, HeaderItem{column, width});
  // focusColumn_ is a position in the header, not a column index, so it moves along with the item
  // it stood on.
  if (focusColumn_ >= position) ++focusColumn_;
  totalWidth_ += width;
  ApplyHorizontalRange();
  RepaintItemArea();
  RefreshChooser();
  return position;
}

// Takes the column out of the header but keeps its definition and cells, so it can be activated
// again. Sorting and focus are given up if they were on it.
int CReportCtrlModel::DeactivateColumn(int column) {
  const int position = GetColumnPosition(column);
  if (position < 0) return 0;
  if (sortColumn_ == column) sortColumn_ = -1;
  totalWidth_ -= header_[position].width;
  header_.erase(header_.begin() + position);
  if (focusColumn_ == position)
    focusColumn_ = -1;
  else if (focusColumn_ > position)
    --focusColumn_;
  ApplyHorizontalRange();
  RepaintItemArea();
  RefreshChooser();
  return 1;
}

// A divider is a gap between header items, 0 before the first and the count after the last. With
// items 100 wide from 0, dragging item 0 to x = 160 passes the middle of item 1 and gives 2; at x
// = 120 it gives 1, the item's own edge, which becomes -1 for no move.
int CReportCtrlModel::HeaderDropDivider(int draggedPosition, int x, bool overHeader,
                                        int& outcome) const {
  const int column = GetColumnAtPosition(draggedPosition);
  int hit = -1;
  for (int p = 0; overHeader && p < GetActiveColumnCount(); ++p) {
    const LReportRect item = GetHeaderItemRect(p);
    if (x >= item.left && x < item.right) hit = p;
  }
  if (hit < 0) {
    // Dropped outside the header items, a column is removed unless it is persistent, in which case
    // the drop is refused.
    outcome = (GetColumnDefinition(column).flags & RCCF_PERSISTENT) ? kHeaderDropRefused
                                                                    : kHeaderDropRemove;
    return -1;
  }
  outcome = kHeaderDropReorder;
  const LReportRect item = GetHeaderItemRect(hit);
  int divider = hit + ((item.left + item.right) / 2 < x ? 1 : 0);
  if (divider == draggedPosition || divider == draggedPosition + 1) divider = -1;
  return divider;
}

bool CReportCtrlModel::MoveColumnToDivider(int position, int divider) {
  const int count = GetActiveColumnCount();
  if (position < 0 || position >= count || divider < 0 || divider > count) return false;
  if (divider == position || divider == position + 1) return false;
  // The focus is remembered by column, because positions shift when the item moves; it is looked
  // up again afterwards.
  const int focusedColumn = GetColumnAtPosition(focusColumn_);
  const HeaderItem moved = header_[position];
  header_.erase(header_.begin() + position);
  // Moving right, the divider counted the item that was taken out.
  const int target = position < divider ? divider - 1 : divider;
  // With A B C D E, moving position 1 to divider 4 first leaves A C D E and then inserts at 3,
  // giving A C D B E.
  header_.insert(header_.begin() + target, moved);
  if (focusColumn_ >= 0) focusColumn_ = GetColumnPosition(focusedColumn);
  RepaintItemArea();
  RefreshChooser();
  return true;
}

int CReportCtrlModel::HeaderInsertDivider(int x) const {
  const int count = GetActiveColumnCount();
  // Left of the first item gives 0, right of the last the count; over an item, the half under x
  // decides.
  if (count == 0 || x < GetHeaderItemRect(0).left) return 0;
  for (int p = 0; p < count; ++p) {
    const LReportRect item = GetHeaderItemRect(p);
    if (x >= item.left && x < item.right) return p + ((item.left + item.right) / 2 < x ? 1 : 0);
  }
  return count;
}

// Grid and chooser point at each other, and both ends have to change together. Passing null
// detaches; passing the chooser already attached just refreshes it.
void CReportCtrlModel::AttachColumnChooser(CReportSubItemListModel* chooser) {
  if (chooser_ == chooser) {
    RefreshChooser();
    return;
  }
  if (chooser_) {
    CReportSubItemListModel* old = chooser_;
    // Both pointers are cleared before the refresh, so the old chooser sees itself without a grid.
    chooser_ = nullptr;
    old->grid_ = nullptr;
    old->Refresh();
  }
  if (chooser) {
    // A chooser serves one grid at a time, so it is taken from its former grid before it is linked
    // here.
    if (chooser->grid_ && chooser->grid_ != this) chooser->grid_->AttachColumnChooser(nullptr);
    chooser->grid_ = this;
    chooser_ = chooser;
    chooser->Refresh();
  }
}

void CReportCtrlModel::RefreshChooser() {
  if (chooser_) chooser_->Refresh();
}

std::vector<int> CReportCtrlModel::GetColumnOrder() const {
  std::vector<int> order;
  for (const HeaderItem& item : header_) order.push_back(item.column);
  return order;
}

int CReportCtrlModel::DeactivateAllColumns() {
  while (!header_.empty())
    if (!DeactivateColumn(header_.back().column)) return 0;
  return 1;
}

int CReportCtrlModel::UndefineColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return 0;
  // Has to come first: it finds the header item by the old index, before the indices below are
  // shifted. After removing column 1, header columns 2 and 3 become 1 and 2.
  DeactivateColumn(column);
  columns_.erase(columns_.begin() + column);
  for (HeaderItem& item : header_)
    if (item.column > column) --item.column;
  if (sortColumn_ > column) --sortColumn_;
  RemoveReportCell(template_.cells, column);
  templateCached_ = false;
  if (!(style_ & RCS_OWNERDATA)) {
    for (structITEM& row : rows_) RemoveReportCell(row.cells, column);
  } else {
    InvalidateCachedRow(-2);
  }
  // Tree nodes that spanned the removed column lose their span; higher span columns move down with
  // the rest.
  for (auto& node : nodes_)
    if (node->spanColumn == column)
      node->spanColumn = -1;
    else if (node->spanColumn > column)
      --node->spanColumn;
  RefreshChooser();
  return 1;
}

void CReportCtrlModel::UndefineAllColumns() {
  while (!columns_.empty()) UndefineColumn(0);
}

bool CReportCtrlModel::IsColumnActive(int column) const {
  return GetColumnPosition(column) >= 0;
}

// Translates an index into columns_ to a place in header_. The two differ as soon as columns are
// hidden or reordered, and -1 means the column is not shown.
int CReportCtrlModel::GetColumnPosition(int column) const {
  if (column < 0) return -1;
  for (std::size_t i = 0; i < header_.size(); ++i)
    if (header_[i].column == column) return static_cast<int>(i);
  return -1;
}

int CReportCtrlModel::GetColumnAtPosition(int position) const {
  if (position < 0 || position >= GetActiveColumnCount()) return -1;
  return header_[position].column;
}

const structSUBITEM& CReportCtrlModel::GetColumnDefinition(int column) const {
  // A bad index yields this empty definition, so callers can read its flags without a check. Any
  // other reference points into columns_ and should not be held while columns are defined or
  // undefined.
  static const structSUBITEM none;
  if (column < 0 || column >= GetColumnCount()) return none;
  return columns_[column];
}

int CReportCtrlModel::GetColumnWidth(int column) const {
  if (column < 0 || column >= GetColumnCount()) return 0;
  return columns_[column].width;
}

bool CReportCtrlModel::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return false;
  structSUBITEM& definition = columns_[column];
  if (width < 0) width = kDefaultColumnWidth;
  width = std::max(width, definition.minWidth);
  if (definition.maxWidth > 0) width = std::min(width, definition.maxWidth);
  definition.width = width;
  const int position = GetColumnPosition(column);
  // For a hidden column only the stored width changes, and ActivateColumn uses it later. For a
  // shown one the total moves by the difference: from 100 to 120, a total of 300 becomes 320.
  if (position >= 0) {
    totalWidth_ += width - header_[position].width;
    header_[position].width = width;
    ApplyHorizontalRange();
    RepaintItemArea();
  }
  return true;
}

// --- Geometry ------------------------------------------------------------------

void CReportCtrlModel::SetFontMetrics(int textHeightWithLeading) {
  // Computes the row height afresh from the font: 16 for the text gives 18, or 19 with horizontal
  // grid lines. Images or state images that are higher raise it to their height plus 1.
  rowHeight_ = textHeightWithLeading + 2 + ((style_ & RCS_HGRID) ? 1 : 0);
  if (imageHeight_ > 0) rowHeight_ = std::max(rowHeight_, imageHeight_ + 1);
  if (hasStateImages_) rowHeight_ = std::max(rowHeight_, checkHeight_ + 1);
  if (!hasStateImages_) {
    // Without state images the check box follows the row height, which replaces a size set earlier
    // through RCP_CHECKSIZE.
    checkWidth_ = rowHeight_ - 2;
    checkHeight_ = rowHeight_ - 2;
  }
  Layout();
}

void CReportCtrlModel::SetImageSize(int width, int height) {
  imageWidth_ = width;
  imageHeight_ = height;
  // Rows only grow here; smaller images do not lower them until SetFontMetrics computes the height
  // again.
  if (height > 0) rowHeight_ = std::max(rowHeight_, height + 1);
  Layout();
}

void CReportCtrlModel::SetStateImageSize(int width, int height) {
  hasStateImages_ = width > 0 && height > 0;
  if (hasStateImages_) {
    checkWidth_ = width;
    checkHeight_ = height;
    rowHeight_ = std::max(rowHeight_, height + 1);
  }
  Layout();
}

void CReportCtrlModel::SetClientSize(int width, int height) {
  client_ = LReportRect{0, 0, std::max(width, 0), std::max(height, 0)};
  Layout();
}

void CReportCtrlModel::SetHeaderHeight(int height) {
  headerHeight_ = std::max(height, 0);
  Layout();
}

// Stacks header, edit row and item area from the top of the client area. Each bottom edge is
// capped at the client's, so in a low window the later parts shrink to nothing instead of turning
// inside out. The scroll ranges depend on the item area and so come last.
void CReportCtrlModel::Layout() {
  HideTip();
  itemArea_ = client_;
  const int headerHeight = (style_ & RCS_NOHEADER) ? 0 : headerHeight_;
  headerRect_ = LReportRect{client_.left, client_.top, client_.right,
                            std::min(client_.top + headerHeight, client_.bottom)};
  itemArea_.top = headerRect_.bottom;
  if (style_ & RCS_EDITROW) {
    editRowRect_ =
        LReportRect{client_.left, itemArea_.top, client_.right,
                    std::min(itemArea_.top + rowHeight_ + 2 * kDialogFrame, client_.bottom)};
    itemArea_.top = editRowRect_.bottom;
  } else {
    editRowRect_ = LReportRect{};
  }
  ApplyScrollRanges();
}

int CReportCtrlModel::GetRowFullHeight(int row) {
  int height = rowHeight_;
  if (previewHeights_) {
    const int item = GetItemOfRow(row);
    // Item -1, the template row, may have a preview height as well; a negative height counts as 0.
    if (item >= -1 && item < GetItemCount()) {
      if (const structITEM* record = GetRowRecord(item, -1, 0))
        height += std::max(record->previewHeight, 0);
    }
  }
  return height;
}

// Client coordinates with the scroll taken off: widths of 100 and 50 scrolled by 30 put position 1
// at 70 to 120 when the area starts at 0. A position past the end gives an empty rectangle at the
// right edge of the columns.
LReportRect CReportCtrlModel::GetHeaderItemRect(int position) const {
  LReportRect rect{itemArea_.left - scrollX_, headerRect_.top, 0, headerRect_.bottom};
  for (int i = 0; i < position && i < GetActiveColumnCount(); ++i) rect.left += header_[i].width;
  rect.right = rect.left;
  if (position >= 0 && position < GetActiveColumnCount()) rect.right += header_[position].width;
  return rect;
}

int CReportCtrlModel::CellLeft(int position, int level) const {
  int left = GetHeaderItemRect(position).left;
  // The same indentation as in DrawItems, one row height per level for the first position.
  if (position == 0 && level >= 0) left += level * rowHeight_;
  return left;
}

// --- Scrolling -----------------------------------------------------------------

int CReportCtrlModel::GetRowsPerPage(bool wholeRowsOnly) const {
  // GetRowFullHeight is not const, as it may have to fetch the row's record, hence the cast.
  auto* self = const_cast<CReportCtrlModel*>(this);
  const int available = itemArea_.Height();
  if (available <= 0) return 0;
  int used = 0;
  int count = 0;
  const int rows = GetRowCount();
  for (int row = topRow_;; ++row) {
    // Past the last row, plain rows are assumed, so the page size does not shrink near the end of
    // the list.
    const int height = row < rows ? self->GetRowFullHeight(row) : rowHeight_;
    // A height of 0 would never use up the space, and the loop would not end.
    if (height <= 0) break;
    if (used + height > available) {
      // A row cut off at the bottom counts unless whole rows are asked for: 100 pixels with rows
      // of 30 give 4, or 3 whole ones.
      if (!wholeRowsOnly && used < available) ++count;
      break;
    }
    used += height;
    ++count;
  }
  return count;
}

int CReportCtrlModel::LastWhollyVisibleRow() const {
  const int rows = GetRowCount();
  if (rows == 0) return -1;
  int last = topRow_ + GetRowsPerPage(true) - 1;
  return std::min(last, rows - 1);
}

// Walks up from lastRow while whole rows still fit. With rows of 30 in 100 pixels, row 9 gives 7.
// lastRow itself counts even if it is higher than the area.
int CReportCtrlModel::PageTopEndingAt(int lastRow) const {
  auto* self = const_cast<CReportCtrlModel*>(this);
  const int available = itemArea_.Height();
  if (lastRow < 0) return 0;
  int used = self->GetRowFullHeight(lastRow);
  int top = lastRow;
  while (top > 0) {
    const int height = self->GetRowFullHeight(top - 1);
    if (used + height > available) break;
    used += height;
    --top;
  }
  return top;
}

int CReportCtrlModel::LastTopRow() const {
  const int rows = GetRowCount();
  return rows == 0 ? 0 : PageTopEndingAt(rows - 1);
}

void CReportCtrlModel::ApplyScrollRanges() {
  ApplyVerticalRange();
  ApplyHorizontalRange();
}

void CReportCtrlModel::ApplyVerticalRange() {
  const int rows = GetRowCount();
  // The top row is clamped before the page is counted, because the count starts from it. With
  // previews the page can therefore differ from one top row to the next.
  topRow_ = std::clamp(topRow_, 0, std::max(rows - 1, 0));
  vPage_ = GetRowsPerPage(true);
  // A maximum of 0 means nothing to scroll: 10 rows with a page of 3 give 9, while a page of 10
  // gives 0.
  vMax_ = vPage_ < rows ? rows - 1 : 0;
  ScrollStateChanged();
  Invalidate(editRowRect_);
  RepaintItemArea();
}

void CReportCtrlModel::ApplyHorizontalRange() {
  hPage_ = std::max(itemArea_.Width(), 0);
  hMax_ = hPage_ < totalWidth_ ? totalWidth_ - 1 : 0;
  // Columns 500 wide in an area of 300 allow a scroll of 0 to 200, so when the window widens or
  // columns go, the contents move back.
  scrollX_ = std::clamp(scrollX_, 0, std::max(totalWidth_ - hPage_, 0));
  ScrollStateChanged();
  // The header scrolls sideways with the items, so the whole client area is repainted.
  Invalidate(client_);
}

void CReportCtrlModel::ScrollToTop(int top) {
  top = std::clamp(top, 0, std::max(GetRowCount() - 1, 0));
  if (top == topRow_) return;
  topRow_ = top;
  ApplyVerticalRange();
}

void CReportCtrlModel::ScrollVertical(int code, int trackPosition) {
  // The editor sits over its cell, so the edit is stored before the rows move under it.
  EndEdit(true);
  HideTip();
  if (itemArea_.IsEmpty()) return;
  const int rows = GetRowCount();
  int top = topRow_;
  switch (code) {
    case RCSB_LINEUP:
      top = std::max(top - 1, 0);
      break;
    case RCSB_LINEDOWN:
      // Stops once the last row is wholly visible, not when it reaches the top.
      if (LastWhollyVisibleRow() < rows - 1) ++top;
      break;
    case RCSB_PAGEUP:
      top = std::max(PageTopEndingAt(top) - 1, 0);
      break;
    case RCSB_PAGEDOWN:
      // At least one row, so paging still advances when not even one whole row fits.
      top = std::min(top + std::max(GetRowsPerPage(true), 1), LastTopRow());
      break;
    case RCSB_TOP:
      top = 0;
      break;
    case RCSB_BOTTOM:
      top = LastTopRow();
      break;
    case RCSB_THUMBPOSITION:
    case RCSB_THUMBTRACK:
      top = std::clamp(trackPosition, 0, LastTopRow());
      break;
    default:
      return;
  }
  ScrollToTop(top);
}

void CReportCtrlModel::ScrollHorizontal(int code, int trackPosition) {
  EndEdit(true);
  HideTip();
  if (itemArea_.IsEmpty()) return;
  const int width = itemArea_.Width();
  // The largest scroll offset, 0 when the columns fit; a line step is an eighth of the visible
  // width.
  const int end = std::max(totalWidth_ - width, 0);
  int x = scrollX_;
  switch (code) {
    case RCSB_LINEUP:
      x -= width / 8;
      break;
    case RCSB_LINEDOWN:
      x += width / 8;
      break;
    case RCSB_PAGEUP:
      x -= width;
      break;
    case RCSB_PAGEDOWN:
      x += width;
      break;
    case RCSB_TOP:
      x = 0;
      break;
    case RCSB_BOTTOM:
      x = end;
      break;
    case RCSB_THUMBPOSITION:
    case RCSB_THUMBTRACK:
      x = trackPosition;
      break;
    default:
      return;
  }
  x = std::clamp(x, 0, end);
  if (x == scrollX_) return;
  scrollX_ = x;
  ApplyHorizontalRange();
}

// A wheel notch is 120, positive for up, and -1 lines means whole pages. Three lines with a delta
// of -240 give -6, so six steps down; the division drops fractions. The product is formed in 64
// bits so that it cannot overflow.
void CReportCtrlModel::OnMouseWheel(int delta, int wheelLines) {
  if (wheelLines == -1) {
    const int pages = delta / 120;
    for (int i = 0; i < pages; ++i) ScrollVertical(RCSB_PAGEUP);
    for (int i = 0; i < -pages; ++i) ScrollVertical(RCSB_PAGEDOWN);
    return;
  }
  const int lines = static_cast<int>(static_cast<long long>(wheelLines) * delta / 120);
  for (int i = 0; i < lines; ++i) ScrollVertical(RCSB_LINEUP);
  for (int i = 0; i < -lines; ++i) ScrollVertical(RCSB_LINEDOWN);
}

void CReportCtrlModel::EnsureColumnVisible(int position) {
  if (position < 0 || position >= GetActiveColumnCount()) return;
  int left = 0;
  for (int i = 0; i < position; ++i) left += header_[i].width;
  const int right = left + header_[position].width;
  if (left >= scrollX_ && right <= scrollX_ + itemArea_.Width()) return;
  // A column not wholly in view is brought to the left edge of the area, or as near as the end of
  // the scroll range allows.
  const int x = std::clamp(left, 0, std::max(totalWidth_ - itemArea_.Width(), 0));
  if (x == scrollX_) return;
  scrollX_ = x;
  ApplyHorizontalRange();
}

// --- Repainting ----------------------------------------------------------------

void CReportCtrlModel::RepaintItemArea() {
  Invalidate(itemArea_);
}

void CReportCtrlModel::RepaintRow(int row) {
  if (row == -1) {
    Invalidate(editRowRect_);
    return;
  }
  // Rows above the top row need no repaint, and those below the area drop out after the walk.
  if (row < topRow_ || row >= GetRowCount()) return;
  int top = itemArea_.top;
  for (int r = topRow_; r < row && top < itemArea_.bottom; ++r) top += GetRowFullHeight(r);
  if (top >= itemArea_.bottom) return;
  Invalidate(LReportRect{client_.left, top, client_.right, top + GetRowFullHeight(row)});
}

// An otherItem of -2 means there is no second item, and one row is enough. Two different items
// repaint the whole area.
void CReportCtrlModel::InvalidateItem(int item, int otherItem) {
  if (item == otherItem || otherItem == -2)
    RepaintRow(GetRowOfItem(item));
  else
    RepaintItemArea();
}
