/*
 * Carries the settings between the application's objects and the value copies edited in the
 * Options sheet. ReadOptionsPages fills an LOptionsPages on opening, with numbers turned into text
 * and missing grid colours filled from the standard theme. ApplyOptionsPages takes the same struct
 * back, copies the groups whose shown flag is set, and then calls the host to save and rebuild.
 * Nothing here keeps state between calls. The text colour lookups and the file extension store
 * work directly on the tables passed to them.
 */
#include "app/options/OptionsSheetModel.h"

#include <algorithm>

namespace {

// Red goes into the lowest byte and blue into the third: RGB(111, 61, 17) is 0x113D6F. Each part
// must be 0 to 255, since a larger one would spill into its neighbour.
constexpr std::uint32_t RGB(unsigned red, unsigned green, unsigned blue) {
  return static_cast<std::uint32_t>(red | (green << 8) | (blue << 16));
}

// The third value is used only while the colour table lacks the tag, so an element with 0 there
// shows black until an entry exists.
constexpr LTextColorElement kXMLElements[] = {
    {u"Background", u"color_xml_background", RGB(255, 255, 255)},
    {u"Plain text", u"color_xml_default", RGB(10, 10, 10)},
    {u"Tag start", u"color_xml_tag", 0},
    {u"Tag end", u"color_xml_tagend", 0},
    {u"Attribute", u"color_xml_attribute", 0},
    {u"Comment", u"color_xml_comment", 0},
    {u"Entity", u"color_xml_entity", 0},
    {u"XML start", u"color_xml_xmlstart", 0},
    {u"XML end", u"color_xml_xmlend", 0},
    {u"Selection background", u"color_xml_selback", RGB(40, 40, 40)},
    {u"Attribute value", u"color_xml_attribute_value", RGB(10, 10, 10)},
};

constexpr LTextColorElement kJSONElements[] = {
    {u"Background", u"color_json_background", RGB(255, 255, 255)},
    {u"Plain text", u"color_json_default", RGB(10, 10, 10)},
    {u"Name", u"color_json_name", 0},
    {u"String", u"color_json_string", 0},
    {u"Brace", u"color_json_brace", 0},
    {u"Bracket", u"color_json_bracket", 0},
    {u"Predefined values", u"color_json_keyword", 0},
    {u"Schema keyword", u"color_jsonschema_keyword", RGB(0, 128, 0)},
    {u"Selection background", u"color_json_selback", RGB(40, 40, 40)},
    {u"Sample data indicator", u"color_json_sample_data_indic", RGB(111, 61, 17)},
};

// The first match wins when a tag occurs twice. The result points into the table's entries, so it
// must not be kept across a change to them.
const LColorEntry* FindEntry(const LColorScheme& colors, std::u16string_view tag) {
  for (const LColorEntry& entry : colors.Entries)
    if (entry.Tag == tag) return &entry;
  return nullptr;
}

}  // namespace

// The nine values are matched to kGridColorTags by position alone, so both themes and the tag list
// must be reordered together.
LGridColorValues StandardGridColors() {
  return {RGB(200, 200, 200), RGB(255, 251, 240), RGB(255, 186, 186),
          RGB(255, 251, 240), RGB(195, 219, 245), RGB(166, 202, 240),
          RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0)};
}

LGridColorValues DarkGridColors() {
  return {RGB(220, 220, 220), RGB(240, 240, 240), RGB(255, 225, 191),
          RGB(255, 225, 191), RGB(180, 180, 180), RGB(160, 160, 160),
          RGB(16, 16, 16),    RGB(16, 16, 16),    RGB(128, 0, 128)};
}

LGridColorValues GridColorsOfTable(const LColorScheme& colors) {
  // Starting from the standard theme means that a tag missing from the table keeps a usable colour
  // instead of 0, which would be black.
  LGridColorValues values = StandardGridColors();
  for (std::size_t i = 0; i < kGridColorTags.size(); ++i)
    if (const LColorEntry* entry = FindEntry(colors, kGridColorTags[i])) values[i] = entry->Color;
  return values;
}

void StoreGridColors(const LGridColorValues& gridColors, LColorScheme& colors) {
  for (std::size_t i = 0; i < kGridColorTags.size(); ++i)
    colors.SetColor(kGridColorTags[i], gridColors[i]);
}

