// The running dialog in a real window: "Cancel", clicked or by Escape, only
// sets the flag, and the dialog stays on the screen until its user hides it.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <chrono>
#include <thread>

#include "dialogs/LCancelTaskDlg.h"

namespace {

void Pump(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(LCancelTaskDlg, CancelOnlySetsTheFlagAndTheDialogStays) {
  auto* dialog = new LCancelTaskDlg(nullptr);
  dialog->SetMessage(u"Converting XML to JSON...");
  EXPECT_EQ(dialog->Message(), u"Converting XML to JSON...");
  dialog->ClearCancelled();
  dialog->Show();
  dialog->Raise();
  Pump(20);
  ASSERT_FALSE(dialog->IsCancelled());

  wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
  ASSERT_NE(cancel, nullptr);
  wxUIActionSimulator input;
  input.MouseMove(cancel->GetScreenRect().GetPosition() + wxPoint(10, cancel->GetSize().y / 2));
  Pump();
  input.MouseClick();
  Pump();
  EXPECT_TRUE(dialog->IsCancelled());
  EXPECT_TRUE(dialog->IsShown());

  // Escape and the close request are a Cancel too.
  dialog->ClearCancelled();
  dialog->SetFocus();
  Pump();
  input.Char(WXK_ESCAPE);
  Pump();
  EXPECT_TRUE(dialog->IsCancelled());
  EXPECT_TRUE(dialog->IsShown());
  dialog->ClearCancelled();
  dialog->Close();
  Pump();
  EXPECT_TRUE(dialog->IsCancelled());
  EXPECT_TRUE(dialog->IsShown());

  // Without its button the dialog only shows the message.
  dialog->ShowCancelButton(false);
  EXPECT_FALSE(cancel->IsShown());
  dialog->Hide();
  dialog->Destroy();
  Pump();
}

}  // namespace
