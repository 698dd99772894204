/*
 * Copies the cut text byte by byte into a new string, so escapes can make the result longer than
 * maxBytes.
 */
#include "core/text/excerpt.h"

#include "core/text/ascii.h"
#include "core/text/text_ops.h"

namespace lumvar::text {

std::string quoteExcerpt(std::string_view text, std::size_t maxBytes, ExcerptQuotes quotes) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string_view excerpt = excerptOf(text, maxBytes);
    const bool escapeQuotes = quotes != ExcerptQuotes::Unescaped;
    const bool enclose = quotes == ExcerptQuotes::Enclosed;
    std::string out;
    out.reserve(excerpt.size() + 8);
    if (enclose) out += '"';
    for (const char c : excerpt) {
        if (ascii::isControl(c)) {
            out += "\\x";
            // High half first: a newline, 0x0A, takes digits 0 and 10 and is written \x0a.
            out += kHex[ascii::byteOf(c) >> 4];
            out += kHex[ascii::byteOf(c) & 0x0F];
        } else if (c == '\\' || (c == '"' && escapeQuotes)) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    // Compares sizes before escaping, so only dropped bytes add the dots, which go inside the
    // closing quote.
    if (excerpt.size() < text.size()) out += "...";
    if (enclose) out += '"';
    return out;
}

}  // namespace lumvar::text
