/*
 * Lists a folder's files in a report list and lets the user sort, select and rename them.
 * StartListing runs the listing on a worker thread into a job of its own; the worker posts a
 * message, and JoinListing then moves the records into the host's shared storage under its lock
 * and builds the rows. Each file row carries the bare address of its record, and fileInfo_ is
 * keyed by the same address, so rows and entries must go when their records do. A job is destroyed
 * only after its worker has been joined, because the worker writes into it.
 */
#include "frame/panes/LQuorriFileExplorerList.h"

#include <wx/settings.h>
#include <wx/utils.h>

#include <filesystem>
#include <system_error>

#include "commands/CommandIds.h"
#include "commands/MessageNumbers.h"
#include "foundation/FileAttributes.h"
#include "foundation/PathUtils.h"
#include "foundation/ShellFolderListing.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/SharedRoutines.h"
#include "frame/messages/FrameMessages.h"
#include "frame/panes/ExplorerImages.h"
#include "frame/panes/LFileExplorerHost.h"
#include "platform/WorkerThread.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

constexpr char16_t kPlaceholderText[] = u"List is populated...";
constexpr std::size_t kExtensionIconLimit = 100000;

// The worker's report: which job, by address and sequence, has ended. The
// address only identifies the job; it is never followed unless it is the
// list's current job.
struct LListingDoneRecord : LWorkerRecord {
  const LExplorerListingJob* job = nullptr;
  int sequence = 0;
};

wxString ToWx(const std::u16string& text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

// "Report.XML" gives "xml" and ".profile" gives "profile". A name without a dot and one ending in
// a dot both give an empty text, and only the letters A to Z are lowered.
std::u16string LowerExtension(const std::u16string& name) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return {};
  std::u16string extension = name.substr(dot + 1);
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return extension;
}

struct LSortContext {
  int mode;
};

// Row data that is null, as for the placeholder, sorts before a record, and two nulls are equal.
int wxCALLBACK CompareRows(wxIntPtr first, wxIntPtr second, wxIntPtr data) {
  const auto* a = reinterpret_cast<const WSFileRecord*>(first);
  const auto* b = reinterpret_cast<const WSFileRecord*>(second);
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  // The mode comes through a pointer to a context on SortByColumn's stack, which lives as long as
  // the sort runs.
  const int mode = reinterpret_cast<const LSortContext*>(data)->mode;
  // The parent entry leads in either direction.
  if (!a->IsNormalEntry() && a->isFolder && a->GetPath().size() >= 2 &&
      a->GetPath().substr(a->GetPath().size() - 2) == u"..")
    return -1;
  if (!b->IsNormalEntry() && b->isFolder && b->GetPath().size() >= 2 &&
      b->GetPath().substr(b->GetPath().size() - 2) == u"..")
    return 1;
  return CompareFileRecords(*a, *b, mode);
}

}  // namespace

LQuorriFileExplorerList::LQuorriFileExplorerList(wxWindow* parent, int id, LFileExplorerHost& host)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_EDIT_LABELS | wxBORDER_THEME),
      host_(host),
      target_(LMessageTarget::Create(this)),
      images_(16, 16, true, 0) {
  AddStateImages();
  SetImageList(&images_, wxIMAGE_LIST_SMALL);
  InsertColumn(kExplorerColumnName, "Filename/Path", wxLIST_FORMAT_LEFT, FromDIP(300));
  InsertColumn(kExplorerColumnValid, "Valid", wxLIST_FORMAT_CENTRE, FromDIP(48));
  InsertColumn(kExplorerColumnSize, "Size", wxLIST_FORMAT_RIGHT, FromDIP(80));
  InsertColumn(kExplorerColumnModified, "Modified", wxLIST_FORMAT_RIGHT, FromDIP(140));
  Bind(EVT_WORKER_MESSAGE, &LQuorriFileExplorerList::OnListingMessage, this);
  Bind(wxEVT_LIST_COL_CLICK, &LQuorriFileExplorerList::OnColumnClick, this);
  Bind(wxEVT_LIST_ITEM_ACTIVATED, &LQuorriFileExplorerList::OnActivated, this);
  Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &LQuorriFileExplorerList::OnBeginLabelEdit, this);
  Bind(wxEVT_LIST_END_LABEL_EDIT, &LQuorriFileExplorerList::OnEndLabelEditEvent, this);
  // The rows live in an inner window of the list: its keys and clicks.
  wxWindow* rows = RowsWindow();
  rows->Bind(wxEVT_KEY_UP, &LQuorriFileExplorerList::OnKeyUp, this);
  rows->Bind(wxEVT_RIGHT_DOWN, &LQuorriFileExplorerList::OnRightDown, this);
  rows->Bind(wxEVT_LEFT_UP, &LQuorriFileExplorerList::OnLeftUp, this);
}

