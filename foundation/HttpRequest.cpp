/*
 * Fetches bodies over HTTP and turns a fetched text into UTF-16. Both public functions go through
 * Request, which gathers the body piece by piece while SendHttp runs and reduces the answer to one
 * of three outcomes. SendHttpRequest passes that on as a plain bool. LoadURLContent needs the
 * third outcome, because a failed request sets a result code and an error text while an oversized
 * body gives false without either. It then applies its size limit to the body without the
 * byte-order mark, before anything is decoded.
 */
#include "foundation/HttpRequest.h"

#include "foundation/DocumentText.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "platform/HttpClient.h"

namespace {

constexpr std::uint64_t kMegabyte = 1000000;
constexpr std::uint64_t kLargestText = 2147483647;  // the body after its mark stays below this
constexpr std::uint64_t kLongestMark = 3;

// Header bytes are ASCII in practice; anything else is taken as UTF-8 when it
// is well-formed and as Latin-1 otherwise, so that no byte is lost.
std::u16string HeaderText(const std::string& raw) {
  if (IsWellFormedUtf8(raw)) return Utf8ToUtf16(raw);
  std::u16string text;
  text.reserve(raw.size());
  // The loop variable is unsigned so that byte 0xE9 becomes U+00E9; a signed char would be
  // sign-extended to U+FFE9.
  for (unsigned char c : raw) text.push_back(c);
  return text;
}

enum class Outcome { Ok, Failed, TooLarge };

Outcome Request(std::u16string_view url, std::u16string_view verb, std::u16string& headers,
                std::unique_ptr<unsigned char[]>& body, std::uint64_t& bodyLength,
                const void* requestBody, int requestBodyLength, std::uint64_t maxBodyBytes,
                const std::atomic<bool>* cancel = nullptr) {
  LMemChunkBuffer received;
  platform::HttpOptions options;
  options.maxBodyBytes = maxBodyBytes;
  options.cancel = cancel;
  // The sink refers to the local buffer, which therefore has to be declared before the call and
  // outlive it.
  options.bodySink = [&received](std::string_view piece) {
    return received.Append(piece.data(), static_cast<int>(piece.size()));
  };
  std::string_view payload;
  if (requestBody && requestBodyLength > 0)
    payload = std::string_view(static_cast<const char*>(requestBody), requestBodyLength);
  const platform::HttpResponse response =
      platform::SendHttp(Utf16ToUtf8(url), Utf16ToUtf8(verb), payload, options);
  // A status error is the one failure that still hands out headers, so it is tested before the
  // general check below. Whatever arrived in the local buffer is dropped on return.
  if (response.error == platform::HttpError::HttpStatus) {
    headers = HeaderText(response.headers);
    return Outcome::Failed;
  }
  if (response.error == platform::HttpError::TooLarge) return Outcome::TooLarge;
  if (!response.ok()) return Outcome::Failed;
  headers = HeaderText(response.headers);
  std::uint64_t count = 0;
  body = received.ToBytes(true, count);
  // Without a block the length is forced to 0, so that a null body is never paired with a size.
  bodyLength = body ? count : 0;
  return Outcome::Ok;
}

}  // namespace

bool SendHttpRequest(std::u16string_view url, std::u16string_view verb,
                     std::u16string& responseHeaders, std::unique_ptr<unsigned char[]>& body,
                     std::uint64_t& bodyLength, const void* requestBody, int requestBodyLength,
                     std::uint64_t maxBodyBytes, const std::atomic<bool>* cancel) {
  return Request(url, verb, responseHeaders, body, bodyLength, requestBody, requestBodyLength,
                 maxBodyBytes, cancel) == Outcome::Ok;
}

bool LoadURLContent(std::u16string_view url, std::u16string& text, std::u16string& errorText,
                    int& resultCode, bool& hadMark, bool& notLittleEndian, int limitMegabytes) {
  if (url.empty()) return false;
  hadMark = false;
  notLittleEndian = false;
  if (!PathIsURL(url)) return false;

  // The largest body that can pass the check below: stop receiving beyond it.
  const std::uint64_t largestText =
      limitMegabytes < 1
          ? std::min<std::uint64_t>(kLargestText - 1, DocumentDownloadLimitBytes())
          : std::min<std::uint64_t>(
                kLargestText - 1, (static_cast<std::uint64_t>(limitMegabytes) + 1) * kMegabyte - 1);
  std::u16string headers;
  std::unique_ptr<unsigned char[]> body;
  std::uint64_t length = 0;
  // The three spare bytes leave room for a UTF-8 mark, which does not count against the limit.
  // With a limit of 1 the text may have 1,999,999 bytes, so 2,000,002 are let through.
  const Outcome outcome =
      Request(url, u"GET", headers, body, length, nullptr, 0, largestText + kLongestMark);
  if (outcome == Outcome::Failed) {
    resultCode = kLoadResultUrlFailed;
    errorText = u"Unable to get content from Url: " +
                Utf8ToUtf16(platform::RedactUrlCredentials(Utf16ToUtf8(url)));
    return false;
  }
  // Cleared only now, so a failed request leaves the caller's old text in place.
  text.clear();
  if (outcome == Outcome::TooLarge || !body || length == 0) return false;

  const int kind = DetectByteOrderMark(body.get(), length, 5);
  std::uint64_t markLength = 0;
  if (kind & kTextKindMark) markLength = (kind & kTextKind8Bit) ? 3 : 2;
  const std::uint64_t remaining = length - markLength;
  if (remaining >= kLargestText) return false;
  // Needed although the request was bounded: without a mark the spare bytes may be text. At limit
  // 1, a body of 2,000,001 bytes without a mark divides to 2 and is refused.
  if (limitMegabytes >= 1 && remaining / kMegabyte > static_cast<std::uint64_t>(limitMegabytes))
    return false;

  TextEncoding encoding = kEncodingNotSet;
  if (!DecodeTextBytes(body.get(), length, 5, encoding, hadMark, notLittleEndian, text)) {
    text.clear();
    return false;
  }
  return true;
}
