// Internal to the search page rules: the passes over a result region that
// find its end, its entry ends and every field of every entry.
//
// Texts are GBK bytes. The region is scanned as its own text: character
// starts count from its first byte. Entries end at "</ol>" (letter case
// significant); the fields of an entry are cut exactly as extractBetween cuts
// them out of the entry's text on its own (first start marker, next end marker
// after it). All ten markers begin with '<' or '/', and an entry end stands at
// a character start of both the region and the entry, so one walk over the
// region's character starts serves the split and all five fields at once.
//
// Two passes: measureRegion finds where the region ends and counts its entry
// ends, so the results are sized once; scanRegion then walks the region. Both
// take candidates from a block filter (64 bytes at a time, AVX2 or SSE2, the
// marker's next one or two bytes tested too) and compare markers only there.
// The walk tells which candidates stand at character starts for the whole
// block at once from the mask of bytes >= 0x80: a byte is the second half of a
// character exactly when the run of such bytes just before it has odd length,
// the carry rule for characters escaped by runs of backslashes. No byte is
// stepped over one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "text/ascii.h"
#include "text/scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LUMVAR_RESULT_SCAN_AVX2 1
#include <immintrin.h>
#else
#define LUMVAR_RESULT_SCAN_AVX2 0
#endif

namespace lumvar::detail::results {

inline constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

// Where the fields of one entry stand, as offsets into the region: content
// from `from[k]` up to `to[k]`; a field whose `to` is kUnset is empty. In the
// order name, type, resource, update time, detail address.
struct EntryFields {
    static constexpr int kCount = 5;
    std::size_t from[kCount];
    std::size_t to[kCount];

    void reset() {
        for (int k = 0; k < kCount; ++k) {
            from[k] = kUnset;
            to[k] = kUnset;
        }
    }
    [[nodiscard]] std::string_view field(std::string_view region, int k) const {
        return to[k] == kUnset ? std::string_view()
                               : std::string_view(region.data() + from[k], to[k] - from[k]);
    }
};

// The block filter's answer for 64 bytes: candidate marker starts and the
// bytes of 0x80 or above, one bit per byte.
struct BlockBits {
    std::uint64_t candidates;
    std::uint64_t high;
};

// Reads bytes 0..65 of `p` (the two bytes after a candidate are part of the
// filter). Letters next to the tag bytes are tested loosely, as 0x60..0x63
// ('`' to 'c') in one step; the marker itself is compared in full later.
[[nodiscard]] inline bool nearA(unsigned char byte) { return (byte | 3U) == 0x63; }

[[nodiscard]] inline BlockBits classifyPlain(const unsigned char* p) {
    BlockBits bits{0, 0};
    for (int i = 0; i < 64; ++i) {
        const unsigned char next = p[i + 1];
        const unsigned char after = p[i + 2];
        const bool candidate =
            (p[i] == '<' && (nearA(next) || next == 's' ||
                             (next == '/' && (nearA(after) || after == 's' || after == 'o')))) ||
            (p[i] == '/' && next == '"');
        bits.candidates |= static_cast<std::uint64_t>(candidate) << i;
        bits.high |= static_cast<std::uint64_t>(p[i] >= 0x80) << i;
    }
    return bits;
}

// Both filters test, per byte: '<' then an opening tag's letter, '<' then '/'
// and a closing tag's letter, or '/' then '"'.
#if defined(__SSE2__)
[[nodiscard]] inline BlockBits classifySse2(const unsigned char* p) {
    const __m128i three = _mm_set1_epi8(3);
    const __m128i nearA = _mm_set1_epi8(0x63);
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i s = _mm_set1_epi8('s');
    const __m128i o = _mm_set1_epi8('o');
    BlockBits bits{0, 0};
    for (int part = 0; part < 4; ++part) {
        const unsigned char* at = p + part * 16;
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
        const __m128i openLetter = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(next, three), nearA),
                                                _mm_cmpeq_epi8(next, s));
        const __m128i closeLetter = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(after, three), nearA),
                         _mm_cmpeq_epi8(after, s)),
            _mm_cmpeq_epi8(after, o));
        const __m128i tag =
            _mm_or_si128(openLetter, _mm_and_si128(_mm_cmpeq_epi8(next, slash), closeLetter));
        const __m128i found =
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(here, lt), tag),
                         _mm_and_si128(_mm_cmpeq_epi8(here, slash), _mm_cmpeq_epi8(next, quote)));
        const int shift = part * 16;
        bits.candidates |=
            static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << shift;
        bits.high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(here)))
                     << shift;
    }
    return bits;
}
#endif

