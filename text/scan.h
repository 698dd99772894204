// Internal to the text core: the GBK-aware substring scanner behind findText,
// findTextReverse, replaceText and splitText.
//
// A scan has an origin that counts as a character start. From there a byte of
// 0x80 or above starts a two-byte character, so a position is a character
// start exactly when the run of bytes >= 0x80 just before it, counted back to a
// byte below 0x80 or to a known character start, has even length. Candidates
// come from a filter on the needle's first and last bytes (16 positions at a
// time); only candidates pay for the boundary check, and the last known
// character start moves forward with them, so a whole scan stays linear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumvar::detail {

inline constexpr std::size_t kNoMatch = std::string_view::npos;

// Whether `pos` is a character start, given that `known` <= `pos` is one.
// Moves `known` forward to `pos` (a start) or `pos - 1` (then that is one).
[[nodiscard]] inline bool isCharStart(const unsigned char* text, std::size_t pos,
                                      std::size_t& known) noexcept {
    std::size_t q = pos;
    while (q > known && text[q - 1] >= 0x80) {
        --q;
    }
    const bool start = ((pos - q) & 1U) == 0;
    known = start ? pos : pos - 1;
    return start;
}

class NeedleFinder {
public:
    // `needle` must not be empty and must outlive the finder. With `fold`,
    // 'A'..'Z' and 'a'..'z' compare equal on every byte of the match.
    NeedleFinder(std::string_view needle, bool fold) noexcept;

    // The first match in `text` at a character start at or after `from`, or
    // kNoMatch. `known` <= `from` must be a character start; it is moved
    // forward as the scan learns later ones. A lead byte that is the last
    // byte of `text` ends the scan: no match is tried on it.
    [[nodiscard]] std::size_t next(std::string_view text, std::size_t from,
                                   std::size_t& known) const noexcept;

private:
    // The first kComparedAtOnce bytes of a candidate are compared a machine
    // word at a time: (byte | mask) == lowered, per byte.
    static constexpr std::size_t kComparedAtOnce = 32;

    [[nodiscard]] bool headMatches(const unsigned char* candidate, std::size_t count) const noexcept;
    [[nodiscard]] bool confirm(const unsigned char* text, std::size_t size, std::size_t pos,
                               std::size_t& known) const noexcept;

    std::string_view m_needle;
    bool m_fold;
    // The filter compares (byte | mask) with the value: a mask of 0x20 on a
    // letter under folding admits exactly its two cases.
    unsigned char m_first;
    unsigned char m_firstMask;
    unsigned char m_last;
    unsigned char m_lastMask;
    unsigned char m_lowered[kComparedAtOnce] = {};
    unsigned char m_masks[kComparedAtOnce] = {};
};

}  // namespace lumvar::detail
