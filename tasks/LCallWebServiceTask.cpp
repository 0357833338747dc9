#include "tasks/LCallWebServiceTask.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <xercesc/dom/DOMNodeList.hpp>

#include "foundation/DocumentText.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/HttpClient.h"

namespace {

// The status from which a final response counts as a failed request.
constexpr long kFirstFailingStatus = 400;

// The text of a "url" element: the value of its first child, or its own value
// when it has no child.
std::u16string URLText(const xercesc::DOMNode* url) {
  const xercesc::DOMNode* first = url->getFirstChild();
  const XMLCh* value = first ? first->getNodeValue() : url->getNodeValue();
  return value ? std::u16string(value) : std::u16string();
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends `bytes` to the file at `path`, creating it when it does not exist.
// False with the system's reason in `error`.
bool AppendToFile(const std::u16string& path, const std::string& bytes, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(FileNameToBytes(path).c_str(), "ab"));
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    error = std::strerror(errno);
    return false;
  }
  if (std::fflush(file.get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (std::fclose(file.release()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool LCallWebServiceTask::Load(const xercesc::DOMElement* element) {
  urls_.clear();
  if (!element) return false;
  const xercesc::DOMElement* parameters = FindDescendantElement(element, u"parameters");
  if (!parameters) return true;
  if (parameters->hasAttribute(u"verb")) verb_ = GetAttributeText(parameters, u"verb");
  if (parameters->hasAttribute(u"output-path"))
    outputPath_ = GetAttributeText(parameters, u"output-path");
  const xercesc::DOMElement* list = FindDescendantElement(parameters, u"urls");
  if (!list) return true;
  const xercesc::DOMNodeList* entries = list->getElementsByTagName(u"url");
  for (XMLSize_t i = 0; entries && i < entries->getLength(); ++i) {
    urls_.push_back(URLText(entries->item(i)));
  }
  return true;
}

bool LCallWebServiceTask::Run() {
  const std::u16string output = ResolvePath(outputPath_);
  const bool writeResponses = !output.empty() && (overwrite_ || !PathExists(output));

  platform::HttpOptions options;
  // The accepted types and the cache rule of the service calls; bodies are
  // decoded by the client.
  options.extraHeaders = {"Accept: */*, text/*, application/json", "Cache-Control: no-cache"};
  options.keepErrorBody = true;
  options.maxBodyBytes = DocumentDownloadLimitBytes();
  options.caFile = caFile_;

  std::u16string failures;
  auto fail = [&failures](const std::u16string& line) {
    if (!failures.empty()) failures += u'\n';
    failures += line;
  };

  for (const std::u16string& url : urls_) {
    const std::string address = Utf16ToUtf8(url);
    const std::u16string shown = Utf8ToUtf16(platform::RedactUrlCredentials(address));
    std::string scheme;
    bool hasCredentials = false;
    if (platform::InspectUrl(address, scheme, hasCredentials) && hasCredentials &&
        scheme != "https") {
      fail(
          FormatText(u"Not requested: %s names a user name or password, which are sent only "
                     u"over https.",
                     shown));
      continue;
    }

    const platform::HttpResponse response =
        platform::SendHttp(address, Utf16ToUtf8(verb_), {}, options);
    const bool answered =
        response.ok() || (response.error == platform::HttpError::HttpStatus && response.status > 0);
    if (!answered) {
      fail(FormatText(u"Request to %s failed: %s", shown, Utf8ToUtf16(response.errorText)));
      continue;
    }
    // The body of an error status is passed on like any other; the URL still fails.
    if (response.status >= kFirstFailingStatus) {
      fail(FormatText(u"Request to %s failed: %s", shown, Utf8ToUtf16(response.errorText)));
    }
    if (!writeResponses) continue;
    std::string error;
    if (!AppendToFile(output, response.body, error)) {
      fail(FormatText(u"Unable to write the response of %s to %s: %s", shown, output,
                      Utf8ToUtf16(error)));
    }
  }

  if (failures.empty()) return true;
  SetMessage(std::move(failures));
  return false;
}
