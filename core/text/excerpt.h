// Short, printable excerpts of outside text (an address, a file name, a
// setting's value, a downloader's answer) for messages.
//
// quoteExcerpt gives at most `maxBytes` bytes of `text`, cut where a GBK
// character starts (excerptOf in text_ops.h) and followed by "..." when cut;
// every control byte and DEL is written as "\xNN" (lower-case hex digits) and
// a backslash as "\\", so no excerpt can end a line or move a terminal's
// cursor. With ExcerptQuotes::Double the excerpt stands between double quotes
// and each '"' inside it is written as "\"". "" gives "" (or "\"\"").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumvar {

enum class ExcerptQuotes { None, Double };

[[nodiscard]] std::string quoteExcerpt(std::string_view text, std::size_t maxBytes = 60,
                                       ExcerptQuotes quotes = ExcerptQuotes::None);

}  // namespace lumvar
