// Internal to the text core: the GBK-aware substring scanner behind findText,
// findTextReverse, replaceText and splitText.
//
// A scan has an origin that counts as a character start. From there a byte of
// 0x80 or above starts a two-byte character, so a position is a character
// start exactly when the run of bytes >= 0x80 just before it, counted back to a
// byte below 0x80 or to a known character start, has even length. Candidates
// come from a filter on the needle's first and last bytes (16 or 32 positions
// at a time); only candidates pay for the boundary check, and the last known
// character start moves forward with them, so a whole scan stays linear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumvar::detail {

inline constexpr std::size_t kNoMatch = std::string_view::npos;

// Whether `pos` is a character start, given that `known` <= `pos` is one.
// Moves `known` forward to `pos` (a start) or `pos - 1` (then that is one).
[[nodiscard]] inline bool isCharStart(const unsigned char* text, std::size_t pos,
                                      std::size_t& known) noexcept {
    if (pos == known || text[pos - 1] < 0x80) {
        known = pos;
        return true;
    }
    std::size_t q = pos;
#if defined(__SSE2__)
    // Long runs of Chinese text are measured 16 bytes at a time: the mask has
    // a bit for every byte of 0x80 or above.
    while (q - known >= 16) {
        const auto high = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + q - 16))));
        if (high != 0xFFFFU) {
            // Stop just after the last byte below 0x80.
            q = q - 16 + static_cast<std::size_t>(32 - __builtin_clz(~high & 0xFFFFU));
            break;
        }
        q -= 16;
    }
#endif
    while (q > known && text[q - 1] >= 0x80) {
        --q;
    }
    const bool start = ((pos - q) & 1U) == 0;
    known = start ? pos : pos - 1;
    return start;
}

// Calls `visit(pos)` for every character start of `text` (counted from its
// beginning) whose byte is `a` or `b`, in order, until `visit` returns false.
// `a` and `b` must be below 0x80. Lets a rule look for several markers that
// begin with the same few bytes in one pass.
template <typename Visit>
void forEachCharStartOf(std::string_view text, char a, char b, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t known = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second))));
        while (bits != 0) {
            const std::size_t pos = i + static_cast<std::size_t>(__builtin_ctz(bits));
            if (isCharStart(bytes, pos, known) && !visit(pos)) {
                return;
            }
            bits &= bits - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        if ((text[i] == a || text[i] == b) && isCharStart(bytes, i, known) && !visit(i)) {
            return;
        }
    }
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
    // The four filter bytes, each repeated 16 times, for the block loops (a
    // byte broadcast costs several instructions in plain SSE2).
    alignas(16) unsigned char m_splats[4][16] = {};
};

}  // namespace lumvar::detail
