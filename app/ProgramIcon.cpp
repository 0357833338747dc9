// The program's icon on its windows, drawn from the picture in the resources
// beside the program at the sizes desktops ask for.

#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>

#include "app/QuorriAppApp.h"
#include "dialogs/controls/WxText.h"
#include "foundation/LAppOptions.h"
#include "foundation/PathUtils.h"

std::u16string ProgramIconPath(std::u16string_view programFolder) {
  return GetResourceFolderForProgram(programFolder) + u"icons/tesloom.svg";
}

wxIconBundle LoadProgramIcons(std::u16string_view programFolder) {
  wxIconBundle icons;
  const std::u16string path = ProgramIconPath(programFolder);
  if (!PathExists(path)) return icons;
  const wxBitmapBundle picture = wxBitmapBundle::FromSVGFile(ToWx(path), wxSize(64, 64));
  if (!picture.IsOk()) return icons;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    wxIcon icon;
    icon.CopyFromBitmap(picture.GetBitmap(wxSize(size, size)));
    if (icon.IsOk()) icons.AddIcon(icon);
  }
  return icons;
}
