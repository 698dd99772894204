// findText and findTextReverse: positions, options, and the GBK boundary rule.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "core/text/text_ops.h"

namespace lumvar::text {
namespace {

using namespace std::string_literals;

// Long enough that the 16-byte filter, not only the tail loop, sees a match.
const std::string kPad(40, 'x');

// One call of findText. Positions count bytes from 1, and -1 means no match.
struct FindCase {
    const char* name;
    std::string text;
    std::string what;
    int start;
    bool caseInsensitive;
    int expected;
};

TEST(FindTextTest, Table) {
    // A start below 1 counts as 1, and an empty needle gives 1 for any start within the text. The
    // scan moves by whole characters: a byte from 0x80 up takes the next byte with it, so in B0 A1
    // B0 '<' the last B0 swallows the '<'. A high byte left alone at the end stops the scan
    // without a match, even for a needle equal to it. A start position is taken as the start of a
    // character, even on a trail byte. Folding touches ASCII letters only, but also where they are
    // trail bytes.
    const FindCase cases[] = {
        {"first c", "abcabc", "c", 1, false, 3},
        {"from 4", "abcabc", "c", 4, false, 6},
        {"from 7 is past the end", "abcabc", "c", 7, false, -1},
        {"start 0 is the beginning", "abcabc", "c", 0, false, 3},
        {"negative start is the beginning", "abcabc", "c", -5, false, 3},
        {"start on the match", "abcabc", "c", 3, false, 3},
        {"empty needle", "abc", "", 1, false, 1},
        {"empty needle later start still 1", "abc", "", 3, false, 1},
        {"empty needle past the end", "abc", "", 4, false, -1},
        {"empty text empty needle", "", "", 1, false, -1},
        {"empty text", "", "a", 1, false, -1},
        {"needle longer than text", "ab", "abc", 1, false, -1},
        {"whole text", "abc", "abc", 1, false, 1},
        {"case differs", "ABC", "b", 1, false, -1},
        {"case folded", "ABC", "b", 1, true, 2},
        {"upper needle folded", "abc", "BC", 1, true, 2},
        {"no fold of non-letters", "[@`{", "`", 1, true, 3},
        {"at sign is not a folded backtick", "@", "`", 1, true, -1},
        {"trail byte 0x40 is no character", "\x81\x40", "\x40", 1, false, -1},
        {"after a two-byte character", "\x81\x40@", "@", 1, false, 3},
        {"trail '<' skipped", "\xFE<a<", "<", 1, false, 4},
        {"trail '/' skipped", "\x81/x/", "/", 1, false, 4},
        {"trail quote skipped", "\xB0\"\"", "\"", 1, false, 3},
        {"trail letter folded in a case-insensitive match", "\x81\x41", "\x81\x61", 1, true, 1},
        {"trail letter compared exactly otherwise", "\x81\x41", "\x81\x61", 1, false, -1},
        {"full-width letters are not folded", "\xA3\xC1", "\xA3\xE1", 1, true, -1},
        {"lead byte of a character matches a one-byte needle", "a\x81\x81", "\x81", 1, false, 2},
        {"dangling first half ends the scan", "ab\x81", "\x81", 1, false, -1},
        {"dangling after a start position",
         "\x81"
         "a\x81",
         "\x81", 2, false, -1},
        {"lead at 1 before a dangling one",
         "\x81"
         "a\x81",
         "\x81", 1, false, 1},
        {"start begins a character", "\x81\x40\x40", "\x40", 2, false, 2},
        {"without start the trail is skipped", "\x81\x40\x40", "\x40", 1, false, 3},
        {"odd run of high bytes", "\xB0\xA1\xB0<", "<", 1, false, -1},
        {"even run of high bytes", "\xB0\xA1\xB0\xA1<", "<", 1, false, 5},
        {"two-byte needle", "a\xD6\xD0\xD6\xD0", "\xD6\xD0", 1, false, 2},
        {"two-byte needle not across characters", "\xB0\xD6\xD0\xB0", "\xD6\xD0", 1, false, -1},
        {"long text marker", kPad + "<script>echoDown" + kPad, "<script>echoDown", 1, false, 41},
        {"long text marker upper case", kPad + "<SCRIPT>ECHODOWN" + kPad, "<script>echoDown", 1, true, 41},
        {"long text marker upper case, exact", kPad + "<SCRIPT>ECHODOWN" + kPad, "<script>echoDown", 1, false,
         -1},
        {"long text from a start past the first", "<a>" + kPad + "<a>", "<a>", 2, false, 44},
        {"long text trail skipped", kPad + "\xB0<b>" + kPad + "<b>", "<b>", 1, false, 85},
        {"long text dangling", kPad + "\x81", "\x81", 1, false, -1},
        {"long run of trail '<'",
         [] {
             // A hundred pairs fill bytes 1 to 200, each with '<' as its trail, so the only real
             // '<' is at 201.
             std::string t;
             for (int i = 0; i < 100; ++i) t += "\xB0<";
             return t + "<";
         }(),
         "<", 1, false, 201},
        {"long even run then a trail", std::string(100, '\xB0') + "\xB0<x<", "<", 1, false, 104},
        {"needle past 32 bytes", kPad + std::string(35, 'y') + "Z" + kPad, std::string(35, 'y') + "Z", 1,
         false, 41},
        {"needle past 32 bytes differs at the end", kPad + std::string(35, 'y') + "Z" + kPad,
         std::string(33, 'y') + "qyZ", 1, false, -1},
        {"needle past 32 bytes folded", kPad + std::string(35, 'y') + "Z" + kPad, std::string(35, 'Y') + "z",
         1, true, 41},
        {"long odd run swallows the marker", "x" + std::string(99, '\xB0') + "<" + kPad, "<", 1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findText(c.text, c.what, c.start, c.caseInsensitive), c.expected);
    }
}

// One call of findTextReverse, which returns the position of the last match.
struct ReverseCase {
    const char* name;
    std::string text;
    std::string what;
    // Exclusive and counted from 1. No value means the whole text, which is not the same as an
    // explicit 0: that leaves nothing to search.
    std::optional<int> end;
    bool caseInsensitive;
    int expected;
};

TEST(FindTextReverseTest, Table) {
    // The text is cut before end and the cut text is then read from its start, so the whole match
    // has to lie before end. With end 4, "ab\x81\x40" is cut to "ab\x81"; the 0x81 has lost its
    // second byte and no longer matches. Matches may overlap: "aa" is last found in "aaaa" at 3.
    const ReverseCase cases[] = {
        {"last dot", "a.b.c", ".", std::nullopt, false, 4},
        {"before 4", "a.b.c", ".", 4, false, 2},
        {"match ending at end - 1", "a.b.c", ".", 5, false, 4},
        {"before 2", "a.b.c", ".", 2, false, -1},
        {"end 1 finds nothing", "a.b.c", ".", 1, false, -1},
        {"explicit end 0 finds nothing", "a.b.c", ".", 0, false, -1},
        {"negative end finds nothing", "a.b.c", ".", -3, false, -1},
        {"lowest end finds nothing", "a.b", ".", std::numeric_limits<int>::min(), false, -1},
        {"end past the text", "a.b.c", ".", 100, false, 4},
        {"empty needle", "abc", "", std::nullopt, false, 1},
        {"empty needle empty window", "abc", "", 1, false, -1},
        {"empty text", "", "", std::nullopt, false, -1},
        {"overlapping matches", "aaaa", "aa", std::nullopt, false, 3},
        {"whole match must lie before end", "abab", "ab", 4, false, 1},
        {"case folded", "aXbx", "X", std::nullopt, true, 4},
        {"case exact", "aXbx", "X", std::nullopt, false, 2},
        {"trail byte skipped", "\x81..", ".", std::nullopt, false, 3},
        {"trail byte only in window", "\x81..", ".", 3, false, -1},
        {"window ends in a lead byte", "ab\x81\x40", "\x81", 4, false, -1},
        {"whole text holds the character", "ab\x81\x40", "\x81", std::nullopt, false, 3},
        {"long text", "<b>" + kPad + "<b>" + kPad, "<b>", std::nullopt, false, 44},
        {"long text before the last", "<b>" + kPad + "<b>" + kPad, "<b>", 44, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findTextReverse(c.text, c.what, c.end, c.caseInsensitive), c.expected);
    }
}

TEST(FindTextReverseTest, WalksOccurrencesRightToLeft) {
    const std::string text = "x,y,," + kPad + ",";
    std::vector<int> seen;
    // Using the last hit as the next end shuts that hit out, so the position falls with each round
    // and the loop ends at -1.
    for (int at = findTextReverse(text, ","); at != -1; at = findTextReverse(text, ",", at)) {
        seen.push_back(at);
    }
    // The 40 letters of padding fill positions 6 to 45, which puts the last comma at 46.
    EXPECT_EQ(seen, (std::vector<int>{46, 5, 4, 2}));
}

// Every two-byte character followed by an ASCII marker: the marker is found
// where it starts, and the character's second byte never passes for a match.
// The offset forms used above the documented routines: the same scanner, with
// npos for no match and their own rule for an empty needle.
TEST(FindOffsetTest, Table) {
    constexpr std::size_t npos = std::string_view::npos;
    struct Case {
        const char* name;
        std::string text;
        std::string what;
        std::size_t from;
        LetterCase letterCase;
        std::size_t first;  // findOffset from `from`
        std::size_t last;   // findLastOffset over the whole text
    };
    // Offsets count from 0 here. An empty needle is found at from by the forward search and at the
    // end of the text by the backward one: 1 and 3 for "abc". In the last row the two differ
    // because from 1 takes the trail byte as a character start, while the backward search sees it
    // as half of a character.
    const Case cases[] = {
        {"first and last", "a.b.c", ".", 0, LetterCase::Exact, 1, 3},
        {"from a later byte", "a.b.c", ".", 2, LetterCase::Exact, 3, 3},
        {"from past the text", "a.b", ".", 3, LetterCase::Exact, npos, 1},
        {"none", "abc", ".", 0, LetterCase::Exact, npos, npos},
        {"empty needle", "abc", "", 1, LetterCase::Exact, 1, 3},
        {"empty text", "", "x", 0, LetterCase::Exact, npos, npos},
        {"letters folded", "aXbx", "x", 0, LetterCase::Ignore, 1, 3},
        {"letters exact", "aXbx", "x", 0, LetterCase::Exact, 3, 3},
        {"trail byte skipped", "\x81.a.", ".", 0, LetterCase::Exact, 3, 3},
        {"from a trail byte, taken as a character start", "\x81.a", ".", 1, LetterCase::Exact, 1, npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findOffset(c.text, c.what, c.from, c.letterCase), c.first);
        EXPECT_EQ(findLastOffset(c.text, c.what, c.letterCase), c.last);
        // Compared with last and not with first, because containsText has no start position and a
        // late from can hide a match.
        EXPECT_EQ(containsText(c.text, c.what, c.letterCase), c.last != npos);
    }
}

TEST(FindTextTest, EveryTwoByteCharacterBeforeAMarker) {
    // Sixteen bytes of filler make the text long enough for the block-wise filter as well as for
    // the tail loop.
    const std::string filler = "0123456789abcdef";  // no '<', no '>'
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        // Trails that GBK does not define, such as 0x00 and 0xFF, are tried too: for the search,
        // the lead byte alone decides that two bytes belong together.
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
            SCOPED_TRACE(testing::Message() << std::hex << lead << ' ' << trail);

            const std::string text = character + "<b>" + filler;
            ASSERT_EQ(findText(text, "<b>"), 3);
            ASSERT_EQ(findText(text, "<B>", 1, true), 3);
            ASSERT_EQ(findTextReverse(text, "<b>"), 3);

            // A needle that is the trail byte alone: found only when the lead
            // byte itself equals it.
            const char other = trail == '#' ? '$' : '#';
            const std::string alone = character + std::string(16, other);
            // With lead and trail both 0x81 the needle matches the lead at position 1; in the
            // other cases the byte occurs only as a trail, where no match may start.
            ASSERT_EQ(findText(alone, std::string(1, static_cast<char>(trail))), trail == lead ? 1 : -1);

            // With a trail byte of '<' the bytes spell the marker, yet no
            // character starts there.
            const std::string spelled = character + "b>" + filler;
            // Matters for trail '<', as in 0x81 '<' 'b' '>'; with other trails the marker is not
            // in the text at all.
            ASSERT_EQ(findText(spelled, "<b>"), -1);
        }
    }
}

