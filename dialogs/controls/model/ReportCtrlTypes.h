#pragma once
// The records, flags and codes of the report grid (CReportCtrl): column
// definitions, rows, cell descriptions, tree nodes, hit tests and the
// notifications a grid sends to its parent. None needs a window.
//
// Terms: a *column* is the index of a column definition; a shown column has a
// header item at a display *position* (0 = leftmost). An *item* is the index
// of a stored row in insertion order (-1 the template row, -2 none). A *row* is
// a display position (0 = first row below the header, -1 the edit row, -2
// none); the row order maps rows to items.

#include <cstdint>
#include <optional>
#include <string>

class wxDC;
class CReportCtrlModel;

// Colours are 0x00BBGGRR values.
using LColorRef = std::uint32_t;
constexpr LColorRef RGBColor(int r, int g, int b) {
  return static_cast<LColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(LColorRef c) {
  return c & 0xFF;
}
constexpr int GreenOf(LColorRef c) {
  return (c >> 8) & 0xFF;
}
constexpr int BlueOf(LColorRef c) {
  return (c >> 16) & 0xFF;
}

// A rectangle with exclusive right and bottom edges, in grid client pixels.
struct LReportRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const LReportRect&) const = default;
};

struct LReportPoint {
  int x = 0;
  int y = 0;
};

// Window styles of the grid (ModifyStyle, the style given at creation).
enum : std::uint32_t {
  RCS_SINGLESELECT = 0x0001,    // at most one selected row
  RCS_SHOWSELALWAYS = 0x0002,   // selected rows keep inactive colours without the focus
  RCS_KEEPCELLCOLORS = 0x0004,  // a cell with a text colour keeps it in a selected row
  RCS_ALTERNATEROWS = 0x0008,   // odd rows take colour table entry 0
  RCS_HGRID = 0x0010,           // a line below every row (rows 1 pixel higher)
  RCS_VGRID = 0x0020,           // a line at the right edge of every shown column
  RCS_NOHEADER = 0x0040,        // no header
  RCS_NOSORT = 0x0080,          // header clicks do not sort
  RCS_COLUMNREMOVAL = 0x0100,   // a column dragged off the header is hidden
  RCS_EDITROW = 0x0200,         // the template row is shown above the rows
  RCS_FILLGRID = 0x0400,        // grid lines continue below the last row
  RCS_OWNERDATA = 0x0800,       // the parent supplies rows on request
  RCS_CELLFOCUS = 0x1000,       // the focus can rest on one cell
  RCS_CELLTIPS = 0x2000,        // tips show cell texts that do not fit
  RCS_TREE2 = 0x4000,           // taken as tree mode by the paths that walk tree nodes
  RCS_TREE = 0x8000,            // rows form an expandable tree
};

// Column definition flags (structSUBITEM::flags).
enum : std::uint32_t {
  HDF_IMAGE = 0x0800,   // the header item shows its image
  HDF_STRING = 0x4000,  // the header item shows its caption
  RCCF_ALIGNMASK = 0x3,
  RCCF_LEFT = 0,
  RCCF_RIGHT = 1,
  RCCF_CENTER = 2,
  RCCF_NOTEXT = 3,               // cell texts are not drawn
  RCCF_AUTOWIDTH = 0x10000,      // header: automatic width
  RCCF_WIDTHWITHSORT = 0x20000,  // header: width includes the sort arrow
  RCCF_FIXEDWIDTH = 0x40000,     // header: the user cannot resize the column
  RCCF_TOOLTIP = 0x80000,        // header: the caption's sort tip
  RCCF_PERSISTENT = 0x100000,    // header: the column cannot be hidden by dragging
  RCCF_IMAGEROOM = 0x1000000,    // every cell keeps room for an image
  RCCF_CHECKROOM = 0x2000000,    // every cell keeps room for a check box
  RCCF_NOFOCUS = 0x4000000,      // the column never takes the cell focus
};

