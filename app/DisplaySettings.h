#pragma once
// The display tables the editor, the grids and the Options sheet share: the
// named colours, the file extensions and the editor font. Each comes from its
// settings file, else from the older registry form, and built-in defaults
// fill what is still missing. No window is needed for any of it.

#include <cstdint>
#include <string_view>

#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/LFontSetting.h"

class LAppOptions;

// The version the colour defaults bring a table up to.
inline constexpr std::int32_t kColorDefaultsVersion = 4;

// Runs every colour-default stage above the table's version, in ascending
// order: a row overwrites the name and colour of the entry with its tag or is
// appended, and each stage then sets the version to its number. A table at
// version 4 or above is left as it is.
void ApplyColorDefaults(LColorScheme& colors);

// Appends the built-in file extensions (xml, json, jsonld, yml, sch, html).
void AppendDefaultFileExtensions(LFileExtensionTable& table);

// The face, size and weight the editor font takes when no setting names a face.
void ApplyDefaultEditorFont(LFontSetting& font);

// What the start-up load of the display tables found on disk.
struct LDisplaySettingsLoad {
  bool ColorsFileRead = false;
  bool FileExtensionsFileRead = false;
};

// The start-up load of the three tables in the order the program has always
// used: colours file, file-extensions file, editor font (fonts file, else the
// registry form, else the default face), the default resource paths of
// `options`, then the registry forms and defaults for the tables whose file
// was missing. A colours file that exists is taken as it stands; the colour
// defaults run only without one. An empty file-extension table gets the
// built-in extensions.
LDisplaySettingsLoad LoadDisplaySettings(LAppOptions& options, std::u16string_view programFolder,
                                         std::u16string_view programsFolder, LColorScheme& colors,
                                         LFileExtensionTable& fileExtensions,
                                         LFontSetting& editorFont);
