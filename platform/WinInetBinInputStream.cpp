/*
 * Feeds the XML parser from HTTP responses. A worker thread runs the request and its body sink
 * queues the pieces, while readBytes takes them out on the parser's thread. The queue, its
 * counters and the end flags are shared under one mutex, and one condition variable signals every
 * change in both directions: data or end to the reader, room or cancellation to the worker. A
 * failed request reaches the parser as a NetAccessorException, from the constructor or from a
 * later read.
 */
#include "platform/WinInetBinInputStream.h"

#include <algorithm>
#include <cstring>
#include <xercesc/util/PlatformUtils.hpp>

namespace platform {

namespace {

// Bytes the worker may hold before it waits for the parser.
constexpr std::size_t kMaxBufferedBytes = 1 << 20;

std::string Narrow(const XMLCh* text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (; text && *text; ++text) {
    char32_t cp = *text;
    // URLs the parser builds are ASCII; anything else is percent-encoded
    // from its UTF-8 bytes. A surrogate pair is one character; a lone
    // surrogate has no UTF-8 form and goes as U+FFFD.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    // Looking at text[1] stays within the string, since the current unit is not the terminator.
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is written as
    // "%F0%9F%98%80".
    if (cp >= 0xD800 && cp <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00);
      ++text;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    unsigned char bytes[4];
    int n = 0;
    if (cp < 0x800) {
      bytes[n++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      bytes[n++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
      bytes[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      bytes[n++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
      bytes[n++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      bytes[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    }
    bytes[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    for (int i = 0; i < n; ++i) {
      out += '%';
      out += kHex[bytes[i] >> 4];
      out += kHex[bytes[i] & 15];
    }
  }
  return out;
}

// Turns each byte into one unit without decoding UTF-8. That fits the address, which Narrow has
// reduced to ASCII.
std::u16string Widen(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace

WinInetBinInputStream::WinInetBinInputStream(const xercesc::XMLURL& url,
                                             const HttpOptions& options) {
  const std::string address = Narrow(url.getURLText());
  urlText_ = Widen(RedactUrlCredentials(address));
  HttpOptions request = options;
  // Zero in the caller's options is replaced by the accessor's own limit; another value is kept.
  if (request.maxBodyBytes == 0) request.maxBodyBytes = kNetAccessorMaxBytes;
  request.bodySink = [this](std::string_view piece) {
    std::unique_lock lock(mutex_);
    // The limit is tested before the piece is added, so the queue can exceed it by up to one
    // piece. Waiting here holds back the transfer until readBytes makes room.
    changed_.wait(lock, [&] { return cancelled_ || buffered_ < kMaxBufferedBytes; });
    // Cancellation is checked after the wait, so a worker held up by a full queue also ends when
    // the stream is deleted.
    if (cancelled_) return false;
    pieces_.emplace_back(piece);
    buffered_ += piece.size();
    changed_.notify_all();
    return true;
  };
  worker_ = std::thread([this, address, request] {
    HttpResponse response = SendHttp(address, "GET", {}, request);
    std::lock_guard lock(mutex_);
    response_ = std::move(response);
    // Set together with the response under the lock: whoever sees `finished_` may read
    // `response_`, which the worker no longer changes.
    finished_ = true;
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return finished_ || !pieces_.empty(); });
  if (finished_ && !response_.ok()) {
    lock.unlock();
    // The destructor does not run when a constructor throws, and destroying a std::thread that is
    // still joinable terminates the program. The worker must therefore be joined before the throw.
    worker_.join();
    ThrowFailure();
  }
}

WinInetBinInputStream::~WinInetBinInputStream() {
  {
    // The lock has to be released before the join, because the worker needs the mutex to notice
    // the cancellation and to store its response.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
  }
  if (worker_.joinable()) worker_.join();
}

void WinInetBinInputStream::ThrowFailure() const {
  using xercesc::XMLExcepts;
  std::u16string detail = urlText_;
  if (!response_.errorText.empty()) detail += u" (" + Widen(response_.errorText) + u")";
  // An unreachable host or an unusable URL is reported as a resolution failure, and everything
  // else, such as an error status, as a read failure.
  const XMLExcepts::Codes code =
      response_.error == HttpError::ConnectFailed || response_.error == HttpError::BadUrl
          ? XMLExcepts::NetAcc_TargetResolution
          : XMLExcepts::NetAcc_ReadSocket;
  throw xercesc::NetAccessorException(__FILE__, __LINE__, code, detail.c_str());
}

bool WinInetBinInputStream::WaitForData(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return finished_ || !pieces_.empty(); });
  if (!pieces_.empty()) return true;
  // Pieces of a failed transfer are not handed out; this one ends with an error.
  if (!response_.ok()) {
    lock.unlock();
    ThrowFailure();
  }
  return false;
}

XMLSize_t WinInetBinInputStream::readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) {
  if (maxToRead == 0) return 0;
  std::unique_lock lock(mutex_);
  if (!WaitForData(lock)) return 0;
  // Hands out what is queued, possibly less than asked for, rather than waiting to fill the
  // buffer. If pieces of 300 and 500 bytes are queued and 400 are wanted, the first is removed and
  // `pieceOffset_` stops at 100 in the second.
  XMLSize_t copied = 0;
  while (copied < maxToRead && !pieces_.empty()) {
    const std::string& piece = pieces_.front();
    const std::size_t count =
        std::min<std::size_t>(maxToRead - copied, piece.size() - pieceOffset_);
    std::memcpy(toFill + copied, piece.data() + pieceOffset_, count);
    copied += count;
    pieceOffset_ += count;
    buffered_ -= count;
    if (pieceOffset_ == piece.size()) {
      pieces_.pop_front();
      pieceOffset_ = 0;
    }
  }
  // Wakes a worker that waits for room in the queue.
  changed_.notify_all();
  delivered_ += copied;
  return copied;
}

xercesc::BinInputStream* WinInetNetAccessor::makeNew(const xercesc::XMLURL& url,
                                                     const xercesc::XMLNetHTTPInfo*) {
  const xercesc::XMLURL::Protocols protocol = url.getProtocol();
  // Null leaves the other protocols to the parser.
  if (protocol != xercesc::XMLURL::HTTP && protocol != xercesc::XMLURL::HTTPS) return nullptr;
  return new WinInetBinInputStream(url);
}

void InstallWinInetNetAccessor() {
  // The previous accessor is deleted first, as replacing the pointer would leak it.
  delete xercesc::XMLPlatformUtils::fgNetAccessor;
  xercesc::XMLPlatformUtils::fgNetAccessor = new WinInetNetAccessor;
}

}  // namespace platform
