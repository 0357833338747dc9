#pragma once
// Escaping of texts inserted into XML and HTML output.

#include <string>
#include <string_view>

// Replaces the five XML special characters in place: " & ' < > become
// "&quot;" "&amp;" "&apos;" "&lt;" "&gt;"; all other characters are kept.
void EscapeXMLText(std::u16string& text);

// The text made safe for insertion into HTML markup, as element content or as
// a quoted attribute value: & < > " ' become "&amp;" "&lt;" "&gt;" "&quot;"
// "&#39;". Every text taken from a document (member names, values, pointers,
// file names) that is put into the HTML description of a finding goes through
// this function where it is inserted.
std::u16string EscapeHTMLText(std::u16string_view text);
