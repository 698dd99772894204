#include "core/text/scan.h"

#include <algorithm>
#include <cstring>

#include "core/text/ascii.h"
#include "core/text/simd.h"

namespace lumvar::text::detail {

namespace {

constexpr unsigned char kFoldBit = 0x20;

[[nodiscard]] constexpr unsigned char foldMask(unsigned char byte, bool fold) {
    return fold && ascii::isAlpha(static_cast<char>(byte)) ? kFoldBit : 0;
}

[[nodiscard]] constexpr unsigned char lowerByte(unsigned char byte) {
    return static_cast<unsigned char>(ascii::toLower(static_cast<char>(byte)));
}

// The candidates of a scan, positions 0..lastCandidate, pass the filter:
// (byte | mask) == value at the needle's first and last offsets, the four
// bytes repeated across a vector in `splats` (first, its mask, last, its mask).
struct Window {
    const unsigned char* text;
    std::size_t lastCandidate;
    std::size_t tailOffset;  // needle length - 1
    const unsigned char (*splats)[32];
};

// The block loop tests kWidth candidates at once and leaves `i` at the first
// candidate it did not test. Both loads of a block stay inside the text: the
// second ends at i + width - 1 + tailOffset <= size - 1.
template <typename L, typename Accept>
[[gnu::always_inline]] inline std::size_t scanBlocks(const Window& w, std::size_t& i, const Accept& accept) {
    constexpr std::size_t kWidth = L::kWidth;
    const auto first = L::load(w.splats[0]);
    const auto firstMask = L::load(w.splats[1]);
    const auto last = L::load(w.splats[2]);
    const auto lastMask = L::load(w.splats[3]);
    // Locals, not the referenced `i` and `w`, so the loop keeps them in registers.
    const unsigned char* const text = w.text;
    const std::size_t tailOffset = w.tailOffset;
    if (w.lastCandidate < kWidth - 1) {
        return kNoMatch;
    }
    const std::size_t lastBlock = w.lastCandidate - (kWidth - 1);
    std::size_t at = i;
    for (; at <= lastBlock; at += kWidth) {
        const auto heads = L::load(text + at) | firstMask;
        const auto tails = L::load(text + at + tailOffset) | lastMask;
        auto bits = L::mask(L::eq(heads, first) & L::eq(tails, last));
        while (bits != 0) {
            const std::size_t pos = at + static_cast<std::size_t>(__builtin_ctzll(bits));
            if (accept(pos)) {
                return pos;
            }
            bits &= bits - 1;
        }
    }
    i = at;
    return kNoMatch;
}

constexpr std::size_t kInlineSpan = 64;

#if LUMVAR_HAVE_AVX2
template <typename Accept>
LUMVAR_AVX2 std::size_t scanAvx2(const Window& w, std::size_t& i, const Accept& accept) {
    return scanBlocks<simd::Lanes<32>>(w, i, accept);
}
#endif

}  // namespace

NeedleFinder::NeedleFinder(std::string_view needle, LetterCase letterCase) noexcept
    : m_needle(needle),
      m_fold(letterCase == LetterCase::Ignore),
      m_first(static_cast<unsigned char>(needle.front())),
      m_firstMask(foldMask(m_first, m_fold)),
      m_last(static_cast<unsigned char>(needle.back())),
      m_lastMask(foldMask(m_last, m_fold)) {
    m_first |= m_firstMask;
    m_last |= m_lastMask;
    std::memset(m_splats[0], m_first, sizeof m_splats[0]);
    std::memset(m_splats[1], m_firstMask, sizeof m_splats[1]);
    std::memset(m_splats[2], m_last, sizeof m_splats[2]);
    std::memset(m_splats[3], m_lastMask, sizeof m_splats[3]);
    for (std::size_t k = 0; k < needle.size() && k < kComparedAtOnce; ++k) {
        const auto byte = static_cast<unsigned char>(needle[k]);
        m_masks[k] = foldMask(byte, m_fold);
        m_lowered[k] = byte | m_masks[k];
    }
}

namespace {

template <typename Word>
[[nodiscard]] Word loadWord(const unsigned char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

// Inlined into the block loops, whose vector registers a call would spill.
[[gnu::always_inline]] inline bool NeedleFinder::headMatches(const unsigned char* candidate,
                                                             std::size_t count) const noexcept {
    const auto wordMatches = [&]<typename Word>(Word, std::size_t at) {
        return (loadWord<Word>(candidate + at) | loadWord<Word>(m_masks + at)) ==
               loadWord<Word>(m_lowered + at);
    };
    if (count >= 8) {
        std::size_t at = 0;
        for (; at + 8 <= count; at += 8) {
            if (!wordMatches(std::uint64_t{}, at)) {
                return false;
            }
        }
        // The last word may overlap the one before it.
        return at == count || wordMatches(std::uint64_t{}, count - 8);
    }
    if (count >= 4) {
        return wordMatches(std::uint32_t{}, 0) && wordMatches(std::uint32_t{}, count - 4);
    }
    for (std::size_t at = 0; at < count; ++at) {
        if ((candidate[at] | m_masks[at]) != m_lowered[at]) {
            return false;
        }
    }
    return true;
}

[[gnu::always_inline]] inline bool NeedleFinder::confirm(const unsigned char* text, std::size_t size,
                                                         std::size_t pos, std::size_t& known) const noexcept {
    const std::size_t length = m_needle.size();
    const std::size_t head = length < kComparedAtOnce ? length : kComparedAtOnce;
    if (!headMatches(text + pos, head)) {
        return false;
    }
    if (length > head) {
        const auto* needle = reinterpret_cast<const unsigned char*>(m_needle.data());
        if (m_fold) {
            for (std::size_t k = head; k < length; ++k) {
                if (lowerByte(text[pos + k]) != lowerByte(needle[k])) {
                    return false;
                }
            }
        } else if (std::memcmp(text + pos + head, needle + head, length - head) != 0) {
            return false;
        }
    }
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
    if (length > size || from > size - length) {
        return kNoMatch;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(haystack.data());
    const Window window{text, size - length, length - 1, m_splats};
    const auto accept = [&](std::size_t pos) { return confirm(text, size, pos, known); };
    std::size_t i = from;

    // Most searches end close to where they start (a field's end marker, the
    // next anchor), so the first blocks are tested here, before the wide
    // loop's call and set-up are paid for.
    {
        Window head = window;
        head.lastCandidate = std::min(window.lastCandidate, i + kInlineSpan - 1);
        if (const std::size_t hit = scanBlocks<simd::Lanes<16>>(head, i, accept); hit != kNoMatch) {
            return hit;
        }
    }
#if LUMVAR_HAVE_AVX2
    if (simd::haveAvx2()) {
        if (const std::size_t hit = scanAvx2(window, i, accept); hit != kNoMatch) {
            return hit;
        }
    }
#endif
    if (const std::size_t hit = scanBlocks<simd::Lanes<16>>(window, i, accept); hit != kNoMatch) {
        return hit;
    }
    // The last candidates, fewer than a vector holds, one lane at a time.
    return scanBlocks<simd::Byte>(window, i, accept);
}

}  // namespace lumvar::text::detail
