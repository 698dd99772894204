/*
 * Turns the marker texts of a search page into the tables a byte scan needs: masked words for
 * comparing a whole marker, nibble tables for filtering candidates, and an index over three-byte
 * prefixes. Each marker is checked on its own first, then equal texts are merged into one rule,
 * and then the rules are checked against each other. The tables are built from the merged rules,
 * so they rely on the lengths and limits those checks enforce.
 */
#include "core/site/compiled_markers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/site/site_marker_names.h"

namespace lumvar::site::detail {

namespace {

// The text is only a view, so the rules it was taken from must outlive it.
struct NamedMarker {
    std::string name;
    std::string_view text;
};

std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

// Why the walk cannot take `text` on its own, or "".
std::string problemOf(const NamedMarker& marker) {
    const std::string_view text = marker.text;
    const std::string head = "the " + marker.name + " marker " + quoted(text);
    // This test comes first because the next ones read text[0]; later steps also read bytes 0 to 2
    // of a marker without checking again.
    if (text.size() < 3) return head + " is shorter than 3 bytes";
    // Sixteen bytes are what two 8-byte words can hold when the marker is packed.
    if (text.size() > 16) return head + " is longer than 16 bytes";
    if (static_cast<unsigned char>(text[0]) >= 0x80) return head + " does not begin with an ASCII character";
    if (text.find('\0') != std::string_view::npos) return head + " holds a NUL byte";
    // Whole GBK characters, so that its content begins at a character start.
    std::size_t at = 0;
    while (at < text.size()) at += static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
    // A last byte of 0x80 or above with no partner carries the count past the end: two ASCII bytes
    // and one such byte give 4, not 3.
    if (at != text.size()) return head + " ends inside a two-byte character";
    return {};
}

}  // namespace

// Returns an empty string on success, otherwise the first problem found. Most refusals come before
// any member is written, but the index is tried last, so after a non-empty result the object may
// be partly filled and must not be used for a scan.
std::string CompiledMarkers::compile(const site::SearchPageRules& rules) {
    std::vector<NamedMarker> named;
    for (std::size_t k = 0; k < site::kFieldCount; ++k) {
        const auto field = static_cast<site::Field>(k);
        // Field k has its start at 2k and its end at 2k + 1, with the entry end last; the loop
        // that assigns roles depends on this order.
        named.push_back({site::fieldMarkerName(field, site::MarkerSide::Start), rules.field(field).start});
        named.push_back({site::fieldMarkerName(field, site::MarkerSide::End), rules.field(field).end});
    }
    named.push_back({std::string(site::kEntryEndName), rules.entryEnd});
    for (const NamedMarker& marker : named) {
        if (std::string problem = problemOf(marker); !problem.empty()) return problem;
    }

    // One rule per distinct text: the field it ends, the one it starts, or the entry end.
    std::vector<MarkerRule> distinct;
    // Runs parallel to distinct and collects each role a text has, so that an overlap message can
    // name them all.
    std::vector<std::string> names;
    // The returned reference holds only until the next call, which may grow distinct and move its
    // rules. Finish with one rule before asking for another.
    const auto ruleFor = [&](const NamedMarker& marker) -> MarkerRule& {
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            if (distinct[i].text == marker.text) {
                names[i] += " and the " + marker.name;
                return distinct[i];
            }
        }
        MarkerRule& added = distinct.emplace_back();
        names.push_back("the " + marker.name);
        added.text = marker.text;
        added.mask[0] = 0;
        added.length = static_cast<unsigned char>(marker.text.size());
        for (std::size_t b = 0; b < marker.text.size(); ++b) {
            // Byte b lands in word b / 8, lowest bits first: "abc" gives word[0] 0x636261 and
            // mask[0] 0xFFFFFF. The unsigned cast keeps bytes from 0x80 up from spreading sign
            // bits over the rest of the word.
            added.word[b / 8] |= std::uint64_t{static_cast<unsigned char>(marker.text[b])} << (8 * (b % 8));
            added.mask[b / 8] |= std::uint64_t{0xFF} << (8 * (b % 8));
        }
        return added;
    };
    for (std::size_t k = 0; k < site::kFieldCount; ++k) {
        const NamedMarker& start = named[2 * k];
        MarkerRule& opening = ruleFor(start);
        // One text may end a field and start another, since opens and closes are separate, but it
        // cannot start two fields.
        if (opening.opens != kNoField || opening.entryEnd) {
            return start.name + " marker " + quoted(start.text) + " also starts another field";
        }
        opening.opens = static_cast<unsigned char>(k);
        const NamedMarker& end = named[2 * k + 1];
        MarkerRule& closing = ruleFor(end);
        if (closing.closes != kNoField || closing.entryEnd) {
            return end.name + " marker " + quoted(end.text) + " also ends another field";
        }
        closing.closes = static_cast<unsigned char>(k);
    }
    MarkerRule& entryEnd = ruleFor(named.back());
    // Unlike a field's marker, the entry end must have a text of its own.
    if (entryEnd.opens != kNoField || entryEnd.closes != kNoField) {
        return "the entry end marker " + quoted(rules.entryEnd) + " is also a field's marker";
    }
    entryEnd.entryEnd = true;

