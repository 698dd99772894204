#include "core/net/wire_text.h"

#include "core/text/ascii.h"
#include "core/text/text_ops.h"

namespace lumvar::net {

std::string escapeUnsafeBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char byte = ascii::byteOf(c);
        if (byte <= 0x20 || byte == 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace lumvar::net

namespace lumvar::net {

std::string quoteExcerpt(std::string_view text, std::size_t maxBytes, std::string_view alsoEscaped) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string_view excerpt = excerptOf(text, maxBytes);
    std::string out;
    out.reserve(excerpt.size() + 8);
    for (const char c : excerpt) {
        if (ascii::isControl(c)) {
            out += "\\x";
            out += kHex[ascii::byteOf(c) >> 4];
            out += kHex[ascii::byteOf(c) & 0x0F];
        } else if (c == '\\' || alsoEscaped.find(c) != std::string_view::npos) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    if (excerpt.size() < text.size()) out += "...";
    return out;
}

}  // namespace lumvar::net
