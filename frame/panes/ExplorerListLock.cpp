/*
 * Lets one thread at a time hold the list and notes which one. mutex_ stays locked for the whole
 * hold; holderMutex_ is locked briefly, around the holder id.
 */
#include "frame/panes/ExplorerListLock.h"

bool TExplorerListThreadSafeAccess::IsHeldByMe() const {
  std::lock_guard<std::mutex> guard(holderMutex_);
  return holder_ == std::this_thread::get_id();
}

bool TExplorerListThreadSafeAccess::IsHeld() const {
  std::lock_guard<std::mutex> guard(holderMutex_);
  return holder_ != std::thread::id();
}

bool TExplorerListThreadSafeAccess::Take() {
  // A std::mutex must not be locked twice by one thread, so a nested take stops here.
  if (IsHeldByMe()) return false;
  mutex_.lock();
  std::lock_guard<std::mutex> guard(holderMutex_);
  holder_ = std::this_thread::get_id();
  return true;
}

bool TExplorerListThreadSafeAccess::TryTake() {
  if (IsHeldByMe()) return false;
  if (!mutex_.try_lock()) return false;
  std::lock_guard<std::mutex> guard(holderMutex_);
  holder_ = std::this_thread::get_id();
  return true;
}

void TExplorerListThreadSafeAccess::Release() {
  {
    std::lock_guard<std::mutex> guard(holderMutex_);
    if (holder_ != std::this_thread::get_id()) return;
    // Cleared before mutex_ is unlocked; afterwards it could wipe the next holder's id.
    holder_ = std::thread::id();
  }
  mutex_.unlock();
}