// Row state bits (structITEM::state, structITEMINFO::state).
enum : std::uint32_t {
  RCIS_FOCUSED = 0x001,    // the row holds the focus (set by the grid)
  RCIS_SELECTED = 0x002,   // selected (set by the grid)
  RCIS_BOLD = 0x004,       // cells in the bold font
  RCIS_READONLY = 0x008,   // in-place editing is refused
  RCIS_OWNERDRAW = 0x010,  // the parent is asked to paint each cell (RCN_DRAWCELL)
  RCIS_COLLAPSED = 0x020,  // tree: has children, collapsed (set by the grid)
  RCIS_EXPANDED = 0x040,   // tree: has children, expanded (set by the grid)
  RCIS_BLEND25 = 0x080,    // image blended 25 % with the blend colour
  RCIS_BLEND50 = 0x100,    // image blended 50 % with the blend colour
  RCIS_GRIDOWNED = RCIS_FOCUSED | RCIS_SELECTED | RCIS_COLLAPSED | RCIS_EXPANDED,
};

// Mask bits of structITEMINFO: which fields are valid.
enum : std::uint32_t {
  RCIF_TEXT = 0x001,
  RCIF_TEXTCOLOR = 0x002,
  RCIF_IMAGE = 0x004,
  RCIF_CHECK = 0x008,
  RCIF_BACKCOLOR = 0x010,
  RCIF_PREVIEWHEIGHT = 0x020,
  RCIF_STATE = 0x040,
  RCIF_DATA = 0x080,
  RCIF_LEVEL = 0x100,
  RCIF_OVERLAY = 0x200,
  RCIF_ALL = 0x3FF,
};

// Check values of a cell; any other value draws as an unchecked box.
enum : int {
  RCCHECK_NONE = -1,
  RCCHECK_BOX = 0,
  RCCHECK_CHECKED = 1,
  RCCHECK_CROSSED = 2,
  RCCHECK_CHECKEDCROSSED = 3,
  RCCHECK_RADIO = 4,
  RCCHECK_RADIOCHECKED = 5,
  RCCHECK_RADIOCROSSED = 6,
  RCCHECK_RADIOCHECKEDCROSSED = 7,
};

// A column definition.
struct structSUBITEM {
  std::uint32_t flags = HDF_STRING;
  int width = -1;  // negative: the default width, 200
  int minWidth = 0;
  int maxWidth = 0;     // 0 or less: none
  int image = 0;        // header image, kept only with HDF_IMAGE
  std::u16string text;  // the caption
};

struct structTREENODE;

// A stored row. `cells` holds one entry per column definition (ReportCells.h).
struct structITEM {
  std::u16string cells;
  int backColor = -1;     // colour table index, -1 none
  int previewHeight = 0;  // extra pixels below the line of cells, painted by the parent
  int level = -1;         // indentation level, -1 none
  std::uint32_t state = 0;
  std::uintptr_t data = 0;  // the caller's; never freed by the grid
  structTREENODE* node = nullptr;
};

// The caller's description of one cell and its row.
struct structITEMINFO {
  std::uint32_t mask = 0;
  int item = -2;
  int column = 0;
  // RCIF_TEXT: the cell's text; nullopt means "no text" (which differs from an
  // empty text). GetItem copies at most textBufferSize - 1 characters.
  std::optional<std::u16string> text;
  int textBufferSize = 256;
  int textColor = -1;
  int image = -1;
  int check = -1;
  int backColor = -1;
  int previewHeight = 0;
  int level = -1;
  std::uint32_t state = 0;
  std::uintptr_t data = 0;
  int overlay = -1;
};

// One node of tree mode. The grid owns the nodes.
struct structTREENODE {
  structTREENODE* parent = nullptr;
  structTREENODE* firstChild = nullptr;
  structTREENODE* nextSibling = nullptr;
  int item = -2;
  int spanColumn = -1;  // the row shows this column's cell across the whole row; -1 none
  bool expanded = false;
  int level = 0;  // 1 for a top-level node
};

