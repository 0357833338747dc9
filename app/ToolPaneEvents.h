#pragma once
// The application's side of the JSONPatch and Web Service Query panes: the
// stepping session over the active document of the editor tab, the panes'
// file dialogs, loader and messages, the request body from the active
// document and the response opened as a new document.

#include <memory>

#include "frame/panes/JSONPatchSession.h"
#include "frame/panes/LQuorriJSONPatchPane.h"
#include "frame/panes/LQuorriWebServiceTesterPane.h"

class QuorriAppApp;

class LAppToolPaneEvents : public LQuorriJSONPatchPaneEvents,
                           public LQuorriWebServiceTesterPaneEvents {
public:
  explicit LAppToolPaneEvents(QuorriAppApp& app);

  // LQuorriJSONPatchPaneEvents
  void OnJSONPatchReset() override;
  void OnJSONPatchStepBack() override;
  void OnJSONPatchStepNext() override;
  void OnJSONPatchRunTo() override;
  void OnJSONPatchApplyAll() override;
  void OnJSONPatchAccept() override;
  void OnJSONPatchTakePath() override;
  void OnJSONPatchTakeFrom() override;
  void OnJSONPatchUseSelectionAsValue() override;
  LFileChooser& JSONPatchFileChooser() override;
  LDocumentLoader* JSONPatchLoader() override;
  void ShowJSONPatchMessage(std::u16string_view text, LMessageIcon icon) override;

  // LQuorriWebServiceTesterPaneEvents
  bool GetRequestDocument(std::u16string& text, int& format) override;
  void OpenResponseDocument(const std::u16string& name, const std::u16string& text,
                            int responseFormat) override;
  void OnWebServiceAddressChanged(const std::u16string& storedAddress) override;
  void ShowWebServiceMessage(std::u16string_view text, LMessageIcon icon) override;

  const LJSONPatchSession& Session() const { return session_; }

private:
  LQuorriJSONPatchPane* Pane() const;
  // Runs `step` with the pane and the active document of the editor tab.
  template <typename Step>
  void WithDocument(Step step);
  void TakePointer(bool intoPath);

  QuorriAppApp& app_;
  LJSONPatchSession session_;
};
