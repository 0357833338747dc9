#pragma once
// Blocking HTTP(S) requests over libcurl.
//
// Only http and https are spoken, also after redirects. Certificates and host
// names are always verified. Redirects are followed by this layer itself, a
// bounded number of times, so that every hop is checked: its scheme, and
// whether the credentials of the caller's URL may go with it. They go only to
// the host the URL names, and never from https down to plain http. The body is
// limited while it arrives: a response that grows past the limit is cut off
// and refused, it is never held whole first. Error texts never contain the
// credentials of a URL.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class HttpError {
  None,               // a final 2xx response arrived whole
  BadUrl,             // the URL cannot be parsed or names no host
  UnsupportedScheme,  // the URL or a redirect target is not http or https
  BadVerb,            // the verb is not a plain upper-case token
  ConnectFailed,      // the host cannot be resolved or refuses the connection
  Tls,                // certificate, host-name or handshake failure
  Timeout,            // connect, stall or whole-request time-out
  TooLarge,           // the body grew past the size limit
  TooManyRedirects,   // more redirects than HttpOptions::maxRedirects
  HttpStatus,         // the final response is not 2xx (headers and status are kept)
  Other,              // any other transfer failure
};

struct HttpOptions {
  long connectTimeoutSeconds = 30;
  // The whole request, all redirects included.
  long transferTimeoutSeconds = 300;
  // A transfer that moves less than one byte per second for this long is ended.
  long stallTimeoutSeconds = 60;
  int maxRedirects = 10;
  // Largest body accepted; 0 means kDefaultMaxBodyBytes.
  std::uint64_t maxBodyBytes = 0;
  // A PEM bundle of further trusted certificates authorities; empty: the system's store only.
  std::string caFile;
  // When set, the body of a 2xx response goes here piece by piece instead of
  // into HttpResponse::body; returning false ends the request (HttpError::Other).
  // After a failure the pieces already given are to be thrown away.
  std::function<bool(std::string_view)> bodySink;
};

// Bodies are held in memory; nothing larger than this is ever accepted.
inline constexpr std::uint64_t kDefaultMaxBodyBytes = 2147483647ull + 3;

struct HttpResponse {
  HttpError error = HttpError::Other;
  long status = 0;        // status of the last response received; 0 when none arrived
  std::string headers;    // raw header lines of that response, each ending in CR LF
  std::string body;       // the body of a 2xx response (unless a sink took it); empty on failure
  std::string errorText;  // what went wrong (no credentials); empty on success
  bool ok() const { return error == HttpError::None; }
};

inline constexpr std::string_view kHttpUserAgent = "xmlquorrimark";

// Sends one request and waits for the whole response.
HttpResponse SendHttp(std::string_view url, std::string_view verb, std::string_view requestBody,
                      const HttpOptions& options = {});

// The URL with any user name and password removed, for messages and logs.
// A text that does not parse as a URL is returned with everything before an '@'
// that precedes the host part removed.
std::string RedactUrlCredentials(std::string_view url);

}  // namespace platform
