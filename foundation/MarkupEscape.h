#pragma once
// Escaping of texts inserted into XML and HTML output.

#include <cstdint>
#include <string>
#include <string_view>

// Which entity stands for the apostrophe: HTML 4 renderers do not know
// "&apos;", so HTML output uses "&#39;".
enum class MarkupDialect { XML, HTML };

// The entity of one of the five markup characters " & ' < > ("&quot;"
// "&amp;" "&apos;"/"&#39;" "&lt;" "&gt;"), or an empty view for every other
// character. Every escaper of XML and HTML text takes its entities from here.
std::u16string_view MarkupEntity(char32_t c, MarkupDialect dialect);
// The same entities as UTF-8 (they are ASCII), for writers of UTF-8 text.
std::string_view MarkupEntityUTF8(char32_t c, MarkupDialect dialect);

// Replaces the five XML special characters in place: " & ' < > become
// "&quot;" "&amp;" "&apos;" "&lt;" "&gt;"; all other characters are kept.
void EscapeXMLText(std::u16string& text);

// The text made safe for insertion into HTML markup, as element content or as
// a quoted attribute value: & < > " ' become "&amp;" "&lt;" "&gt;" "&quot;"
// "&#39;". Every text taken from a document (member names, values, pointers,
// file names) that is put into the HTML description of a finding goes through
// this function where it is inserted.
std::u16string EscapeHTMLText(std::u16string_view text);

// True for the characters XML 1.0 allows in a document.
bool IsXMLCharacter(char32_t c);

// The text with every character XML 1.0 forbids (most C0 controls, lone
// surrogates, U+FFFE, U+FFFF) replaced by U+FFFD, so that it can go into an
// XML document as text or attribute value.
std::u16string ReplaceNonXMLCharacters(std::u16string_view text);
