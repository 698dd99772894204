/*
 * Turns a wrapper link into the address it carries, using a small table of schemes. realAddressOf
 * asks isWrapperLink first, so a nullopt from unwrap can only mean a failed decode. unwrap then
 * strips one layer, checks what it held and calls itself on the result until no scheme matches. No
 * state is kept between calls, and a failure at any depth discards the layers already decoded.
 */
#include "core/handoff/real_address.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/text/ascii.h"

namespace lumvar::handoff {
namespace {

struct Wrapper {
    std::string_view scheme;  // lower case, with "://"
    std::string_view head;    // marks around the address inside the Base64
    std::string_view tail;
    bool dropsAmpersandTail;  // flashget links may carry "&..." after the Base64
};

constexpr std::array<Wrapper, 3> kWrappers = {{
    {"thunder://", "AA", "ZZ", false},
    {"flashget://", "[FLASHGET]", "[FLASHGET]", true},
    {"qqdl://", "", "", false},
}};

const Wrapper* wrapperOf(std::string_view trimmed) {
    for (const Wrapper& wrapper : kWrappers) {
        if (text::ascii::startsWithFolded(trimmed, wrapper.scheme)) return &wrapper;
    }
    return nullptr;
}

// The 6-bit value of a Base64 digit of either alphabet; -1 for anything else.
int base64Digit(char c) {
    if (text::ascii::isUpper(c)) return c - 'A';
    if (text::ascii::isLower(c)) return c - 'a' + 26;
    if (text::ascii::isDigit(c)) return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    std::size_t padding = 0;
    while (!text.empty() && text.back() == '=') {
        text.remove_suffix(1);
        ++padding;
    }
    // One digit alone holds no whole byte; padding, when present, completes a quad.
    if (padding > 2 || text.size() % 4 == 1) return std::nullopt;
    if (padding != 0 && (text.size() + padding) % 4 != 0) return std::nullopt;

    std::string bytes;
    // Enough for leftover digits too: 7 digits reserve 1 * 3 + 2 = 5 bytes, just what their 42
    // bits yield.
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned bits = 0;
    int pending = 0;
    for (const char c : text) {
        const int digit = base64Digit(c);
        if (digit < 0) return std::nullopt;
        // Older bits run off the top of the unsigned value harmlessly, since at most 12 bits are
        // still pending after a shift.
        bits = (bits << 6) | static_cast<unsigned>(digit);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            bytes.push_back(static_cast<char>((bits >> pending) & 0xFFu));
        }
    }
    return bytes;
}

bool isUsableAddress(std::string_view address) {
    return !address.empty() && address.size() <= kMaxRealAddressBytes &&
           std::none_of(address.begin(), address.end(), text::ascii::isControl);
}

// The fully unwrapped address of a wrapper link, or nullopt.
std::optional<std::string> unwrap(std::string_view link, int depth) {
    const std::string_view trimmed = text::ascii::trimWhite(link);
    const Wrapper* wrapper = wrapperOf(trimmed);
    // Ends the recursion. The untrimmed text is returned, so spaces around an inner address
    // survive.
    if (wrapper == nullptr) return std::string(link);
    // Depths 0 to 3 each strip a wrapper; a fifth one is refused, while a plain address at depth 4
    // has already returned above.
    if (depth >= kMaxWrapperDepth) return std::nullopt;

    std::string_view payload = trimmed.substr(wrapper->scheme.size());
    if (wrapper->dropsAmpersandTail) payload = payload.substr(0, payload.find('&'));
    // Checked before decoding so an oversized link costs no allocation.
    const std::size_t marks = wrapper->head.size() + wrapper->tail.size();
    // The added 4 covers the division's remainder: for thunder, 16388 / 3 * 4 + 4 = 21852 digits,
    // exactly what 16388 bytes need with padding.
    if (payload.size() > (kMaxRealAddressBytes + marks) / 3 * 4 + 4) return std::nullopt;

    std::optional<std::string> decoded = decodeBase64(payload);
    // The size test keeps head and tail from matching the same bytes: a lone "[FLASHGET]" both
    // starts and ends correctly, but its 10 bytes are under the 20 required, and the subtraction
    // below would wrap.
    if (!decoded || decoded->size() < marks || !decoded->starts_with(wrapper->head) ||
        !decoded->ends_with(wrapper->tail)) {
        return std::nullopt;
    }
    const std::string_view address =
        std::string_view(*decoded).substr(wrapper->head.size(), decoded->size() - marks);
    if (!isUsableAddress(address)) return std::nullopt;
    return unwrap(address, depth + 1);
}

}  // namespace

bool isWrapperLink(std::string_view link) { return wrapperOf(text::ascii::trimWhite(link)) != nullptr; }

RealAddress realAddressOf(std::string_view link) {
    if (!isWrapperLink(link)) return {std::string(link), RealAddress::Kind::Plain};
    std::optional<std::string> address = unwrap(link, 0);
    if (!address) return {std::string(link), RealAddress::Kind::Undecodable};
    return {std::move(*address), RealAddress::Kind::Decoded};
}

}  // namespace lumvar::handoff
