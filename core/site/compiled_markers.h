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
#include "core/text/simd.h"

namespace lumvar::detail::results {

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
        const MarkerRule* slot = m_slot[slotOf(key, m_multiplier)];
        const auto matches = [&](const MarkerRule& rule) {
            return (((word[0] ^ rule.word[0]) & rule.mask[0]) |
                    ((word[1] ^ rule.word[1]) & rule.mask[1])) == 0;
        };
        if (matches(slot[0])) return &slot[0];
        return matches(slot[1]) ? &slot[1] : nullptr;
    }

    // The candidates of the 64 bytes at `p` (reads up to p + 66).
    template <typename L>
    [[gnu::always_inline]] std::uint64_t bits(const unsigned char* p) const {
        return simd::blockMask<L>(p, [this](const unsigned char* q) LUMVAR_INLINE_LANES {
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

private:
    static constexpr int kSlotBits = 5;
    [[nodiscard]] static std::uint32_t slotOf(std::uint32_t key, std::uint32_t multiplier) {
        return (key * multiplier) >> (32 - kSlotBits);
    }

    std::uint32_t m_multiplier = 0;
    MarkerRule m_slot[1 << kSlotBits][2] = {};
    std::size_t m_pairCount = 0;
    std::size_t m_thirdCount = 0;  // 0: the third byte is not tested
    // Each filter byte repeated for the widest lanes.
    alignas(32) unsigned char m_pairFirst[kMaxPairs][32] = {};
    alignas(32) unsigned char m_pairSecond[kMaxPairs][32] = {};
    alignas(32) unsigned char m_third[kMaxThirds][32] = {};
};

// The walk's view of a compiled set: a pointer, copied into each walk.
struct CompiledMarkersRef {
    const CompiledMarkers* markers;
    [[gnu::always_inline]] const MarkerRule* at(const unsigned char* p) const { return markers->at(p); }
};

template <typename L, typename Walk>
void walkCompiledWith(Walk& walk, const CompiledMarkers& markers) {
    walkBlocksWith<L>(walk, [&markers](const unsigned char* block) LUMVAR_INLINE_LANES {
        return markers.template bits<L>(block);
    });
}
#if LUMVAR_HAVE_AVX2
template <typename Walk>
LUMVAR_AVX2 void walkCompiledAvx2(Walk& walk, const CompiledMarkers& markers) {
    walkCompiledWith<simd::Lanes<32>>(walk, markers);
}
#endif

// scanRegion with compiled markers.
template <typename Take>
void scanRegionCompiled(std::string_view region, bool splitEntries, const CompiledMarkers& markers,
                        Take&& take) {
    RegionWalk<std::remove_reference_t<Take>, CompiledMarkersRef> walk(region, splitEntries, take,
                                                                       CompiledMarkersRef{&markers});
#if LUMVAR_HAVE_AVX2
    if (simd::haveAvx2()) {
        walkCompiledAvx2(walk, markers);
        return;
    }
#endif
    walkCompiledWith<simd::BaseLanes>(walk, markers);
}

}  // namespace lumvar::detail::results
