// Reference model of the wrapper links' real addresses (links/real_address.h),
// written out one byte at a time from the formats, sharing no code with the
// decoder: the Base64 is read into a list of 6-bit values first, and the bytes
// are rebuilt from groups of four.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::fuzz {

// Depth starts at 0, so four nested layers decode, and a wrapper still found at depth 4 is
// refused.
inline constexpr int kModelMaxDepth = 4;
inline constexpr std::size_t kModelMaxAddress = 16 * 1024;

inline bool modelIsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result is a view into the caller's bytes, which must outlive it. Text of white space alone
// gives an empty view.
inline std::string_view modelTrimWhite(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && modelIsWhite(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && modelIsWhite(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The scheme ("thunder", "flashget", "qqdl") the trimmed link begins with
// (followed by "://", any case); "" for none.
inline std::string modelWrapperScheme(std::string_view trimmed) {
    for (const char* name : {"thunder", "flashget", "qqdl"}) {
        const std::string prefix = std::string(name) + "://";
        // This length test keeps trimmed[i] in range below.
        if (trimmed.size() < prefix.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = trimmed[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) same = false;
        }
        if (same) return name;
    }
    return "";
}

// Both alphabets are accepted, even mixed in one text: '+' and '-' are both 62, '/' and '_' both
// 63.
inline int modelDigit(char c) {
    const std::string_view standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string_view urlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (int i = 0; i < 64; ++i) {
        if (standard[i] == c || urlSafe[i] == c) return i;
    }
    return -1;
}

inline std::optional<std::string> modelBase64(std::string_view text) {
    std::vector<int> digits;
    std::size_t pads = 0;
    for (const char c : text) {
        if (c == '=') {
            ++pads;
            continue;
        }
        if (pads > 0) return std::nullopt;  // a digit after padding
        const int digit = modelDigit(c);
        if (digit < 0) return std::nullopt;
        digits.push_back(digit);
    }
    if (pads > 2) return std::nullopt;
    // One leftover digit holds 6 bits, too few for a byte.
    if (digits.size() % 4 == 1) return std::nullopt;
    // Padding may be left out, but when present it must complete the group: "QQ" and "QQ=="
    // decode, "QQ=" does not.
    if (pads > 0 && (digits.size() + pads) % 4 != 0) return std::nullopt;
    while (digits.size() % 4 != 0) digits.push_back(0);  // the missing padding

    std::string bytes;
    // For "QUE=" the digits 16, 20, 4 and the filler 0 give 0x414100, so the bytes are 'A', 'A'
    // and a zero that is cut off below.
    for (std::size_t i = 0; i < digits.size(); i += 4) {
        const long group = (long{digits[i]} << 18) | (long{digits[i + 1]} << 12) |
                           (long{digits[i + 2]} << 6) | long{digits[i + 3]};
        bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
        bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(group & 0xFF));
    }
    // A group of n digits carries n - 1 bytes.
    const std::size_t lastDigits = text.size() - pads == 0 ? 0 : (text.size() - pads) % 4;
    if (lastDigits == 2) bytes.resize(bytes.size() - 2);
    if (lastDigits == 3) bytes.resize(bytes.size() - 1);
    return bytes;
}

// nullopt: does not decode.
inline std::optional<std::string> modelUnwrap(std::string_view link, int depth) {
    const std::string_view trimmed = modelTrimWhite(link);
    const std::string scheme = modelWrapperScheme(trimmed);
    // A plain link comes back untrimmed. Testing this before the depth lets a plain address inside
    // the fourth layer through.
    if (scheme.empty()) return std::string(link);
    if (depth >= kModelMaxDepth) return std::nullopt;

    std::string payload(trimmed.substr(scheme.size() + 3));
    if (scheme == "flashget") {
        // What follows the first '&' is not part of the Base64.
        const std::size_t amp = payload.find('&');
        if (amp != std::string::npos) payload.resize(amp);
    }
    const std::optional<std::string> decoded = modelBase64(payload);
    if (!decoded) return std::nullopt;
    std::string head;
    std::string tail;
    // For "qqdl" both stay empty, so the whole decoded text is the address.
    if (scheme == "thunder") head = "AA", tail = "ZZ";
    if (scheme == "flashget") head = tail = "[FLASHGET]";
    // Stops head and tail from sharing bytes, and the subtractions below from wrapping: a lone
    // "[FLASHGET]" has 10 bytes, not the 20 needed.
    if (decoded->size() < head.size() + tail.size()) return std::nullopt;
    if (decoded->substr(0, head.size()) != head) return std::nullopt;
    if (decoded->substr(decoded->size() - tail.size()) != tail) return std::nullopt;
    const std::string address = decoded->substr(head.size(), decoded->size() - head.size() - tail.size());
    if (address.empty() || address.size() > kModelMaxAddress) return std::nullopt;
    for (const char c : address) {
        // Unsigned, so that bytes from 0x80 up pass instead of comparing as negative.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    }
    // The address may be a wrapper itself; a failure in an inner layer fails the whole link.
    return modelUnwrap(address, depth + 1);
}

// 0 plain, 1 decoded, 2 undecodable; `address` as realAddressOf gives it.
inline int modelRealAddress(std::string_view link, std::string& address) {
    // Checked separately because modelUnwrap also returns a value for a plain link, which would
    // then look decoded.
    if (modelWrapperScheme(modelTrimWhite(link)).empty()) {
        address = std::string(link);
        return 0;
    }
    const std::optional<std::string> unwrapped = modelUnwrap(link, 0);
    address = unwrapped ? *unwrapped : std::string(link);
    return unwrapped ? 1 : 2;
}

}  // namespace lumvar::fuzz