    // No marker may begin inside another, as far as they overlap: the walk
    // takes candidates in order and counts an end only past its start's
    // content (result_markers.h, markersFitTheWalk).
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const std::string_view text = distinct[i].text;
        // Starting at 1 lets "abc" and "abcd" share a beginning. "abca" and "axy" are refused: at
        // offset 3 the overlap is one byte, and both have "a" there. A marker is also compared
        // with itself, so "aba" is refused.
        for (std::size_t at = 1; at < text.size(); ++at) {
            for (std::size_t j = 0; j < distinct.size(); ++j) {
                const std::string_view other = distinct[j].text;
                const std::size_t overlap = std::min(other.size(), text.size() - at);
                if (text.substr(at, overlap) == other.substr(0, overlap)) {
                    return names[j] + " marker " + quoted(other) + " may begin inside " + names[i] +
                           " marker " + quoted(text);
                }
            }
        }
    }

    // The filter: distinct first bytes, first-two-byte pairs and third bytes.
    std::vector<unsigned char> firsts;
    std::vector<std::array<unsigned char, 2>> pairs;
    std::vector<unsigned char> thirds;
    for (const MarkerRule& rule : distinct) {
        const auto byteAt = [&](std::size_t b) { return static_cast<unsigned char>(rule.text[b]); };
        if (std::find(firsts.begin(), firsts.end(), byteAt(0)) == firsts.end()) firsts.push_back(byteAt(0));
        const std::array<unsigned char, 2> pair{byteAt(0), byteAt(1)};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
        if (std::find(thirds.begin(), thirds.end(), byteAt(2)) == thirds.end()) thirds.push_back(byteAt(2));
    }
    if (firsts.size() > kMaxFirstBytes) {
        return "the markers begin with " + std::to_string(firsts.size()) + " different characters (at most " +
               std::to_string(kMaxFirstBytes) + ")";
    }
    if (pairs.size() > kMaxPairs) {
        return "the markers begin with " + std::to_string(pairs.size()) +
               " different two-character starts (at most " + std::to_string(kMaxPairs) + ")";
    }
    m_pairCount = pairs.size();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::memset(m_pairFirst[i], pairs[i][0], sizeof m_pairFirst[i]);
        std::memset(m_pairSecond[i], pairs[i][1], sizeof m_pairSecond[i]);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        for (std::size_t b = 0; b < 2; ++b) {
            // Each pair owns one bit of a table byte, so kMaxPairs must not exceed 8; a ninth bit
            // would be lost in the cast.
            const auto bit = static_cast<unsigned char>(1U << i);
            // Both 16-byte halves get the same entries, which suits a shuffle that looks up within
            // 128-bit lanes.
            for (std::size_t half = 0; half < 32; half += 16) {
                // Byte 0x3C sets its bit at 12 and 28 in the low table, and at 3 and 19 in the
                // high one. Bits are only added, so the tables must be zero beforehand.
                m_nibbles[b][0][half + (pairs[i][b] & 0x0F)] |= bit;
                m_nibbles[b][1][half + (pairs[i][b] >> 4)] |= bit;
            }
        }
    }
    for (std::size_t i = 0; i < thirds.size(); ++i) {
        // Third bytes may outnumber the bits, so the ninth shares bit 0 with the first. Sharing
        // can let extra candidates through but cannot drop a real marker. These bits are unrelated
        // to the pairs' bits.
        const auto bit = static_cast<unsigned char>(1U << (i % 8));
        for (std::size_t half = 0; half < 32; half += 16) {
            m_nibbles[2][0][half + (thirds[i] & 0x0F)] |= bit;
            m_nibbles[2][1][half + (thirds[i] >> 4)] |= bit;
        }
    }
    // Zero says there are too many third bytes to list one by one; the nibble tables still cover
    // them all.
    m_thirdCount = thirds.size() <= kMaxThirds ? thirds.size() : 0;
    for (std::size_t i = 0; i < m_thirdCount; ++i) std::memset(m_third[i], thirds[i], sizeof m_third[i]);

    // The measuring pass, when the region end starts with two ASCII bytes.
    const std::string_view regionEnd = rules.region.end;
    m_entryEnd = rules.entryEnd;
    m_regionEnd = regionEnd;
    // A region end that is too short or not ASCII is no error; it only turns measuring off.
    m_measures = regionEnd.size() >= 2 && static_cast<unsigned char>(regionEnd[0]) < 0x80 &&
                 static_cast<unsigned char>(regionEnd[1]) < 0x80;
    for (std::size_t b = 0; b < 3 && m_measures; ++b) {
        std::memset(m_entryBytes[b], static_cast<unsigned char>(rules.entryEnd[b]), sizeof m_entryBytes[b]);
    }
    for (std::size_t b = 0; b < 2 && m_measures; ++b) {
        const char c = regionEnd[b];
        const bool letter = text::ascii::isAlpha(c);
        std::memset(m_endBytes[b], static_cast<unsigned char>(text::ascii::toLower(c)), sizeof m_endBytes[b]);
        // 0x20 is the bit by which ASCII letter cases differ: B, 0x42, is stored as 0x62. Other
        // characters get 0, because setting that bit would make 0x1C look like 0x3C.
        std::memset(m_endMasks[b], letter ? 0x20 : 0, sizeof m_endMasks[b]);
    }

    // The index: at most two markers share a three-byte prefix, and some
    // multiplier puts the prefixes in slots of their own.
    m_index = indexMarkers(distinct.data(), distinct.size(), 100000);
    // A zero multiplier is how a failed index shows itself.
    if (m_index.multiplier != 0) return {};
    return "more than two markers begin with the same three characters";
}

}  // namespace lumvar::site::detail
