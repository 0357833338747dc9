#pragma once
// Messages that the engines show to the user themselves (the few places where
// an operation reports a failure in a message box rather than through its
// result). The windowed program installs a handler that shows a message box;
// without one the text goes to standard error.

#include <functional>
#include <string>
#include <string_view>

using UserMessageHandler = std::function<void(std::u16string_view text)>;

// Replaces the handler; an empty one restores the standard-error default.
void SetUserMessageHandler(UserMessageHandler handler);

void ShowUserMessage(std::u16string_view text);
