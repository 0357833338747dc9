#pragma once
// The XML parser's net accessor: every http or https resource the parser
// reads (a remote DTD, an entity, a schema named by a location, an import or
// an include) comes through the HTTP client of this layer, with its
// certificate checks, bounded redirects, time-outs and size limit. Other
// protocols are left to the parser.
//
// The body is read on a worker thread while the parser takes it, so a large
// resource is never held whole; the worker stops when the stream is deleted.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/XMLNetAccessor.hpp>
#include <xercesc/util/XMLURL.hpp>

#include "platform/HttpClient.h"

namespace platform {

// Largest resource the parser is given over the network.
inline constexpr std::uint64_t kNetAccessorMaxBytes = 512ull * 1024 * 1024;

class WinInetBinInputStream : public xercesc::BinInputStream {
public:
  // Starts the request and waits for its first bytes (or its end). Throws the
  // parser's NetAccessorException when the resource cannot be had: unknown
  // host or refused connection, certificate or protocol failure, an error
  // status, too many redirects, a time-out.
  WinInetBinInputStream(const xercesc::XMLURL& url, const HttpOptions& options = {});
  ~WinInetBinInputStream() override;
  WinInetBinInputStream(const WinInetBinInputStream&) = delete;
  WinInetBinInputStream& operator=(const WinInetBinInputStream&) = delete;

  XMLFilePos curPos() const override { return delivered_; }
  // The next bytes, at most `maxToRead`; 0 at the end. Throws
  // NetAccessorException when the transfer fails midway.
  XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
  const XMLCh* getContentType() const override { return nullptr; }

private:
  // Waits until a piece is there or the transfer has ended; throws on failure.
  bool WaitForData(std::unique_lock<std::mutex>& lock);
  [[noreturn]] void ThrowFailure() const;

  std::u16string urlText_;  // for messages, without credentials
  std::uint64_t delivered_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;  // received, not yet handed out
  std::size_t pieceOffset_ = 0;     // of the first piece, already handed out
  std::size_t buffered_ = 0;        // bytes in pieces_
  bool finished_ = false;
  bool cancelled_ = false;
  HttpResponse response_;
  std::thread worker_;
};

class WinInetNetAccessor : public xercesc::XMLNetAccessor {
public:
  const XMLCh* getId() const override { return u"WinInetNetAccessor"; }
  // A stream for an http or https URL; null for every other protocol. Every
  // request is a plain GET.
  xercesc::BinInputStream* makeNew(const xercesc::XMLURL& url,
                                   const xercesc::XMLNetHTTPInfo* httpInfo = nullptr) override;
};

// Makes WinInetNetAccessor the parser's net accessor (the parser owns and
// deletes it when it terminates). Call after the parser library is started.
void InstallWinInetNetAccessor();

}  // namespace platform