// Returns the child that is not the header, or the list itself when there is none, so callers need
// no null test. Mouse events bound to this window carry its coordinates, not the list's.
wxWindow* LQuorriFileExplorerList::RowsWindow() const {
  // The generic list control has two children: its header and its rows.
  for (wxWindow* child : GetChildren()) {
    if (static_cast<const void*>(child) != static_cast<const void*>(m_headerWin)) return child;
  }
  return const_cast<LQuorriFileExplorerList*>(this);
}

LQuorriFileExplorerList::~LQuorriFileExplorerList() {
  // Detached before the join, so that a listing ending just now does not report to a list being
  // destroyed. The worker holds its own reference to the target, which therefore outlives this
  // object if need be.
  target_->Detach();
  StopListing();
  ClearFileInfo();
}

long LQuorriFileExplorerList::RowAt(const wxPoint& point) const {
  int flags = 0;
  return HitTest(point, flags);
}

// If the rows window begins 24 pixels down, below the header, the point (310, 10) becomes (310,
// 34), which is column 1 when the first column is 300 wide. The result is -1 for no row or outside
// the columns.
long LQuorriFileExplorerList::ColumnAt(long row, const wxPoint& point) const {
  if (row < 0) return -1;
  // Cell rectangles are in the list's coordinates, the point in the rows window's.
  const wxPoint at = point + RowsWindow()->GetPosition();
  for (int column = 0; column < GetColumnCount(); ++column) {
    wxRect cell;
    if (GetSubItemRect(row, column, cell) && cell.Contains(at)) return column;
  }
  return -1;
}

void LQuorriFileExplorerList::AddStateImages() {
  // The fixed images are added first and in order, so that the kExplorerImage constants are valid
  // indexes. The extension map is emptied with them, as its indexes point at images just removed.
  images_.RemoveAll();
  imageByExtension_.clear();
  for (int i = 0; i < kExplorerImageCount; ++i) images_.Add(ExplorerImageBitmap(i));
}

int LQuorriFileExplorerList::FileImage(const std::u16string& name) {
  const std::u16string extension = LowerExtension(name);
  const auto it = imageByExtension_.find(extension);
  if (it != imageByExtension_.end()) return it->second;
  // The first file of an extension adds an image and later ones share it: "a.xml" and "b.XML" get
  // the same index, and so do all names without an extension.
  const int index = images_.Add(ExplorerImageBitmap(kExplorerImageCount));
  imageByExtension_[extension] = index;
  return index;
}

void LQuorriFileExplorerList::StartListing(const std::u16string& folder, bool recursive) {
  // Waits for a running listing to end, since its worker still uses the job replaced below.
  StopListing();
  {
    wxBusyCursor wait;
    DeleteAllItems();
  }
  job_ = std::make_unique<LExplorerListingJob>();
  job_->folder = folder;
  job_->recursive = recursive;
  job_->includeHidden = includeHidden_;
  job_->sequence = ++jobCounter_;
  // This row has no record, so RecordOfRow returns null for it and its label can't be edited.
  InsertItem(0, ToWx(kPlaceholderText), -1);
  // A plain pointer is enough for the worker: StopListing and JoinListing both join the thread
  // before the job goes.
  LExplorerListingJob* job = job_.get();
  std::shared_ptr<LMessageTarget> target = target_;
  worker_ = platform::WorkerThread::Start(
      [job, target] {
        LShellListingRequest request;
        request.folder = job->folder;
        request.includeHidden = job->includeHidden;
        request.recursive = job->recursive;
        request.flat = true;
        request.cancel = &job->cancel;
        // The records go into the job's own storage, so the lock of the shared records is not
        // needed while the folder is read.
        const bool listed = ListShellFolder(request, job->storage);
        // A cancelled listing may be incomplete, so it counts as failed even if the call reported
        // success.
        job->succeeded = listed && job->cancel.load() == 0;
        auto record = std::make_unique<LListingDoneRecord>();
        record->job = job;
        record->sequence = job->sequence;
        target->Post(kMsgExplorerListingDone, std::move(record),
                     static_cast<std::uintptr_t>(job->sequence));
      },
      kListingStackBytes);
  // Without a thread no message will ever come; finishing the job here removes the placeholder and
  // tells the host.
  if (!worker_) JoinListing();
}