#if LUMVAR_RESULT_SCAN_AVX2
[[nodiscard]] __attribute__((target("avx2"))) inline BlockBits classifyAvx2(
    const unsigned char* p) {
    const __m256i three = _mm256_set1_epi8(3);
    const __m256i nearA = _mm256_set1_epi8(0x63);
    const __m256i lt = _mm256_set1_epi8('<');
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i s = _mm256_set1_epi8('s');
    const __m256i o = _mm256_set1_epi8('o');
    BlockBits bits{0, 0};
    for (int half = 0; half < 2; ++half) {
        const unsigned char* at = p + half * 32;
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
        const __m256i openLetter =
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(next, three), nearA),
                            _mm256_cmpeq_epi8(next, s));
        const __m256i closeLetter = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(after, three), nearA),
                            _mm256_cmpeq_epi8(after, s)),
            _mm256_cmpeq_epi8(after, o));
        const __m256i tag = _mm256_or_si256(
            openLetter, _mm256_and_si256(_mm256_cmpeq_epi8(next, slash), closeLetter));
        const __m256i found = _mm256_or_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(here, lt), tag),
            _mm256_and_si256(_mm256_cmpeq_epi8(here, slash), _mm256_cmpeq_epi8(next, quote)));
        const int shift = half * 32;
        bits.candidates |= static_cast<std::uint64_t>(
                               static_cast<std::uint32_t>(_mm256_movemask_epi8(found)))
                           << shift;
        bits.high |= static_cast<std::uint64_t>(
                         static_cast<std::uint32_t>(_mm256_movemask_epi8(here)))
                     << shift;
    }
    return bits;
}
#endif

// The second halves of two-byte characters in a block, given its bytes of
// 0x80 or above and whether its first byte is a second half (`carry`, 0 or 1;
// updated for the next block). A run of high bytes pairs up from its start;
// subtracting the run starts from the odd bit positions marks which runs
// start at an even or an odd position in one carry-propagating step.
[[nodiscard]] inline std::uint64_t secondHalves(std::uint64_t high, std::uint64_t& carry) {
    constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAULL;
    const std::uint64_t leads = high & ~carry;
    const std::uint64_t codes = (((leads << 1) | kOddBits) - leads) ^ kOddBits;
    const std::uint64_t halves = codes ^ (high | carry);
    carry = (codes & high) >> 63;
    return halves;
}

enum class Marker : unsigned char {
    none,
    slashQuote,   // "/\">": end of the detail address, start of the name
    closeA,       // "</a>"
    openB,        // "<b>"
    closeB,       // "</b>"
    openSpan,     // "<span>"
    closeSpan,    // "</span>"
    openStrong,   // "<strong>"
    closeStrong,  // "</strong>"
    openAnchor,   // "<a href=\""
    entryEnd,     // "</ol>"
};

