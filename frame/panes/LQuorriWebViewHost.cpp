/*
 * Shows one local file in a web view that is a child of the owner window, and vetoes navigation to
 * other addresses. Create makes the view hidden and restricted, and its outcome is reported later
 * from the event loop. Until then Navigate, SetBounds and SetVisible only store their values in
 * the shared state; the report applies them and loads the waiting page. Close destroys the view
 * and silences a report still queued.
 */
#include "frame/panes/LQuorriWebViewHost.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/uri.h>
#include <wx/webview.h>

#include "dialogs/controls/WxText.h"
#include "foundation/StringConvert.h"
#include "platform/WebViewRestrictions.h"

struct LQuorriWebViewHost::TState {
  // Weak, because a shared pointer to itself would keep the state alive for good.
  std::weak_ptr<TState> self;
  wxWindow* owner = nullptr;
  StatusReceiver receiver;  // empty after Close: nothing is told any more
  std::int32_t status = kWebViewPending;
  bool visible = false;
  wxRect bounds;
  std::u16string pendingUrl;
  std::u16string allowedUrl;
  wxWebView* webView = nullptr;  // a child of the owner

  void Apply() {
    if (webView == nullptr) return;
    if (!bounds.IsEmpty()) webView->SetSize(bounds);
    webView->Show(visible);
  }
  // The outcome, told from the owner's event loop.
  void Report(std::int32_t code) {
    // The host may be gone before the queued call runs; the weak pointer then finds no state and
    // nothing happens.
    std::weak_ptr<TState> weak = self;
    wxTheApp->CallAfter([weak, code] {
      std::shared_ptr<TState> state = weak.lock();
      if (!state || !state->receiver || state->owner == nullptr) return;
      if (code == kWebViewReady) {
        state->status = kWebViewReady;
        state->Apply();
        if (!state->pendingUrl.empty()) state->webView->LoadURL(ToWx(state->pendingUrl));
      }
      // Called through a copy, since the receiver may call Close, which empties the stored one.
      StatusReceiver receiver = state->receiver;
      receiver(code == kWebViewReady, code);
    });
  }
};

namespace {

std::u16string Unescaped(const std::u16string& url) {
  return FromWx(wxURI::Unescape(ToWx(url)));
}

}  // namespace

LQuorriWebViewHost::LQuorriWebViewHost() : state_(std::make_shared<TState>()) {
  state_->self = state_;
}

LQuorriWebViewHost::~LQuorriWebViewHost() {
  Close();
}

// Both addresses are compared unescaped, so "a%20b.html" matches "a b.html". The fragment is cut
// from the target: "x.html#part" passes for the page "x.html", while "x.html?q=1" does not.
bool LQuorriWebViewHost::IsNavigationAllowed(const std::u16string& url,
                                             const std::u16string& allowed) {
  if (url == u"about:blank") return true;
  if (allowed.empty()) return false;
  const std::u16string page = Unescaped(allowed);
  std::u16string target = Unescaped(url);
  const std::size_t hash = target.find(u'#');
  if (hash != std::u16string::npos) target.erase(hash);
  return target == page;
}

std::int32_t LQuorriWebViewHost::Create(wxWindow* owner, StatusReceiver receiver) {
  TState& state = *state_;
  state.owner = owner;
  state.receiver = std::move(receiver);
  state.status = kWebViewPending;
  if (owner == nullptr) {
    state.status = kWebViewCreateFailed;
  } else if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    state.status = kWebViewNoBackend;
  } else {
    state.webView = wxWebView::New(owner, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition,
                                   wxDefaultSize, wxWebViewBackendDefault, 0);
    if (state.webView == nullptr) {
      state.status = kWebViewCreateFailed;
    } else {
      state.webView->Hide();
      state.webView->EnableContextMenu(false);
      std::string why;
      if (!platform::RestrictWebView(state.webView->GetNativeBackend(), why)) {
        // A view whose scripts cannot be switched off shows nothing.
        state.webView->Destroy();
        state.webView = nullptr;
        state.status = kWebViewNotRestricted;
      } else {
        // The handler does not keep the state alive; once the state is gone it vetoes every
        // navigation.
        std::weak_ptr<TState> weak = state_;
        state.webView->Bind(wxEVT_WEBVIEW_NAVIGATING, [weak](wxWebViewEvent& event) {
          std::shared_ptr<TState> held = weak.lock();
          if (!held || !IsNavigationAllowed(FromWx(event.GetURL()), held->allowedUrl)) event.Veto();
        });
      }
    }
  }
  // Success returns kWebViewPending here and reaches the receiver later as kWebViewReady; a
  // failure code is both returned and reported.
  state.Report(state.status == kWebViewPending ? kWebViewReady : state.status);
  return state.status;
}

bool LQuorriWebViewHost::Navigate(const std::u16string& path) {
  if (path.empty()) return false;
  const wxString url = wxFileSystem::FileNameToURL(wxFileName(ToWx(path)));
  if (url.empty()) return false;
  TState& state = *state_;
  state.pendingUrl = FromWx(url);
  // Must be set before LoadURL, whose navigation event is checked against it.
  state.allowedUrl = state.pendingUrl;
  if (state.webView != nullptr && state.status == kWebViewReady) {
    state.webView->LoadURL(url);
    return true;
  }
  return state.status == kWebViewPending;
}

void LQuorriWebViewHost::SetBounds(const wxRect& bounds) {
  state_->bounds = bounds;
  if (state_->status == kWebViewReady) state_->Apply();
}

void LQuorriWebViewHost::SetVisible(bool visible) {
  state_->visible = visible;
  if (state_->status == kWebViewReady) state_->Apply();
}

std::int32_t LQuorriWebViewHost::GetStatus() const {
  return state_->status;
}

// Call this while the owner still exists, as the owner destroys its child windows itself. A second
// call, such as the destructor's, finds a null view and does nothing more.
void LQuorriWebViewHost::Close() {
  TState& state = *state_;
  state.visible = false;
  state.receiver = nullptr;
  state.owner = nullptr;
  if (state.webView != nullptr) {
    state.webView->Destroy();
    state.webView = nullptr;
  }
}

std::u16string LQuorriWebViewHost::AllowedUrl() const {
  return state_->allowedUrl;
}

wxWebView* LQuorriWebViewHost::WebView() const {
  return state_->webView;
}