// The rules stated one byte at a time, as a model for random texts.
int modelFind(std::string_view text, std::string_view what, int start, bool fold) {
    // Turns the position into an offset from 0, with 1 and anything lower at the beginning.
    const std::size_t origin = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    // Comes before the empty-needle rule, so an empty needle in an empty text gives -1 and not 1.
    if (origin >= text.size()) return -1;
    if (what.empty()) return 1;
    const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = origin; i < text.size();) {
        const bool lead = static_cast<unsigned char>(text[i]) >= 0x80;
        // Tested before the comparison, so a lead byte at the very end matches nothing. It also
        // keeps the step of 2 below from passing the end.
        if (lead && i + 1 == text.size()) return -1;
        // What is left only gets shorter, so no later position can match either; the check also
        // keeps text[i + k] inside the text.
        if (text.size() - i < what.size()) return -1;
        bool match = true;
        for (std::size_t k = 0; k < what.size() && match; ++k) {
            match = fold ? low(text[i + k]) == low(what[k]) : text[i + k] == what[k];
        }
        if (match) return static_cast<int>(i) + 1;
        // Moves on by a character, whether or not its second byte is a valid trail.
        i += lead ? 2 : 1;
    }
    return -1;
}

// Finds the last match by walking forward through all of them, since character boundaries are only
// known when reading from the start.
int modelFindReverse(std::string_view text, std::string_view what, std::optional<int> end, bool fold) {
    std::size_t window = text.size();
    // End 4 leaves a window of 3 bytes. Values of 1 and below are sorted out first, because a
    // negative number converted to size_t would become huge.
    if (end) window = *end > 1 ? std::min<std::size_t>(static_cast<std::size_t>(*end) - 1, window) : 0;
    const std::string_view searched = text.substr(0, window);
    int last = -1;
    for (int at = modelFind(searched, what, 1, fold); at != -1;) {
        last = at;
        // An empty needle would match again at each later character, but the rule asks for
        // position 1.
        if (what.empty()) break;
        // Next character start after `at`.
        const std::size_t i = static_cast<std::size_t>(at - 1);
        // Steps over one character, not over the whole match, so overlapping matches are seen.
        const std::size_t step = static_cast<unsigned char>(searched[i]) >= 0x80 ? 2 : 1;
        if (i + step >= searched.size()) break;
        const int next = modelFind(searched.substr(i + step), what, 1, fold);
        // next counts from 1 within the remaining text, so adding the bytes skipped turns it into
        // a position in the whole window: at 1, a step of 1 and next 1 give 2.
        at = next == -1 ? -1 : next + static_cast<int>(i + step);
    }
    return last;
}

