// Internal to the search page rules: the markers of the markup table
// (site_markup.h) as the region walk (result_scan.h) recognises them, and the
// block filters that find their candidates, written once for every lane width.
//
// Each distinct marker text becomes one rule (the field it ends, the field it
// starts, or the entry end), found by a hash of its first three bytes whose
// multiplier is searched for at compile time. The filters are written for the
// table's markers; the static_asserts at the end run them, one byte lane at a
// time, on every marker of the table, so a marker added or changed there that
// a filter would miss, or that the walk could not take, does not compile.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/site/site_markup.h"
#include "core/text/ascii.h"
#include "core/text/simd.h"

namespace lumvar::site::detail {

// The field a marker ends or starts when it ends or starts none: one past the
// fields, where the walk records so without a branch.
inline constexpr int kNoField = markup::kSearchFieldCount;

// ---- The markers, from the table ----

// What one distinct marker text does: the field it ends and the field it
// starts (kNoField for none; "/\">" ends the detail address and
// starts the name), or the end of an entry. Compared as two masked
// little-endian words, so up to 16 bytes. The default rule is an empty slot
// of the index: it asks for a NUL first byte, which no candidate has.
struct MarkerRule {
    std::uint64_t word[2] = {0, 0};
    std::uint64_t mask[2] = {0xFF, 0};
    unsigned char closes = kNoField;
    unsigned char opens = kNoField;
    unsigned char length = 0;  // 0: an empty slot
    bool entryEnd = false;
    std::string_view text;
};

inline constexpr std::size_t kMaxMarkers = 2 * markup::kSearchFieldCount + 1;

struct MarkerRules {
    MarkerRule rule[kMaxMarkers];
    std::size_t count = 0;
    bool fits = true;  // each marker ends and starts at most one field
};

[[nodiscard]] constexpr MarkerRules collectMarkers() {
    MarkerRules rules;
    const auto ruleFor = [&](std::string_view text) -> MarkerRule& {
        for (std::size_t i = 0; i < rules.count; ++i) {
            if (rules.rule[i].text == text) {
                return rules.rule[i];
            }
        }
        MarkerRule& added = rules.rule[rules.count++];
        added.text = text;
        added.mask[0] = 0;
        added.length = static_cast<unsigned char>(text.size());
        for (std::size_t b = 0; b < text.size() && b < 16; ++b) {
            added.word[b / 8] |= std::uint64_t{static_cast<unsigned char>(text[b])} << (8 * (b % 8));
            added.mask[b / 8] |= std::uint64_t{0xFF} << (8 * (b % 8));
        }
        return added;
    };
    for (int k = 0; k < markup::kSearchFieldCount; ++k) {
        MarkerRule& start = ruleFor(markup::kSearchFields[k].start);
        rules.fits = rules.fits && start.opens == kNoField;
        start.opens = static_cast<unsigned char>(k);
        MarkerRule& end = ruleFor(markup::kSearchFields[k].end);
        rules.fits = rules.fits && end.closes == kNoField;
        end.closes = static_cast<unsigned char>(k);
    }
    MarkerRule& entryEnd = ruleFor(markup::kEntryEnd);
    rules.fits = rules.fits && entryEnd.opens == kNoField && entryEnd.closes == kNoField;
    entryEnd.entryEnd = true;
    return rules;
}

inline constexpr MarkerRules kMarkers = collectMarkers();

// Markers are told apart by their first three bytes: a 32-slot table keyed
// by a multiplicative hash of them, whose multiplier is searched for at
// compile time so that no two prefixes share a slot. Markers sharing a
// prefix ("</span>", "</strong>") share the slot and are compared in turn.
// The rules are copied into the slots, so a lookup reads one slot.
inline constexpr int kSlotBits = 5;
inline constexpr int kPerSlot = 2;

[[nodiscard]] constexpr std::uint32_t prefixKey(std::string_view text) {
    return std::uint32_t{static_cast<unsigned char>(text[0])} |
           (std::uint32_t{static_cast<unsigned char>(text[1])} << 8) |
           (std::uint32_t{static_cast<unsigned char>(text[2])} << 16);
}
[[nodiscard]] constexpr std::uint32_t slotOf(std::uint32_t key, std::uint32_t multiplier) {
    return (key * multiplier) >> (32 - kSlotBits);
}

struct MarkerIndex {
    std::uint32_t multiplier = 0;
    MarkerRule slot[1 << kSlotBits][kPerSlot] = {};
};

// The index of `count` rules at `rules`: the first multiplier, of `tries`
// from the golden-ratio one on, that puts every prefix in a slot of its own.
// Multiplier 0 (no index) when none does, or when more than kPerSlot rules
// share a prefix.
[[nodiscard]] constexpr MarkerIndex indexMarkers(const MarkerRule* rules, std::size_t count,
                                                 std::uint32_t tries) {
    std::uint32_t multiplier = 0x9E3779B1U;
    for (std::uint32_t tried = 0; tried < tries; ++tried, multiplier += 2) {
        MarkerIndex index;
        index.multiplier = multiplier;
        // Every slot emptied one by one: run (not constant-evaluated), GCC 12
        // leaves most of this index's slots zero bytes instead of empty
        // rules, and an all-zero rule matches every byte.
        for (auto& slot : index.slot) slot[0] = slot[1] = MarkerRule{};
        bool clash = false;
        for (std::size_t i = 0; i < count && !clash; ++i) {
            const MarkerRule& rule = rules[i];
            const std::uint32_t key = prefixKey(rule.text);
            MarkerRule* slot = index.slot[slotOf(key, multiplier)];
            if (slot[0].length == 0) {
                slot[0] = rule;
            } else if (prefixKey(slot[0].text) == key && slot[1].length == 0) {
                slot[1] = rule;
            } else {
                clash = true;
            }
        }
        if (!clash) return index;
    }
    return {};
}

inline constexpr MarkerIndex kMarkerIndex = indexMarkers(kMarkers.rule, kMarkers.count, 100000);
static_assert(kMarkerIndex.multiplier != 0,
              "some multiplier puts the markers' prefixes in slots of their own");

// The rule of the marker at `p`, whose first byte is '<' or '/', or nullptr.
// 16 bytes are readable at `p`; bytes past the text are zero, which no marker
// holds.
[[gnu::always_inline]] inline const MarkerRule* markerAt(const unsigned char* p) {
    static_assert(std::endian::native == std::endian::little, "marker words are little-endian");
    std::uint64_t word[2];
    std::memcpy(word, p, sizeof word);
    const auto key = static_cast<std::uint32_t>(word[0] & 0xFFFFFFU);
    const MarkerRule* slot = kMarkerIndex.slot[slotOf(key, kMarkerIndex.multiplier)];
    const auto matches = [&](const MarkerRule& rule) {
        return (((word[0] ^ rule.word[0]) & rule.mask[0]) | ((word[1] ^ rule.word[1]) & rule.mask[1])) == 0;
    };
    if (matches(slot[0])) {
        return &slot[0];
    }
    return matches(slot[1]) ? &slot[1] : nullptr;
}

// ---- The block filters, written once for every lane width ----

// Per lane: '<' then an opening tag's letter, '<' then '/' and a closing
// tag's letter, or '/' then '"'. Letters next to the tag bytes are tested
// loosely, 0x60..0x63 ('`' to 'c') in one step; the marker itself is compared
// in full later. Reads lanes at p, p + 1 and p + 2.
template <typename L>
[[gnu::always_inline]] constexpr typename L::V markerLanes(const unsigned char* p) {
    const auto here = L::load(p);
    const auto next = L::load(p + 1);
    const auto after = L::load(p + 2);
    const auto nearA = [](auto lanes)
                           LUMVAR_INLINE_LANES { return L::eq(lanes | L::splat(3), L::splat(0x63)); };
    const auto openLetter = nearA(next) | L::eq(next, L::splat('s'));
    const auto closeLetter = nearA(after) | L::eq(after, L::splat('s')) | L::eq(after, L::splat('o'));
    const auto tag = openLetter | (L::eq(next, L::splat('/')) & closeLetter);
    return (L::eq(here, L::splat('<')) & tag) | (L::eq(here, L::splat('/')) & L::eq(next, L::splat('"')));
}

// Per lane, for the region's bounds: '<' then "/o" (an entry end) or '<' then
// 'd' or 'D' (the region end, matched in either letter case).
template <typename L>
[[gnu::always_inline]] constexpr typename L::V boundLanes(const unsigned char* p) {
    const auto here = L::load(p);
    const auto next = L::load(p + 1);
    const auto after = L::load(p + 2);
    const auto entryEnd = L::eq(next, L::splat('/')) & L::eq(after, L::splat('o'));
    const auto regionEnd = L::eq(next | L::splat(0x20), L::splat('d'));
    return L::eq(here, L::splat('<')) & (entryEnd | regionEnd);
}

// Per lane, for the region's end alone: '<' then 'd' or 'D' (the region end,
// in either letter case), or a NUL byte (where a page's text ends).
template <typename L>
[[gnu::always_inline]] constexpr typename L::V endLanes(const unsigned char* p) {
    const auto here = L::load(p);
    const auto next = L::load(p + 1);
    const auto regionEnd = L::eq(here, L::splat('<')) & L::eq(next | L::splat(0x20), L::splat('d'));
    return regionEnd | L::eq(here, L::splat(0));
}

// ---- Compile-time checks of the table against the walk ----

// Whether a filter passes `text` at its first byte (one lane, plain bytes).
template <typename Filter>
[[nodiscard]] constexpr bool admits(Filter filter, std::string_view text) {
    const unsigned char bytes[3] = {static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]),
                                    static_cast<unsigned char>(text[2])};
    return filter(bytes) == 0xFF;
}

