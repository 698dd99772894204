// Internal to the prepared sites (site_scraper.h): a site definition's search
// page markers compiled at load time into what the region walk of
// result_scan.h needs in place of the markup table's compile-time index and
// hand-tuned filters.
//
//   index   the markers' rules (MarkerRule) in a 32-slot table keyed by a
//           multiplicative hash of their first three bytes, the multiplier
//           searched for at load time so that no two prefixes share a slot.
//   filter  per lane: the byte and the next one are one of the markers'
//           first two bytes (each distinct pair one compare of each), and
//           the byte after that one of their third bytes (when there are few
//           enough of them to compare with).
//
// Not every definition can be walked this way; compileMarkers says why not,
// and the site then runs on the reference rules (site_markup.h's, with its
// markers). Immutable once built; its rules point into the texts of the
// definition it was built from, which must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/site/result_markers.h"
#include "core/site/result_scan.h"
#include "core/site/site_definition.h"
#include "core/text/ascii.h"
#include "core/text/gbk_parity.h"
#include "core/text/simd.h"

#define LUMVAR_AVX2_INLINE __attribute__((always_inline, target("avx2")))

namespace lumvar::site::detail {

class CompiledMarkers {
public:
    static constexpr std::size_t kMaxPairs = 8;
    static constexpr std::size_t kMaxThirds = 8;
    static constexpr std::size_t kMaxFirstBytes = 4;

    // Compiles `rules`' field markers and entry end; the empty text when they
    // fit the walk, otherwise why not (in English, naming the marker).
    [[nodiscard]] std::string compile(const site::SearchPageRules& rules);

    // The rule of the marker at `p`, or nullptr; 16 bytes are readable at `p`.
    [[gnu::always_inline]] const MarkerRule* at(const unsigned char* p) const {
        std::uint64_t word[2];
        std::memcpy(word, p, sizeof word);
        const auto key = static_cast<std::uint32_t>(word[0] & 0xFFFFFFU);
        const MarkerRule* slot = m_index.slot[slotOf(key, m_index.multiplier)];
        const auto matches = [&](const MarkerRule& rule) {
            return (((word[0] ^ rule.word[0]) & rule.mask[0]) | ((word[1] ^ rule.word[1]) & rule.mask[1])) ==
                   0;
        };
        if (matches(slot[0])) return &slot[0];
        return matches(slot[1]) ? &slot[1] : nullptr;
    }

    // The candidates of the 64 bytes at `p` (reads up to p + 66).
    template <typename L>
    [[gnu::always_inline]] std::uint64_t bits(const unsigned char* p) const {
        return text::simd::blockMask<L>(p, [this](const unsigned char* q) LUMVAR_INLINE_LANES {
            const auto here = L::load(q);
            const auto next = L::load(q + 1);
            auto pairs = L::eq(here, L::load(m_pairFirst[0])) & L::eq(next, L::load(m_pairSecond[0]));
            for (std::size_t i = 1; i < m_pairCount; ++i) {
                pairs |= L::eq(here, L::load(m_pairFirst[i])) & L::eq(next, L::load(m_pairSecond[i]));
            }
            if (m_thirdCount == 0) return pairs;
            const auto after = L::load(q + 2);
            auto third = L::eq(after, L::load(m_third[0]));
            for (std::size_t i = 1; i < m_thirdCount; ++i) third |= L::eq(after, L::load(m_third[i]));
            return pairs & third;
        });
    }

    // ---- The measuring pass (result_scan.h's measureRegion, for these markers) ----

    // Whether measure() serves: the region end's first two bytes are ASCII.
    [[nodiscard]] bool measures() const { return m_measures; }