// The marker at `p`, whose first byte is '<' or '/'. 16 bytes are readable
// at `p`; bytes past the text are zero, which no marker holds.
[[nodiscard]] inline Marker markerAt(const unsigned char* p) {
    const auto is = [&](const char* text, std::size_t length) {
        return std::memcmp(p, text, length) == 0;
    };
    if (p[0] == '/') {
        return is("/\">", 3) ? Marker::slashQuote : Marker::none;
    }
    switch (p[1]) {
    case 'a':
        return is("<a href=\"", 9) ? Marker::openAnchor : Marker::none;
    case 'b':
        return is("<b>", 3) ? Marker::openB : Marker::none;
    case 's':
        if (p[2] == 'p') {
            return is("<span>", 6) ? Marker::openSpan : Marker::none;
        }
        return is("<strong>", 8) ? Marker::openStrong : Marker::none;
    case '/':
        switch (p[2]) {
        case 'a':
            return is("</a>", 4) ? Marker::closeA : Marker::none;
        case 'b':
            return is("</b>", 4) ? Marker::closeB : Marker::none;
        case 's':
            if (p[3] == 'p') {
                return is("</span>", 7) ? Marker::closeSpan : Marker::none;
            }
            return is("</strong>", 9) ? Marker::closeStrong : Marker::none;
        case 'o':
            return is("</ol>", 5) ? Marker::entryEnd : Marker::none;
        default:
            return Marker::none;
        }
    default:
        return Marker::none;
    }
}

// The walk's state between candidates: the entry being read and where it
// began. `Take(chunkBegin, chunkEnd, fields, isEntry)` receives every chunk in
// order; `isEntry` is false for the last one.
template <typename Take>
class RegionWalk {
public:
    RegionWalk(std::string_view region, bool splitEntries, Take& take)
        : m_text(reinterpret_cast<const unsigned char*>(region.data())),
          m_size(region.size()),
          m_split(splitEntries),
          m_take(take) {
        m_fields.reset();
    }

    // A candidate at `pos`, whose bytes are at `p` (the text or a padded copy).
    [[gnu::always_inline]] void visit(const unsigned char* p, std::size_t pos) {
        switch (markerAt(p)) {
        case Marker::none:
            return;
        case Marker::slashQuote:
            close(4, pos);
            open(0, pos + 3);
            return;
        case Marker::closeA:
            close(0, pos);
            return;
        case Marker::openB:
            open(1, pos + 3);
            return;
        case Marker::closeB:
            close(1, pos);
            return;
        case Marker::openSpan:
            open(2, pos + 6);
            return;
        case Marker::closeSpan:
            close(2, pos);
            return;
        case Marker::openStrong:
            open(3, pos + 8);
            return;
        case Marker::closeStrong:
            close(3, pos);
            return;
        case Marker::openAnchor:
            open(4, pos + 9);
            return;
        case Marker::entryEnd:
            if (m_split) {
                // A region ending in "</ol>" has no item after it, so its last
                // entry is the last item: an item, but no row.
                const std::size_t next = pos + 5;
                m_take(m_chunkBegin, pos, m_fields, next != m_size);
                m_fields.reset();
                m_chunkBegin = next;
            }
            return;
        }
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
    // An end marker counts at its first occurrence after the start marker.
    // Candidates come in order and no marker holds a '<' or '/' past its
    // first byte, so every later candidate stands past the content's start.
    void close(int k, std::size_t pos) {
        if (m_fields.from[k] != kUnset && m_fields.to[k] == kUnset) {
            m_fields.to[k] = pos;
        }
    }

    const unsigned char* m_text;
    std::size_t m_size;
    bool m_split;
    Take& m_take;
    EntryFields m_fields;
    std::size_t m_chunkBegin = 0;
};

// Hands every candidate in `candidates` to the walk, in order.
template <typename Walk>
[[gnu::always_inline]] inline void visitAll(Walk& walk, const unsigned char* bytes,
                                            std::size_t base, std::uint64_t candidates) {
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

// The block loop, for one filter; the last bytes go through a zero-padded copy.
template <typename Walk, typename Classify>
[[gnu::always_inline]] inline void walkBlocks(Walk& walk, Classify classify) {
    const unsigned char* text = walk.text();
    const std::size_t size = walk.size();
    std::uint64_t carry = 0;
    std::size_t i = 0;
    for (; size - i >= kDirect; i += kBlock) {
        const BlockBits bits = classify(text + i);
        visitAll(walk, text + i, i, bits.candidates & ~secondHalves(bits.high, carry));
    }
    if (i < size) {
        const std::size_t rest = size - i;  // below kDirect
        unsigned char padded[2 * kBlock + 32] = {};
        std::memcpy(padded, text + i, rest);
        for (std::size_t j = 0; j < rest; j += kBlock) {
            const BlockBits bits = classify(padded + j);
            const std::size_t inBlock = rest - j;
            const std::uint64_t inText =
                inBlock >= kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << inBlock) - 1;
            visitAll(walk, padded + j, i + j,
                     bits.candidates & ~secondHalves(bits.high, carry) & inText);
        }
    }
    walk.finish();
}

template <typename Walk>
void walkPlain(Walk& walk) {
    walkBlocks(walk, classifyPlain);
}
#if defined(__SSE2__)
template <typename Walk>
void walkSse2(Walk& walk) {
    walkBlocks(walk, classifySse2);
}
#endif
#if LUMVAR_RESULT_SCAN_AVX2
template <typename Walk>
__attribute__((target("avx2"))) void walkAvx2(Walk& walk) {
    walkBlocks(walk, classifyAvx2);
}
#endif

// Where the region that starts a text ends (the first "<div id="xinxii">" at
// a character start, letters in either case), and how many "</ol>" stand at
// character starts before it: the entries to make room for before the walk.
struct RegionExtent {
    std::size_t end = kUnset;
    std::size_t entryEnds = 0;
};

inline constexpr std::string_view kRegionEnd = "<div id=\"xinxii\">";

// Candidates for the two markers: '<' then "/o", or '<' then 'd' or 'D'.
// Reads bytes 0..65 of `p`.
[[nodiscard]] inline std::uint64_t boundsPlain(const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) {
        const bool candidate =
            p[i] == '<' && ((p[i + 1] == '/' && p[i + 2] == 'o') || (p[i + 1] | 0x20U) == 'd');
        bits |= static_cast<std::uint64_t>(candidate) << i;
    }
    return bits;
}

