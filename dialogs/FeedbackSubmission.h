#pragma once
// What the feedback dialog sends and how it reads the answer, without a
// window: the input checks, the JSON payload (with an optional screenshot in
// base64), the POST to the feedback endpoint and the message made from the
// server's reply.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace feedback {

// Base64 of a screenshot may not grow past this many characters (5 MB).
inline constexpr std::uint64_t kMaxScreenshotBase64 = 5242880;

// The dialog's fields as the user left them.
struct LFeedbackInput {
  std::u16string feedbackText;
  std::u16string screenshotPath;
  bool contactMe = false;
  std::u16string email;
};

// The first failed check: its message and the control that takes the focus
// (0: none). An empty message means the input is fine.
struct LInputProblem {
  std::u16string message;
  int focusId = 0;
  bool ok() const { return message.empty(); }
};

// Trims the three texts of `input` and checks them in the dialog's order:
// feedback text, screenshot (exists, image extension, readable size, base64
// size), e-mail address when contactMe is set. `feedbackEditId` and
// `emailEditId` name the controls that take the focus.
LInputProblem ValidateInput(LFeedbackInput& input, int feedbackEditId, int emailEditId);

// The text after the last '/' or '\' of `path`; the whole path without one.
std::u16string FileNameFromPath(std::u16string_view path);

// Reads the file whole. False with a message when it cannot be opened or
// read completely.
bool ReadWholeFile(std::u16string_view path, std::string& bytes, std::u16string& error);

// The file's bytes in base64 (no line breaks) and its file name.
bool EncodeScreenshot(std::u16string_view path, std::string& base64, std::u16string& fileName,
                      std::u16string& error);

// The feedback object of `input` (already checked), one line without white
// space, in UTF-16. False with the screenshot's error text.
bool BuildFeedbackPayload(const LFeedbackInput& input, std::u16string& payload,
                          std::u16string& error);
// The object sent when the user closes the first-close dialog without
// sending anything.
bool BuildDeclinePayload(std::u16string& payload);

// POSTs `payload` as UTF-8 JSON to `endpoint`, which must be an https
// address. True when a response arrived, whatever its status; `status` is its
// HTTP status and `reply` its body. False with a message otherwise (nothing
// is sent for an empty or non-https endpoint). `options` carries the
// time-outs and trusted authorities; its headers are replaced.
bool PostFeedback(std::string_view endpoint, std::u16string_view payload, long& status,
                  std::u16string& reply, std::u16string& error, platform::HttpOptions options = {});

// The message of a JSON reply: "title", an empty line and "detail", or
// whichever of them is set. Empty for a reply that is not JSON.
std::u16string ReplyMessage(std::u16string_view reply);

// What the dialog shows after a POST that got a response, and whether the
// feedback was accepted (the dialog then closes).
struct LSendOutcome {
  std::u16string message;
  bool accepted = false;
};
LSendOutcome OutcomeOfReply(long status, std::u16string_view reply);

}  // namespace feedback
