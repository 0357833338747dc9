#pragma once
// The docking pane "Web Service Query": one HTTP request (GET, PUT or POST)
// to the address the user types, optionally with the active document's text
// as its body, and the response as header lines, body text and, when the body
// is JSON or well-formed XML, a box grid. The response opens as a new
// document on request. The request runs on the user-interface thread under a
// wait cursor, bounded by the HTTP layer's time-outs.

#include <string>

#include "editor/document/LQuorriDocumentHost.h"
#include "frame/LQuorriDockPane.h"
#include "grid/engine/LGridViewManager.h"

class LGridView;
class wxButton;
class wxScrolledWindow;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxStyledTextCtrl;

// What the pane needs of the application.
class LQuorriWebServiceTesterPaneEvents {
public:
  virtual ~LQuorriWebServiceTesterPaneEvents() = default;
  // The active document's text and format; false when no document is active.
  virtual bool GetRequestDocument(std::u16string& text, int& format) = 0;
  virtual void OpenResponseDocument(const std::u16string& name, const std::u16string& text,
                                    int responseFormat) = 0;
  // The address changed; `storedAddress` holds it without credentials.
  virtual void OnWebServiceAddressChanged(const std::u16string& storedAddress) = 0;
  virtual void ShowWebServiceMessage(std::u16string_view text, LMessageIcon icon) = 0;
};

class LQuorriWebServiceTesterPane : public LQuorriDockPane,
                                    public LGridViewNodeFactory,
                                    public LGridViewManager {
public:
  // The commands name the buttons (CommandButton); the toolkit's window ids
  // stop below them.
  enum : int {
    kCmdSend = 33110,
    kCmdCreateDocument = 33113,
    kAddressEditorId = 310,
    kGridId = 312,
    kMethodComboId = 313,
    kHeaderEditorId = 314,
    kBodyEditorId = 317,
    kUseDocumentBoxId = 319,
    kTabsId = 320,
  };
  // The tabs of the response, in order.
  enum : int { kTabGrid = 0, kTabHeader = 1, kTabBody = 2 };

  LQuorriWebServiceTesterPane(wxWindow* parent, int windowId, const std::u16string& caption);
  ~LQuorriWebServiceTesterPane() override;

  void SetEvents(LQuorriWebServiceTesterPaneEvents* events) { events_ = events; }

  std::u16string GetAddressText() const;
  // Fills the address without reporting a change (start-up).
  void SetAddressText(const std::u16string& text);
  // Sends the request as the "Send" button does.
  void Send();
  // Opens the response as a document, as "Create Document" does.
  void CreateDocumentFromResponse();

  const std::u16string& ResponseText() const { return responseText_; }
  int ResponseFormat() const { return responseFormat_; }
  std::u16string HeaderText() const;
  std::u16string BodyText() const;
  int ActiveTab() const;

  wxStyledTextCtrl* AddressEditor() const { return address_; }
  wxChoice* MethodChoice() const { return method_; }
  wxCheckBox* UseDocumentBox() const { return useDocument_; }
  LGridView* Grid() const { return grid_; }
  wxNotebook* Tabs() const { return tabs_; }
  wxButton* CommandButton(int command) const;

  // LGridViewNodeFactory: the response grid makes no new nodes.
  LGridBoxDataAccessorInterface* CreateAccessor(int /*kind*/) override { return nullptr; }
  // LGridViewManager: a grid to look at, not to edit.
  void OnModifiedChanged(bool /*backToClean*/, bool /*modified*/) override {}
  bool CanEdit(LGridBox* /*box*/, int /*part*/) override { return false; }
  std::u16string& GetEditText(std::u16string& text) override {
    text.clear();
    return text;
  }
  int GetEditPart() override { return 0; }
  int GetRowStyle() override { return responseFormat_ == 1 ? 1 : 0; }

private:
  void CreateControls();
  bool SendRequest(const std::u16string& address, std::u16string_view method,
                   std::u16string& error);
  bool ShowResponse(const std::string& bytes);
  void UpdateCommandStates();
  void OnSize(wxSizeEvent& event);

  LQuorriWebServiceTesterPaneEvents* events_ = nullptr;
  wxScrolledWindow* content_ = nullptr;
  std::u16string responseText_;
  int responseFormat_ = 3;
  bool fillingAddress_ = false;
  wxButton* send_ = nullptr;
  wxButton* createDocument_ = nullptr;
  wxStyledTextCtrl* address_ = nullptr;
  wxChoice* method_ = nullptr;
  wxCheckBox* useDocument_ = nullptr;
  wxNotebook* tabs_ = nullptr;
  LGridView* grid_ = nullptr;
  wxStyledTextCtrl* header_ = nullptr;
  wxStyledTextCtrl* body_ = nullptr;
};
