/*
 * Keeps open documents as pages of two tab notebooks and holds the document list, the notebooks
 * and the active pointer in step. A loaded document is listed in documents_, then gets a page in
 * the left notebook; later lookups identify that page as the parent of the current view's window.
 * Tab clicks, Ctrl+Tab and closing a tab lead to ActivateDocument, and activating_ keeps the
 * notebook's page event from re-entering it. LoadDocument does not call ActivateDocument itself.
 * On closing, the document leaves the list first, then is deleted, and its window goes last.
 */
#include "editor/views/LQuorriEditorParentWnd.h"

#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <cwctype>

#include "editor/document/EditorTabRules.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/views/EditorStyles.h"
#include "editor/views/LQuorriTextView.h"
#include "editor/views/LQuorriViewsParent.h"
#include "foundation/LAppOptions.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"

namespace {

// Tabs can be dragged to a new place in their strip, but without wxAUI_NB_TAB_SPLIT they cannot be
// dragged out into a split of their own. No close button style is set, so a page goes away through
// CloseDocument.
constexpr long kGroupStyle =
    wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON;
// The result code of a file too large for the text view.
constexpr int kLoadTooLarge = 2;

wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

// Maps one UTF-16 unit at a time under the C locale: "JSON" becomes "json".
std::u16string LowerCase(std::u16string text) {
  for (char16_t& c : text) c = static_cast<char16_t>(std::towlower(c));
  return text;
}

// Works on a copy, so the path keeps its spelling. Both sides of a comparison have to pass through
// here.
std::u16string NormalisedLower(std::u16string_view path) {
  std::u16string normalised(path);
  NormalizeFolderPath(normalised, true);
  return normalised;
}

// The window of the tab: the views parent that holds the current view's window.
wxWindow* TabWindowOf(const LQuorriDocument& document) {
  // The answer follows the current view, so a document's views must share one parent for its tab
  // to be found. Null means there is no view or no window yet, and the lookups treat that as
  // having no tab.
  LQuorriView* view = document.GetActiveView();
  wxWindow* window = view ? view->GetWindow() : nullptr;
  return window ? window->GetParent() : nullptr;
}

}  // namespace

std::unique_ptr<LQuorriTextViewBase> LEditorViewFactory::CreateTextView(
    LQuorriDocument& document, const LColorScheme& colors) {
  return std::make_unique<LQuorriTextView>(document, colors);
}

LQuorriEditorParentWnd::LQuorriEditorParentWnd(wxWindow* parent, wxWindowID id,
                                               LQuorriDocumentHost* host,
                                               LEditorWindowEvents* events, LColorScheme& colors,
                                               LAppOptions& settings,
                                               std::unique_ptr<LEditorViewFactory> factory)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "EditorWindow"),
      host_(host),
      events_(events),
      colors_(colors),
      settings_(settings),
      factory_(factory ? std::move(factory) : std::make_unique<LEditorViewFactory>()) {
  // Both groups live as long as this window. Splitting only resizes and shows the right one, so
  // code below can use either pointer without a test.
  left_ = MakeGroup(kLeftGroupId);
  right_ = MakeGroup(kRightGroupId);
  right_->Hide();
  Bind(wxEVT_SIZE, &LQuorriEditorParentWnd::OnSize, this);
  // The hook event travels up from the focused child before that child handles the key, so
  // Ctrl+Tab and Ctrl+Space are caught ahead of the text control.
  Bind(wxEVT_CHAR_HOOK, &LQuorriEditorParentWnd::OnCharHook, this);
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    ReadSystemColors();
    // The default handling passes the colour change on to the child windows, so it must still run.
    event.Skip();
  });
  ReadSystemColors();
  RecalcLayout();
}

LQuorriEditorParentWnd::~LQuorriEditorParentWnd() {
  // The documents go before their windows: each view lets go of its windows.
  active_ = nullptr;
  // The list is empty before the first document dies. An event raised meanwhile gets false from
  // IsDocumentOpen and does not reach a half-deleted document.
  std::vector<std::unique_ptr<LQuorriDocument>> documents = std::move(documents_);
  documents.clear();
}

void LQuorriEditorParentWnd::ReadSystemColors() {
  // The line-number margin and the fold markers take the look's own colours.
  auto ref = [](const wxColour& c) {
    // Red goes into the low byte: red 255, green 128, blue 0 gives 0x0080FF.
    return static_cast<std::uint32_t>(c.Red() | (c.Green() << 8) | (c.Blue() << 16));
  };
  SetEditorSystemColors({ref(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
                         ref(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))});
}

