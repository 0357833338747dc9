// The application object's validation services and commands.
#include <ctime>

#include "app/AppValidationServices.h"
#include "app/QuorriAppApp.h"
#include "app/XMLFileValidation.h"
#include "frame/CMainFrame.h"

namespace {

// The main frame's status bar; the Reports pane is not part of the frame yet,
// so the copies meant for it are let go.
class LFrameValidationDisplay : public LXMLFileValidationDisplay {
public:
  explicit LFrameValidationDisplay(CMainFrame* frame) : frame_(frame) {}
  void ShowStatusText(const std::u16string& text) override {
    if (frame_) frame_->SetStatusText16(text);
  }
  void ShowIdleStatusText() override {
    if (frame_) frame_->ShowIdleStatusText();
  }
  void AddReport(std::unique_ptr<LValidateResults>) override {}

private:
  CMainFrame* frame_;
};

}  // namespace

void QuorriAppApp::StartValidationServices() {
  validation_->Start(options_, settingsFolder_, nullptr);
}

void QuorriAppApp::StopValidationServices() {
  validation_->Stop();
}

std::unique_ptr<LValidateResults> QuorriAppApp::ValidateXMLFile(const LValidateRequest& request) {
  LXercesValidator* validator = validation_->DocumentValidator();
  if (!validator) return nullptr;
  LFrameValidationDisplay display(mainFrame_);
  return ValidateXMLFileWith(*validator, request, display,
                             static_cast<std::int64_t>(std::time(nullptr)));
}
