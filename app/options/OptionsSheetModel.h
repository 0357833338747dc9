#pragma once
// What the Options sheet edits, without a window: the values its pages show
// and take, read from the application's settings when the sheet opens, and
// the order in which OK applies them. The sheet's window pages fill an
// LOptionsPages; the application's services go through LOptionsApplyHost,
// which tests fake.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dsig/LCertificateID.h"
#include "foundation/ExternalTools.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"

// The nine grid colours of the Editor page, by their colour-table tags.
inline constexpr std::array<const char16_t*, 9> kGridColorTags = {
    u"color_grid_object",     u"color_grid_objectframe", u"color_grid_array",
    u"color_grid_arrayframe", u"color_grid_valuelight",  u"color_grid_valuedark",
    u"color_grid_nametext",   u"color_grid_valuetext",   u"color_grid_selection"};
using LGridColorValues = std::array<std::uint32_t, 9>;
// The "Standard theme" and "Dark theme" buttons' colours.
LGridColorValues StandardGridColors();
LGridColorValues DarkGridColors();

struct LOptionsPages {
  // Tools setup (always shown: the sheet opens on it).
  bool toolsShown = false;
  CToolsCollection tools;
  // Certificates setup.
  bool certificatesShown = false;
  LCertificatesCollection certificates;
  // Schematron (built with the sheet, not one of its pages): the ten
  // settings of the page, read when the page is made.
  bool schematronShown = false;
  LSchematronSettings schematron;
  // Parsers/XSL.
  bool xslShown = false;
  std::uint32_t xslEngine = 1;
  std::u16string saxonClassPath;
  std::u16string jsonSchemaValidatorClassPath;
  std::uint32_t maxCountParserResults = 200;   // 1 to 1000
  std::uint32_t maxCountDisplayResults = 100;  // 1 to 500
  bool checkJSONWellFormedOnOpen = true;
  bool showJSONValidationAnnotations = false;
  bool checkXMLWellFormedOnOpen = true;
  // Editor.
  bool editorShown = false;
  bool generatePreviewOnOpen = true;
  bool gridCompactHorizMode = false;
  int defaultCodePage = -1;  // negative: no choice
  std::u16string largeFileViewSizeText;
  std::u16string tabWidthText;
  bool useTabForIndent = true;
  bool darkMode = false;  // "Use UI dark mode", shown as "ActiveUIMode" is 2
  LGridColorValues gridColors{};
  // Java.
  bool javaSetManually = false;
  std::u16string javaRuntimePath;
};

// The pages' values as the sheet opens over the application's objects.
LOptionsPages ReadOptionsPages(const LAppOptions& options, const CToolsCollection& tools,
                               const LCertificatesCollection& certificates,
                               const LColorScheme& colors);

// The grid colours of the table: each tag's first entry, else its standard colour.
LGridColorValues GridColorsOfTable(const LColorScheme& colors);
// Writes the nine colours into the table: each tag's first entry takes its
// colour, a missing tag is appended with an empty friendly name.
void StoreGridColors(const LGridColorValues& gridColors, LColorScheme& colors);

// A whole number typed into the Editor page: its leading digits ("12x" is
// 12). A text without leading digits, or a number below `minimum` or above
// `maximum`, leaves `current` as it was: an empty or zero size would lift the
// large-file limit and a zero tab width would indent by nothing.
std::uint32_t ReadPageNumber(std::u16string_view text, std::uint32_t current, std::uint32_t minimum,
                             std::uint32_t maximum);

// The message of a dark-mode change that waits for the next start.
inline constexpr char16_t kUIModeChangeMessage[] =
    u"User-interface mode is switched on next start of application.\nPlease restart to apply "
    u"changes.";
// "SetUIModeStartup" after OK with the box as the user left it: 2 when it
// was ticked in the light look, 1 when it was cleared in the dark look,
// else unchanged. True when it changed, that is when the message is due.
bool ApplyDarkModeChoice(bool darkModeTicked, LAppOptions& options);

// What applying the sheet needs of the application.
class LOptionsApplyHost {
public:
  virtual ~LOptionsApplyHost() = default;
  virtual void SaveTools(const CToolsCollection& tools) = 0;
  virtual void SaveCertificates(const LCertificatesCollection& certificates) = 0;
  // The options, colours and file-extensions files.
  virtual void SaveSettingsFiles() = 0;
  // The File Explorer's tool buttons and the toolbar's certificate buttons.
  virtual void RebuildToolButtons() = 0;
  virtual void RebuildXSLEngine() = 0;
  virtual void SaveEditorFont() = 0;
  // The editor font and colours on every open document's view and the panes.
  virtual void ApplyFontsAndColors() = 0;
  // Loads the Java runtime library; the loader's lines go to `log`.
  virtual bool LoadJavaRuntime(const std::u16string& path, std::u16string& log) = 0;
  virtual void ShowJavaRuntimeLoaded() = 0;
  virtual void ShowMessage(const std::u16string& text, bool information) = 0;
};

// The ten Schematron values of the page into `to`; the schema path, the
// engine and the disk switch stay.
void CopySchematronPageValues(const LSchematronSettings& from, LSchematronSettings& to);

// OK: the pages' values into the application's objects, in the order the
// program applies them (tools, certificates, Schematron, parsers, editor, files,
// buttons, engine, fonts, views, Java runtime, UI mode).
void ApplyOptionsPages(const LOptionsPages& pages, LAppOptions& options, CToolsCollection& tools,
                       LCertificatesCollection& certificates, LColorScheme& colors,
                       LOptionsApplyHost& host);

// The File extensions page's OK: the table becomes the entries sorted by
// extension (without regard to case, as the page's list shows them); entries
// removed on the page carry an empty extension and are left out.
void StoreFileExtensionEntries(std::vector<LFileExtensionEntry> entries,
                               LFileExtensionTable& table);

// The text colours of the Text colors page.
struct LTextColorElement {
  const char16_t* name;  // the list entry
  const char16_t* tag;
  std::uint32_t missingColor;  // shown while the table has no entry for the tag
};
// Format 0 XML, 1 JSON.
std::span<const LTextColorElement> TextColorElements(int format);
// The colour the page shows for an element: the tag's first entry, else the fallback.
std::uint32_t TextElementColor(const LColorScheme& colors, const LTextColorElement& element);