wxAuiNotebook* LQuorriEditorParentWnd::MakeGroup(int id) {
  auto* group = new wxAuiNotebook(this, id, wxDefaultPosition, wxDefaultSize, kGroupStyle);
  group->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &LQuorriEditorParentWnd::OnTabChanged, this);
  // Ctrl+Space released in a view offers completion.
  group->Bind(wxEVT_KEY_UP, &LQuorriEditorParentWnd::OnKeyUp, this);
  return group;
}

void LQuorriEditorParentWnd::OnSize(wxSizeEvent& event) {
  RecalcLayout();
  event.Skip();
}

void LQuorriEditorParentWnd::RecalcLayout() {
  if (left_ == nullptr || right_ == nullptr) return;
  const wxRect client = GetClientRect();
  // The layout takes edges, not sizes, and the right and bottom edges lie one past the last pixel:
  // a client area 800 wide at 0 passes 800, where wxRect::GetRight would give 799.
  const LTabGroupLayout layout =
      TabGroupLayout(client.GetLeft(), client.GetTop(), client.GetLeft() + client.GetWidth(),
                     client.GetTop() + client.GetHeight(), split_);
  left_->SetSize(layout.left.x, layout.left.y, layout.left.width, layout.left.height);
  right_->SetSize(layout.right.x, layout.right.y, layout.right.width, layout.right.height);
}

// Later rules override earlier ones: text, then the JSON grid setting, then the first table entry
// with the same extension. For "Data.JSON" with the setting on, kind becomes grid, and an entry
// "json" with DefaultView 0 turns it back to text. An entry with a value other than 0 or 1 leaves
// the kind as it was, and still ends the search.
int LQuorriEditorParentWnd::DefaultViewKind(const LQuorriDocument& document) const {
  std::u16string extension;
  SplitFileExtension(document.DisplayName(), extension);
  if (extension.empty()) return kViewText;
  int kind = kViewText;
  if (LowerCase(extension) == u"json" && settings_.OnOpenJSONUseGrid) kind = kViewGrid;
  if (host_ != nullptr) {
    for (const LFileExtensionEntry& entry : host_->FileExtensions().Entries) {
      if (LowerCase(entry.Extension) != LowerCase(extension)) continue;
      if (entry.DefaultView == 0) kind = kViewText;
      if (entry.DefaultView == 1) kind = kViewGrid;
      break;
    }
  }
  return kind;
}

