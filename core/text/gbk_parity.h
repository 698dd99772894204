// Where GBK characters start, for the scanners of the text core and of the
// scraping rules: the one place that knows the code page's boundary rule.
//
// A text has an origin that counts as a character start. From there a byte of
// 0x80 or above starts a two-byte character, so a byte is the second half of
// a character exactly when the run of bytes >= 0x80 just before it, counted
// back to a byte below 0x80 or to the origin, has odd length (the carry rule
// for characters escaped by runs of backslashes). Both readings of that rule
// work on masks of the high bytes made with the same lanes (text/simd.h):
// forward, block after block with a carry (secondHalves), for a walk that
// needs every position; backward from one candidate a vector at a time
// (isCharStart), for a search whose candidates are few.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text/simd.h"

namespace lumvar::text::detail {

// One bit per byte of the 64 at `p`: set for a byte of 0x80 or above.
template <typename L>
[[gnu::always_inline]] inline std::uint64_t highBits(const unsigned char* p) {
    return simd::blockMask<L>(p, [](const unsigned char* q) LUMVAR_INLINE_LANES { return L::load(q); });
}

// The second halves of two-byte characters in a block, given its high bytes
// and whether its first byte is a second half (`carry`, 0 or 1; updated for
// the next block). A run of high bytes pairs up from its start; subtracting
// the run starts from the odd bit positions marks which runs start at an
// even or an odd position in one carry-propagating step.
[[nodiscard]] inline std::uint64_t secondHalves(std::uint64_t high, std::uint64_t& carry) {
    constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAULL;
    const std::uint64_t leads = high & ~carry;
    const std::uint64_t codes = (((leads << 1) | kOddBits) - leads) ^ kOddBits;
    const std::uint64_t halves = codes ^ (high | carry);
    carry = (codes & high) >> 63;
    return halves;
}

// Whether `pos` is a character start, given that `known` <= `pos` is one.
// Moves `known` forward to `pos` (a start) or `pos - 1` (then that is one).
// Runs of Chinese text are measured a vector of lanes at a time.
[[nodiscard]] inline bool isCharStart(const unsigned char* text, std::size_t pos,
                                      std::size_t& known) noexcept {
    if (pos == known || text[pos - 1] < 0x80) {
        known = pos;
        return true;
    }
    using L = simd::BaseLanes;
    constexpr std::size_t kWidth = L::kWidth;
    constexpr std::uint64_t kAll = kWidth >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kWidth) - 1;
    std::size_t q = pos;
    while (q - known >= kWidth) {
        const std::uint64_t high = L::mask(L::load(text + q - kWidth));
        if (high != kAll) {
            // Stop just after the last byte below 0x80.
            q = q - kWidth + static_cast<std::size_t>(64 - __builtin_clzll(~high & kAll));
            break;
        }
        q -= kWidth;
    }
    while (q > known && text[q - 1] >= 0x80) {
        --q;
    }
    const bool start = ((pos - q) & 1U) == 0;
    known = start ? pos : pos - 1;
    return start;
}

}  // namespace lumvar::text::detail
