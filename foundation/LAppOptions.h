#pragma once
// The record of application options, shared by the windowed program and the
// console program. The constructor fills the defaults; the settings store
// loads the options file over them (LoadJSON), or, when there is no options
// file yet, the older registry form (LoadFromRegistry), and the application
// then fills resource paths that are still empty (SetDefaultResourcePaths).
//
// Each persisted field's name is its key in the options file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LSchematronSettings.h"

struct LFontSetting;

class LAppOptions {
public:
  LAppOptions();

  // Fills every resource path that is still empty. `programFolder` is the
  // folder of the running program with its trailing '/'; the paths point into
  // the installed resources folder that belongs to it (see
  // GetResourceFolderForProgram). `programFilesFolder` is the folder of
  // installed third-party programs, without a trailing separator.
  void SetDefaultResourcePaths(std::u16string_view programFolder,
                               std::u16string_view programFilesFolder);

  // Points each meta-schema option (drafts 4 to 2020-12, JSON-LD) at its file
  // or folder in `schemasFolder`, the installation's "Schemas" folder, where
  // the option is empty or names nothing that is there: a stored path from an
  // older layout or a moved installation must not leave the meta-schemas
  // unfound. A path that is there (or a URL) stays, and so does an option
  // whose file `schemasFolder` lacks. Nothing when `schemasFolder` is empty.
  void UseSchemasFolder(std::u16string_view schemasFolder);

  // The options file in the per-user settings folder. SaveJSON reports
  // through `message` why the file could not be written.
  bool SaveJSON(std::u16string* message = nullptr) const;
  bool LoadJSON();
  // The start-up load: moves older registry forms of the colours, file
  // extensions and fonts into their files when those files are missing, then
  // loads the options file (the result of LoadJSON).
  bool LoadSettingsFiles();

  // Reads the older registry form of the options from `RegistryKey`; true
  // when the key exists and enough of its values were present.
  bool LoadFromRegistry();

  // The fonts file: the entry titled "StandardScintilla" (LoadFontsJSON), the
  // entry of `title` replaced or added (SaveFontsJSON), and the registry form.
  bool LoadFontsJSON(LFontSetting& font) const;
  bool SaveFontsJSON(std::u16string_view title, const LFontSetting& font,
                     std::u16string* message = nullptr) const;
  void LoadFontFromRegistry(std::u16string_view title, LFontSetting& font) const;

  bool AssignValCmd = false;
  std::uint32_t AssignValCmdIdx = 0;
  bool AssignValCmdDisableXMLSpy = false;
  bool AutoRunBatch = false;
  std::u16string BatchSettings;
  std::u16string CSEHTMLValDLLPath;
  bool DoSchematronOnSaveDoc = false;
  bool DoSchematronOnValidateDoc = false;
  bool SchematronAlwaysUpdateList = false;
  bool SchematronWarnOnSavingInvalid = false;
  LSchematronSettings Schematron;
  std::u16string XSVFolder;
  std::u16string SaxonClassPath;
  std::u16string JSONSchemaValidatorClassPath;
  std::u16string JavaRuntimePath;
  std::u16string SchemaForW3CSchema;
  std::u16string SchemaForXSLT20;
  std::u16string SchemaForISOSchematron;
  std::u16string JSONSchemaForJSONLD;
  std::u16string JSONSchemaDraft4;
  std::u16string JSONSchemaDraft6;
  std::u16string JSONSchemaDraft7;
  std::u16string JSONSchemaDraft201909;  // a folder
  std::u16string JSONSchemaDraft202012;  // a folder
  std::u16string JSONValidatorCustomFormatsPath;
  std::u16string JSONSchemaPoolsConfigPath;
  bool ShowJSONValidationAnnotations = false;
  std::u16string SchemaOrgClassCatalog;
  std::u16string SchemastoreOrgUrl;
  std::u16string JSONSchemaStylesheet;
  std::u16string WebServicePaneLastUrl;
  std::u16string DSIGFormatID;
  std::uint32_t XSLEngine = 1;  // 1: Saxon in the Java virtual machine
  // The code page of US-ASCII, used when a file's encoding cannot be detected.
  std::uint32_t NoDetectionDefaultEncoding = 20127;
  std::u16string XS3PStylesheetPath;
  std::vector<std::u16string> SchematronSchemaHistory;
  std::vector<std::u16string> ValidateWithSchemaHistory;
  std::vector<std::u16string> XSLTransformHistory;
  std::u16string ExplorerLastFolder;
  std::vector<std::int32_t> ExplorerColumnArray;
  std::vector<std::int32_t> ExplorerColumnWidths;
  bool CheckForUpdates = true;
  bool FeedbackDlgShown = false;
  // The web pages of the Help menu and the https address feedback is sent
  // to; empty: the command does nothing (nothing is built in).
  std::u16string HelpPagesUrl;
  std::u16string ScreencastTutorialsUrl;
  std::u16string ContactFormUrl;
  std::u16string FeedbackEndpointUrl;
  std::int64_t CheckDate = 0;  // seconds since 1970; the options file keeps the low 32 bits
  bool LargeEditInfoShown = false;
  std::uint32_t InfoTipXMLInfoSizeLimit = 104857600;
  std::uint32_t MaxCountParserResults = 200;
  std::uint32_t MaxCountDisplayResults = 100;
  std::u16string StdXMLCatalog;
  bool CheckJSONWellFormedOnOpen = true;
  bool CheckXMLWellFormedOnOpen = true;
  bool UseWinInetNetAccessor = true;
  bool ShowLargeFileInfoDlg = true;
  bool ShowOpenSampleFilesDlg = true;
  std::uint32_t LargeFileViewSize = 50;  // units of 1000000 bytes
  std::uint32_t LargeFileBufferLines = 10000;
  std::uint32_t TextViewTabWidth = 4;
  bool TextViewUseTabForIndent = true;
  bool DeleteUISettingsStartup = false;
  std::uint32_t SetUIModeStartup = 0;  // 0 none, 1 light, 2 dark
  std::uint32_t ActiveUIMode = 1;      // 1 light, 2 dark
  bool RunBackgroundJSONValidation = true;
  bool RunJSONSchemaAnalyzer = true;
  bool RunJSONPointerResolving = true;
  bool RunGenerateJSONSampleData = true;
  bool IndicateUnevaluatedJSONProperties = false;
  bool GeneratePreviewOnOpen = true;
  bool OnOpenJSONUseGrid = true;
  bool GridCompactHorizMode = false;
  std::u16string FindInvalidExtensions = u"xml";
  bool FindInvalidSearchSubfolders = true;
  bool FindInvalidReportNoSchemaRef = false;

  // The path of the versioned settings key in the user registry; not saved.
  std::u16string RegistryKey;
};

// The installed resources folder of a program in `programFolder` (with its
// trailing '/'): "<programFolder>../share/quorrimark/" when that folder
// exists (an installed program in .../bin/), else the program folder itself
// (the build tree keeps the resources next to the program). Always ends in '/'.
std::u16string GetResourceFolderForProgram(std::u16string_view programFolder);
