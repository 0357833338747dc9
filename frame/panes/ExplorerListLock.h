#pragma once
// The File Explorer list with its lock. The application and the explorer
// window take the lock around every use of the list's rows. The lock knows
// its holder: the thread that holds it may take it again (the inner take does
// nothing), and only the holder's own take releases it, so a second holder can
// never clear another's hold. Lock order: this lock before the explorer
// records' lock (WSFileStorageThreadSafeAccess).

#include <mutex>
#include <thread>

class LQuorriFileExplorerList;

class TExplorerListThreadSafeAccess {
public:
  explicit TExplorerListThreadSafeAccess(LQuorriFileExplorerList* list = nullptr) : list_(list) {}
  TExplorerListThreadSafeAccess(const TExplorerListThreadSafeAccess&) = delete;
  TExplorerListThreadSafeAccess& operator=(const TExplorerListThreadSafeAccess&) = delete;

  void SetList(LQuorriFileExplorerList* list) { list_ = list; }
  LQuorriFileExplorerList* List() const { return list_; }

  // True when the calling thread holds the lock.
  bool IsHeldByMe() const;
  // True when any thread holds it.
  bool IsHeld() const;

private:
  friend class TExplorerListLock;
  // Takes the lock unless the calling thread holds it; true when taken here.
  bool Take();
  // Takes it only when free; true when taken here.
  bool TryTake();
  void Release();

  LQuorriFileExplorerList* list_;
  std::mutex mutex_;
  mutable std::mutex holderMutex_;
  std::thread::id holder_;
};

// Holds the list's lock for a scope; released only by the take that got it.
class TExplorerListLock {
public:
  explicit TExplorerListLock(TExplorerListThreadSafeAccess& access) : access_(access) {
    taken_ = access_.Take();
  }
  // With `tryOnly`: does not wait; Owns() says whether the list may be used.
  TExplorerListLock(TExplorerListThreadSafeAccess& access, bool tryOnly) : access_(access) {
    if (!tryOnly) {
      taken_ = access_.Take();
      owns_ = true;
    } else if (access_.IsHeldByMe()) {
      owns_ = true;
    } else {
      taken_ = access_.TryTake();
      owns_ = taken_;
    }
  }
  ~TExplorerListLock() {
    if (taken_) access_.Release();
  }
  TExplorerListLock(const TExplorerListLock&) = delete;
  TExplorerListLock& operator=(const TExplorerListLock&) = delete;

  bool Owns() const { return owns_; }
  LQuorriFileExplorerList* List() const { return owns_ ? access_.List() : nullptr; }

private:
  TExplorerListThreadSafeAccess& access_;
  bool taken_ = false;
  bool owns_ = true;
};

// Does not wait for the lock.
inline constexpr bool kTryExplorerLockOnly = true;
