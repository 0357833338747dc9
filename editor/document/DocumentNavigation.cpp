// The history of JSON Pointers the caret visited, with backward and forward
// navigation through it, and the debugger's breakpoints and step markers.
#include <wx/window.h>

#include <algorithm>

#include "editor/document/LQuorriDocument.h"
#include "foundation/TextCase.h"
#include "json/JSONPointerImpl.h"

namespace {

// The back list keeps at most this many entries.
constexpr std::size_t kMaxBackEntries = 51;

// The text view's margin markers of the debugger.
constexpr int kStepMarkers[] = {3, 5, 6};
constexpr int kBreakpointMarker = 4;

}  // namespace

void LQuorriDocument::SetCurrentJSONPointer(const LJSONPointerLocation& location,
                                            bool withoutHistory) {
  if (withoutHistory) {
    SetCurrentLocation(location);
    return;
  }
  if (navigationForward.empty()) {
    if (!navigationBack.empty() && navigationBack.back().pointer == location.pointer) return;
    if (navigationBack.size() >= kMaxBackEntries) navigationBack.pop_front();
    navigationBack.push_back(location);
  } else {
    if ((!navigationBack.empty() && navigationBack.back().pointer == location.pointer) ||
        navigationForward.front().pointer == location.pointer)
      return;
    navigationForward.push_front(location);
  }
  SetCurrentLocation(location);
}

void LQuorriDocument::SetCurrentLocation(const LJSONPointerLocation& location) {
  currentLocation_ = location;
  // A new location never carries the stamp of the current schema version,
  // so its schema entries are looked up once.
  currentLocation_.schemaVersion = schemaVersion + 1;
  OnCurrentPointerChanged(false);
}

bool LQuorriDocument::GoToJSONPointer(std::u16string_view pointer, unsigned markerFlags) {
  LQuorriView* view = GetActiveView();
  if (!view) return false;
  // The grid selects its box; the large-file view finds the place in the
  // file itself instead of taking the whole file into a grid.
  if (viewKind_ == kViewGrid) {
    if (format_ == kFormatXML) return view->SelectByXPath(false, pointer);
    return !pointer.empty() && view->SelectJSONPointer(pointer);
  }
  if (viewKind_ == kViewLargeFile) return !pointer.empty() && view->SelectJSONPointer(pointer);
  std::u16string text, message;
  view->GetText(text);
  const std::u16string target(pointer);
  std::int32_t line = 0, column = 0, length = 0;
  if (!LocateJSONPointerInText(target.c_str(), text, line, column, length, message) || line <= 0)
    return false;
  return view->GoToPosition(line, std::max(column, 1), length, markerFlags);
}

void LQuorriDocument::NavigateBackward() {
  if (navigationBack.size() < 2) return;
  navigationForward.push_back(navigationBack.back());
  navigationBack.pop_back();
  // The jump itself must leave no trace in the history.
  const auto back = navigationBack;
  const auto forward = navigationForward;
  GoToJSONPointer(navigationBack.back().pointer);
  navigationBack = back;
  navigationForward = forward;
}

void LQuorriDocument::NavigateForward() {
  if (navigationForward.empty()) return;
  const auto back = navigationBack;
  const auto forward = navigationForward;
  GoToJSONPointer(navigationForward.back().pointer);
  navigationBack = back;
  navigationForward = forward;
  navigationBack.push_back(navigationForward.back());
  navigationForward.pop_back();
}

void LQuorriDocument::ClearDebuggerMarkers() {
  for (int marker : kStepMarkers) textView_->DeleteAllMarkers(marker);
  if (wxWindow* window = textView_->GetWindow()) window->Refresh();
}

void LQuorriDocument::ToggleDebuggerBreakpoint() {
  if (currentLocation_.pointer.empty()) return;
  const auto same = std::find_if(breakpoints.begin(), breakpoints.end(), [&](const auto& entry) {
    return EqualsNoCase(entry.pointer, currentLocation_.pointer);
  });
  if (same == breakpoints.end()) {
    breakpoints.push_back(currentLocation_);
  } else {
    breakpoints.erase(same);
  }
  textView_->DeleteAllMarkers(kBreakpointMarker);
  for (const LJSONPointerLocation& breakpoint : breakpoints)
    if (breakpoint.line > 0) textView_->AddMarker(breakpoint.line - 1, kBreakpointMarker);
}
