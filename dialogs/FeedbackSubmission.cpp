/*
 * Turns the feedback dialog's fields into a JSON request body, posts it and turns the answer into
 * text for the user. ValidateInput has to run first, because it trims the fields in place and
 * BuildFeedbackPayload takes them as they are. The payload builder reads the screenshot from disk
 * itself, PostFeedback sends the UTF-16 payload as UTF-8, and the status and reply it fills in are
 * what OutcomeOfReply judges. No state is kept between calls: a failure comes back as a message,
 * together with false or with the control to focus.
 */
#include "dialogs/FeedbackSubmission.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/JSONEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"

namespace feedback {

namespace {

constexpr char16_t kTooLarge[] =
    u"Screenshot uploads are limited to 5 MB after base64 encoding. Please select a smaller "
    u"image.";

// Only ASCII white space counts, so a no-break space (U+00A0) survives Trim.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

void Trim(std::u16string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
  // The backward search gives a reverse iterator whose base() is one past the last character to
  // keep. In a text of blanks only, `first` is the end and `last` the beginning, so the comparison
  // below yields an empty string.
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
  text = first < last ? std::u16string(first, last) : std::u16string();
}

// Each started group of 3 bytes takes 4 characters, padding included: 1 byte gives 4 * (3 / 3) =
// 4, and 4 bytes give 4 * (6 / 3) = 8.
std::uint64_t Base64Length(std::uint64_t bytes) {
  return 4 * ((bytes + 2) / 3);
}

std::filesystem::path FsPath(std::u16string_view path) {
  return std::filesystem::path(Utf16ToUtf8(path));
}

// One string member of the payload: "key":"escaped value".
void AppendMember(std::u16string& out, std::u16string_view key, std::u16string value) {
  // Every character of the user's text stands for itself: a backslash typed
  // in the feedback reaches the server as a backslash.
  EscapeJSONStringValue(value, LEscapeSource::PlainText);
  // The key is written without escaping, so it must not hold quotes or backslashes.
  out += u'"';
  out += key;
  out += u"\":\"";
  out += value;
  // The comma is part of the member, so another member has to follow in the object.
  out += u"\",";
}

std::u16string Payload(const std::u16string& text, const std::u16string& image,
                       const std::u16string& imageName, const std::u16string& email,
                       bool declined) {
  std::u16string out = u"{";
  AppendMember(out, u"feedback", text);
  AppendMember(out, u"imageBase64", image);
  AppendMember(out, u"imageFileName", imageName);
  AppendMember(out, u"userEmail", email);
  AppendMember(out, u"productId", u"Tesloom");
  // The last member is written by hand: it is a bare boolean, and it ends the list without a
  // comma.
  out += u"\"firstRunNoFeedback\":";
  out += declined ? u"true" : u"false";
  out += u'}';
  return out;
}

std::u16string DecodeReply(const std::string& bytes) {
  bool valid = true;
  std::u16string text = Utf8ToUtf16(bytes, &valid);
  if (valid || bytes.empty()) return text;
  // Not UTF-8: read the bytes as Latin-1, so that nothing of the answer is lost.
  return std::u16string(bytes.begin(), bytes.end());
}

}  // namespace

LInputProblem ValidateInput(LFeedbackInput& input, int feedbackEditId, int emailEditId) {
  Trim(input.feedbackText);
  Trim(input.screenshotPath);
  Trim(input.email);
  if (input.feedbackText.empty())
    return {u"Please enter your feedback before sending.", feedbackEditId};
  if (!input.screenshotPath.empty()) {
    std::error_code ec;
    const std::filesystem::path path = FsPath(input.screenshotPath);
    // The error_code overload reports failures without throwing, and the two tests below use this
    // one status instead of asking the file system again.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
      return {u"The selected screenshot file does not exist or cannot be accessed."};
    std::u16string extension;
    // The dot is looked for in the whole path. "shots.d/image" gives ".d/image", which matches no
    // entry below and is refused, as is a path without a dot, whose extension stays empty.
    if (const auto dot = input.screenshotPath.rfind(u'.'); dot != std::u16string::npos)
      extension = input.screenshotPath.substr(dot);
    // Only A to Z are folded, which is enough to let ".PNG" match ".png".
    for (char16_t& c : extension)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (extension != u".png" && extension != u".jpg" && extension != u".jpeg" &&
        extension != u".bmp")
      return {u"Please select a PNG, JPG, JPEG, or BMP file as screenshot."};
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return {u"Unable to inspect the selected screenshot file."};
    // Judging by the reported size refuses a large file before it is read. The largest that fits
    // has 3932160 bytes: 4 * 1310720 = 5242880, exactly the limit, while one byte more needs
    // 5242884.
    if (Base64Length(size) > kMaxScreenshotBase64) return {kTooLarge};
  }
  if (input.contactMe) {
    if (input.email.empty())
      return {u"Please enter your email address or clear the contact checkbox.", emailEditId};
    // All that is asked for is an "@" with something before it: "a@b" passes, "@b" fails with
    // position 0.
    const auto at = input.email.find(u'@');
    if (at == std::u16string::npos || at == 0)
      return {u"Please enter a valid email address so we can get in contact with you.",
              emailEditId};
  }
  return {};
}

std::u16string FileNameFromPath(std::u16string_view path) {
  const auto slash = path.find_last_of(u"/\\");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool ReadWholeFile(std::u16string_view path, std::string& bytes, std::u16string& error) {
  bytes.clear();
  std::ifstream in(FsPath(path), std::ios::binary);
  std::error_code ec;
  // The size is queried only once the stream is open; otherwise 0 stands in and the test below
  // fails on the stream.
  const std::uintmax_t size = in ? std::filesystem::file_size(FsPath(path), ec) : 0;
  if (!in || ec) {
    error = u"Unable to open the selected screenshot file.";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after its size was taken delivers fewer bytes. That counts as a failure, so
  // that no truncated image is sent.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    bytes.clear();
    error = u"Unable to read the selected screenshot file completely.";
    return false;
  }
  return true;
}

bool EncodeScreenshot(std::u16string_view path, std::string& base64, std::u16string& fileName,
                      std::u16string& error) {
  base64.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  // ReadWholeFile succeeds on an empty file, so this case is refused here.
  if (bytes.empty()) {
    error = u"The selected screenshot file is empty.";
    return false;
  }
  // Checked again here: the file may have grown since the input check.
  if (Base64Length(bytes.size()) > kMaxScreenshotBase64) {
    error = kTooLarge;
    return false;
  }
  // EVP_EncodeBlock writes a NUL after the characters, hence one extra unit: 5 bytes need 8 + 1 =
  // 9. The size limit checked above also keeps the byte count within the int it takes.
  base64.resize(static_cast<std::size_t>(Base64Length(bytes.size())) + 1);
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  if (written < 0) {
    base64.clear();
    error = u"Unable to convert the selected screenshot to base64.";
    return false;
  }
  // The returned count leaves out the NUL, so this cuts it off again.
  base64.resize(static_cast<std::size_t>(written));
  fileName = FileNameFromPath(path);
  return true;
}

bool BuildFeedbackPayload(const LFeedbackInput& input, std::u16string& payload,
                          std::u16string& error) {
  // Both stay empty without a screenshot; the payload then still has its image members, with empty
  // strings.
  std::string image;
  std::u16string imageName;
  if (!input.screenshotPath.empty() &&
      !EncodeScreenshot(input.screenshotPath, image, imageName, error))
    return false;
  // An address left in the field is not sent unless contactMe is set.
  payload = Payload(input.feedbackText, Utf8ToUtf16(image), imageName,
                    input.contactMe ? input.email : std::u16string(), false);
  return true;
}

bool BuildDeclinePayload(std::u16string& payload) {
  // Same members as a real submission, with the user's texts empty and firstRunNoFeedback true.
  payload = Payload({}, {}, {}, {}, true);
  return true;
}

bool PostFeedback(std::string_view endpoint, std::u16string_view payload, long& status,
                  std::u16string& reply, std::u16string& error, platform::HttpOptions options) {
  // Cleared first, so that an early return leaves nothing of a previous call behind.
  status = 0;
  reply.clear();
  error.clear();
  bool valid = true;
  const std::string body = Utf16ToUtf8(payload, &valid);
  // An empty body made from a non-empty payload counts as a failed conversion too.
  if (!valid || (body.empty() && !payload.empty())) {
    error = u"Unable to convert feedback data to UTF-8.";
    return false;
  }
  // Feedback may carry an e-mail address: it goes over https only.
  std::string scheme;
  bool hasCredentials = false;
  if (endpoint.empty() || !platform::InspectUrl(endpoint, scheme, hasCredentials) ||
      scheme != "https") {
    error = u"Unable to prepare the feedback service request.";
    return false;
  }
  // `options` is a copy, so replacing the headers does not touch the caller's object.
  options.extraHeaders = {"Content-Type: application/json; charset=utf-8",
                          "Accept: application/json, text/json, */*"};
  // OutcomeOfReply shows the server's text for failed requests, so the body of an error status is
  // needed.
  options.keepErrorBody = true;
  const platform::HttpResponse response = platform::SendHttp(endpoint, "POST", body, options);
  switch (response.error) {
    case platform::HttpError::None:
    // An HTTP error status is still an answer, so it takes the same way as success and is left to
    // the caller to judge.
    case platform::HttpError::HttpStatus:
      break;
    case platform::HttpError::BadUrl:
    case platform::HttpError::UnsupportedScheme:
      error = u"Unable to prepare the feedback service request.";
      return false;
    case platform::HttpError::ConnectFailed:
    case platform::HttpError::Tls:
      error = u"Unable to connect to the feedback service.";
      return false;
    default:
      error =
          u"Unable to send the feedback request. Please check your internet connection and try "
          u"again.";
      return false;
  }
  status = response.status;
  reply = DecodeReply(response.body);
  return true;
}

std::u16string ReplyMessage(std::u16string_view reply) {
  if (reply.empty()) return {};
  bool wellFormed = false;
  const std::unique_ptr<LJSONNodeDoc> tree =
      ParseJSONTextToTree(reply, kLenientNumbers, wellFormed);
  // The tree's root is a container for the document; its single child is the top-level JSON value.
  if (!tree || !wellFormed || tree->GetChildCount() != 1) return {};
  const LJSONNode* top = tree->GetChild(0);
  std::u16string title;
  std::u16string detail;
  top->GetStringMember(u"title", title);
  top->GetStringMember(u"detail", detail);
  Trim(title);
  Trim(detail);
  // If both are empty this returns an empty text, which makes OutcomeOfReply fall back to the raw
  // reply.
  if (title.empty()) return detail;
  if (detail.empty()) return title;
  return title + u"\n\n" + detail;
}

LSendOutcome OutcomeOfReply(long status, std::u16string_view reply) {
  // Only 200 accepts the feedback; another success status such as 201 ends in the general failure
  // text below.
  if (status == 200) return {u"Thank you very much for your feedback.", true};
  // A rejected request shows the parsed message, else the raw reply, else a fixed sentence, so the
  // text is never empty.
  if (status == 400) {
    std::u16string message = ReplyMessage(reply);
    if (message.empty()) message = std::u16string(reply);
    if (message.empty())
      message =
          u"The feedback could not be submitted because the request was rejected by the server.";
    return {message, false};
  }
  if (reply.empty())
    return {FormatText(u"Submitting feedback failed with HTTP status %lu.", status), false};
  return {FormatText(u"Submitting feedback failed with HTTP status %lu.\n\n%s", status,
                     std::u16string(reply)),
          false};
}

}  // namespace feedback