    // Where the region that begins `text` ends (its first region end at a
    // character start, letters in either case) and, with `kCountEntries`, the
    // entry ends at character starts before it. Without, for a walk that
    // builds no list, the filter passes region ends and NUL bytes alone, and
    // a NUL ends the search (the page's text ends there), as the table's
    // regionEndBeforeNul does.
    template <typename L, bool kCountEntries = true>
    [[gnu::always_inline]] RegionExtent measureBlocks(const unsigned char* text, std::size_t size) const {
        RegionExtent extent;
        std::size_t known = 0;
        const auto matchesAt = [&](std::size_t pos, std::string_view marker, bool fold) {
            if (size - pos < marker.size()) return false;
            for (std::size_t k = 0; k < marker.size(); ++k) {
                const auto byte = static_cast<char>(text[pos + k]);
                if (fold ? text::ascii::toLower(byte) != text::ascii::toLower(marker[k]) : byte != marker[k])
                    return false;
            }
            return true;
        };
        const auto filter = [this](const unsigned char* p) LUMVAR_INLINE_LANES {
            return text::simd::blockMask<L>(p, [this](const unsigned char* q) LUMVAR_INLINE_LANES {
                const auto here = L::load(q);
                const auto next = L::load(q + 1);
                const auto end = L::eq(here | L::load(m_endMasks[0]), L::load(m_endBytes[0])) &
                                 L::eq(next | L::load(m_endMasks[1]), L::load(m_endBytes[1]));
                if constexpr (!kCountEntries) return end | L::eq(here, L::splat(0));
                const auto entry = L::eq(here, L::load(m_entryBytes[0])) &
                                   L::eq(next, L::load(m_entryBytes[1])) &
                                   L::eq(L::load(q + 2), L::load(m_entryBytes[2]));
                return entry | end;
            });
        };
        forEachBlock<kBlock + 3>(
            text, size,
            [&](const unsigned char* block, std::size_t offset, std::uint64_t inText) LUMVAR_INLINE_LANES {
                for (std::uint64_t candidates = filter(block) & inText; candidates != 0;
                     candidates &= candidates - 1) {
                    const std::size_t pos = offset + static_cast<std::size_t>(__builtin_ctzll(candidates));
                    if (!kCountEntries && text[pos] == 0) return true;
                    if (matchesAt(pos, m_regionEnd, true)) {
                        if (text::detail::isCharStart(text, pos, known)) {
                            extent.end = pos;
                            return true;
                        }
                    } else if (kCountEntries && matchesAt(pos, m_entryEnd, false) &&
                               text::detail::isCharStart(text, pos, known)) {
                        ++extent.entryEnds;
                    }
                }
                return false;
            });
        return extent;
    }

#if LUMVAR_HAVE_AVX2
    // bits<Lanes<32>> by nibble tables: each of the three bytes is classed
    // by two table lookups (vpshufb) instead of a compare per marker byte.
    // A byte's class has bit i set when it may be pair i's first (second)
    // byte, or third byte number i (modulo 8) of the markers.
    LUMVAR_AVX2 std::uint64_t bitsAvx2(const unsigned char* p) const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i low = _mm256_set1_epi8(0x0F);
        const auto classOf = [&](int at, const unsigned char* q) LUMVAR_AVX2_INLINE {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
            const __m256i lo = _mm256_and_si256(bytes, low);
            const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), low);
            return _mm256_and_si256(
                _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(m_nibbles[at][0])),
                                    lo),
                _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(m_nibbles[at][1])),
                                    hi));
        };
        std::uint64_t bits = 0;
        for (std::size_t at = 0; at < 64; at += 32) {
            const __m256i pairs = _mm256_and_si256(classOf(0, p + at), classOf(1, p + at + 1));
            const __m256i none = _mm256_or_si256(_mm256_cmpeq_epi8(pairs, zero),
                                                 _mm256_cmpeq_epi8(classOf(2, p + at + 2), zero));
            bits |= std::uint64_t{~static_cast<std::uint32_t>(_mm256_movemask_epi8(none))} << at;
        }
        return bits;
    }
#endif

