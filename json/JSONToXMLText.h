#pragma once
// Turns the text of a JSON string value (escapes still as written) into XML
// character data that is always well-formed:
//  - the escapes are decoded first, so an escaped backslash followed by
//    "u0041" stays a backslash and the text "u0041";
//  - & < > ' and the escaped quote become entity references;
//  - a character written as a \u escape becomes one hexadecimal character
//    reference per code point (a surrogate pair is one code point);
//  - tab, line feed and carriage return become decimal references ("&#0009;")
//    so that XML line-end handling cannot change them;
//  - characters that XML 1.0 does not allow at all (U+0000 and the other C0
//    controls, lone surrogates, U+FFFE, U+FFFF) become U+FFFD.

#include <string>
#include <string_view>

void AppendXMLTextFromJSONString(std::u16string& out, std::u16string_view jsonText);
