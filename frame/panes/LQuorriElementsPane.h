#pragma once
// The docking pane "Elements": what may appear inside the node at the editor
// caret, for JSON the properties the schema allows there, for XML the child
// elements. The pane holds no document: the application fills it, and a
// click on a row with a definition opens the schema there.

#include <functional>
#include <string>
#include <vector>

#include "frame/LQuorriDockPane.h"
#include "frame/panes/LElementsInfoGrid.h"

struct LXMLCaretContext;

class LQuorriElementsPane : public LQuorriDockPane, public LElementsInfoGridEvents {
public:
  static constexpr int kGridId = 318;
  // Opens the schema document at a definition (path, pointer).
  using OpenDefinition = std::function<void(const std::u16string&, const std::u16string&)>;

  LQuorriElementsPane(wxWindow* parent, int windowId, const std::u16string& caption,
                      const wxFont& font, bool darkLook);

  void SetOpenDefinition(OpenDefinition open) { openDefinition_ = std::move(open); }
  void SetElements(const std::vector<LElementsInfoData>& rows);
  void ClearElements();
  // The child elements of the context's element, without those of a base
  // type; required when they must occur at least once.
  void ShowElementsOf(const LXMLCaretContext& context);
  LElementsInfoGrid& Grid() const { return *grid_; }

  void OnRowActivated(LElementsInfoGridBox& box, const wxPoint& point) override;

private:
  void OnSize(wxSizeEvent& event);

  std::vector<LElementsInfoData> rows_;
  LElementsInfoGrid* grid_ = nullptr;
  OpenDefinition openDefinition_;
};
