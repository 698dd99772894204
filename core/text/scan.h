// Internal to the text core: the GBK-aware substring scanner behind findText,
// findTextReverse, replaceText and splitText.
//
// A scan has an origin that counts as a character start (the boundary rule is
// text/gbk_parity.h's). Candidates come from a filter on the needle's first
// and last bytes (16 or 32 positions at a time); only candidates pay for the
// boundary check, and the last known character start moves forward with
// them, so a whole scan stays linear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text/gbk_parity.h"
#include "core/text/letter_case.h"

namespace lumvar::text::detail {

inline constexpr std::size_t kNoMatch = std::string_view::npos;

class NeedleFinder {
public:
    // `needle` must not be empty and must outlive the finder. Under
    // LetterCase::Ignore, 'A'..'Z' and 'a'..'z' compare equal on every byte of
    // the match.
    NeedleFinder(std::string_view needle, LetterCase letterCase) noexcept;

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
    // The four filter bytes, each repeated for the widest block loop's lanes
    // (a byte broadcast costs several instructions in plain SSE2).
    alignas(32) unsigned char m_splats[4][32] = {};
};

}  // namespace lumvar::text::detail
