#pragma once
// The main frame's message target as the mailbox of document jobs: a record
// posted after the frame is gone is freed at once.

#include <memory>

#include "editor/document/LDocumentJobs.h"
#include "frame/messages/FrameMessages.h"

class LFrameJobMailbox : public LJobMailbox {
public:
  explicit LFrameJobMailbox(std::shared_ptr<LMessageTarget> target) : target_(std::move(target)) {}

  bool Post(int message, std::unique_ptr<LWorkerRecord> record) override {
    return target_ && target_->Post(message, std::move(record));
  }

private:
  std::shared_ptr<LMessageTarget> target_;
};
