#pragma once
// LCallWebServiceTask: sends one request to each URL of a list and appends
// the response bodies, in list order, to one output file. It is read from the
// parameters of a "call-web-service" task or batch unit:
//
//   <parameters verb="GET" output-path="/out/responses.json">
//     <urls><url>https://example.org/api/items?x=1</url>...</urls>
//   </parameters>
//
// The requests go through platform::SendHttp: http stays plain, https is
// spoken with checked certificates and host names, redirects are checked and
// bounded, and the body is bounded by the user's download limit while it
// arrives. A URL's user name and password go only over https: an http URL
// that carries them is not requested at all. A URL is never shown with its
// password.
//
// Unlike the other tasks the web-service task is never written back to a
// file: Save is the base one, which writes nothing.

#include <string>
#include <vector>

#include "tasks/LTaskElement.h"

class LCallWebServiceTask : public LTaskElement {
public:
  LCallWebServiceTask() : LTaskElement(kTaskTypeCallWebService) {}

  // Empties the URL list, then reads `verb`, `output-path` (each only when
  // present) and the texts of the "url" elements below the first "urls"
  // element of the first "parameters" element below `element`. False only
  // for a null element.
  bool Load(const xercesc::DOMElement* element) override;

  // Requests every URL in list order. Bodies are appended to the output file
  // (a relative path resolved by ResolvePath) when an output path is set and either overwrite is on
  // or nothing exists at that path before the run; the body of a final status of 400 or more is
  // appended too. True when every URL answered with a final status below 400
  // and every body that was to be written was written; otherwise false, with
  // one line per failed URL in the message text (the earlier message text is
  // replaced). An empty list gives true.
  bool Run() override;

  bool GetOverwrite() const { return overwrite_; }
  // The web-service batch unit copies its own `overwrite` into the task
  // before each run.
  void SetOverwrite(bool overwrite) { overwrite_ = overwrite; }
  const std::vector<std::u16string>& GetURLs() const { return urls_; }
  void SetURLs(std::vector<std::u16string> urls) { urls_ = std::move(urls); }
  const std::u16string& GetVerb() const { return verb_; }
  void SetVerb(std::u16string verb) { verb_ = std::move(verb); }
  const std::u16string& GetOutputPath() const { return outputPath_; }
  void SetOutputPath(std::u16string path) { outputPath_ = std::move(path); }

  // A PEM file of certificate authorities trusted beside the system's store
  // (for a private service; empty: the system's store only).
  void SetTrustedAuthoritiesFile(std::string path) { caFile_ = std::move(path); }

private:
  bool overwrite_ = true;
  std::vector<std::u16string> urls_;
  std::u16string verb_;
  std::u16string outputPath_;
  std::string caFile_;
};
