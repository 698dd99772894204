// Internal to the search page rules: the passes over a result region that
// find its end, its entry ends and every field of every entry, built from the
// markup table (site_markup.h).
//
// The region is scanned as its own text: character starts count from its
// first byte. The fields of an entry are cut exactly as extractBetween cuts
// them out of the entry's text on its own (first start marker, next end
// marker after it). Every marker begins with '<' or '/' and an entry end
// stands at a character start of both the region and the entry, so one walk
// over the region's character starts serves the split and all fields at once.
//
// Two passes: measureRegion finds where the region ends and counts its entry
// ends, so the results are sized once (regionEndBeforeNul finds the end alone,
// for a walk that builds no list); scanRegion then walks the region. Both
// take candidates from a block filter (64 bytes at a time, one loop for every
// lane width, the marker's next one or two bytes tested too) and compare
// markers only there (the filters and the markers' rules: result_markers.h,
// checked against the table at compile time). Which candidates stand at
// character starts comes for the whole block at once from text/gbk_parity.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "core/site/result_markers.h"
#include "core/site/site_markup.h"
#include "core/text/ascii.h"
#include "core/text/gbk_parity.h"
#include "core/text/simd.h"

namespace lumvar::site::detail {

inline constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

// Where the fields of one entry stand, as offsets into the region: content
// from `from[k]` up to `to[k]`; a field whose `to` is kUnset is empty. In the
// order of markup::kSearchFields.
struct EntryFields {
    static constexpr int kCount = markup::kSearchFieldCount;
    // One more than the fields: kNoField, where a marker that ends or starts
    // no field records so.
    std::size_t from[kCount + 1];
    std::size_t to[kCount + 1];

    void reset() {
        for (int k = 0; k <= kCount; ++k) {
            from[k] = kUnset;
            to[k] = kUnset;
        }
    }
    static_assert(kNoField == kCount);

    [[nodiscard]] std::string_view field(std::string_view region, int k) const {
        return to[k] == kUnset ? std::string_view()
                               : std::string_view(region.data() + from[k], to[k] - from[k]);
    }
};

// ---- The walk ----

// The markup table's markers, as the walk looks them up (markerAt). A site
// definition's markers compiled at load time stand in their place
// (compiled_markers.h).
struct TableMarkers {
    [[gnu::always_inline]] const MarkerRule* at(const unsigned char* p) const { return markerAt(p); }
};

// The walk's state between candidates: the entry being read and where it
// began. `Take(chunkBegin, chunkEnd, fields, isEntry)` receives every chunk in
// order; `isEntry` is false for the last one.
template <typename Take, typename Markers = TableMarkers>
class RegionWalk {
public:
    RegionWalk(std::string_view region, bool splitEntries, Take& take, Markers markers = {})
        : m_text(reinterpret_cast<const unsigned char*>(region.data())),
          m_size(region.size()),
          m_split(splitEntries),
          m_take(take),
          m_markers(markers) {
        m_fields.reset();
    }

    // A candidate at `pos`, whose bytes are at `p` (the text or a padded copy).
    [[gnu::always_inline]] void visit(const unsigned char* p, std::size_t pos) {
        const MarkerRule* rule = m_markers.at(p);
        if (rule == nullptr) {
            return;
        }
        if (rule->entryEnd) {
            if (m_split) {
                // A region ending in "</ol>" has no item after it, so its last
                // entry is the last item: an item, but no row.
                const std::size_t next = pos + rule->length;
                m_take(m_chunkBegin, pos, m_fields, next != m_size);
                m_fields.reset();
                m_chunkBegin = next;
            }
            return;
        }
        // End first: a marker that ended and started the same field would
        // end the open one before starting anew.
        close(rule->closes, pos);
        open(rule->opens, pos + rule->length);
    }

    // The tail after the last entry end; nothing for an empty tail.
    void finish() {
        if (m_chunkBegin < m_size) {
            m_take(m_chunkBegin, m_size, m_fields, false);
        }
    }

    [[nodiscard]] const unsigned char* text() const { return m_text; }
    [[nodiscard]] std::size_t size() const { return m_size; }

private:
    // A start marker counts only at its first occurrence in the entry.
    void open(int k, std::size_t contentAt) {
        if (m_fields.from[k] == kUnset) {
            m_fields.from[k] = contentAt;
        }
    }
    // An end marker counts at its first occurrence after the start marker
    // (markersFitTheWalk: every later candidate stands past the content's start).
    void close(int k, std::size_t pos) {
        if (m_fields.from[k] != kUnset && m_fields.to[k] == kUnset) {
            m_fields.to[k] = pos;
        }
    }

