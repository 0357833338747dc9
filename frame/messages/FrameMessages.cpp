/*
 * Carries messages from worker threads to a window through the toolkit's event queue. Posting and
 * sending both check the handler and queue the event under the target's mutex, and detaching takes
 * the same mutex, so nothing is queued to the handler once Detach has returned. A sent message
 * also carries a promise: Reply fulfils it, and destroying its last holder without a reply breaks
 * it, which Send turns into null.
 */
#include "frame/messages/FrameMessages.h"

#include "commands/CommandIds.h"

wxDEFINE_EVENT(EVT_WORKER_MESSAGE, LWorkerMessageEvent);

LWorkerMessageEvent::LWorkerMessageEvent(int message, std::uintptr_t wParam,
                                         std::unique_ptr<LWorkerRecord> record,
                                         std::shared_ptr<Answer> answer)
    : wxEvent(0, EVT_WORKER_MESSAGE),
      message_(message),
      wParam_(wParam),
      record_(std::move(record)),
      answer_(std::move(answer)) {}

void LWorkerMessageEvent::Reply(std::unique_ptr<LWorkerRecord> answer) {
  if (!answer_) return;
  answer_->set_value(std::move(answer));
  // Dropping the promise makes a second call return early; setting its value twice would throw.
  // IsSent is false from here on.
  answer_.reset();
}

wxEvent* LWorkerMessageEvent::Clone() const {
  // A clone carries the message and the answer channel, not the record: a
  // record has one owner.
  return new LWorkerMessageEvent(message_, wParam_, nullptr, answer_);
}

std::shared_ptr<LMessageTarget> LMessageTarget::Create(wxEvtHandler* handler) {
  return std::shared_ptr<LMessageTarget>(new LMessageTarget(handler));
}

bool LMessageTarget::Post(int message, std::unique_ptr<LWorkerRecord> record,
                          std::uintptr_t wParam) {
  std::lock_guard lock(mutex_);
  if (!handler_) return false;
  wxQueueEvent(handler_, new LWorkerMessageEvent(message, wParam, std::move(record)));
  return true;
}

bool LMessageTarget::PostCommand(int id) {
  std::lock_guard lock(mutex_);
  if (!handler_) return false;
  // The id is moved into the toolkit's range: 33139 is queued as 3139.
  wxQueueEvent(handler_, new wxCommandEvent(wxEVT_MENU, ToToolkitId(id)));
  return true;
}

std::unique_ptr<LWorkerRecord> LMessageTarget::Send(int message,
                                                    std::unique_ptr<LWorkerRecord> record,
                                                    const std::atomic<bool>* stop,
                                                    std::chrono::milliseconds timeout) {
  auto answer = std::make_shared<LWorkerMessageEvent::Answer>();
  std::future<std::unique_ptr<LWorkerRecord>> future = answer->get_future();
  {
    // The lock covers only the queueing. Held during the wait, it would block Detach in the
    // window's thread until the time-out.
    std::lock_guard lock(mutex_);
    if (!handler_) return nullptr;
    wxQueueEvent(handler_, new LWorkerMessageEvent(message, 0, std::move(record), answer));
  }
  // The event now holds the only promise besides ours; drop ours so that an
  // event deleted unhandled breaks the promise and ends the wait.
  answer.reset();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Checked before each slice, so a stop request is noticed after about 20 ms at most.
    if (stop && stop->load()) return nullptr;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return nullptr;
    // The last slice is cut to the time left: 50 ms are waited as 20, 20 and 10.
    const auto slice = std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                     std::chrono::milliseconds(20));
    if (future.wait_for(slice) == std::future_status::ready) break;
  }
  try {
    return future.get();
  } catch (const std::future_error&) {
    return nullptr;  // the window went before it handled the request
  }
}

void LMessageTarget::Detach() {
  std::lock_guard lock(mutex_);
  handler_ = nullptr;
}

bool LMessageTarget::IsAttached() const {
  std::lock_guard lock(mutex_);
  return handler_ != nullptr;
}
