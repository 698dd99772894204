// A short, printable excerpt of outside text (a server's reply, an address, a
// settings file's line) for a message.
//
// At most `maxBytes` bytes of the text, cut on a GBK character boundary (read
// from the text's start) and followed by "..." after a cut; every control byte
// and DEL written as "\xNN" (small hex digits), a backslash as "\\". What
// happens to double quotes is the caller's choice (ExcerptQuotes). "" gives ""
// (or "\"\"" when enclosed). The result is a new string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumvar::text {

enum class ExcerptQuotes {
    Unescaped,  // '"' copied as it is
    Escaped,    // '"' written as \" (the excerpt goes between quotes)
    Enclosed,   // escaped, and the whole excerpt put between double quotes
};

[[nodiscard]] std::string quoteExcerpt(std::string_view text, std::size_t maxBytes = 60,
                                       ExcerptQuotes quotes = ExcerptQuotes::Unescaped);

}  // namespace lumvar::text