    const unsigned char* m_text;
    std::size_t m_size;
    bool m_split;
    Take& m_take;
    Markers m_markers;
    EntryFields m_fields;
    std::size_t m_chunkBegin = 0;
};

// Hands every candidate in `candidates` to the walk, in order.
template <typename Walk>
[[gnu::always_inline]] inline void visitAll(Walk& walk, const unsigned char* bytes, std::size_t base,
                                            std::uint64_t candidates) {
    while (candidates != 0) {
        const auto bit = static_cast<std::size_t>(__builtin_ctzll(candidates));
        walk.visit(bytes + bit, base + bit);
        candidates &= candidates - 1;
    }
}

inline constexpr std::size_t kBlock = 64;
// Text a block needs to be read in place: two bytes past the block for the
// filter, 16 past a candidate for the marker.
inline constexpr std::size_t kDirect = kBlock + 16;

// The walk's candidates in the block at `p`, before the character-start test,
// and the block's high bytes.
template <typename L>
[[gnu::always_inline]] inline std::uint64_t markerBits(const unsigned char* p) {
    return text::simd::blockMask<L>(
        p, [](const unsigned char* q) LUMVAR_INLINE_LANES { return markerLanes<L>(q); });
}

// Calls step(block, offset, inText) for every kBlock bytes of `text`, in
// order, until it returns true (then true). A block with at least `direct`
// bytes from its start to the text's end is read in place; the last ones come
// from a zero-padded copy, and `inText` marks which of a block's bytes are
// text (all of them for a block read in place).
template <std::size_t direct, typename Step>
[[gnu::always_inline]] inline bool forEachBlock(const unsigned char* text, std::size_t size, Step&& step) {
    std::size_t i = 0;
    for (; size - i >= direct; i += kBlock) {
        if (step(text + i, i, ~std::uint64_t{0})) return true;
    }
    if (i < size) {
        const std::size_t rest = size - i;  // below `direct`
        unsigned char padded[direct + 2 * kBlock] = {};
        std::memcpy(padded, text + i, rest);
        for (std::size_t j = 0; j < rest; j += kBlock) {
            const std::size_t inBlock = rest - j;
            const std::uint64_t inText =
                inBlock >= kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << inBlock) - 1;
            if (step(padded + j, i + j, inText)) return true;
        }
    }
    return false;
}

// The block loop for one lane width, with the candidates of a block from
// `bits(block)`.
template <typename L, typename Walk, typename Bits>
[[gnu::always_inline]] inline void walkBlocksWith(Walk& walk, const Bits& bits) {
    std::uint64_t carry = 0;
    forEachBlock<kDirect>(
        walk.text(), walk.size(),
        [&](const unsigned char* block, std::size_t offset, std::uint64_t inText) LUMVAR_INLINE_LANES {
            const std::uint64_t candidates = bits(block);
            visitAll(
                walk, block, offset,
                candidates & ~text::detail::secondHalves(text::detail::highBits<L>(block), carry) & inText);
            return false;
        });
    walk.finish();
}

// The block loop for one lane width, with the table's filter.
template <typename L, typename Walk>
[[gnu::always_inline]] inline void walkBlocks(Walk& walk) {
    walkBlocksWith<L>(walk,
                      [](const unsigned char* block) LUMVAR_INLINE_LANES { return markerBits<L>(block); });
}

// The walk with the lanes of this build's baseline (or plain bytes)...
template <typename L, typename Walk>
void walkWith(Walk& walk) {
    walkBlocks<L>(walk);
}
// ...and with AVX2, where the processor has it.
#if LUMVAR_HAVE_AVX2
template <typename Walk>
LUMVAR_AVX2 void walkAvx2(Walk& walk) {
    walkBlocks<text::simd::Lanes<32>>(walk);
}
#endif

// ---- The measuring pass ----

// Where the region that starts a text ends (the first region end at a
// character start, letters in either case), and how many entry ends stand at
// character starts before it: the entries to make room for before the walk.
struct RegionExtent {
    std::size_t end = kUnset;
    std::size_t entryEnds = 0;
};

