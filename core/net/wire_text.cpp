/*
 * Percent-encodes the bytes that could break up a request line or header line, and leaves the rest
 * alone.
 */
#include "core/net/wire_text.h"

#include "core/text/ascii.h"

namespace lumvar::net {

std::string escapeUnsafeBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // As a signed char, a byte such as 0xB0 would be negative and pass the <= 0x20 test.
        const unsigned char byte = text::ascii::byteOf(c);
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
