/*
 * Fixes how pieces between a left and a right marker are cut out of GBK text. extractBetween
 * returns the first piece untrimmed, while the collecting functions go from hit to hit, trim each
 * piece and stop at the first one that is missing, empty or too long. extractAllBetween builds
 * strings and can add a prefix, a suffix and the markers; extractAllPieces returns views into the
 * text. Rows that add nothing are run through both and must agree.
 */
#include "core/text/extract.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/gbk_literals.h"

namespace lumvar::text {
namespace {

// extractBetween reads this placeholder in a marker as a double quote; extractAllBetween looks for
// its bytes as they stand. Both tables below have rows for it.
const std::string kQuote(gbk::kQuotePlaceholder);

TEST(ExtractBetweenTest, Table) {
    struct Case {
        const char* name;
        std::string text, left, right;
        int start;
        bool caseInsensitive;
        std::string expected;
    };
    // An empty result stands both for adjacent markers and for a marker that was not found.
    // Positions count from 1, so start 2 lies behind the first "<b>" and the second piece is
    // found. In the trail-byte row, 0xB0 and the '<' after it form one character, so the first
    // "</b>" is no marker and becomes part of the piece.
    const Case cases[] = {
        {"piece", "x<b>y</b>z", "<b>", "</b>", 0, false, "y"},
        {"adjacent markers", "x<b></b>", "<b>", "</b>", 0, false, ""},
        {"right marker missing", "x<b>y", "<b>", "</b>", 0, false, ""},
        {"left marker missing", "xy</b>", "<b>", "</b>", 0, false, ""},
        {"right marker only before the left", "y</b><b>", "<b>", "</b>", 0, false, ""},
        {"untrimmed", "Set-Cookie: a=1; path=/", "Set-Cookie:", ";", 0, false, " a=1"},
        {"first occurrence", "<b>1</b><b>2</b>", "<b>", "</b>", 0, false, "1"},
        {"from a start position", "<b>1</b><b>2</b>", "<b>", "</b>", 2, false, "2"},
        {"case matters by default", "<B>y</B>", "<b>", "</b>", 0, false, ""},
        {"case folded on request", "<B>y</B>", "<b>", "</b>", 0, true, "y"},
        {"placeholder in the left marker", "<a href=\"u/v\">", "href=" + kQuote, kQuote + ">", 0, false,
         "u/v"},
        {"placeholder stands for a quote only", "<a href=#x>", "href=" + kQuote, ">", 0, false, ""},
        {"detail address", "<li><a href=\"/x/y/\">Name</a>", "<a href=\"", "/\">", 0, false, "/x/y"},
        {"right marker on a trail byte skipped", "<b>\xB0</b></b>", "<b>", "</b>", 0, false, "\xB0</b>"},
        {"empty left marker", "abc", "", "c", 0, false, "ab"},
        {"empty right marker", "abc", "a", "", 0, false, ""},
        {"empty text", "", "<b>", "</b>", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extractBetween(c.text, c.left, c.right, c.start, c.caseInsensitive), c.expected);
    }
}

TEST(ExtractBetweenTest, GivesAViewIntoTheText) {
    // Kept in a named string because the view points into it and must not outlive it.
    const std::string text = "x<b>y</b>";
    const std::string_view piece = extractBetween(text, "<b>", "</b>");
    EXPECT_EQ(piece.data(), text.data() + 4);
}

struct AllCase {
    const char* name;
    std::string text, left, right;
    ExtractOptions options;
    TextList expected;
};

// Lets a table row set the length limit alone and leave the other options at their defaults.
ExtractOptions maxLength(int maximum) {
    ExtractOptions options;
    options.maxLength = maximum;
    return options;
}

TEST(ExtractAllBetweenTest, Table) {
    ExtractOptions decorated;
    decorated.prefix = "(";
    decorated.suffix = ")";
    decorated.includeLeftMarker = true;
    decorated.includeRightMarker = true;
    ExtractOptions leftOnly;
    leftOnly.includeLeftMarker = true;
    ExtractOptions rightOnly;
    rightOnly.includeRightMarker = true;
    ExtractOptions caseSensitive;
    caseSensitive.letterCase = LetterCase::Exact;
    ExtractOptions fromTwo;
    // Position 2 is just behind the first '[' of "[a][b]", so only b is left to find.
    fromTwo.start = 2;
    ExtractOptions fromNegative;
    fromNegative.start = -3;

    // A piece is judged after trimming: in "L1RL RL2R" the second piece is a single space, becomes
    // empty and ends the walk, so the 2 is not reached. A right marker may also open the next
    // piece, as in "|a|b|". The length limit is inclusive, and a piece over it stops the search
    // even if a later one would fit.
    const AllCase cases[] = {
        {"stops at the first empty piece", "L1RL RL2R", "L", "R", {}, {"1"}},
        {"right marker serves as the next left", "|a|b|", "|", "|", {}, {"a", "b"}},
        {"pieces trimmed",
         "[ a ][\xA1\xA1"
         "b\xA1\xA1]",
         "[",
         "]",
         {},
         {"a", "b"}},
        {"first missing right marker stops", "[a][b", "[", "]", {}, {"a"}},
        {"nothing", "abc", "[", "]", {}, {}},
        {"maximum reached exactly", "[abc][abcd]", "[", "]", maxLength(3), {"abc"}},
        {"first piece too long stops", "[abcd][abc]", "[", "]", maxLength(3), {}},
        {"negative maximum", "[a]", "[", "]", maxLength(-1), {}},
        {"prefix, suffix and both markers", "[x]", "[", "]", decorated, {"[(x)]"}},
        {"left marker only", "[x]", "[", "]", leftOnly, {"[x"}},
        {"right marker only", "[x]", "[", "]", rightOnly, {"x]"}},
        {"markers case-insensitive by default", "<B>1</b><b>2</B>", "<b>", "</b>", {}, {"1", "2"}},
        {"case-sensitive on request", "<b>1</b><B>2</b>", "<b>", "</b>", caseSensitive, {"1"}},
        {"start position", "[a][b]", "[", "]", fromTwo, {"b"}},
        {"negative start", "[a][b]", "[", "]", fromNegative, {"a", "b"}},
        {"placeholder taken literally", "x=\"v\"", "x=" + kQuote, kQuote, {}, {}},
        {"placeholder bytes in the text", "x=" + kQuote + "v" + kQuote, "x=" + kQuote, kQuote, {}, {"v"}},
        {"Chinese title",
         "title=\"\xD6\xD0\xCE\xC4\" target",
         "title=\"",
         "\" target",
         {},
         {"\xD6\xD0\xCE\xC4"}},
        {"right marker on a trail byte skipped", "[ab\x81]]", "[", "]", {}, {"ab\x81]"}},
        {"empty right marker collects nothing", "[a]", "[", "", {}, {}},
        // With an empty left marker every search finds position 1 again.
        {"empty left marker collects once", "a]b]c]", "", "]", {}, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextList out;
        EXPECT_EQ(extractAllBetween(c.text, c.left, c.right, out, c.options),
                  static_cast<int>(c.expected.size()));
        EXPECT_EQ(out, c.expected);

        const ExtractOptions& o = c.options;
        // A view can only show bytes that lie side by side in the text, so rows with a prefix,
        // suffix or marker are left to the string form.
        if (o.prefix.empty() && o.suffix.empty() && !o.includeLeftMarker && !o.includeRightMarker) {
            TextViews pieces;
            EXPECT_EQ(extractAllPieces(c.text, c.left, c.right, pieces, o.letterCase, o.maxLength, o.start),
                      static_cast<int>(c.expected.size()));
            EXPECT_EQ(TextList(pieces.begin(), pieces.end()), c.expected);
        }
    }
}

TEST(ExtractAllPiecesTest, PiecesPointIntoTheText) {
    const std::string text = "[ a ][b]";
    // Starts with an old entry to show that the list is replaced, not extended.
    TextViews pieces{"old"};
    ASSERT_EQ(extractAllPieces(text, "[", "]", pieces), 2);
    // Offset 1 is the space after the bracket; trimming moves the start of the view to 2.
    EXPECT_EQ(pieces[0].data(), text.data() + 2);
    EXPECT_EQ(pieces[1].data(), text.data() + 6);
    // Finding nothing also empties the list, so results of the call before are not mistaken for
    // new ones.
    EXPECT_EQ(extractAllPieces("none", "[", "]", pieces), 0);
    EXPECT_TRUE(pieces.empty());
}

TEST(ExtractAllBetweenTest, EmptiesTheListFirst) {
    // The old entries must go even when nothing is found.
    TextList out{"old", "items"};
    EXPECT_EQ(extractAllBetween("nothing here", "[", "]", out), 0);
    EXPECT_TRUE(out.empty());

    out = {"old"};
    EXPECT_EQ(extractAllBetween("[new]", "[", "]", out), 1);
    EXPECT_EQ(out, TextList{"new"});
}

TEST(ExtractAllBetweenTest, ManyOccurrences) {
    std::string text;
    TextList expected;
    for (int i = 0; i < 1000; ++i) {
        const std::string title = std::string("t").append(std::to_string(i));
        // The quote that closes the title is also the first byte of the right marker, so the piece
        // ends before it.
        text += "<li title=\"" + title + "\" target>";
        expected.push_back(title);
    }
    TextList out;
    EXPECT_EQ(extractAllBetween(text, "title=\"", "\" target", out), 1000);
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace lumvar::text