LOptionsPages ReadOptionsPages(const LAppOptions& options, const CToolsCollection& tools,
                               const LCertificatesCollection& certificates,
                               const LColorScheme& colors) {
  LOptionsPages pages;
  pages.tools = tools;
  pages.certificates = certificates;
  // Only the page's own values are copied, so the other members of pages.schematron are not the
  // application's. That is why OK copies them back one by one and does not assign the whole
  // struct.
  CopySchematronPageValues(options.Schematron, pages.schematron);
  pages.xslEngine = options.XSLEngine;
  pages.saxonClassPath = options.SaxonClassPath;
  pages.jsonSchemaValidatorClassPath = options.JSONSchemaValidatorClassPath;
  pages.maxCountParserResults = options.MaxCountParserResults;
  pages.maxCountDisplayResults = options.MaxCountDisplayResults;
  pages.checkJSONWellFormedOnOpen = options.CheckJSONWellFormedOnOpen;
  pages.showJSONValidationAnnotations = options.ShowJSONValidationAnnotations;
  pages.checkXMLWellFormedOnOpen = options.CheckXMLWellFormedOnOpen;
  pages.generatePreviewOnOpen = options.GeneratePreviewOnOpen;
  pages.gridCompactHorizMode = options.GridCompactHorizMode;
  pages.defaultCodePage = static_cast<int>(options.NoDetectionDefaultEncoding);
  // Digits come out lowest first and are put in front: 120 grows as "0", "20", "120". The loop
  // tests at its end so that 0 gives "0" and not an empty text.
  auto decimal = [](std::uint32_t value) {
    std::u16string text;
    do {
      text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
      value /= 10;
    } while (value != 0);
    return text;
  };
  pages.largeFileViewSizeText = decimal(options.LargeFileViewSize);
  pages.tabWidthText = decimal(options.TextViewTabWidth);
  pages.useTabForIndent = options.TextViewUseTabForIndent;
  // The box follows the look that is running now, not the one stored for the next start.
  pages.darkMode = options.ActiveUIMode == 2;
  pages.gridColors = GridColorsOfTable(colors);
  pages.javaRuntimePath = options.JavaRuntimePath;
  return pages;
}

std::uint32_t ReadPageNumber(std::u16string_view text, std::uint32_t current, std::uint32_t minimum,
                             std::uint32_t maximum) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  std::uint64_t value = 0;
  const std::size_t first = i;
  // The loop stops once the value passes the maximum, so a long run of digits cannot overflow.
  // With a maximum of 99, "1234" is read as 1, 12, 123 and ends there, already out of range.
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value <= maximum)
    value = value * 10 + static_cast<std::uint64_t>(text[i++] - u'0');
  // An unmoved index means no digit was found, as with "" or "-5". Such a text keeps the current
  // value, just as a number out of range does.
  if (i == first || value < minimum || value > maximum) return current;
  return static_cast<std::uint32_t>(value);
}

void CopySchematronPageValues(const LSchematronSettings& from, LSchematronSettings& to) {
  to.SchematronXSLImplText = from.SchematronXSLImplText;
  to.Schematron1_5XSLImplText = from.Schematron1_5XSLImplText;
  to.SchematronDoPreProcess = from.SchematronDoPreProcess;
  to.SchematronPreProcessXSL = from.SchematronPreProcessXSL;
  to.SchematronDoAbstract = from.SchematronDoAbstract;
  to.SchematronAbstractXSL = from.SchematronAbstractXSL;
  to.SchematronInclPreProcessAlways = from.SchematronInclPreProcessAlways;
  to.SchematronErrorSeparator = from.SchematronErrorSeparator;
  to.SchematronPIName = from.SchematronPIName;
  to.SchematronUseSVRL = from.SchematronUseSVRL;
}

// Only the start-up mode is written; ActiveUIMode stays, because the running windows keep their
// look. With ActiveUIMode 1, a ticked box stores 2 and returns true, while a cleared box changes
// nothing.
bool ApplyDarkModeChoice(bool darkModeTicked, LAppOptions& options) {
  if (darkModeTicked && options.ActiveUIMode == 1) {
    options.SetUIModeStartup = 2;
    return true;
  }
  if (!darkModeTicked && options.ActiveUIMode == 2) {
    options.SetUIModeStartup = 1;
    return true;
  }
  return false;
}