// Position values for InsertTreeItem's parent and insert-after arguments.
inline structTREENODE* const RCTI_ROOT = reinterpret_cast<structTREENODE*>(std::intptr_t{-0x10000});
inline structTREENODE* const RCTI_FIRST = reinterpret_cast<structTREENODE*>(std::intptr_t{-0xFFFF});
inline structTREENODE* const RCTI_LAST = reinterpret_cast<structTREENODE*>(std::intptr_t{-0xFFFE});
inline structTREENODE* const RCTI_SORT = reinterpret_cast<structTREENODE*>(std::intptr_t{-0xFFFD});

// Expand codes.
enum : int { RCE_COLLAPSE = 0, RCE_EXPAND = 1, RCE_TOGGLE = 2 };

// GetNextTreeItem codes.
enum : int {
  RCGT_ROOT = 0,      // the top-level ancestor
  RCGT_NEXT = 1,      // the next sibling
  RCGT_PREVIOUS = 2,  // the previous sibling
  RCGT_PARENT = 3,
  RCGT_CHILD = 4,  // the first child
  RCGT_CARET = 5,  // the node of the focused row
};

// GetItemRect parts.
enum : int {
  RCIR_BOUNDS = 0,
  RCIR_IMAGE = 1,
  RCIR_CHECK = 2,
  RCIR_TEXT = 3,
  RCIR_TEXTTOEND = 4,  // the text reaching to the end of the row
};

// Hit test flags.
enum : std::uint32_t {
  RCHT_NOWHERE = 0x001,  // in the rows, but on no part of a cell
  RCHT_IMAGE = 0x002,
  RCHT_CHECK = 0x004,
  RCHT_TEXT = 0x008,
  RCHT_PREVIEW = 0x010,  // in the row's preview area
  RCHT_TREEBUTTON = 0x020,
  RCHT_EDITROW = 0x040,
  RCHT_ABOVE = 0x100,  // above the item area, the header included
  RCHT_BELOW = 0x200,
  RCHT_TORIGHT = 0x400,
  RCHT_TOLEFT = 0x800,
};

struct structHITTESTINFO {
  LReportPoint point;  // in: client coordinates
  std::uint32_t flags = 0;
  structTREENODE* node = nullptr;
  int item = -2;
  int column = -1;
  int row = -2;
  int position = -1;
  LReportRect rect;
};

// Numbered properties (SetProperty).
enum : int {
  RCP_SPACING = 1,          // pixels between the parts of a cell (6)
  RCP_CHECKSIZE = 2,        // width in the low word, height in the high word
  RCP_EMPTYTEXT = 3,        // text shown when there are no rows
  RCP_GRIDSTYLE = 4,        // 0 dotted, 1 dashed, 2 solid
  RCP_HEADERTIPFORMAT = 5,  // header tip, %s for the caption
  RCP_NOTIFYMASK = 6,       // bit (-code - 2048) lets a notification out
  RCP_OWNERDATACACHE = 7,   // owner-data row cache on (nonzero)
  RCP_SEPARATOR = 8,        // separator character of the cell strings (all grids)
  RCP_PREVIEWHEIGHTS = 9,   // preview heights honoured (nonzero)
  RCP_HSCROLLBAR = 10,      // horizontal scroll bar allowed (nonzero)
  RCP_CHECKLOOK = 11,       // 0 flat, 1 monochrome, 2 3-D
  RCP_IMAGEMODE = 12,       // image look of selected and focused rows, 0 to 3
  RCP_BLENDCOLOR = 13,      // blend colour of images (image mode 0)
  RCP_TABCHARACTER = 14,    // a character kept for all grids
  RCP_TREEINDENT = 15,      // indentation of tree rows in GetRowText (all grids)
};

enum : int { RCGS_DOTTED = 0, RCGS_DASHED = 1, RCGS_SOLID = 2 };

