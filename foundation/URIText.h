#pragma once
// Percent-decoding of the text of a URI: "file:" URLs of the document loader
// and the fragments of JSON Schema references.

#include <string>
#include <string_view>

// Replaces every "%" followed by two hexadecimal digits by that byte and reads
// the bytes as UTF-8 (ill-formed sequences become U+FFFD). At most 4167
// characters of the decoded text are kept.
std::u16string PercentDecodeURIText(std::u16string_view text);