// The order matters: raise the cancel flag, wait for the worker, then free the job. The call
// blocks until the worker returns and leaves the shared records as they are. A message already
// posted is dropped by OnListingMessage, because its job is no longer the current one.
void LQuorriFileExplorerList::StopListing() {
  if (job_) job_->cancel.exchange(1);
  if (worker_) {
    worker_->Join();
    worker_.reset();
  }
  job_.reset();
}

void LQuorriFileExplorerList::OnListingMessage(LWorkerMessageEvent& event) {
  if (event.Message() != kMsgExplorerListingDone) return;
  const auto* done = dynamic_cast<const LListingDoneRecord*>(event.Record());
  // An address may come back for a later job: the sequence tells them apart.
  if (!done || !job_ || done->job != job_.get() || done->sequence != job_->sequence) return;
  // The worker posts as its last act, so the join inside takes hardly any time.
  JoinListing();
}

void LQuorriFileExplorerList::JoinListing() {
  if (worker_) {
    worker_->Join();
    worker_.reset();
  }
  // Taken out of job_ first, so the list counts as idle for whatever the host does in the call at
  // the end.
  std::unique_ptr<LExplorerListingJob> job = std::move(job_);
  if (!job || !job->succeeded) {
    // After a failure the rows are emptied but the shared records stay those of the previous
    // listing.
    DeleteAllItems();
  } else {
    WSFileStorageLock lock(host_.ExplorerRecords());
    WSFileStorage& records = lock.GetStorage();
    records.RemoveAll(true);
    records.folder = job->storage.folder;
    records.SetLoadIcons(job->storage.GetLoadIcons());
    // The entries are keyed by the addresses of records just removed; a new record at an old
    // address would otherwise inherit foreign information.
    ClearFileInfo();
    // The control lets go of the image list while it is rebuilt and gets it back before rows refer
    // to its images.
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    AddStateImages();
    // Moves the records instead of copying them, so the addresses stored in the rows stay valid
    // after the job is gone.
    records.splice(records.end(), job->storage);
    SetImageList(&images_, wxIMAGE_LIST_SMALL);
    FillFromStorage(records);
  }
  // Called after success and failure alike, and outside the block above so that the records' lock
  // is already released.
  host_.OnExplorerFolderChanged();
}

std::u16string LQuorriFileExplorerList::GetItemDisplayName(const WSFileRecord& record) const {
  WSFileStorageLock lock(host_.ExplorerRecords());
  return ExplorerItemDisplayName(record, lock.GetStorage().folder, flat_);
}

// The caller holds the records' lock. That is why the folder is read from storage directly and not
// through GetItemDisplayName, which takes the lock itself.
void LQuorriFileExplorerList::FillFromStorage(WSFileStorage& storage) {
  wxBusyCursor wait;
  Freeze();
  DeleteAllItems();
  long row = 0;
  for (WSFileRecord* record : storage) {
    // The entry for the folder itself is left out, while ".." is kept as the way to the parent.
    if (!record || record->GetPath() == u".") continue;
    InsertFileItem(record, ExplorerItemDisplayName(*record, storage.folder, flat_), row);
  }
  Thaw();
  SortByColumn(-1, false);
}

void LQuorriFileExplorerList::FillFromRecords(const std::vector<WSFileRecord*>& records,
                                              bool append) {
  wxBusyCursor wait;
  Freeze();
  if (!append) DeleteAllItems();
  // Appended rows start after the last one; with two rows present the first new row gets index 2,
  // and InsertFileItem moves the index on.
  long row = append ? GetItemCount() : 0;
  std::u16string folder;
  {
    // The lock is held only to copy the folder name. The records come from the caller, who must
    // keep them alive as long as their rows.
    WSFileStorageLock lock(host_.ExplorerRecords());
    folder = lock.GetStorage().folder;
  }
  for (WSFileRecord* record : records) {
    if (!record || record->GetPath() == u".") continue;
    InsertFileItem(record, ExplorerItemDisplayName(*record, folder, flat_), row);
  }
  Thaw();
  // A new list is sorted, but appended rows stay at the end in the order given.
  if (!append)
    SortByColumn(-1, true);
  else
    Refresh();
}

void LQuorriFileExplorerList::InsertFileItem(WSFileRecord* record, const std::u16string& name,
                                             long& row) {
  // Drives keep this image, and so do files once the list holds 100000 rows, which spares the
  // extension lookup in huge listings.
  int image = kExplorerImageNone;
  if (record->isFolder)
    image = kExplorerImageFolder;
  else if (!record->isDrive && GetItemCount() < static_cast<int>(kExtensionIconLimit))
    image = FileImage(name);
  const long inserted = InsertItem(row, ToWx(name), image);
  // The row refers to the record without owning it; FindRecordRow and RecordOfRow depend on this
  // value.
  SetItemPtrData(inserted, reinterpret_cast<wxUIntPtr>(record));
  SetFileColumns(inserted, record);
  ++row;
}

