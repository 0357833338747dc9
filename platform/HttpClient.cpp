/*
 * Sends HTTP requests through libcurl and offers two helpers that look at a URL's credentials.
 * SendHttp checks its input first, then follows redirects itself, one loop turn for each hop, so
 * that it can decide anew at each hop whether the caller's credentials may go along. All hops
 * share one easy handle and one deadline. During a transfer libcurl calls OnBody and OnHeader,
 * which fill the response through a Receiver made for that hop; the Receiver's flags later tell
 * why a callback ended the transfer. Failures come back as an HttpError with a text, not as
 * exceptions of this code's own.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// Concurrent first callers wait here until the one initialisation has finished, so none of them
// uses libcurl half set up.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// unique_ptr does not call its deleter for a null pointer, so a failed curl_url() needs no special
// care.
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// libcurl allocates the string and the caller must free it, hence the copy. A part that is absent
// and one that cannot be read both give an empty string.
std::string GetPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  std::string result;
  if (curl_url_get(url, part, &value, flags) == CURLUE_OK && value) result = value;
  curl_free(value);
  return result;
}

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// One parsed hop target: the URL to send (never with credentials in it) and
// the parts that decide where credentials may go.
struct Target {
  std::string url;
  std::string scheme;
  std::string host;
  std::string port;
  std::string user;
  std::string password;
};

// Parses `text`; false with `error` set when it is no http(s) URL with a host.
bool ParseTarget(const std::string& text, Target& target, HttpError& error) {
  UrlHandle url(curl_url());
  if (!url) {
    error = HttpError::Other;
    return false;
  }
  // Spaces and non-ASCII bytes in the path and query are percent-encoded, as a
  // browser would send them.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
    error = HttpError::BadUrl;
    return false;
  }
  target.scheme = Lower(GetPart(url.get(), CURLUPART_SCHEME));
  if (target.scheme != "http" && target.scheme != "https") {
    error = HttpError::UnsupportedScheme;
    return false;
  }
  target.host = Lower(GetPart(url.get(), CURLUPART_HOST));
  if (target.host.empty()) {
    error = HttpError::BadUrl;
    return false;
  }
  target.port = GetPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  // Decoded, since the user and password options take plain text: "a%40b" in the URL is the user
  // "a@b".
  target.user = GetPart(url.get(), CURLUPART_USER, CURLU_URLDECODE);
  target.password = GetPart(url.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
  // These parts are removed only after they were read above. The fragment goes too, as it has no
  // meaning for a server.
  curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
  target.url = GetPart(url.get(), CURLUPART_URL);
  if (target.url.empty()) {
    error = HttpError::BadUrl;
    return false;
  }
  return true;
}

// One to 20 capital letters, so "get" is refused. The verb may go into the request line just as it
// stands, where a blank or line break would change the request.
bool IsPlainVerb(std::string_view verb) {
  if (verb.empty() || verb.size() > 20) return false;
  return std::all_of(verb.begin(), verb.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// What the two callbacks need for one hop. The pointers lead to the response and options of the
// running SendHttp call, which outlive the transfer; `received` starts at zero for each hop, so
// the limit holds for each response by itself.
struct Receiver {
  CURL* easy;
  std::string* headers;
  std::string* body;
  const std::function<bool(std::string_view)>* sink;
  std::uint64_t limit;
  bool keepErrorBody;
  std::uint64_t received = 0;
  bool tooLarge = false;
  bool sinkFailed = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* rx = static_cast<Receiver*>(user);
  const size_t n = size * count;
  // Counted for every response, so that an endless error page ends too.
  rx->received += n;
  // The bytes arrive here already decoded, so the limit also holds for a small compressed body
  // that unpacks to a large one. With a limit of 100, two pieces of 60 fail on the second; exactly
  // 100 still passes.
  if (rx->received > rx->limit) {
    rx->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  long status = 0;
  curl_easy_getinfo(rx->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    // Redirect and error bodies are not kept unless asked for; a redirect's
    // is dropped again when the next hop starts.
    if (rx->keepErrorBody) rx->body->append(data, n);
    return n;
  }
  // A successful body goes either to the sink or into the response, so with a sink response.body
  // stays empty.
  if (*rx->sink) {
    if (!(*rx->sink)(std::string_view(data, n))) {
      rx->sinkFailed = true;
      return 0;
    }
  } else {
    rx->body->append(data, n);
  }
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* rx = static_cast<Receiver*>(user);
  const size_t n = size * count;
  // A new status line starts a new response (an interim 1xx, or a proxy's
  // answer to CONNECT): only the last response's headers are kept.
  if (n >= 5 && std::string_view(data, 5) == "HTTP/") rx->headers->clear();
  rx->headers->append(data, n);
  return n;
}

// A non-zero answer makes libcurl end the transfer (CURLE_ABORTED_BY_CALLBACK).
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// A cancelled transfer and a write ended by OnBody both fall under Other here, which is why
// SendHttp looks at the Receiver's flags first.
HttpError MapCurlError(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpError::UnsupportedScheme;
    case CURLE_URL_MALFORMAT:
      return HttpError::BadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpError::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpError::TooLarge;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpError::Tls;
    default:
      return HttpError::Other;
  }
}

bool CredentialsMayGo(const Target& original, const Target& hop) {
  if (original.user.empty() && original.password.empty()) return false;
  if (hop.host != original.host) return false;
  if (hop.scheme == "https") return true;
  // Plain http only when the caller's own URL was plain http to this very port.
  return original.scheme == "http" && hop.port == original.port;
}

}  // namespace

// Accepts schemes that libcurl cannot transfer, unlike ParseTarget, since nothing is sent. On
// false the scheme is empty and hasCredentials is false, whatever they held before.
bool InspectUrl(std::string_view text, std::string& scheme, bool& hasCredentials) {
  scheme.clear();
  hasCredentials = false;
  const std::string input(text);
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, input.c_str(),
                           CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK)
    return false;
  scheme = Lower(GetPart(url.get(), CURLUPART_SCHEME));
  char* part = nullptr;
  for (const CURLUPart which : {CURLUPART_USER, CURLUPART_PASSWORD}) {
    if (curl_url_get(url.get(), which, &part, 0) == CURLUE_OK && part) hasCredentials = true;
    curl_free(part);
    // Reset, so that the next round cannot free the same string again.
    part = nullptr;
  }
  return true;
}

// Lets libcurl take the URL apart and put it together without user and password, so the result may
// be spelled a little differently from the input. Text that libcurl cannot parse is cut by hand
// instead.
std::string RedactUrlCredentials(std::string_view text) {
  const std::string input(text);
  UrlHandle url(curl_url());
  if (url && curl_url_set(url.get(), CURLUPART_URL, input.c_str(),
                          CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) == CURLUE_OK) {
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    std::string cleaned = GetPart(url.get(), CURLUPART_URL);
    if (!cleaned.empty()) return cleaned;
  }
  // Not parseable: drop whatever sits between "//" and the last '@' of the authority.
  const size_t start = input.find("//");
  const size_t from = start == std::string::npos ? 0 : start + 2;
  // Ends the search at the authority, so an '@' in the path stays. "x//u:p@h/y@z" has from = 3 and
  // authorityEnd = 8; the last '@' up to there is at 6, and "x//h/y@z" remains.
  const size_t authorityEnd = input.find_first_of("/?#", from);
  const size_t at =
      input.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
  if (at == std::string::npos || at < from) return input;
  return input.substr(0, from) + input.substr(at + 1);
}

// Blocks the calling thread until the last hop has ended; the body sink runs on that thread too.
// URL, verb and header lines are checked before anything is sent.
HttpResponse SendHttp(std::string_view urlText, std::string_view verbText,
                      std::string_view requestBody, const HttpOptions& options) {
  InitCurlOnce();
  HttpResponse response;

  Target original;
  if (!ParseTarget(std::string(urlText), original, response.error)) {
    response.errorText = response.error == HttpError::UnsupportedScheme
                             ? "Only http and https addresses can be requested"
                             : "Not a valid address";
    return response;
  }
  std::string verb(verbText.empty() ? "GET" : verbText);
  if (!IsPlainVerb(verb)) {
    response.error = HttpError::BadVerb;
    response.errorText = "Not a valid request method";
    return response;
  }

  bool acceptGiven = false;
  bool contentTypeGiven = false;
  for (const std::string& line : options.extraHeaders) {
    // A line break would end the header and start another one, so the whole request is refused.
    if (line.find_first_of("\r\n") != std::string::npos) {
      response.error = HttpError::Other;
      response.errorText = "Not a valid request header";
      return response;
    }
    // The colon is part of the comparison, so "Accept-Language: de" does not count as an Accept
    // header.
    if (Lower(line.substr(0, 7)) == "accept:") acceptGiven = true;
    if (Lower(line.substr(0, 13)) == "content-type:") contentTypeGiven = true;
  }

  EasyHandle easy(curl_easy_init());
  if (!easy) {
    response.error = HttpError::Other;
    response.errorText = "Unable to start the request";
    return response;
  }

  const std::uint64_t limit =
      options.maxBodyBytes == 0 ? kDefaultMaxBodyBytes : options.maxBodyBytes;
  // One deadline for the whole chain: of 30 seconds, a first hop that took 12 leaves 18 for the
  // rest. Values below 1 count as 1.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(std::max(1L, options.transferTimeoutSeconds));
  std::string body(requestBody);
  Target hop = original;

  for (int redirects = 0;; ++redirects) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // Must return here: a time-out of 0 handed to libcurl would mean no limit at all.
    if (left <= 0) {
      response.error = HttpError::Timeout;
      response.errorText = "The request timed out";
      response.body.clear();
      return response;
    }

    CURL* c = easy.get();
    // Drops every option of the hop before, credentials and verb included, while the handle keeps
    // its open connections for reuse.
    curl_easy_reset(c);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Receiver rx{c,     &response.headers,    &response.body, &options.bodySink,
                limit, options.keepErrorBody};
    response.headers.clear();
    response.body.clear();

    // No "Expect: 100-continue" round trip for request bodies.
    Slist headerList(curl_slist_append(nullptr, "Expect:"));
    // Appending to a list that is not empty keeps its head, so the return value can be dropped and
    // headerList still owns the whole list.
    if (headerList && !acceptGiven) curl_slist_append(headerList.get(), "Accept: */*, text/*");
    for (const std::string& line : options.extraHeaders) {
      if (headerList) curl_slist_append(headerList.get(), line.c_str());
    }
    // POST and PUT count as sending a body even when it is empty, so that the request states a
    // length of 0.
    const bool sendsBody = !body.empty() || verb == "POST" || verb == "PUT";
    // libcurl labels a posted body as a form unless told otherwise: a body
    // carries only the type its caller names, and an empty body none.
    if (sendsBody && !contentTypeGiven && headerList)
      curl_slist_append(headerList.get(), "Content-Type:");

    curl_easy_setopt(c, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are left to this loop; libcurl would otherwise follow them without asking
    // ParseTarget and CredentialsMayGo.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // libcurl copies string options, so the temporary may go at the end of the statement.
    curl_easy_setopt(c, CURLOPT_USERAGENT, std::string(kHttpUserAgent).c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // any encoding libcurl can decode
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, std::max(1L, options.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    // Together with the next option: less than 1 byte per second over the stall time ends the
    // transfer as a time-out, long before the deadline if need be.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, options.stallTimeoutSeconds));
    // Catches a response whose announced length is too large before its body is read; OnBody
    // catches those that announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &rx);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &rx);
    if (CredentialsMayGo(original, hop)) {
      curl_easy_setopt(c, CURLOPT_USERNAME, original.user.c_str());
      curl_easy_setopt(c, CURLOPT_PASSWORD, original.password.c_str());
    }

    if (verb == "GET") {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
      // A custom verb changes just the word sent, and libcurl would then wait for a body that a
      // HEAD response never has.
      curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
    if (sendsBody) {
      // This option is not copied: `body` must stay unchanged until the transfer has ended.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }

    if (options.cancel) {
      // libcurl calls this about once a second even while the transfer stalls.
      curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
      curl_easy_setopt(c, CURLOPT_XFERINFODATA, options.cancel);
      // A cancel set before the transfer, or between two hops, ends the request without another
      // connection.
      if (options.cancel->load()) {
        response.error = HttpError::Other;
        response.errorText = "The request was cancelled";
        return response;
      }
    }
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    if (rc != CURLE_OK) {
      // Both flags end the transfer with the same write error, so they are asked before the
      // libcurl code is mapped.
      response.error = rx.tooLarge     ? HttpError::TooLarge
                       : rx.sinkFailed ? HttpError::Other
                                       : MapCurlError(rc);
      response.errorText =
          rc == CURLE_ABORTED_BY_CALLBACK                ? "The request was cancelled"
          : rx.tooLarge || rc == CURLE_FILESIZE_EXCEEDED ? "The response is larger than the limit"
          : rx.sinkFailed                                ? "Not enough memory for the response"
                          : (errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
      response.body.clear();
      return response;
    }

    char* location = nullptr;
    // libcurl gives the absolute URL here, with a relative Location already resolved against the
    // current one. The string belongs to the handle, so ParseTarget copies it before the next
    // reset.
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    if (status >= 300 && status < 400 && location && *location) {
      // `redirects` counts those already followed: with maxRedirects = 2 up to three requests go
      // out, and with 0 the first redirect fails.
      if (redirects >= options.maxRedirects) {
        response.error = HttpError::TooManyRedirects;
        response.errorText = "Too many redirects";
        response.body.clear();
        return response;
      }
      Target next;
      HttpError error;
      if (!ParseTarget(location, next, error)) {
        response.error = error;
        response.errorText = error == HttpError::UnsupportedScheme
                                 ? "Redirected to an address that is not http or https"
                                 : "Redirected to an address that is not valid";
        response.body.clear();
        return response;
      }
      // Credentials in the Location itself are never used: only the caller's own count.
      next.user.clear();
      next.password.clear();
      hop = next;
      // See other, and a moved POST, continue as GET without a body, as browsers do.
      if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
        // HEAD stays HEAD. In the remaining cases, such as 307, 308 or a PUT answered with 301,
        // the same verb and body go out again.
        if (verb != "HEAD") verb = "GET";
        body.clear();
      }
      continue;
    }

    // A 3xx without a Location also ends here, as a plain status error.
    if (status < 200 || status > 299) {
      response.error = HttpError::HttpStatus;
      response.errorText = "The server answered with status " + std::to_string(status);
      if (!options.keepErrorBody) response.body.clear();
      return response;
    }
    response.error = HttpError::None;
    return response;
  }
}

}  // namespace platform
