/*
 * Sends one HTTP request and turns the outcome into a reply the pane can show. The caller's
 * options are copied and extended with headers, the texts go out as UTF-8, and the response is
 * sorted into "answered" or "nothing arrived".
 */
#include "frame/panes/WebServiceRequest.h"

#include "editor/document/LQuorriDocument.h"
#include "foundation/StringConvert.h"

std::string WebServiceContentTypeHeader(int documentFormat) {
  switch (documentFormat) {
    case kFormatJSON:
      return "Content-Type: application/json; charset=utf-8";
    case kFormatXML:
      return "Content-Type: application/xml; charset=utf-8";
    default:
      return "Content-Type: text/plain; charset=utf-8";
  }
}

LWebServiceReply SendWebServiceRequest(std::u16string_view address, std::u16string_view method,
                                       const std::u16string* body, int documentFormat,
                                       const platform::HttpOptions& base) {
  LWebServiceReply reply;
  platform::HttpOptions options = base;
  // The pane shows what a service answers, error pages included.
  options.keepErrorBody = true;
  options.extraHeaders.push_back("Accept: */*, text/*, application/json");
  std::string bytes;
  // An empty body counts as none, so it gets no Content-Type line either.
  if (body && !body->empty()) {
    bytes = Utf16ToUtf8(*body);
    options.extraHeaders.push_back(WebServiceContentTypeHeader(documentFormat));
  }
  const platform::HttpResponse response =
      platform::SendHttp(Utf16ToUtf8(address), Utf16ToUtf8(method), bytes, options);
  reply.status = response.status;
  // HttpStatus means the server did answer, only with an error status, so it falls through and is
  // returned with headers and body. Other errors leave sent false and carry only the status and
  // the error text.
  if (!response.ok() && response.error != platform::HttpError::HttpStatus) {
    reply.errorText = Utf8ToUtf16(response.errorText);
    return reply;
  }
  reply.sent = true;
  reply.headers = Utf8ToUtf16(response.headers);
  reply.body = response.body;
  return reply;
}

std::u16string WebServiceStoredAddress(std::u16string_view address) {
  return Utf8ToUtf16(platform::RedactUrlCredentials(Utf16ToUtf8(address)));
}

// Every format but JSON, XML included, opens under the .txt name.
std::u16string WebServiceResponseDocumentName(int responseFormat) {
  return responseFormat == kResponseFormatJSON ? u"web-response.json" : u"web-response.txt";
}