TEST(FindTextTest, AgreesWithTheByteByByteRulesOnRandomTexts) {
    // Mostly ASCII, and mostly high bytes (long runs of two-byte characters).
    const std::string mixed = "aA<b>B/\"x\x81\xB0\xA1\xFE";
    const std::string high = "\x81\xB0\xA1\xFE\xD6\xD0\x81\xB0\xA1\xFE<a";
    std::mt19937 random(20160610);
    std::string alphabet;
    // Reads alphabet by reference, so the assignment at the top of each round decides which bytes
    // are drawn.
    const auto randomText = [&](std::size_t maxLength) {
        // The length may be 0, so empty texts and empty needles come up as well.
        std::string s(random() % (maxLength + 1), ' ');
        for (char& c : s) c = alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 6000; ++round) {
        alphabet = round % 2 == 0 ? mixed : high;
        const std::string text = randomText(130);
        std::string what = randomText(4);
        // Two short random strings would seldom match, so about half the needles are cut from the
        // text itself. The cut may begin on a trail byte, which gives needles whose bytes are in
        // the text although no character starts there.
        if (!text.empty() && random() % 2 == 0) {
            const std::size_t at = random() % text.size();
            // Lengths past 32 reach the byte-by-byte end of the comparison.
            what = text.substr(at, 1 + random() % (random() % 4 == 0 ? 40 : 8));
        }
        // Runs from -2 to one past the last position, which covers both the starts that count as 1
        // and the one that finds nothing.
        const int start = static_cast<int>(random() % (text.size() + 4)) - 2;
        const bool fold = random() % 2 == 0;
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(findText(text, what, start, fold), modelFind(text, what, start, fold));
        // About a third of the rounds search the whole text. Otherwise end lies between 1 and four
        // past the text length, so empty windows and ends beyond the text both occur.
        const std::optional<int> end = random() % 3 == 0 ? std::nullopt : std::optional<int>(start + 3);
        ASSERT_EQ(findTextReverse(text, what, end, fold), modelFindReverse(text, what, end, fold));
    }
}

}  // namespace
}  // namespace lumvar::text
