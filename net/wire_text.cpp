#include "net/wire_text.h"

#include "text/ascii.h"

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
    std::size_t cut = 0;
    while (cut < text.size()) {
        const std::size_t width = ascii::isLeadByte(text[cut]) && cut + 1 < text.size() ? 2 : 1;
        if (cut + width > maxBytes) break;
        cut += width;
    }
    std::string out;
    out.reserve(cut + 8);
    for (const char c : text.substr(0, cut)) {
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
    if (cut < text.size()) out += "...";
    return out;
}

}  // namespace lumvar::net