// A given text wins over the path, which then only names the document. With neither, the document
// starts without content. A null host returns null without a message.
LQuorriDocument* LQuorriEditorParentWnd::LoadDocument(
    std::u16string_view path, std::u16string_view title, const std::u16string* text, int formatHint,
    std::shared_ptr<const LValidateResults> initialResults, int viewKind) {
  if (host_ == nullptr) return nullptr;
  // The caller's open choice is remembered here because the default depends on the document's
  // name, which is set further down.
  const bool defaultView = viewKind == kViewNone;
  if (defaultView) viewKind = kViewText;
  LLoadedText loaded;
  bool haveText = text != nullptr;
  if (!haveText && !path.empty()) {
    if (host_->LoadDocumentText(path, loaded, 0)) {
      haveText = true;
    } else if (loaded.failureCode == kLoadTooLarge) {
      // Too large is not a failure: it overrides even a view the caller asked for, and no text is
      // passed on to that view.
      viewKind = kViewLargeFile;
    } else {
      if (events_ != nullptr)
        events_->ShowLoadError(u"Unable to load document\n" + std::u16string(path) + u"\n" +
                               loaded.errorText);
      return nullptr;
    }
  }

  auto owned = std::make_unique<LQuorriDocument>(host_->DocumentLoader(), colors_, settings_,
                                                 *factory_, host_);
  LQuorriDocument* document = owned.get();
  document->SetEncoding(loaded.encoding);
  document->SetByteOrder(loaded.byteOrderMark, loaded.notLittleEndian);
  // The windows are made as children of this one, at the size of the left group, and become a page
  // only near the end.
  if (!CreateDocumentViews(*document, this, left_, wxRect(wxPoint(0, 0), left_->GetClientSize()))) {
    // No tab holds this window yet, so without this it would stay behind as a child that nothing
    // shows.
    if (wxWindow* parent = document->ViewsParent()) parent->Destroy();
    return nullptr;
  }
  // The document must be listed before text goes in: the text view's window ignores control events
  // for a document that IsDocumentOpen does not know.
  documents_.push_back(std::move(owned));

  if (!path.empty()) {
    document->SetPath(path, false);
  } else {
    // The counter moves on only when the title is empty, so a title from the caller uses up no
    // number.
    document->SetTitle(title.empty() ? UntitledTitle(untitledCounter_++) : std::u16string(title));
    document->UpdateDocTypeFromName();
  }
  // This has to follow the naming above, since DefaultViewKind reads the extension from the
  // display name. The large file view is kept whatever the extension says.
  if (viewKind != kViewLargeFile && defaultView) viewKind = DefaultViewKind(*document);

  // Points into the caller's text or into loaded, so both must outlive the view switches below.
  // Null stands for a new empty document or a file that was too large.
  const std::u16string* content = text != nullptr ? text : (haveText ? &loaded.text : nullptr);
  document->SetBackgroundWorkEnabled(false);
  bool shown = document->SwitchView(viewKind, false, content, formatHint);
  // A view that is not built yet answers neutrally and takes no text: the
  // text view shows it instead, unless it was too large for the text view.
  if (!shown && viewKind != kViewText && viewKind != kViewLargeFile)
    shown = document->SwitchView(kViewText, false, content, formatHint);
  document->SetBackgroundWorkEnabled(true);
  if (!shown) {
    if (events_ != nullptr)
      events_->ShowLoadError(u"Unable to load document\n" + std::u16string(path) + u"\n" +
                             loaded.errorText);
    documents_.pop_back();
    return nullptr;
  }

  // A table entry outranks the caller's hint. The hint counts only when there is no entry or its
  // Format is 5, and only if it lies between kFormatXML and kFormatYAML, a test that relies on the
  // order of those constants. Otherwise the format is reset and the rule decides.
  const LFileExtensionEntry* entry = document->FindFileExtensionEntry();
  if (entry != nullptr && entry->Format != 5) {
    document->ApplyFormatRule();
  } else if (formatHint >= kFormatXML && formatHint <= kFormatYAML) {
    document->SetFormat(formatHint);
  } else {
    document->SetFormat(kFormatUndetermined);
    document->ApplyFormatRule();
  }
  document->ApplySyntaxMode();

  wxWindow* tab = TabWindowOf(*document);
  if (tab == nullptr) tab = document->ViewsParent();
  // The page starts with an empty label because UpdateTabTitle can find the document only once its
  // page is in a group.
  left_->AddPage(tab, wxString(), false);
  if (LQuorriView* view = document->GetActiveView()) view->ApplyFont(editorFont_);
  UpdateTabTitle(document);
  if (initialResults) document->lastCheckResults = std::move(initialResults);
  document->PreparePreviewOnLoad();
  return document;
}

bool LQuorriEditorParentWnd::CloseDocument(LQuorriDocument* document) {
  wxAuiNotebook* group = nullptr;
  // The search goes through the current view's window, so it comes before the view is closed.
  const int tab = FindDocumentTab(document, &group);
  if (tab < 0) return false;
  if (LQuorriView* view = document->GetActiveView()) view->Close();
  auto found = std::find_if(documents_.begin(), documents_.end(),
                            [document](const auto& d) { return d.get() == document; });
  // Taken off the list but still alive: a page event raised by the removal below can no longer
  // find this document and activate it again.
  std::unique_ptr<LQuorriDocument> owned = std::move(*found);
  documents_.erase(found);
  if (active_ == document) active_ = nullptr;
  // The count is taken before the removal, while the result is used as an index after it. A
  // negative result means that no tab is left to show.
  const int next = TabActivatedAfterClose(tab, static_cast<int>(group->GetPageCount()));
  wxWindow* window = group->GetPage(static_cast<size_t>(tab));
  // RemovePage, unlike DeletePage, leaves the window alive, so the document can let go of it
  // before it is destroyed.
  group->RemovePage(static_cast<size_t>(tab));
  owned.reset();
  window->Destroy();
  if (next >= 0) {
    group->SetSelection(static_cast<size_t>(next));
    // If the notebook has already selected this page by itself, SetSelection raises no event, so
    // the document is activated here. When the event did come, this second call changes nothing.
    if (LQuorriDocument* shown =
            FindDocumentByViewWindow(group->GetPage(static_cast<size_t>(next))))
      ActivateDocument(shown, false);
  }
  return true;
}

LQuorriDocument* LQuorriEditorParentWnd::GetActiveDocument() {
  if (documents_.empty()) return nullptr;
  // A pointer to a document that has left the list is dropped here instead of being returned.
  if (!IsDocumentOpen(active_)) active_ = nullptr;
  return active_;
}

