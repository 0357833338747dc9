#pragma once
// Messages from worker threads to a window of the user-interface thread.
//
// A worker posts a message number with an owned record; the record travels in
// a toolkit event queued to the receiving window and is freed after the
// handler ran, or with the event when the window is gone before it could run.
// A worker that needs an answer "sends": it queues a request and waits for the
// answer with a stop flag and a time-out, so that it never blocks a
// user-interface thread that is itself waiting for the worker (shut-down).

#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "commands/LWorkerRecord.h"
#include "commands/MessageNumbers.h"

// The event that carries a message to its window.
class LWorkerMessageEvent : public wxEvent {
public:
  using Answer = std::promise<std::unique_ptr<LWorkerRecord>>;

  LWorkerMessageEvent(int message, std::uintptr_t wParam, std::unique_ptr<LWorkerRecord> record,
                      std::shared_ptr<Answer> answer = nullptr);

  int Message() const { return message_; }
  std::uintptr_t WParam() const { return wParam_; }
  // The record; the handler may take it over (TakeRecord), else it is freed with the event.
  LWorkerRecord* Record() const { return record_.get(); }
  std::unique_ptr<LWorkerRecord> TakeRecord() { return std::move(record_); }
  // True for a sent message, whose sender waits for Reply.
  bool IsSent() const { return answer_ != nullptr; }
  // Hands the answer to the waiting sender; later calls do nothing.
  void Reply(std::unique_ptr<LWorkerRecord> answer);

  wxEvent* Clone() const override;

private:
  int message_;
  std::uintptr_t wParam_;
  std::unique_ptr<LWorkerRecord> record_;
  std::shared_ptr<Answer> answer_;
};

wxDECLARE_EVENT(EVT_WORKER_MESSAGE, LWorkerMessageEvent);

// The address workers post to. The window detaches it when it is destroyed;
// messages posted afterwards free their records at once. Shared between the
// window and every worker that holds it.
class LMessageTarget {
public:
  static std::shared_ptr<LMessageTarget> Create(wxEvtHandler* handler);

  // Queues the message; false (and the record freed) when the window is gone.
  bool Post(int message, std::unique_ptr<LWorkerRecord> record, std::uintptr_t wParam = 0);

  // Queues a menu command (the command id of a worker's notification).
  bool PostCommand(int id);

  // Queues the message and waits for the handler's answer. Null when the
  // window is gone, the handler gave no answer, `stop` became true or
  // `timeout` passed; the request then still reaches a living window, which
  // answers to nobody.
  std::unique_ptr<LWorkerRecord> Send(int message, std::unique_ptr<LWorkerRecord> record,
                                      const std::atomic<bool>* stop,
                                      std::chrono::milliseconds timeout);

  // Called by the window before it goes.
  void Detach();
  bool IsAttached() const;

private:
  explicit LMessageTarget(wxEvtHandler* handler) : handler_(handler) {}
  mutable std::mutex mutex_;
  wxEvtHandler* handler_;
};
