#pragma once
// LTaskEngine: the context lent to the tasks a caller runs: the XSLT engine
// for the tasks that transform, and a lookup of signing certificates by
// title. The engine owns nothing; it is itself lent to the code that runs
// tasks. The console program answers the certificate lookup from its
// certificate list.

#include <memory>
#include <string_view>

#include "platform/CertificateStore.h"

class LTaskElement;
class LXSLEngine;

class LTaskEngine {
public:
  explicit LTaskEngine(LXSLEngine* xslEngine = nullptr) : xslEngine_(xslEngine) {}
  LTaskEngine(const LTaskEngine&) = delete;
  LTaskEngine& operator=(const LTaskEngine&) = delete;
  virtual ~LTaskEngine() = default;

  // The configured signing certificate titled `title`; none here.
  virtual std::unique_ptr<platform::CertificateContext> FindSigningCertificate(
      std::u16string_view title);

  LXSLEngine* GetXSLEngine() const { return xslEngine_; }

  // Runs `task`: an XSL transformation task is given this engine's XSLT
  // engine first (replacing its own); no other kind is touched. False for a
  // null task, else the task's own result (its message says why it failed).
  bool RunTask(LTaskElement* task);

private:
  LXSLEngine* xslEngine_;
};
