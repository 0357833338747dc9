#pragma once
// Documents and schemas fetched over HTTP(S).
//
// SendHttpRequest is the one place where the system makes a request; the
// transport rules (http and https only, verified certificates, checked
// redirects, time-outs, a size limit applied while the body arrives) live in
// platform/HttpClient.h. Only a final 2xx response counts as success, so that an
// error page is never taken for the document that was asked for.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Result code of LoadURLContent when the request fails (the other codes are
// those of LoadTextFile).
inline constexpr int kLoadResultUrlFailed = 4;

// Sends `verb` to `url` with an optional request body and waits for the answer.
// On success: true, `responseHeaders` holds the raw header lines of the final
// response (CR LF separated), `body` a new block owned by the caller (null for
// an empty body) and `bodyLength` its size.
// A final status outside 2xx gives false with `responseHeaders` still filled (its
// status line tells the status) and no body. Any other failure gives false and
// touches none of the outputs. `maxBodyBytes` bounds the body (0: 2 GiB).
// A request whose `cancel` flag becomes true ends as a failure within about a
// second, also while nothing arrives.
bool SendHttpRequest(std::u16string_view url, std::u16string_view verb,
                     std::u16string& responseHeaders, std::unique_ptr<unsigned char[]>& body,
                     std::uint64_t& bodyLength, const void* requestBody = nullptr,
                     int requestBodyLength = 0, std::uint64_t maxBodyBytes = 0,
                     const std::atomic<bool>* cancel = nullptr);

// Fetches a text with GET and decodes it. `hadMark` and `notLittleEndian`
// describe the body as DecodeTextBytes does. Returns false:
//   - for an empty `url`, or a text that is not a URL, with nothing else set;
//   - when the request fails (also for a status outside 2xx) with code 4 and
//     "Unable to get content from Url: " and the URL (without its credentials);
//   - for an empty body, or one outside the limit, with `text` emptied and no
//     error text.
// `limitMegabytes` counts megabytes of 1,000,000 bytes; below 1 the limit is
// the user's document download limit (DocumentDownloadLimitBytes), so that a
// small compressed body can never grow into gigabytes. The body after its
// byte-order mark is accepted while its length divided by 1,000,000 does not
// pass the limit; the request is ended as soon as more than that has arrived.
// Bodies that look like 16-bit text are decoded as UTF-16, all others as
// UTF-8; the text ends at its first zero character.
bool LoadURLContent(std::u16string_view url, std::u16string& text, std::u16string& errorText,
                    int& resultCode, bool& hadMark, bool& notLittleEndian, int limitMegabytes);