// The region end at `p`, with enough readable bytes, letters in either case.
[[nodiscard]] inline bool isRegionEnd(const unsigned char* p) {
    for (std::size_t k = 0; k < markup::kRegionEnd.size(); ++k) {
        if (text::ascii::toLower(static_cast<char>(p[k])) != markup::kRegionEnd[k]) {
            return false;
        }
    }
    return true;
}

// Few candidates pass these filters, so each finds its character start by
// looking back from it rather than with the block-wise parity. With
// `kCountEntries` the entry ends are counted on the way; without, the filter
// passes only region ends and NUL bytes, a NUL ends the search (the page's
// text ends there), and the pass runs at about the speed of reading the bytes.
template <typename L, bool kCountEntries>
[[gnu::always_inline]] inline RegionExtent measureBlocks(const unsigned char* text, std::size_t size) {
    constexpr std::size_t kDirectBounds = kBlock + 32;  // a region end past a candidate
    const auto filter = [](const unsigned char* p) LUMVAR_INLINE_LANES {
        return text::simd::blockMask<L>(p, [](const unsigned char* q) LUMVAR_INLINE_LANES {
            if constexpr (kCountEntries) {
                return boundLanes<L>(q);
            } else {
                return endLanes<L>(q);
            }
        });
    };
    RegionExtent extent;
    std::size_t known = 0;
    // True once the search ends: at the region end, or (not counting) a NUL.
    const auto check = [&](const unsigned char* p, std::size_t pos) {
        if constexpr (kCountEntries) {
            if (p[1] == '/') {
                if (std::memcmp(p, markup::kEntryEnd.data(), markup::kEntryEnd.size()) == 0 &&
                    text::detail::isCharStart(text, pos, known)) {
                    ++extent.entryEnds;
                }
                return false;
            }
        } else if (p[0] == 0) {
            return true;
        }
        if (isRegionEnd(p) && text::detail::isCharStart(text, pos, known)) {
            extent.end = pos;
            return true;
        }
        return false;
    };
    const auto checkAll = [&](const unsigned char* bytes, std::size_t base, std::uint64_t candidates) {
        for (; candidates != 0; candidates &= candidates - 1) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(candidates));
            if (check(bytes + bit, base + bit)) {
                return true;
            }
        }
        return false;
    };
    forEachBlock<kDirectBounds>(
        text, size,
        [&](const unsigned char* block, std::size_t offset, std::uint64_t inText)
            LUMVAR_INLINE_LANES { return checkAll(block, offset, filter(block) & inText); });
    return extent;
}

template <typename L, bool kCountEntries>
RegionExtent measureWith(const unsigned char* text, std::size_t size) {
    return measureBlocks<L, kCountEntries>(text, size);
}
#if LUMVAR_HAVE_AVX2
template <bool kCountEntries>
LUMVAR_AVX2 RegionExtent measureAvx2(const unsigned char* text, std::size_t size) {
    return measureBlocks<text::simd::Lanes<32>, kCountEntries>(text, size);
}
#endif

template <bool kCountEntries>
[[nodiscard]] RegionExtent measure(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
#if LUMVAR_HAVE_AVX2
    if (text::simd::haveAvx2()) {
        return measureAvx2<kCountEntries>(bytes, text.size());
    }
#endif
    return measureWith<text::simd::BaseLanes, kCountEntries>(bytes, text.size());
}

// ---- Entry points ----

// The extent of the region that begins `text` (character starts count from
// its first byte).
[[nodiscard]] inline RegionExtent measureRegion(std::string_view text) { return measure<true>(text); }

// Where the region that begins `text` ends, as measureRegion finds it, when
// no NUL byte comes before; kUnset otherwise.
[[nodiscard]] inline std::size_t regionEndBeforeNul(std::string_view text) {
    return measure<false>(text).end;
}

// Splits `region` at every entry end (or, without `splitEntries`, takes it as
// one entry) and hands each chunk with its fields to `take`.
template <typename Take>
void scanRegion(std::string_view region, bool splitEntries, Take&& take) {
    RegionWalk<std::remove_reference_t<Take>> walk(region, splitEntries, take);
#if LUMVAR_HAVE_AVX2
    if (text::simd::haveAvx2()) {
        walkAvx2(walk);
        return;
    }
#endif
    walkWith<text::simd::BaseLanes>(walk);
}

}  // namespace lumvar::site::detail