// Folders and drives get blank size and date cells and no validity image. A file without
// validation results shows the "not available" image until SetFileInfo brings some.
void LQuorriFileExplorerList::SetFileColumns(long row, WSFileRecord* record) {
  if (row < 0 || !record) return;
  const bool plain = !record->isFolder && !record->isDrive;
  SetItem(row, kExplorerColumnSize,
          plain ? ToWx(FormatFileSize(static_cast<std::int64_t>(record->size))) : wxString());
  SetItem(row, kExplorerColumnModified,
          plain ? ToWx(FormatLocalDateTime(record->GetModificationTime())) : wxString());
  if (record->GetAttributes() & kFileAttributeHidden)
    SetItemTextColour(row, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  if (plain) {
    if (record->GetValidationResults())
      SetValidityIcon(row, record->GetValidationResults().get());
    else
      SetItemColumnImage(row, kExplorerColumnValid, kExplorerImageNotAvailable);
  } else {
    SetItemColumnImage(row, kExplorerColumnValid, kExplorerImageNone);
  }
}

void LQuorriFileExplorerList::SetValidityIcon(long row, const LValidateResults* results) {
  if (row < 0) return;
  SetItemColumnImage(row, kExplorerColumnValid, ExplorerValidityImage(results));
}

// Searches row by row and compares addresses only, so the record is not read. Sorting moves rows,
// which is why a row number can't be kept in place of this search.
long LQuorriFileExplorerList::FindRecordRow(const WSFileRecord* record) const {
  if (!record) return -1;
  for (long row = GetNextItem(-1); row >= 0; row = GetNextItem(row)) {
    if (GetItemData(row) == reinterpret_cast<wxUIntPtr>(record)) return row;
  }
  return -1;
}

// Null for a row out of range and for the placeholder; callers have to test for it.
WSFileRecord* LQuorriFileExplorerList::RecordOfRow(long row) const {
  if (row < 0 || row >= GetItemCount()) return nullptr;
  return reinterpret_cast<WSFileRecord*>(GetItemData(row));
}

// The information is dropped even when no row shows the record. The record itself is not deleted
// here.
void LQuorriFileExplorerList::RemoveRecordRow(const WSFileRecord* record) {
  fileInfo_.erase(record);
  const long row = FindRecordRow(record);
  if (row >= 0) DeleteItem(row);
}

// The old information goes first, so a record without a row ends up with none. In that case the
// result is false and results still belongs to the caller; otherwise the record takes them over.
bool LQuorriFileExplorerList::SetFileInfo(WSFileRecord* record, const LXMLInfo& info,
                                          std::unique_ptr<LValidateResults>& results) {
  if (!record) return false;
  fileInfo_.erase(record);
  const long row = FindRecordRow(record);
  if (row < 0) return false;
  // Null results leave the record's earlier results and its icon unchanged, and only the file
  // information is renewed.
  if (results) {
    record->SetValidationResults(std::move(results));
    SetValidityIcon(row, record->GetValidationResults().get());
    RefreshItem(row);
  }
  fileInfo_[record] = std::make_unique<LXMLInfo>(info);
  return true;
}

// The pointer is valid until the record's information is replaced, removed or cleared.
const LXMLInfo* LQuorriFileExplorerList::FindFileInfo(const WSFileRecord* record) const {
  const auto it = fileInfo_.find(record);
  return it == fileInfo_.end() ? nullptr : it->second.get();
}

void LQuorriFileExplorerList::ClearFileInfo() {
  fileInfo_.clear();
}

// sort_ decides from the column and force whether to sort and in which mode; when it returns
// nothing, the rows and the header's arrow stay as they are.
void LQuorriFileExplorerList::SortByColumn(int column, bool force) {
  const std::optional<LExplorerSortState::LSort> sort = sort_.SortByColumn(column, force);
  if (!sort) return;
  LSortContext context{sort->compareMode};
  SortItems(CompareRows, reinterpret_cast<wxIntPtr>(&context));
  // The header's arrow shows the direction of the rows.
  ShowSortIndicator(sort->column, !sort->descending);
}

bool LQuorriFileExplorerList::IsRowSelected(long row) const {
  return GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

void LQuorriFileExplorerList::SelectRow(long row, bool selected) {
  // The mask limits the change to the selection, so the focused row stays where it is.
  SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

// The record of an item can be null, as when the placeholder is selected.
void LQuorriFileExplorerList::GetSelectedItems(std::vector<LItem>& out) const {
  out.clear();
  for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
       row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    out.emplace_back(row, RecordOfRow(row));
}

void LQuorriFileExplorerList::GetAllItems(std::vector<LItem>& out) const {
  out.clear();
  for (long row = 0; row < GetItemCount(); ++row) out.emplace_back(row, RecordOfRow(row));
}

void LQuorriFileExplorerList::OnColumnClick(wxListEvent& event) {
  SortByColumn(event.GetColumn(), false);
}

void LQuorriFileExplorerList::OnKeyUp(wxKeyEvent& event) {
  // Only the bare key deletes; with a modifier held the event goes on to the default handling.
  if (event.GetKeyCode() == WXK_DELETE && !event.HasAnyModifiers()) {
    host_.ExecuteExplorerCommand(kCmdExplorerDelete);
    return;
  }
  event.Skip();
}

void LQuorriFileExplorerList::OnRightDown(wxMouseEvent& event) {
  const long row = RowAt(event.GetPosition());
  if (row >= 0) {
    // A right click on an unselected row makes it the only selection, while one inside a selection
    // keeps it, so the menu can act on several files.
    if (!IsRowSelected(row)) {
      for (long selected = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); selected >= 0;
           selected = GetNextItem(selected, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SelectRow(selected, false);
    }
    SetFocus();
    SelectRow(row, true);
    SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  }
  // The menu also opens over the empty area, with the selection unchanged.
  if (callbacks_) callbacks_->OnContextMenu(event.GetPosition());
}

void LQuorriFileExplorerList::OnLeftUp(wxMouseEvent& event) {
  // Skipped first, so that the list still does its own work for the click.
  event.Skip();
  const long row = RowAt(event.GetPosition());
  if (callbacks_ && row >= 0) callbacks_->OnItemClick(row);
}

void LQuorriFileExplorerList::OnActivated(wxListEvent&) {
  if (callbacks_) callbacks_->OnDoubleClick();
}

// Returns true for rows whose label must stay as it is: those without a record, drives and the
// ".." entry. OnBeginLabelEdit vetoes the edit on true.
bool LQuorriFileExplorerList::IsLabelEditAllowed(long row) const {
  const WSFileRecord* record = RecordOfRow(row);
  return !record || record->isDrive ||
         (record->isFolder && !record->IsNormalEntry() && record->GetPath().size() >= 2 &&
          record->GetPath().substr(record->GetPath().size() - 2) == u"..");
}

void LQuorriFileExplorerList::OnBeginLabelEdit(wxListEvent& event) {
  if (IsLabelEditAllowed(event.GetIndex())) event.Veto();
}

void LQuorriFileExplorerList::OnEndLabelEditEvent(wxListEvent& event) {
  // The list keeps the old text: the folder watch lists the entry again
  // under its new name.
  event.Veto();
  if (event.IsEditCancelled()) return;
  OnEndLabelEdit(Utf8ToUtf16(event.GetLabel().utf8_string()));
}

// Works on the selection, not on the edited row's index, and does nothing unless exactly one row
// with a record that is no drive is selected.
void LQuorriFileExplorerList::OnEndLabelEdit(const std::u16string& newName) {
  std::vector<LItem> selected;
  GetSelectedItems(selected);
  if (selected.size() != 1 || !selected.front().second || selected.front().second->isDrive) return;
  // Copied before the question to the user, so the rename does not depend on the record still
  // being there afterwards.
  const std::u16string path = selected.front().second->GetPath();
  std::u16string target;
  const LRenameCheck check = ExplorerRenameTarget(path, newName, target);
  if (check == LRenameCheck::Refused) {
    host_.ShowFileError(
        FormatText(u"The name \"%s\" cannot be used for a file or folder.", newName));
    return;
  }
  // An unchanged name ends here; otherwise the file would be found to exist and the user asked
  // about replacing it with itself.
  if (check == LRenameCheck::SameName) return;
  std::error_code error;
  const std::filesystem::path to(Utf16ToUtf8(target));
  // symlink_status looks at the link itself, so a link whose target is missing also counts as
  // existing and is not replaced without asking.
  if (std::filesystem::exists(std::filesystem::symlink_status(to, error)) &&
      !host_.ConfirmReplace(
          FormatText(u"\"%s\" exists already.\nDo you want to replace it?", target)))
    return;
  // Sets error anew, so whatever symlink_status left there does not count. On failure the host
  // shows both the old path and the system's message.
  std::filesystem::rename(Utf16ToUtf8(path), to, error);
  if (error)
    host_.ShowFileError(
        FormatText(u"Unable to rename \"%s\":\n%s", path, Utf8ToUtf16(error.message())));
}
