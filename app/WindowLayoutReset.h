#pragma once
// Where the main frame keeps its window layout, and the start-up reset of it
// that the setting "DeleteUISettingsStartup" asks for. No window is needed.

#include <string>

class LAppOptions;

// "brindlewick\7.4.0.34": the company key of the program's lists and window layout.
std::u16string GetCompanyRegistryKey();
// "Software\brindlewick\7.4.0.34\Tesloom 7.4": the key of the window layout.
std::u16string WindowLayoutRegistryKey();

// When "DeleteUISettingsStartup" is set, deletes the saved window layout with
// everything below it. The setting is cleared when the company key cannot be
// opened or the layout is gone afterwards; a failed deletion keeps it, so that
// the next start tries again.
void DeleteSavedWindowLayoutWhenAsked(LAppOptions& options);