#if defined(__SSE2__)
[[nodiscard]] inline std::uint64_t boundsSse2(const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
        const unsigned char* at = p + part * 16;
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
        const __m128i entryEnd = _mm_and_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('/')),
                                               _mm_cmpeq_epi8(after, _mm_set1_epi8('o')));
        const __m128i regionEnd =
            _mm_cmpeq_epi8(_mm_or_si128(next, _mm_set1_epi8(0x20)), _mm_set1_epi8('d'));
        const __m128i found = _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('<')),
                                            _mm_or_si128(entryEnd, regionEnd));
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)))
                << (part * 16);
    }
    return bits;
}
#endif

#if LUMVAR_RESULT_SCAN_AVX2
[[nodiscard]] __attribute__((target("avx2"))) inline std::uint64_t boundsAvx2(
    const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int half = 0; half < 2; ++half) {
        const unsigned char* at = p + half * 32;
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
        const __m256i entryEnd =
            _mm256_and_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('/')),
                             _mm256_cmpeq_epi8(after, _mm256_set1_epi8('o')));
        const __m256i regionEnd = _mm256_cmpeq_epi8(_mm256_or_si256(next, _mm256_set1_epi8(0x20)),
                                                     _mm256_set1_epi8('d'));
        const __m256i found = _mm256_and_si256(_mm256_cmpeq_epi8(here, _mm256_set1_epi8('<')),
                                               _mm256_or_si256(entryEnd, regionEnd));
        bits |= static_cast<std::uint64_t>(
                    static_cast<std::uint32_t>(_mm256_movemask_epi8(found)))
                << (half * 32);
    }
    return bits;
}
#endif

