// The report grid model: sorting and tree mode.

#include <algorithm>
#include <climits>
#include <vector>

#include "dialogs/controls/model/CReportCtrlModel.h"

// --- Sorting -----------------------------------------------------------------------------

void CReportCtrlModel::SetCompareFunction(CompareFunction function, void* data) {
  // A null function brings back the built-in comparison. Rows already sorted stay as they are
  // until the next sort.
  compare_ = function;
  compareData_ = data;
}

// A compare function, if set, decides alone. Otherwise text goes first, and as soon as either item
// has a text value, the other one's missing text counts as empty.
int CReportCtrlModel::CompareItems(int item1, int column1, int item2, int column2) {
  if (compare_) return compare_(item1, column1, item2, column2, compareData_);
  structITEMINFO first;
  first.mask = RCIF_TEXT;
  first.item = item1;
  first.column = column1;
  structITEMINFO second;
  second.mask = RCIF_TEXT;
  second.item = item2;
  second.column = column2;
  const bool read1 = GetItem(first);
  const bool read2 = GetItem(second);
  // A failed read is replaced by a blank record, so nothing partly filled in takes part in the
  // comparison.
  if (!read1) first = structITEMINFO{};
  if (!read2) second = structITEMINFO{};
  if (first.text || second.text) {
    // Code unit order: no locale, case-sensitive.
    const int order = first.text.value_or(u"").compare(second.text.value_or(u""));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  const int check1 = (first.mask & RCIF_CHECK) ? first.check : -1;
  const int check2 = (second.mask & RCIF_CHECK) ? second.check : -1;
  if (check1 >= 0 || check2 >= 0) return check1 < check2 ? -1 : (check1 > check2 ? 1 : 0);
  const int image1 = (first.mask & RCIF_IMAGE) ? first.image : -1;
  const int image2 = (second.mask & RCIF_IMAGE) ? second.image : -1;
  return image1 < image2 ? -1 : (image1 > image2 ? 1 : 0);
}

// Compares two records already in hand and does not consult compare_. Unlike in CompareItems, two
// empty strings do not settle the order: check marks are tried next, then images.
int CReportCtrlModel::CompareItemInfos(const structITEMINFO& info1, const structITEMINFO& info2) {
  const std::u16string text1 = info1.text.value_or(u"");
  const std::u16string text2 = info2.text.value_or(u"");
  if (!text1.empty() || !text2.empty()) {
    const int order = text1.compare(text2);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  const bool check1 = (info1.mask & RCIF_CHECK) != 0;
  const bool check2 = (info2.mask & RCIF_CHECK) != 0;
  if (check1 || check2) {
    // A missing check mark counts as -1 and so sorts before a value of 0.
    const int a = check1 ? info1.check : -1;
    const int b = check2 ? info2.check : -1;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  const int a = (info1.mask & RCIF_IMAGE) ? info1.image : -1;
  const int b = (info2.mask & RCIF_IMAGE) ? info2.image : -1;
  return a < b ? -1 : (a > b ? 1 : 0);
}

void CReportCtrlModel::QuickSortRows(int column, int low, int high, bool ascending) {
  // The smaller part recurses, the larger one loops: the depth stays logarithmic.
  while (low < high) {
    // The pivot is kept as an item number, not a position, so swaps cannot change it. The scans
    // below have no bounds test: they stop only on the comparison, so a compare function must be
    // consistent and return 0 for an item against itself.
    const int pivot = rowOrder_[low + (high - low) / 2];
    int i = low;
    int j = high;
    do {
      if (ascending) {
        while (CompareItems(rowOrder_[i], column, pivot, column) < 0) ++i;
        while (CompareItems(rowOrder_[j], column, pivot, column) > 0) --j;
      } else {
        while (CompareItems(rowOrder_[i], column, pivot, column) > 0) ++i;
        while (CompareItems(rowOrder_[j], column, pivot, column) < 0) --j;
      }
      // Equal entries are swapped too, so rows with equal keys may change places. When i meets j
      // there is nothing to swap, but both must still step or the loop would not end.
      if (i <= j) {
        if (i != j) std::swap(rowOrder_[i], rowOrder_[j]);
        ++i;
        --j;
      }
    } while (j >= i);
    // The parts left are low to j and i to high. For 0 to 9 with j = 2 and i = 4, the call takes 0
    // to 2 and the loop goes on with 4 to 9.
    if (j - low < high - i) {
      if (low < j) QuickSortRows(column, low, j, ascending);
      low = i;
    } else {
      if (i < high) QuickSortRows(column, i, high, ascending);
      high = j;
    }
  }
}

bool CReportCtrlModel::SortItems(int column, bool ascending) {
  if ((style_ & RCS_OWNERDATA) || !IsColumnActive(column)) return false;
  // Editing ends before any row moves, while the row numbers still fit the old order.
  EndEdit(true);
  sortColumn_ = column;
  sortAscending_ = ascending;
  if (IsTreeMode()) {
    // The node is remembered because its row number will change. The focus bit must be cleared
    // before the rebuild, while focusRow_ still leads to the right item.
    structTREENODE* focused = GetTreeItem(GetItemOfRow(focusRow_));
    if (focusRow_ >= -1) SetRowStateBits(focusRow_, 0, RCIS_FOCUSED);
    SortTreeChildren(column, &root_, ascending, true);
    RebuildTreeOrder();
    FocusAfterTreeChange(focused);
  } else {
    const int rows = GetRowCount();
    // An empty grid returns false, yet the sort column and direction are already stored.
    if (rows == 0) {
      Invalidate(client_);
      return false;
    }
    const int focusItem = GetItemOfRow(focusRow_);
    QuickSortRows(column, 0, rows - 1, ascending);
    // The map from item to row must be marked stale before GetRowOfItem is asked for the new focus
    // row.
    rowMapStale_ = true;
    if (focusItem >= 0) {
      // The focus bit is stored with the item and moves along with it, so only the row number
      // needs correcting here.
      focusRow_ = GetRowOfItem(focusItem);
      // The focus row goes to the top unless that would scroll too far: focus row 40 with a last
      // top row of 25 gives 25.
      topRow_ = std::min(focusRow_, LastTopRow());
    }
  }
  ApplyVerticalRange();
  Invalidate(client_);
  return true;
}

// Changes only the sibling links. The rows keep their old order until RebuildTreeOrder runs, as
// SortItems does right after.
void CReportCtrlModel::SortTreeChildren(int column, structTREENODE* node, bool ascending,
                                        bool recursive) {
  node = ResolveNode(node);
  if (!node) return;
  std::vector<structTREENODE*> children;
  for (structTREENODE* child = node->firstChild; child; child = child->nextSibling) {
    children.push_back(child);
    if (recursive) SortTreeChildren(column, child, ascending, true);
  }
  if (children.size() < 2) return;
  // Inserting each child before the first entry that is not less (not greater
  // when descending) puts later siblings first among equal keys: a stable
  // sort of the reversed list gives the same order.
  std::reverse(children.begin(), children.end());
  // A node that spans the row is compared by its span column instead of the sorted one, so
  // siblings may be compared across different columns.
  auto key = [column](const structTREENODE* n) {
    return n->spanColumn >= 0 ? n->spanColumn : column;
  };
  // Since the list was reversed first, each sort turns equal siblings around: A, B becomes B, A,
  // and sorting again gives A, B.
  std::stable_sort(children.begin(), children.end(),
                   [&](const structTREENODE* a, const structTREENODE* b) {
                     const int order = CompareItems(a->item, key(a), b->item, key(b));
                     return ascending ? order < 0 : order > 0;
                   });
  node->firstChild = children.front();
  for (std::size_t i = 0; i + 1 < children.size(); ++i) children[i]->nextSibling = children[i + 1];
  children.back()->nextSibling = nullptr;
}

// --- Tree mode ---------------------------------------------------------------------------

structTREENODE* CReportCtrlModel::ResolveNode(structTREENODE* node) {
  // RCTI_ROOT is a marker, not a real node, and must be replaced before anything is read through
  // it. Null comes back as null.
  return node == RCTI_ROOT ? &root_ : node;
}

// Negative items give null, so callers can pass on the result of GetItemOfRow without testing it
// first.
structTREENODE* CReportCtrlModel::GetTreeItem(int item) const {
  if (item < 0 || item >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[item].node;
}

bool CReportCtrlModel::ItemHasChildren(const structTREENODE* node) const {
  // The marker is replaced here again because ResolveNode is not a const method.
  if (node == RCTI_ROOT) node = &root_;
  return node && node->firstChild;
}

// Lists the visible nodes depth first, each parent before its children, using a stack of its own
// instead of recursion. Nodes below a collapsed one get no row. It must run after each change to
// links or expanded flags.
void CReportCtrlModel::RebuildTreeOrder() {
  rowOrder_.clear();
  std::vector<structTREENODE*> pending;
  for (structTREENODE* child = root_.firstChild; child; child = child->nextSibling)
    pending.push_back(child);
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty() && rowOrder_.size() < static_cast<std::size_t>(INT_MAX)) {
    structTREENODE* node = pending.back();
    pending.pop_back();
    rowOrder_.push_back(node->item);
    structITEM& row = rows_[node->item];
    row.level = node->level;
    // Both bits are dropped first, so a node that has lost its last child shows no button.
    row.state &= ~(RCIS_COLLAPSED | RCIS_EXPANDED);
    if (node->firstChild) row.state |= node->expanded ? RCIS_EXPANDED : RCIS_COLLAPSED;
    if (node->expanded && node->firstChild) {
      // Only the children just added are reversed; the siblings waiting below them keep their
      // order. With A open over a1 and a2, and B next, the stack becomes B, a2, a1, and the rows
      // come out as A, a1, a2, B.
      const std::size_t mark = pending.size();
      for (structTREENODE* child = node->firstChild; child; child = child->nextSibling)
        pending.push_back(child);
      std::reverse(pending.begin() + mark, pending.end());
    }
  }
  rowMapStale_ = true;
}

// Expects the old focus bit to be cleared already and the row order rebuilt. Without a node the
// focus goes to row -1; a hidden node gives -2 and no bit is set.
void CReportCtrlModel::FocusAfterTreeChange(structTREENODE* focused) {
  focusRow_ = focused ? GetRowOfItem(focused->item) : -1;
  if (focusRow_ >= -1) SetRowStateBits(focusRow_, RCIS_FOCUSED, 0);
}

void CReportCtrlModel::NormalizeTreeView() {
  const int last = LastWhollyVisibleRow();
  if (focusRow_ <= topRow_ || focusRow_ <= last + 1) {
    // With no wholly visible row, the view starts at row 0.
    topRow_ = last >= 0 ? PageTopEndingAt(last) : 0;
  }
  ApplyVerticalRange();
}

// Sets the links only; the level is left to the caller. The parent must be a real node, already
// resolved.
void CReportCtrlModel::LinkTreeNode(structTREENODE* node, structTREENODE* parent,
                                    structTREENODE* after) {
  node->parent = parent;
  node->nextSibling = nullptr;
  structTREENODE** link = &parent->firstChild;
  if (after == RCTI_FIRST) {
    node->nextSibling = parent->firstChild;
    parent->firstChild = node;
    return;
  }
  if (after == RCTI_SORT) {
    const int column = node->spanColumn >= 0 ? node->spanColumn : 0;
    // Stops at the first sibling that is not less, so a new node goes before its equals. This
    // expects siblings in ascending order and the node's text already stored.
    while (*link && CompareItems((*link)->item, column, node->item, column) < 0)
      link = &(*link)->nextSibling;
    node->nextSibling = *link;
    *link = node;
    return;
  }
  // The markers are ruled out before after is read as a node. A null one, or one under another
  // parent, falls through to the end of the list.
  if (after != RCTI_LAST && after && after->parent == parent) {
    node->nextSibling = after->nextSibling;
    after->nextSibling = node;
    return;
  }
  while (*link) link = &(*link)->nextSibling;
  *link = node;
}

structTREENODE* CReportCtrlModel::InsertTreeItem(std::u16string_view text, int image, int check,
                                                 int textColor, structTREENODE* parent,
                                                 structTREENODE* insertAfter, int spanColumn) {
  if (!(style_ & RCS_TREE) || (style_ & RCS_OWNERDATA)) return nullptr;
  if (GetItemCount() == INT_MAX) return nullptr;
  parent = parent ? ResolveNode(parent) : &root_;
  structTREENODE* focused = GetTreeItem(GetItemOfRow(focusRow_));
  if (focusRow_ >= -1) SetRowStateBits(focusRow_, 0, RCIS_FOCUSED);

  auto node = std::make_unique<structTREENODE>();
  node->spanColumn = spanColumn;
  // The item number is the index the new row is about to get, so it must be taken before the push.
  node->item = static_cast<int>(rows_.size());
  rows_.push_back(NewRow());
  rowMapStale_ = true;
  structITEM& row = rows_.back();
  row.node = node.get();
  if (GetColumnCount() > 0) {
    // The row is not in the row order yet: write its first cell directly.
    structITEMINFO info;
    info.item = node->item;
    info.column = 0;
    info.mask = RCIF_TEXT;
    info.text = std::u16string(text);
    // Negative values for image, check mark and text color mean that the cell has none.
    if (image >= 0) info.mask |= RCIF_IMAGE, info.image = image;
    if (check >= 0) info.mask |= RCIF_CHECK, info.check = check;
    if (textColor >= 0) info.mask |= RCIF_TEXTCOLOR, info.textColor = textColor;
    SetItem(info);
  }
  // Linking follows the cell write because RCTI_SORT compares the stored text.
  LinkTreeNode(node.get(), parent, insertAfter);
  node->level = parent->level + 1;
  structTREENODE* result = node.get();
  // From here nodes_ owns the node; the plain pointer was taken first because the move empties
  // node.
  nodes_.push_back(std::move(node));

  RebuildTreeOrder();
  FocusAfterTreeChange(focused);
  NormalizeTreeView();
  return result;
}

bool CReportCtrlModel::Expand(structTREENODE* node, int code) {
  if (!IsTreeMode() || code < RCE_COLLAPSE || code > RCE_TOGGLE) return false;
  node = ResolveNode(node);
  if (!node) return false;
  switch (code) {
    case RCE_COLLAPSE:
      node->expanded = false;
      break;
    case RCE_EXPAND:
      node->expanded = true;
      break;
    default:
      node->expanded = !node->expanded;
      break;
  }
  // The root has no row from which it could be opened again, so it stays expanded.
  if (node == &root_) root_.expanded = true;
  // The focused item must be read before the rebuild, as focusRow_ means something only in the old
  // order.
  const int focusItem = GetItemOfRow(focusRow_);
  const bool hadFocus = focusRow_ >= 0 && focusItem >= 0;
  if (focusRow_ >= -1) SetRowStateBits(focusRow_, 0, RCIS_FOCUSED);
  RebuildTreeOrder();
  if (hadFocus) {
    structTREENODE* focused = GetTreeItem(focusItem);
    if (focused && GetRowOfItem(focused->item) < 0) {
      // The outermost collapsed ancestor is the row that now shows the node.
      std::vector<structTREENODE*> path;
      // The path is gathered upwards and searched from its far end. If A and B inside it are both
      // collapsed, the focus goes to A, because B has no row either.
      for (structTREENODE* n = focused->parent; n && n != &root_; n = n->parent) path.push_back(n);
      for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (!(*it)->expanded) {
          focused = *it;
          break;
        }
    }
    focusRow_ = focused ? GetRowOfItem(focused->item) : -1;
    if (focusRow_ >= 0) SetRowStateBits(focusRow_, RCIS_FOCUSED, 0);
    if (focused) {
      std::vector<structTREENODE*> pending;
      for (structTREENODE* child = focused->firstChild; child; child = child->nextSibling)
        pending.push_back(child);
      while (!pending.empty()) {
        structTREENODE* n = pending.back();
        pending.pop_back();
        // The selection below the focused node is dropped at every depth, without notifications;
        // the set and the state bit change together.
        if (selected_.erase(n->item)) rows_[n->item].state &= ~RCIS_SELECTED;
        for (structTREENODE* child = n->firstChild; child; child = child->nextSibling)
          pending.push_back(child);
      }
    }
  } else if (focusRow_ >= -1) {
    focusRow_ = GetRowOfItem(focusItem);
    if (focusRow_ >= -1) SetRowStateBits(focusRow_, RCIS_FOCUSED, 0);
  }
  NormalizeTreeView();
  Invalidate(client_);
  return true;
}

structTREENODE* CReportCtrlModel::GetNextTreeItem(structTREENODE* node, int code) {
  node = ResolveNode(node);
  // The caret query ignores the node, so it comes before the null test and works with a null node.
  if (code == RCGT_CARET) return GetTreeItem(GetItemOfRow(focusRow_));
  if (!node) return nullptr;
  switch (code) {
    case RCGT_ROOT:
      if (node == &root_) return nullptr;
      while (node->parent && node->parent != &root_) node = node->parent;
      return node;
    case RCGT_NEXT:
      return node->nextSibling;
    // Siblings are linked forwards only, so the one before is found by walking from the first
    // child. The first child itself gives null.
    case RCGT_PREVIOUS: {
      if (!node->parent) return nullptr;
      structTREENODE* previous = nullptr;
      for (structTREENODE* child = node->parent->firstChild; child && child != node;
           child = child->nextSibling)
        previous = child;
      return previous;
    }
    case RCGT_PARENT:
      // The internal root is never handed out as a parent: a top-level node gives null.
      return node->parent == &root_ ? nullptr : node->parent;
    case RCGT_CHILD:
      return node->firstChild;
    default:
      return nullptr;
  }
}

// Sends RCN_ITEMDELETED for the nodes below top, but not for top itself. Links, rows and nodes are
// left as they are.
void CReportCtrlModel::DeleteTreeRows(structTREENODE* top) {
  // Children before their parent, without recursion.
  std::vector<std::pair<structTREENODE*, bool>> pending;
  for (structTREENODE* child = top->firstChild; child; child = child->nextSibling)
    pending.emplace_back(child, false);
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    auto [node, visited] = pending.back();
    // A node with children is met twice: first to push them, then to report it. A with a1 and a2
    // is reported as a1, a2, A.
    if (!visited && node->firstChild) {
      // The flag is set through the stack entry, since node and visited are copies, and before the
      // pushes, while the entry is still the last one.
      pending.back().second = true;
      std::vector<structTREENODE*> children;
      for (structTREENODE* child = node->firstChild; child; child = child->nextSibling)
        children.push_back(child);
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        pending.emplace_back(*it, false);
      continue;
    }
    pending.pop_back();
    structNOTIFYITEM deleted;
    deleted.column = 0;
    deleted.state = 0;
    deleted.data = rows_[node->item].data;
    NotifyItem(deleted, RCN_ITEMDELETED, node->item);
  }
}