[[nodiscard]] constexpr bool markersFitTheWalk() {
    if (!kMarkers.fits) {
        return false;
    }
    for (std::size_t i = 0; i < kMarkers.count; ++i) {
        const std::string_view text = kMarkers.rule[i].text;
        // Three bytes for the filter and the index, at most 16 compared.
        if (text.size() < 3 || text.size() > 16) {
            return false;
        }
        // ASCII, so a marker starts and ends at character starts.
        for (const char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                return false;
            }
        }
        if (!admits(markerLanes<text::simd::Byte>, text)) {
            return false;
        }
        // No marker may begin inside another (as far as they overlap): the
        // walk takes candidates in order and counts an end marker only past
        // its start marker's content, so every later candidate must stand
        // past the content's start.
        for (std::size_t at = 1; at < text.size(); ++at) {
            for (std::size_t j = 0; j < kMarkers.count; ++j) {
                const std::string_view other = kMarkers.rule[j].text;
                const std::size_t overlap = std::min(other.size(), text.size() - at);
                if (text.substr(at, overlap) == other.substr(0, overlap)) {
                    return false;
                }
            }
        }
    }
    return true;
}
static_assert(markersFitTheWalk(),
              "a search page marker the walk cannot take: see site_markup.h and the filters");

[[nodiscard]] constexpr bool boundsFitTheMeasure() {
    const std::string_view end = markup::kRegionEnd;
    const auto toUpper = [](char c) { return text::ascii::isLower(c) ? static_cast<char>(c - 0x20) : c; };
    const char upper[3] = {toUpper(end[0]), toUpper(end[1]), toUpper(end[2])};
    return admits(boundLanes<text::simd::Byte>, markup::kEntryEnd) &&
           admits(boundLanes<text::simd::Byte>, end) &&
           admits(boundLanes<text::simd::Byte>, std::string_view(upper, 3)) &&
           markup::kEntryEnd.size() <= 16 && end.size() <= 32;
}
static_assert(boundsFitTheMeasure() && admits(endLanes<text::simd::Byte>, markup::kRegionEnd) &&
                  admits(endLanes<text::simd::Byte>, std::string_view("\0\0\0", 3)),
              "a region bound the measuring pass cannot take: see site_markup.h");

}  // namespace lumvar::site::detail
