/*
 * Searches GBK text in two stages: next picks positions where the needle's first and last bytes
 * both fit, and confirm checks the bytes between and the character boundary. Candidates are tried
 * in ascending order, which yields the leftmost match and keeps the shared `known` position at or
 * before each candidate, as isCharStart requires.
 */
#include "text/scan.h"

#include <cstring>

#include "text/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumvar::detail {

namespace {

constexpr unsigned char kFoldBit = 0x20;

// Only letters get the bit: OR-ing 0x20 into '[' (0x5B) would give '{' (0x7B) and make two
// different characters match.
[[nodiscard]] constexpr unsigned char foldMask(unsigned char byte, bool fold) {
    return fold && ascii::isAlpha(static_cast<char>(byte)) ? kFoldBit : 0;
}

[[nodiscard]] constexpr unsigned char lowerByte(unsigned char byte) {
    return static_cast<unsigned char>(ascii::toLower(static_cast<char>(byte)));
}

}  // namespace

NeedleFinder::NeedleFinder(std::string_view needle, bool fold) noexcept
    : m_needle(needle),
      m_fold(fold),
      m_first(static_cast<unsigned char>(needle.front())),
      m_firstMask(foldMask(m_first, fold)),
      m_last(static_cast<unsigned char>(needle.back())),
      m_lastMask(foldMask(m_last, fold)) {
    // The masks were computed from the raw bytes; now the values are lowered to suit the filter,
    // so under folding 'K' (0x4B) is stored as 0x6B.
    m_first |= m_firstMask;
    m_last |= m_lastMask;
}

// Needs pos + length <= size. The bytes are compared before the boundary, so `known` moves only
// for candidates whose text matches.
bool NeedleFinder::confirm(const unsigned char* text, std::size_t size, std::size_t pos,
                           std::size_t& known) const noexcept {
    const std::size_t length = m_needle.size();
    // The filter has checked both ends exactly; compare what lies between.
    if (length > 2) {
        const auto* needle = reinterpret_cast<const unsigned char*>(m_needle.data());
        if (m_fold) {
            for (std::size_t k = 1; k + 1 < length; ++k) {
                if (lowerByte(text[pos + k]) != lowerByte(needle[k])) {
                    return false;
                }
            }
        } else if (std::memcmp(text + pos + 1, needle + 1, length - 2) != 0) {
            return false;
        }
    }
    // A trail byte can look like ASCII: in B0 41 the 'A' at 1 follows a run of one high byte, an
    // odd length, so it is rejected.
    if (!isCharStart(text, pos, known)) {
        return false;
    }
    // A lead byte at the very end is half a character: the scan ends there.
    return !(pos + 1 == size && text[pos] >= 0x80);
}

std::size_t NeedleFinder::next(std::string_view haystack, std::size_t from,
                               std::size_t& known) const noexcept {
    const std::size_t size = haystack.size();
    const std::size_t length = m_needle.size();
    // The length is tested first because size - length would wrap around for a needle longer than
    // the text.
    if (length > size || from > size - length) {
        return kNoMatch;
    }
    const std::size_t lastCandidate = size - length;
    const auto* text = reinterpret_cast<const unsigned char*>(haystack.data());
    std::size_t i = from;

#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(m_first));
    const __m128i last = _mm_set1_epi8(static_cast<char>(m_last));
    const __m128i firstMask = _mm_set1_epi8(static_cast<char>(m_firstMask));
    const __m128i lastMask = _mm_set1_epi8(static_cast<char>(m_lastMask));
    // Both loads of a block stay inside the text: the second ends at
    // i + 15 + length - 1 <= lastCandidate + length - 1 = size - 1.
    for (; lastCandidate >= 15 && i <= lastCandidate - 15; i += 16) {
        const __m128i heads = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), firstMask);
        const __m128i tails = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + length - 1)), lastMask);
        // Bit n is set when both ends fit at position i + n.
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        while (bits != 0) {
            const std::size_t pos = i + static_cast<std::size_t>(__builtin_ctz(bits));
            if (confirm(text, size, pos, known)) {
                return pos;
            }
            // Clears the lowest set bit, moving on to the next candidate to the right.
            bits &= bits - 1;
        }
    }
#else
    // memchr looks for a single value, so it serves only when the first byte has no second case to
    // accept.
    if (m_firstMask == 0) {
        while (i <= lastCandidate) {
            const void* hit = std::memchr(text + i, m_first, lastCandidate - i + 1);
            if (hit == nullptr) {
                return kNoMatch;
            }
            i = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text);
            if ((text[i + length - 1] | m_lastMask) == m_last && confirm(text, size, i, known)) {
                return i;
            }
            ++i;
        }
        return kNoMatch;
    }
#endif

    // Handles the at most 15 positions left after the blocks, or the whole range when neither
    // faster path ran.
    for (; i <= lastCandidate; ++i) {
        if ((text[i] | m_firstMask) == m_first &&
            (text[i + length - 1] | m_lastMask) == m_last && confirm(text, size, i, known)) {
            return i;
        }
    }
    return kNoMatch;
}

}  // namespace lumvar::detail