// Compares addresses and does not look into the document, so the question can be asked about a
// pointer whose document has left the list.
bool LQuorriEditorParentWnd::IsDocumentOpen(const LQuorriDocument* document) const {
  if (document == nullptr) return false;
  return std::any_of(documents_.begin(), documents_.end(),
                     [document](const auto& d) { return d.get() == document; });
}

void LQuorriEditorParentWnd::ActivateDocument(LQuorriDocument* document, bool focus) {
  if (document == nullptr || !IsDocumentOpen(document) || activating_) return;
  if (GetActiveDocument() != document) {
    // The edit under way in the document being left is committed while that document is still the
    // active one.
    if (LQuorriDocument* previous = GetActiveDocument())
      if (LQuorriView* view = previous->GetActiveView()) view->CommitPendingEdit();
    active_ = document;
    // Selecting the tab raises a page event whose handler would call back into this method. While
    // the flag is set, both the handler and this method return at once.
    activating_ = true;
    SelectDocumentTab(document);
    activating_ = false;
    // Listeners hear of a real change only, after active_ and the tab agree. Activating the
    // document that is already active at most moves the focus.
    if (events_ != nullptr) events_->OnDocumentActivated(*document);
  }
  if (focus)
    if (LQuorriView* view = document->GetActiveView()) view->SetFocus();
}

bool LQuorriEditorParentWnd::SwitchActiveDocumentView(int kind, bool focus) {
  LQuorriDocument* document = GetActiveDocument();
  if (document == nullptr) return false;
  wxBusyCursor wait;
  return document->SwitchView(kind, focus, nullptr, kFormatUndetermined);
}

// Documents without a path are passed over, so an empty path does not match an untitled one. Case
// is ignored.
LQuorriDocument* LQuorriEditorParentWnd::FindDocumentByPath(std::u16string_view path) const {
  const std::u16string wanted = NormalisedLower(path);
  for (const auto& document : documents_)
    if (!document->Path().empty() && NormalisedLower(document->Path()) == wanted)
      return document.get();
  return nullptr;
}

// Expects the page window of a tab, not the view's own window inside it.
LQuorriDocument* LQuorriEditorParentWnd::FindDocumentByViewWindow(
    const wxWindow* viewsParent) const {
  if (viewsParent == nullptr) return nullptr;
  for (const auto& document : documents_)
    if (TabWindowOf(*document) == viewsParent) return document.get();
  return nullptr;
}

int LQuorriEditorParentWnd::FindDocumentTab(const LQuorriDocument* document,
                                            wxAuiNotebook** group) const {
  // Cleared first, so a caller may use the group only when the returned index is not negative.
  if (group != nullptr) *group = nullptr;
  if (document == nullptr) return -1;
  wxWindow* window = TabWindowOf(*document);
  if (window == nullptr) return -1;
  for (wxAuiNotebook* candidate : {left_, right_}) {
    const int index = candidate->GetPageIndex(window);
    if (index != wxNOT_FOUND) {
      if (group != nullptr) *group = candidate;
      return index;
    }
  }
  return -1;
}

bool LQuorriEditorParentWnd::IsDocumentInLeftPane(const LQuorriDocument* document) const {
  wxAuiNotebook* group = nullptr;
  return FindDocumentTab(document, &group) >= 0 && group == left_;
}

bool LQuorriEditorParentWnd::IsDocumentInRightPane(const LQuorriDocument* document) const {
  wxAuiNotebook* group = nullptr;
  return FindDocumentTab(document, &group) >= 0 && group == right_;
}

void LQuorriEditorParentWnd::UpdateTabTitle(LQuorriDocument* document) {
  wxAuiNotebook* group = nullptr;
  const int tab = FindDocumentTab(document, &group);
  if (tab < 0) return;
  // Label and tooltip are each set only when they differ, so repeated calls do not redraw the
  // tabs. A document without a tab is ignored.
  const wxString title = Wx(TabTitle(document->DisplayName(), document->IsModified(false)));
  if (group->GetPageText(static_cast<size_t>(tab)) != title)
    group->SetPageText(static_cast<size_t>(tab), title);
  const wxString tip = Wx(document->Path());
  if (group->GetPageToolTip(static_cast<size_t>(tab)) != tip)
    group->SetPageToolTip(static_cast<size_t>(tab), tip);
}

