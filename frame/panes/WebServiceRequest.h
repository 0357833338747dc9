#pragma once
// The one request of the Web Service Query pane: GET, PUT or POST to the
// address as the user typed it, optionally with a document's text as the
// body, labelled with the document's media type. No window.

#include <string>
#include <string_view>

#include "platform/HttpClient.h"

// The methods of the pane's list, in the list's order.
inline constexpr std::u16string_view kWebServiceMethods[] = {u"GET", u"PUT", u"POST"};

// What the response body was shown as.
inline constexpr int kResponseFormatXML = 0;
inline constexpr int kResponseFormatJSON = 1;
inline constexpr int kResponseFormatNone = 3;

struct LWebServiceReply {
  // A response arrived (of any status: an error page is shown like any other).
  bool sent = false;
  // Why nothing arrived; never holds the address's credentials.
  std::u16string errorText;
  long status = 0;
  std::u16string headers;  // the status line and header lines, CR LF each
  std::string body;        // the body bytes as they came
};

// The Content-Type header line of a request body taken from a document of
// `documentFormat` (the document formats of LQuorriDocument).
std::string WebServiceContentTypeHeader(int documentFormat);

// Sends the request and waits for the response. `body` null: no body. The
// address goes to the HTTP layer whole; `base` gives the time-outs and the
// like.
LWebServiceReply SendWebServiceRequest(std::u16string_view address, std::u16string_view method,
                                       const std::u16string* body, int documentFormat,
                                       const platform::HttpOptions& base = {});

// The address as the settings keep it: without user name and password.
std::u16string WebServiceStoredAddress(std::u16string_view address);

// The name of the document a response opens as.
std::u16string WebServiceResponseDocumentName(int responseFormat);
