#pragma once
// Work that recurses deeply (the schema walk) runs on a thread with a large
// stack. Starting such a thread for every call costs more than many small
// validations themselves; each calling thread gets one worker instead, made
// on first use and reused until the calling thread ends.

#include <cstddef>
#include <functional>

namespace platform {

// Runs `body` on the calling thread's large-stack worker and waits for it;
// an exception `body` throws is thrown again here. On a worker whose stack
// is large enough already, `body` runs in place. False when no worker can be
// made: `body` has then not run.
bool RunOnLargeStack(const std::function<void()>& body, std::size_t stackBytes);

}  // namespace platform
