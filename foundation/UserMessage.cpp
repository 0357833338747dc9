/*
 * Keeps one process-wide handler behind a mutex and passes user messages to it, or to standard
 * error while none is set.
 */
#include "foundation/UserMessage.h"

#include <cstdio>
#include <mutex>

#include "foundation/StringConvert.h"

namespace {

std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

UserMessageHandler& Handler() {
  static UserMessageHandler handler;
  return handler;
}

}  // namespace

void SetUserMessageHandler(UserMessageHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  Handler() = std::move(handler);
}

void ShowUserMessage(std::u16string_view text) {
  UserMessageHandler handler;
  {
    // The handler is copied here and called unlocked, so it may itself show a message or replace
    // the handler.
    std::lock_guard<std::mutex> lock(HandlerMutex());
    handler = Handler();
  }
  if (handler) {
    handler(text);
    return;
  }
  const std::string utf8 = Utf16ToUtf8(text);
  std::fprintf(stderr, "%s\n", utf8.c_str());
}