// Notification codes. A nonzero answer generally means that the parent
// handled the event and the grid skips its own action.
enum : int {
  RCN_PREVIEWPAINT = -2048,       // structNOTIFYPREVIEW: paint a row's preview area
  RCN_ITEMCLICK = -2049,          // structNOTIFYITEM: left button down
  RCN_ITEMDBLCLICK = -2050,       // structNOTIFYITEM: left double click; nonzero: no tree toggle
  RCN_SELECTIONCHANGING = -2051,  // structNOTIFYITEM: nonzero keeps the row's selection
  RCN_SELECTIONCHANGED = -2052,   // structNOTIFYITEM
  RCN_COLUMNCLICK = -2053,        // structNOTIFYCOLUMN: nonzero: no sorting
  RCN_HEADERCHANGED = -2054,      // structNOTIFYITEM: a header item's width changed
  RCN_ITEMDELETED = -2055,        // structNOTIFYITEM: before a row is removed
  RCN_GETITEMDATA = -2056,        // structNOTIFYOWNERDATA: owner data asked for
  RCN_BEGINEDIT = -2057,          // structNOTIFYEDIT
  RCN_ENDEDIT = -2058,            // structNOTIFYEDIT
  RCN_KEYDOWN = -2059,            // structNOTIFYITEM: nonzero: the grid ignores the key
  RCN_DIVIDERDBLCLICK = -2060,    // structNOTIFYCOLUMN
  RCN_ITEMRCLICK = -2061,         // structNOTIFYITEM: nonzero: selection unchanged
  RCN_EDITBUTTON = -2062,         // structNOTIFYEDIT
  RCN_DRAWCELL = -2063,           // structNOTIFYDRAWCELL: nonzero: the parent painted the cell
  RCN_ITEMEXPANDING = -2064,      // structNOTIFYITEM: nonzero: no toggle
  RCN_ITEMEXPANDED = -2065,       // structNOTIFYITEM
  RCN_HEADERRCLICK = -2066,       // structNOTIFYCOLUMN
  RCN_MOUSEMOVE = -2067,          // structNOTIFYITEM
  RCN_MOUSELEAVE = -2068,         // structNOTIFYITEM
  RCN_ITEMBUTTONUP = -2069,       // structNOTIFYITEM: left button up
};

// The head of every notification record; `code` tells which record follows.
struct LReportNMHDR {
  CReportCtrlModel* grid = nullptr;  // the grid that sends
  int id = 0;                        // its control id
  int code = 0;
};

struct structNOTIFYITEM : LReportNMHDR {
  std::uint32_t keys = 0;  // mouse key flags (RCMK_*), or the key code for RCN_KEYDOWN
  LReportPoint point;
  std::uint32_t hitFlags = 0;  // HitTest flags, or the key modifiers for RCN_KEYDOWN
  structTREENODE* node = nullptr;
  int item = -2;
  int column = -1;
  std::uint32_t state = 0;
  std::uintptr_t data = 0;
};

struct structNOTIFYEDIT : LReportNMHDR {
  int item = -2;
  int column = -1;
  int buttonFlag = 0;
  void* editor = nullptr;
  LReportRect rect;
  unsigned key = 0;
  std::u16string* text = nullptr;
  std::uintptr_t data = 0;
};

struct structNOTIFYCOLUMN : LReportNMHDR {
  int column = -1;
};

struct structNOTIFYPREVIEW : LReportNMHDR {
  int item = -2;
  std::uint32_t state = 0;
  wxDC* dc = nullptr;
  LReportRect rect;  // the preview area below the row's line of cells
  std::uintptr_t data = 0;
};

struct structNOTIFYDRAWCELL : LReportNMHDR {
  const structITEMINFO* info = nullptr;  // item, column and every value filled
  wxDC* dc = nullptr;
  LReportRect rect;
};

struct structNOTIFYOWNERDATA : LReportNMHDR {
  structITEMINFO info;  // the asked mask, item and column; the parent fills the values
};

// Mouse key flags of structNOTIFYITEM::keys.
enum : std::uint32_t {
  RCMK_LBUTTON = 0x0001,
  RCMK_RBUTTON = 0x0002,
  RCMK_SHIFT = 0x0004,
  RCMK_CONTROL = 0x0008,
  RCMK_MBUTTON = 0x0010,
};
