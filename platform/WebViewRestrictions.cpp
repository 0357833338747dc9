/*
 * Switches off scripting, script-opened windows and file access in a WebKitGTK view through
 * functions looked up by name at run time. RestrictWebView resolves all the functions before it
 * calls one, so a missing function leaves the view's settings untouched. Each failure leaves a
 * reason in the error text.
 */
#include "platform/WebViewRestrictions.h"

#include <dlfcn.h>

namespace platform {

namespace {

// The C interface of WebKitGTK: opaque objects and its boolean type (an int).
using GetSettings = void* (*)(void* webView);
using SetFlag = void (*)(void* settings, int value);

template <class Function>
Function Find(const char* name, std::string& errorText) {
  // The toolkit's web view library has loaded WebKitGTK into the process.
  void* symbol = dlsym(RTLD_DEFAULT, name);
  // Only the first missing function is named; later lookups leave the text alone. This relies on
  // RestrictWebView clearing it beforehand.
  if (symbol == nullptr && errorText.empty())
    errorText = std::string("The Linux web view (WebKitGTK) offers no ") + name + ".";
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

bool RestrictWebView(void* webKitWebView, std::string& errorText) {
  errorText.clear();
  if (webKitWebView == nullptr) {
    errorText = "The Linux web view (WebKitGTK) was not created.";
    return false;
  }
  auto getSettings = Find<GetSettings>("webkit_web_view_get_settings", errorText);
  auto javaScript = Find<SetFlag>("webkit_settings_set_enable_javascript", errorText);
  auto openWindows =
      Find<SetFlag>("webkit_settings_set_javascript_can_open_windows_automatically", errorText);
  auto fileAccess =
      Find<SetFlag>("webkit_settings_set_allow_file_access_from_file_urls", errorText);
  auto universalAccess =
      Find<SetFlag>("webkit_settings_set_allow_universal_access_from_file_urls", errorText);
  if (!getSettings || !javaScript || !openWindows || !fileAccess || !universalAccess) return false;
  // The settings object belongs to the view, so it is not released here.
  void* settings = getSettings(webKitWebView);
  if (settings == nullptr) {
    errorText = "The Linux web view (WebKitGTK) gave no settings.";
    return false;
  }
  // Zero is the library's false, so each call turns its feature off.
  javaScript(settings, 0);
  openWindows(settings, 0);
  fileAccess(settings, 0);
  universalAccess(settings, 0);
  return true;
}

}  // namespace platform