void LQuorriEditorParentWnd::SelectDocumentTab(LQuorriDocument* document) {
  wxAuiNotebook* group = nullptr;
  const int tab = FindDocumentTab(document, &group);
  if (tab >= 0 && group->GetSelection() != tab) group->SetSelection(static_cast<size_t>(tab));
}

void LQuorriEditorParentWnd::ToggleSplit() {
  split_ = !split_;
  RecalcLayout();
  right_->Show(split_);
  if (!split_) {
    // Each move takes page 0 away, so the pages arrive on the left in their old order, and each is
    // selected as it arrives. A page with no document ends the loop, which would otherwise find
    // the same page 0 forever.
    while (right_->GetPageCount() > 0) {
      LQuorriDocument* document = FindDocumentByViewWindow(right_->GetPage(0));
      if (document == nullptr) break;
      MoveDocument(document, right_, left_);
    }
  }
  Layout();
}

void LQuorriEditorParentWnd::MoveDocumentToLeftPane(LQuorriDocument* document) {
  MoveDocument(document, right_, left_);
}

void LQuorriEditorParentWnd::MoveDocumentToRightPane(LQuorriDocument* document) {
  // Without the split the right group is hidden, and a tab moved there would be out of reach.
  if (split_) MoveDocument(document, left_, right_);
}

void LQuorriEditorParentWnd::MoveDocument(LQuorriDocument* document, wxAuiNotebook* from,
                                          wxAuiNotebook* to) {
  wxAuiNotebook* group = nullptr;
  const int tab = FindDocumentTab(document, &group);
  // Moving a document to the side where it already is does nothing.
  if (tab < 0 || group != from) return;
  wxWindow* window = from->GetPage(static_cast<size_t>(tab));
  if (!from->RemovePage(static_cast<size_t>(tab))) return;
  // RemovePage leaves the window a child of the old notebook, so it gets its new parent before it
  // becomes a page there. The label does not travel along, so UpdateTabTitle sets it again.
  window->Reparent(to);
  to->AddPage(window, wxString(), true);
  UpdateTabTitle(document);
  // The removal can leave the old group with pages but none selected.
  if (from->GetPageCount() > 0 && from->GetSelection() < 0) from->SetSelection(0);
}

// Tab acts on the press, Space on the release. Without Ctrl no key is used.
bool LQuorriEditorParentWnd::HandleKey(int keyCode, bool down, bool control, bool shift) {
  if (!control) return false;
  if (keyCode == WXK_TAB && down) {
    wxAuiNotebook* group = nullptr;
    const int tab = FindDocumentTab(GetActiveDocument(), &group);
    if (tab < 0) return false;
    const int next = CycledTabIndex(tab, static_cast<int>(group->GetPageCount()), shift);
    if (LQuorriDocument* document =
            FindDocumentByViewWindow(group->GetPage(static_cast<size_t>(next))))
      ActivateDocument(document, true);
    return true;
  }
  // The press counts as used though it does nothing, which keeps it from the text control. The
  // release then offers completion.
  if (keyCode == WXK_SPACE) {
    if (!down)
      if (LQuorriDocument* document = GetActiveDocument())
        if (LQuorriView* view = document->GetActiveView()) view->ShowCompletion();
    return true;
  }
  return false;
}

void LQuorriEditorParentWnd::OnCharHook(wxKeyEvent& event) {
  const bool control = event.GetModifiers() & wxMOD_CONTROL;
  // Only an unused key is skipped, as skipping lets the focused control handle it too.
  if (!HandleKey(event.GetKeyCode(), true, control, event.ShiftDown())) event.Skip();
}

void LQuorriEditorParentWnd::OnKeyUp(wxKeyEvent& event) {
  // Ctrl must still be down when Space comes up. If Ctrl is let go first, no completion is
  // offered.
  const bool control = event.GetModifiers() & wxMOD_CONTROL;
  if (event.GetKeyCode() != WXK_SPACE ||
      !HandleKey(event.GetKeyCode(), false, control, event.ShiftDown()))
    event.Skip();
}

void LQuorriEditorParentWnd::OnTabChanged(wxAuiNotebookEvent& event) {
  event.Skip();
  auto* group = dynamic_cast<wxAuiNotebook*>(event.GetEventObject());
  // When activating_ is set, ActivateDocument caused this change and finishes the work itself. A
  // negative selection means that no page is selected.
  if (group == nullptr || activating_ || event.GetSelection() < 0) return;
  if (LQuorriDocument* document =
          FindDocumentByViewWindow(group->GetPage(static_cast<size_t>(event.GetSelection()))))
    ActivateDocument(document, false);
}
