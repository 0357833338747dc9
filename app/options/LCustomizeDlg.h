#pragma once
// The customisation dialog of the main frame ("Customize..." in the Tools
// menu), shown modeless beside the frame. "Commands" lists the commands of
// the menus by menu, with the description of the chosen one; "Toolbars"
// shows and hides the toolbars, its check marks following the frame. The
// toolbars themselves are locked: their buttons stay where they are.

#include <wx/dialog.h>

#include <string>
#include <vector>

class CMainFrame;
class wxCheckListBox;
class wxListBox;
class wxNotebook;
class wxStaticText;

class LCustomizeDlg : public wxDialog {
public:
  enum : int {
    kCategoriesId = 1001,
    kCommandsId,
    kDescriptionId,
    kToolbarsId,
  };

  explicit LCustomizeDlg(CMainFrame* frame);
  // The frame's dialog, shown or hidden; none before the first "Customize...".
  static LCustomizeDlg* Of(CMainFrame* frame);

  wxNotebook* Pages() const { return pages_; }
  wxListBox* Categories() const { return categories_; }
  wxListBox* Commands() const { return commands_; }
  wxStaticText* Description() const { return description_; }
  wxCheckListBox* Toolbars() const { return toolbars_; }

private:
  struct Command {
    int id;
    std::u16string name;
    std::u16string description;
  };
  struct Category {
    std::u16string name;
    std::vector<Command> commands;
  };

  void ShowCategory(int index);
  void ShowDescription();
  void OnToolbarChecked(int index);
  // The check marks as the frame shows its toolbars.
  void FollowToolbars();

  CMainFrame* frame_;
  std::vector<Category> categories;
  std::vector<int> toolbarCommands_;  // the frame's show-or-hide command per row
  wxNotebook* pages_ = nullptr;
  wxListBox* categories_ = nullptr;
  wxListBox* commands_ = nullptr;
  wxStaticText* description_ = nullptr;
  wxCheckListBox* toolbars_ = nullptr;
};