private:
    MarkerIndex m_index;
    std::size_t m_pairCount = 0;
    std::size_t m_thirdCount = 0;  // 0: the third byte is not tested
    // Each filter byte repeated for the widest lanes.
    alignas(32) unsigned char m_pairFirst[kMaxPairs][32] = {};
    alignas(32) unsigned char m_pairSecond[kMaxPairs][32] = {};
    alignas(32) unsigned char m_third[kMaxThirds][32] = {};
    // The nibble tables of bitsAvx2: for the first, second and third byte,
    // by the low and the high nibble, 16 entries twice (one per 128-bit lane).
    alignas(32) unsigned char m_nibbles[3][2][32] = {};
    // The measuring pass's filter: the entry end's first three bytes, and the
    // region end's, lower-cased, with 0x20 in the mask of a letter.
    bool m_measures = false;
    std::string_view m_regionEnd;
    std::string_view m_entryEnd;
    alignas(32) unsigned char m_entryBytes[3][32] = {};
    alignas(32) unsigned char m_endBytes[2][32] = {};
    alignas(32) unsigned char m_endMasks[2][32] = {};
};

// The walk's view of a compiled set: a pointer, copied into each walk.
struct CompiledMarkersRef {
    const CompiledMarkers* markers;
    [[gnu::always_inline]] const MarkerRule* at(const unsigned char* p) const { return markers->at(p); }
};

// Inlined into the function of each lane width, so that its vectors are
// that function's (simd.h).
template <typename L, typename Walk>
[[gnu::always_inline]] inline void walkCompiledBlocks(Walk& walk, const CompiledMarkers& markers) {
    walkBlocksWith<L>(walk, [&markers](const unsigned char* block)
                                LUMVAR_INLINE_LANES { return markers.template bits<L>(block); });
}
template <typename L, typename Walk>
void walkCompiledWith(Walk& walk, const CompiledMarkers& markers) {
    walkCompiledBlocks<L>(walk, markers);
}
#if LUMVAR_HAVE_AVX2
template <typename Walk>
LUMVAR_AVX2 void walkCompiledAvx2(Walk& walk, const CompiledMarkers& markers) {
    walkBlocksWith<text::simd::Lanes<32>>(
        walk, [&markers](const unsigned char* block) LUMVAR_INLINE_LANES { return markers.bitsAvx2(block); });
}
#endif

template <typename L, bool kCountEntries = true>
RegionExtent measureCompiledWith(const CompiledMarkers& markers, const unsigned char* text,
                                 std::size_t size) {
    return markers.measureBlocks<L, kCountEntries>(text, size);
}
#if LUMVAR_HAVE_AVX2
template <bool kCountEntries = true>
LUMVAR_AVX2 inline RegionExtent measureCompiledAvx2(const CompiledMarkers& markers, const unsigned char* text,
                                                    std::size_t size) {
    return markers.measureBlocks<text::simd::Lanes<32>, kCountEntries>(text, size);
}
#endif

// measureRegion with compiled markers (markers.measures() must hold); without
// `kCountEntries` only its end before any NUL byte is looked for (entryEnds
// stays 0).
template <bool kCountEntries = true>
[[nodiscard]] inline RegionExtent measureRegionCompiled(const CompiledMarkers& markers,
                                                        std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
#if LUMVAR_HAVE_AVX2
    if (text::simd::haveAvx2()) return measureCompiledAvx2<kCountEntries>(markers, bytes, text.size());
#endif
    return measureCompiledWith<text::simd::BaseLanes, kCountEntries>(markers, bytes, text.size());
}

// scanRegion with compiled markers.
template <typename Take>
void scanRegionCompiled(std::string_view region, bool splitEntries, const CompiledMarkers& markers,
                        Take&& take) {
    RegionWalk<std::remove_reference_t<Take>, CompiledMarkersRef> walk(region, splitEntries, take,
                                                                       CompiledMarkersRef{&markers});
#if LUMVAR_HAVE_AVX2
    if (text::simd::haveAvx2()) {
        walkCompiledAvx2(walk, markers);
        return;
    }
#endif
    walkCompiledWith<text::simd::BaseLanes>(walk, markers);
}

}  // namespace lumvar::site::detail
