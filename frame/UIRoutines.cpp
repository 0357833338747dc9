/*
 * Pumps waiting toolkit events during long work, counting the nesting depth so that other code can
 * ask whether a pump is running, and writes text to the clipboard.
 */
#include "frame/UIRoutines.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

#include "foundation/StringConvert.h"

namespace {

int pumpDepth = 0;  // the user-interface thread's own; nested pumps count up

void PumpWaitingMessages(bool runIdleWork) {
  if (!wxTheApp) return;
  ++pumpDepth;
  // With true, a call made during another yield returns quietly instead of raising an assertion.
  wxTheApp->Yield(true);
  wxTheApp->ProcessPendingEvents();
  if (runIdleWork)
    while (wxTheApp->ProcessIdle()) {
    }
  --pumpDepth;
}

}  // namespace

bool IsPumpingWaitingMessages() {
  return pumpDepth > 0;
}

LPumpingWork::LPumpingWork(wxWindow* keep) : keep_(keep) {}

LPumpingWork::~LPumpingWork() = default;

void LPumpingWork::Pump(bool runIdleWork) {
  if (!disabler_) disabler_ = std::make_unique<wxWindowDisabler>(keep_);
  PumpWaitingMessages(runIdleWork);
}

void SetClipboardText(const std::u16string& text) {
  wxClipboardLocker locker;
  if (!locker) return;
  wxTheClipboard->Clear();
  // The clipboard takes ownership of the data object, so it is not deleted here.
  wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(Utf16ToUtf8(text))));
  wxTheClipboard->Flush();
}
