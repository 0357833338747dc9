#pragma once
// The Preview pane's browser: one toolkit web view (WebKitGTK) in a window
// of the program, kept in a shared state record. The view is made at once,
// with its scripts off; its readiness (or failure) reaches the owner as a
// queued call after creation, so the owner always hears of it from its own
// event loop, as from an asynchronous browser. Bounds, visibility and the
// last file asked for are remembered until the view is ready. Pages are
// inert: no JavaScript, no file access beyond the page, and no navigation
// away from the previewed file. Everything runs on the user-interface thread.

#include <wx/gdicmn.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxWebView;
class wxWebViewEvent;
class wxWindow;

// Status codes, in the form of the browser interface the pane was built for.
inline constexpr std::int32_t kWebViewReady = 0;
inline constexpr std::int32_t kWebViewPending = static_cast<std::int32_t>(0x8000000A);
inline constexpr std::int32_t kWebViewNoBackend = static_cast<std::int32_t>(0x80004002);
inline constexpr std::int32_t kWebViewNotRestricted = static_cast<std::int32_t>(0x80070005);
inline constexpr std::int32_t kWebViewCreateFailed = static_cast<std::int32_t>(0x80004005);

class LQuorriWebViewHost {
public:
  // The owner hears `ready` true with kWebViewReady, or false with the code.
  using StatusReceiver = std::function<void(bool ready, std::int32_t code)>;

  LQuorriWebViewHost();
  ~LQuorriWebViewHost();
  LQuorriWebViewHost(const LQuorriWebViewHost&) = delete;
  LQuorriWebViewHost& operator=(const LQuorriWebViewHost&) = delete;

  // Makes the web view as a child of `owner`; the receiver hears the outcome
  // from a queued call. Returns the status right after creation (pending,
  // or the failure code).
  std::int32_t Create(wxWindow* owner, StatusReceiver receiver);
  // Shows the file at `path`: false for an empty path, one that gives no
  // file URL, or after a failed creation; while creation is pending, true
  // (the last file asked for is shown once the view is ready).
  bool Navigate(const std::u16string& path);
  void SetBounds(const wxRect& bounds);
  void SetVisible(bool visible);
  std::int32_t GetStatus() const;
  // Hidden, no more calls to the receiver, the view destroyed.
  void Close();

  // The file URL the view may show; empty before the first Navigate.
  std::u16string AllowedUrl() const;
  // The toolkit's view; null before creation or after a failure.
  wxWebView* WebView() const;

  // Whether the view may go to `url` when it shows `allowed` (both file
  // URLs): the page itself, with or without a fragment, or the empty page.
  static bool IsNavigationAllowed(const std::u16string& url, const std::u16string& allowed);

  struct TState;

private:
  std::shared_ptr<TState> state_;
};
