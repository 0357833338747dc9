// Texts between our UTF-16 strings and the toolkit's wxString, through UTF-8
// so that no locale takes part.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

#include "foundation/StringConvert.h"

inline wxString ToWx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

inline std::u16string FromWx(const wxString& text) {
  return Utf8ToUtf16(text.utf8_string());
}