void ApplyOptionsPages(const LOptionsPages& pages, LAppOptions& options, CToolsCollection& tools,
                       LCertificatesCollection& certificates, LColorScheme& colors,
                       LOptionsApplyHost& host) {
  if (pages.toolsShown) {
    tools = pages.tools;
    host.SaveTools(tools);
  }
  if (pages.certificatesShown) {
    certificates = pages.certificates;
    host.SaveCertificates(certificates);
  }
  if (pages.schematronShown) CopySchematronPageValues(pages.schematron, options.Schematron);
  if (pages.xslShown) {
    options.XSLEngine = pages.xslEngine;
    options.SaxonClassPath = pages.saxonClassPath;
    options.JSONSchemaValidatorClassPath = pages.jsonSchemaValidatorClassPath;
    options.MaxCountParserResults = pages.maxCountParserResults;
    options.MaxCountDisplayResults = pages.maxCountDisplayResults;
    options.CheckJSONWellFormedOnOpen = pages.checkJSONWellFormedOnOpen;
    options.ShowJSONValidationAnnotations = pages.showJSONValidationAnnotations;
    options.CheckXMLWellFormedOnOpen = pages.checkXMLWellFormedOnOpen;
  }
  if (pages.editorShown) {
    options.GeneratePreviewOnOpen = pages.generatePreviewOnOpen;
    options.GridCompactHorizMode = pages.gridCompactHorizMode;
    // A negative code page means no choice was made. Casting it would store a huge number,
    // 4294967295 for -1, so the former encoding is kept.
    if (pages.defaultCodePage >= 0)
      options.NoDetectionDefaultEncoding = static_cast<std::uint32_t>(pages.defaultCodePage);
    StoreGridColors(pages.gridColors, colors);
    options.LargeFileViewSize =
        ReadPageNumber(pages.largeFileViewSizeText, options.LargeFileViewSize, 1, 999);
    options.TextViewTabWidth = ReadPageNumber(pages.tabWidthText, options.TextViewTabWidth, 1, 99);
    options.TextViewUseTabForIndent = pages.useTabForIndent;
  }
  // These calls hand over no values, so the host has to take them from the objects filled above.
  // Moving the calls up would let it work with the old settings. They run even when no page was
  // shown.
  host.SaveSettingsFiles();
  host.RebuildToolButtons();
  host.RebuildXSLEngine();
  host.SaveEditorFont();
  host.ApplyFontsAndColors();
  if (pages.javaSetManually) {
    options.JavaRuntimePath = pages.javaRuntimePath;
    // The path is stored before loading, so it stays even if the load fails. An empty path clears
    // the setting and loads nothing.
    if (!pages.javaRuntimePath.empty()) {
      std::u16string log;
      if (host.LoadJavaRuntime(pages.javaRuntimePath, log))
        host.ShowJavaRuntimeLoaded();
      else
        host.ShowMessage(
            u"Unable to load Java runtime from " + pages.javaRuntimePath + u"\n\n" + log, false);
    }
  }
  // ApplyDarkModeChoice changes the options, so it must stay behind the shown test: the box of an
  // unseen page may not switch the mode.
  if (pages.editorShown && ApplyDarkModeChoice(pages.darkMode, options))
    host.ShowMessage(kUIModeChangeMessage, true);
}

void StoreFileExtensionEntries(std::vector<LFileExtensionEntry> entries,
                               LFileExtensionTable& table) {
  // Only A to Z are folded; other letters are compared by their code units as they are.
  auto lower = [](std::u16string text) {
    for (char16_t& c : text)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
  };
  std::erase_if(entries, [](const LFileExtensionEntry& e) { return e.Extension.empty(); });
  // Extensions that differ only in case compare equal and keep their given order: "xsd", "XML",
  // "xml" becomes "XML", "xml", "xsd".
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const LFileExtensionEntry& a, const LFileExtensionEntry& b) {
                     return lower(a.Extension) < lower(b.Extension);
                   });
  table.Entries = std::move(entries);
}

// Every format other than 1 gets the XML list. The span refers to a constant array, so it stays
// valid after the call.
std::span<const LTextColorElement> TextColorElements(int format) {
  if (format == 1) return kJSONElements;
  return kXMLElements;
}

std::uint32_t TextElementColor(const LColorScheme& colors, const LTextColorElement& element) {
  const LColorEntry* entry = FindEntry(colors, element.tag);
  return entry ? entry->Color : element.missingColor;
}
