#pragma once
// The report list of the File Explorer pane: one row per record of the
// explorer records (the application's WSFileStorage) with its icon, a
// validity image, its size and modification date. It fills itself from a
// listing job that enumerates the folder on a worker into the job's own
// store; when the job reports back (and is still the current one) its
// records move into the explorer records and the rows are rebuilt.
//
// The list lives in TExplorerListThreadSafeAccess: its users take that lock
// around every use; everything here runs on the user-interface thread
// except the listing worker, which touches neither the list nor the records.

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FileRecordStore.h"
#include "frame/panes/ExplorerListRules.h"

class LFileExplorerHost;
class LMessageTarget;
class LWorkerMessageEvent;
class LXMLInfo;
namespace platform {
class WorkerThread;
}

// One listing: made by StartListing, filled by its worker, read after the join.
struct LExplorerListingJob {
  std::u16string folder;
  bool recursive = false;
  bool includeHidden = false;
  int sequence = 0;
  std::atomic<std::int32_t> cancel{0};
  bool succeeded = false;
  WSFileStorage storage;
};

// What the list tells its window (the File Explorer window implements it).
class LExplorerListCallbacks {
public:
  virtual ~LExplorerListCallbacks() = default;
  virtual void OnContextMenu(const wxPoint& point) = 0;
  virtual void OnItemClick(long row) = 0;
  virtual void OnDoubleClick() = 0;
};

class LQuorriFileExplorerList : public wxListCtrl {
public:
  using LItem = std::pair<long, WSFileRecord*>;
  static constexpr std::size_t kListingStackBytes = 64000;

  LQuorriFileExplorerList(wxWindow* parent, int id, LFileExplorerHost& host);
  ~LQuorriFileExplorerList() override;

  void SetCallbacks(LExplorerListCallbacks* callbacks) { callbacks_ = callbacks; }

  // Stops a running listing, clears the rows and lists `folder` on a worker.
  void StartListing(const std::u16string& folder, bool recursive);
  // Cancels and joins the current job and deletes it.
  void StopListing();
  bool IsListing() const { return job_ != nullptr; }

  // Rebuilds the rows from a store (its lock held) and re-sorts.
  void FillFromStorage(WSFileStorage& storage);
  // Rows for the records of a search: replacing the rows (sorted ascending)
  // or appended.
  void FillFromRecords(const std::vector<WSFileRecord*>& records, bool append);
  void InsertFileItem(WSFileRecord* record, const std::u16string& displayName, long& row);
  void SetFileColumns(long row, WSFileRecord* record);
  std::u16string GetItemDisplayName(const WSFileRecord& record) const;
  // Keeps a copy of the file's XML information; with `results` they become
  // the record's validation results. False (results left with the caller)
  // when the record has no row.
  bool SetFileInfo(WSFileRecord* record, const LXMLInfo& info,
                   std::unique_ptr<LValidateResults>& results);
  const LXMLInfo* FindFileInfo(const WSFileRecord* record) const;
  void ClearFileInfo();
  void SetValidityIcon(long row, const LValidateResults* results);
  // The row of a record, -1 when it has none.
  long FindRecordRow(const WSFileRecord* record) const;
  // Takes a record's row and cached information away (the record goes).
  void RemoveRecordRow(const WSFileRecord* record);
  void SortByColumn(int column, bool force);

  bool IsRowSelected(long row) const;
  void SelectRow(long row, bool selected);
  void GetSelectedItems(std::vector<LItem>& out) const;
  void GetAllItems(std::vector<LItem>& out) const;
  WSFileRecord* RecordOfRow(long row) const;
  // The row and the column under a point of the rows window; -1 for none.
  long RowAt(const wxPoint& point) const;
  long ColumnAt(long row, const wxPoint& point) const;
  // The inner window that shows the rows and takes their keys and clicks.
  wxWindow* RowsWindow() const;

  bool FlatList() const { return flat_; }
  void SetFlatList(bool flat) { flat_ = flat; }
  const LExplorerSortState& SortState() const { return sort_; }
  wxImageList& Images() { return images_; }

  // Refuses a label edit of a row without record or of a special entry;
  // true when the edit must be cancelled.
  bool IsLabelEditAllowed(long row) const;
  // Renames the one selected entry after its label was edited.
  void OnEndLabelEdit(const std::u16string& newName);

private:
  void OnListingMessage(LWorkerMessageEvent& event);
  void JoinListing();
  void OnColumnClick(wxListEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnActivated(wxListEvent& event);
  void OnBeginLabelEdit(wxListEvent& event);
  void OnEndLabelEditEvent(wxListEvent& event);
  void AddStateImages();
  int FileImage(const std::u16string& name);

  LFileExplorerHost& host_;
  LExplorerListCallbacks* callbacks_ = nullptr;
  bool flat_ = false;
  bool includeHidden_ = false;
  LExplorerSortState sort_;
  std::unique_ptr<LExplorerListingJob> job_;
  std::unique_ptr<platform::WorkerThread> worker_;
  int jobCounter_ = 0;
  std::map<const WSFileRecord*, std::unique_ptr<LXMLInfo>> fileInfo_;
  std::shared_ptr<LMessageTarget> target_;
  wxImageList images_;
  std::map<std::u16string, int> imageByExtension_;
};
