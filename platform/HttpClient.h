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

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
  // Further request header lines ("Name: value"), sent on every hop. One
  // that names Accept replaces the default Accept header. A line holding a
  // line break is refused (HttpError::Other), so that nothing can add headers
  // of its own through it.
  std::vector<std::string> extraHeaders;
  // Keeps the body of a final response outside 2xx in HttpResponse::body (it
  // never goes to the sink): callers that pass an error page on ask for it.
  bool keepErrorBody = false;
  // When set, the request ends (HttpError::Other, "The request was cancelled")
  // within about a second of the flag becoming true, also while nothing arrives.
  const std::atomic<bool>* cancel = nullptr;
};

// Bodies are held in memory; nothing larger than this is ever accepted.
inline constexpr std::uint64_t kDefaultMaxBodyBytes = 2147483647ull + 3;

struct HttpResponse {
  HttpError error = HttpError::Other;
  long status = 0;        // status of the last response received; 0 when none arrived
  std::string headers;    // raw header lines of that response, each ending in CR LF
  std::string body;       // the body of a 2xx response (unless a sink took it); empty on failure,
                          // except the error page kept by HttpOptions::keepErrorBody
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

// Parses `url`: its scheme in lower case and whether it names a user name or
// a password. False when it does not parse as a URL.
bool InspectUrl(std::string_view url, std::string& scheme, bool& hasCredentials);

}  // namespace platform
