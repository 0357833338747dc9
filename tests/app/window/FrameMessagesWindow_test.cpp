/*
 * Passes records from worker threads to the main frame through its shared message target, by
 * posting without waiting and by sending with a wait for the reply. Handlers run on the
 * user-interface thread, and only while that thread handles events, so the tests must pump before
 * they join a worker that waits for an answer. Every record is counted from construction to
 * destruction, and a count of zero shows that none leaked. The last test closes the frame while a
 * worker is still using its target.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AppWindowTests.h"
#include "app/explorer/ExplorerCommands.h"
#include "frame/CMainFrame.h"
#include "frame/messages/FrameMessages.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

// Atomic because records are created on worker threads and may be destroyed on the user-interface
// thread.
std::atomic<int> liveRecords{0};

// A record that counts how many of its kind are alive.
struct CountedRecord : LWorkerRecord {
  explicit CountedRecord(int v = 0) : value(v) { ++liveRecords; }
  ~CountedRecord() override { --liveRecords; }
  int value;
};

TEST(FrameMessagesWindow, PostedRecordsReachTheirHandlerOnTheUIThreadAndAreFreed) {
  CMainFrame* frame = AppWithFrame().MainFrame();
  const std::thread::id uiThread = std::this_thread::get_id();
  int sum = 0;
  bool onUIThread = true;
  frame->SetMessageHandler(kMsgSchemaPoolsLoaded, [&](LWorkerMessageEvent& event) {
    // `&=` keeps a single call on the wrong thread visible to the end.
    onUIThread &= std::this_thread::get_id() == uiThread;
    // The cast holds because only CountedRecord objects are posted under this message here.
    sum += static_cast<CountedRecord*>(event.Record())->value;
    return nullptr;
  });
  std::shared_ptr<LMessageTarget> target = frame->MessageTarget();
  std::thread worker([target] {
    for (int i = 1; i <= 100; ++i)
      target->Post(kMsgSchemaPoolsLoaded, std::make_unique<CountedRecord>(i));
    // A message nobody handles frees its record too.
    target->Post(kMsgExplorerFileInfo, std::make_unique<CountedRecord>(1000));
  });
  // Joining before any pumping works only because Post does not wait for the handler. It also
  // means all 101 records exist before the wait below, so a count of zero cannot be seen too
  // early.
  worker.join();
  ASSERT_TRUE(PumpUntil([&] { return liveRecords == 0; }));
  // 1 + 2 + ... + 100 = 5050; the record of 1000 went to another message and must not be added.
  EXPECT_EQ(sum, 5050);
  EXPECT_TRUE(onUIThread);
  // The handler refers to local variables of this test, so it must be gone before they are.
  frame->SetMessageHandler(kMsgSchemaPoolsLoaded, nullptr);
}

TEST(FrameMessagesWindow, ASentRequestWaitsForItsAnswerAndNeverHangs) {
  CMainFrame* frame = AppWithFrame().MainFrame();
  frame->SetMessageHandler(kMsgDocumentTextRequest, [](LWorkerMessageEvent& event) {
    const int asked = static_cast<CountedRecord*>(event.Record())->value;
    return std::make_unique<CountedRecord>(asked * 2);
  });
  std::shared_ptr<LMessageTarget> target = frame->MessageTarget();
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    auto reply = target->Send(kMsgDocumentTextRequest, std::make_unique<CountedRecord>(21), nullptr,
                              std::chrono::seconds(30));
    // A missing reply leaves `answer` at 0, which fails the check for 42 below.
    if (auto* r = dynamic_cast<CountedRecord*>(reply.get())) answer = r->value;
    done = true;
  });
  // Pumping comes before the join: the handler runs on this thread, and the worker waits inside
  // Send until it has.
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(answer, 42);

  // A message without a handler answers "nothing" at once.
  std::thread unanswered([&] {
    auto reply = target->Send(kMsgDebuggerBreak, nullptr, nullptr, std::chrono::seconds(30));
    // -1 marks an empty reply and differs from the 42 left by the first part, so a thread that
    // never got here would be noticed.
    answer = reply ? 1 : -1;
    done = true;
  });
  done = false;
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  unanswered.join();
  EXPECT_EQ(answer, -1);

  // The worker's stop flag ends a wait that the user-interface thread does not serve.
  std::atomic<bool> stop{false};
  done = false;
  std::thread stopped([&] {
    target->Send(kMsgDocumentTextRequest, std::make_unique<CountedRecord>(1), &stop,
                 std::chrono::seconds(30));
    done = true;
  });
  // Gives the worker time to enter its wait before the flag is raised.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  stopped.join();  // on this thread, without pumping: the flag alone ends the wait
  EXPECT_TRUE(done);
  frame->SetMessageHandler(kMsgDocumentTextRequest, nullptr);
  // The abandoned request may still be queued with its record; pumping lets it be freed.
  ASSERT_TRUE(PumpUntil([&] { return liveRecords == 0; }));
}

TEST(FrameMessagesWindow, ClosingWithARunningWorkerNeitherHangsNorLosesRecords) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  frame->SetMessageHandler(kMsgFolderUpdateDone, [](LWorkerMessageEvent&) { return nullptr; });
  std::shared_ptr<LMessageTarget> target = frame->MessageTarget();
  std::atomic<int> rounds{0};
  // The worker posts and sends to the frame until it is cancelled; it also
  // keeps going after the frame is gone, until shut-down stops it.
  ASSERT_TRUE(app.Explorer().FolderUpdateJob().Start(
      [target, &rounds](const std::atomic<bool>& cancel) {
        while (!cancel.load()) {
          target->Post(kMsgFolderUpdateDone, std::make_unique<CountedRecord>());
          // Passing the job's own cancel flag lets shut-down end this wait long before its 60
          // seconds are over.
          target->Send(kMsgDocumentTextRequest, std::make_unique<CountedRecord>(), &cancel,
                       std::chrono::seconds(60));
          ++rounds;
        }
      },
      32000));
  // Closing starts only after more than 20 full rounds, when messages are certainly flowing.
  ASSERT_TRUE(PumpUntil([&] { return rounds > 20; }));
  frame->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return app.MainFrame() == nullptr; }));
  EXPECT_FALSE(app.Explorer().FolderUpdateJob().HasThread())
      << "the frame stops the explorer workers";
  // The worker and this test share ownership of the target, so it can still be asked after the
  // frame is gone.
  EXPECT_FALSE(target->IsAttached());
  Pump();
  EXPECT_EQ(liveRecords, 0);
}

}  // namespace