// The region end at `p`, 17 readable bytes, letters in either case.
[[nodiscard]] inline bool isRegionEnd(const unsigned char* p) {
    for (std::size_t k = 0; k < kRegionEnd.size(); ++k) {
        if (ascii::toLower(static_cast<char>(p[k])) != kRegionEnd[k]) {
            return false;
        }
    }
    return true;
}

// Few candidates pass this filter, so each finds its character start by
// looking back from it rather than with the block-wise parity.
template <typename Filter>
[[gnu::always_inline]] inline RegionExtent measureBlocks(const unsigned char* text,
                                                         std::size_t size, Filter filter) {
    constexpr std::size_t kDirectBounds = kBlock + 32;  // 17 bytes past a candidate
    RegionExtent extent;
    std::size_t known = 0;
    // True once the region end is found.
    const auto check = [&](const unsigned char* p, std::size_t pos) {
        if (p[1] == '/') {
            if (std::memcmp(p, "</ol>", 5) == 0 && isCharStart(text, pos, known)) {
                ++extent.entryEnds;
            }
            return false;
        }
        if (isRegionEnd(p) && isCharStart(text, pos, known)) {
            extent.end = pos;
            return true;
        }
        return false;
    };
    const auto checkAll = [&](const unsigned char* bytes, std::size_t base,
                              std::uint64_t candidates) {
        for (; candidates != 0; candidates &= candidates - 1) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(candidates));
            if (check(bytes + bit, base + bit)) {
                return true;
            }
        }
        return false;
    };
    std::size_t i = 0;
    for (; size - i >= kDirectBounds; i += kBlock) {
        if (checkAll(text + i, i, filter(text + i))) {
            return extent;
        }
    }
    if (i < size) {
        const std::size_t rest = size - i;  // below kDirectBounds
        unsigned char padded[2 * kBlock + 64] = {};
        std::memcpy(padded, text + i, rest);
        for (std::size_t j = 0; j < rest; j += kBlock) {
            const std::size_t inBlock = rest - j;
            const std::uint64_t inText =
                inBlock >= kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << inBlock) - 1;
            if (checkAll(padded + j, i + j, filter(padded + j) & inText)) {
                return extent;
            }
        }
    }
    return extent;
}

inline RegionExtent measurePlain(const unsigned char* text, std::size_t size) {
    return measureBlocks(text, size, boundsPlain);
}
#if defined(__SSE2__)
inline RegionExtent measureSse2(const unsigned char* text, std::size_t size) {
    return measureBlocks(text, size, boundsSse2);
}
#endif
#if LUMVAR_RESULT_SCAN_AVX2
__attribute__((target("avx2"))) inline RegionExtent measureAvx2(const unsigned char* text,
                                                                std::size_t size) {
    return measureBlocks(text, size, boundsAvx2);
}
#endif

[[nodiscard]] inline bool haveAvx2() {
#if LUMVAR_RESULT_SCAN_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    return avx2;
#else
    return false;
#endif
}

// The extent of the region that begins `text` (character starts count from
// its first byte).
[[nodiscard]] inline RegionExtent measureRegion(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
#if LUMVAR_RESULT_SCAN_AVX2
    if (haveAvx2()) {
        return measureAvx2(bytes, text.size());
    }
#endif
#if defined(__SSE2__)
    return measureSse2(bytes, text.size());
#else
    return measurePlain(bytes, text.size());
#endif
}

// Splits `region` at every "</ol>" (or, without `splitEntries`, takes it as
// one entry) and hands each chunk with its fields to `take`.
template <typename Take>
void scanRegion(std::string_view region, bool splitEntries, Take&& take) {
    RegionWalk<std::remove_reference_t<Take>> walk(region, splitEntries, take);
#if LUMVAR_RESULT_SCAN_AVX2
    if (haveAvx2()) {
        walkAvx2(walk);
        return;
    }
#endif
#if defined(__SSE2__)
    walkSse2(walk);
#else
    walkPlain(walk);
#endif
}

}  // namespace lumvar::detail::results
