// Slicing, splitting, replacing, trimming, folding and the conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/text_ops.h"

namespace lumvar::text {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Lengths are in bytes, not characters: "a" and one two-byte character make 3.
TEST(LengthTest, CountsBytes) {
    EXPECT_EQ(textLength(""), 0);
    EXPECT_EQ(textLength("a\xD6\xD0"), 3);
    // The sv suffix keeps the literal's full length. As a plain C string it would end at the zero
    // byte and count 1.
    EXPECT_EQ(bytesLength("a\0b"sv), 3);
}

// Order is by unsigned byte value, and a prefix sorts before the longer text. 0x80 must come after
// "a" (0x61), although as a signed char it would be -128 and come before it.
TEST(CompareTextTest, Table) {
    struct Case {
        std::string_view a, b;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0},       {"abc", "abc", 0}, {"a", "", 1},     {"", "a", -1},
        {"ab", "abc", -1}, {"b", "a", 1},     {"\x80", "a", 1}, {"a", "\xFF", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.a << "\" vs \"" << c.b << '"');
        const int order = compareText(c.a, c.b);
        // Just the sign of the result is fixed, not its size. The subtraction reduces it to -1, 0
        // or 1: an order of -7 gives 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
    }
}

// Positions start at 1, so midText("abcdef", 2, 3) begins at "b". Counts that are zero or negative
// give an empty text, and counts past the end are cut to what is there.
TEST(SliceTest, Table) {
    EXPECT_EQ(midText("abcdef", 5, 10), "ef");
    EXPECT_EQ(midText("abcdef", 2, 3), "bcd");
    EXPECT_EQ(midText("abc", 3, 1), "c");
    // A start outside the text gives nothing and isn't moved to the nearest end: 3 is the last
    // valid position in "abc", and both 4 and 0 yield an empty text.
    EXPECT_EQ(midText("abc", 4, 1), "");
    EXPECT_EQ(midText("abc", 0, 2), "");
    EXPECT_EQ(midText("abc", 1, 0), "");
    EXPECT_EQ(midText("abc", 1, -1), "");
    EXPECT_EQ(leftText("abc", 0), "");
    EXPECT_EQ(leftText("abc", 2), "ab");
    EXPECT_EQ(leftText("abc", 9), "abc");
    EXPECT_EQ(rightText("abc", -1), "");
    EXPECT_EQ(rightText("abc", 2), "bc");
    EXPECT_EQ(rightText("abc", 9), "abc");
    // Slices count bytes and may cut a character.
    EXPECT_EQ(leftText("\xD6\xD0", 1), "\xD6");
    EXPECT_EQ(rightText("\xD6\xD0", 1), "\xD0");
    // The byte variant keeps an embedded zero, so the expected value needs its own sv suffix to
    // hold both bytes.
    EXPECT_EQ(leftBytes("a\0b"sv, 2), "a\0"sv);
    EXPECT_EQ(leftBytes("ab", 0), "");
    // An excerpt never cuts one.
    EXPECT_EQ(excerptOf("a\xD6\xD0"
                        "b",
                        2),
              "a");
    // Three bytes hold "a" and the whole two-byte character; with a limit of 2 the character would
    // be cut, so it is left out. The literal is in two parts because "b" is a hex digit and would
    // otherwise be read as part of the \xD0 escape.
    EXPECT_EQ(excerptOf("a\xD6\xD0"
                        "b",
                        3),
              "a\xD6\xD0");
    EXPECT_EQ(excerptOf("ab\xD6", 3), "ab\xD6");  // a lead byte at the end stands alone
    EXPECT_EQ(excerptOf("abc", 0), "");
    EXPECT_EQ(excerptOf("abc", 9), "abc");
}

// An absent limit means no limit, but 0 and -1 both give an empty list. This differs from
// replaceText, where a negative limit replaces every match.
TEST(SplitTextTest, Table) {
    struct Case {
        const char* name;
        std::string text;
        std::string delimiter;
        std::optional<int> limit;
        TextList expected;
    };
    // ",a,,b," gives an empty item before the first comma, "a", an empty item, then "b", and
    // nothing after the last comma. The scan steps by character: in "\x81,x,y" the byte 0x81 takes
    // the first comma as its second half, so the text splits at the second comma alone.
    const Case cases[] = {
        {"empty items kept, none after a trailing delimiter",
         ",a,,b,",
         ",",
         std::nullopt,
         {"", "a", "", "b"}},
        {"empty text", "", ",", std::nullopt, {}},
        {"empty delimiter", "abc", "", std::nullopt, {"abc"}},
        {"no delimiter in the text", "abc", ",", std::nullopt, {"abc"}},
        {"only a delimiter", ",", ",", std::nullopt, {""}},
        {"limit stops the scan", "a,b,c", ",", 2, {"a", "b"}},
        {"limit above the count", "a,b,c", ",", 5, {"a", "b", "c"}},
        {"limit 1", "a,b", ",", 1, {"a"}},
        {"limit 0", "a,b,c", ",", 0, {}},
        {"explicit limit -1", "a,b,c", ",", -1, {}},
        {"limit reached before the rest", "a,b,", ",", 2, {"a", "b"}},
        {"multi-byte delimiter", "1</ol>2</ol>tail", "</ol>", std::nullopt, {"1", "2", "tail"}},
        {"region ending in the delimiter", "1</ol>2</ol>", "</ol>", std::nullopt, {"1", "2"}},
        {"delimiter on a trail byte", "\x81,x,y", ",", std::nullopt, {"\x81,x", "y"}},
        {"dangling first half stays", "a,\x81", ",", std::nullopt, {"a", "\x81"}},
        {"case always matters", "aXbxc", "x", std::nullopt, {"aXb", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitText(c.text, c.delimiter, c.limit), c.expected);
        // The views must give the same items as the copying version. They point into c.text and
        // are copied into a TextList just for the comparison.
        const TextViews views = splitTextViews(c.text, c.delimiter, c.limit);
        EXPECT_EQ(TextList(views.begin(), views.end()), c.expected);
    }
    // Without further arguments the delimiter is a comma and there is no limit.
    EXPECT_EQ(splitText("a,b"), (TextList{"a", "b"}));
    // The text is a named variable because the views refer to its storage and must not outlive it.
    const std::string text = "ab,cd";
    const TextViews views = splitTextViews(text);
    ASSERT_EQ(views.size(), 2U);
    // Comparing addresses rather than contents shows that nothing was copied: in "ab,cd" the
    // second item starts at offset 3.
    EXPECT_EQ(views[1].data(), text.data() + 3);
}

// The start is a position counted from 1, with 0 treated as 1, and the text before it is kept in
// the result. Matches are taken left to right without overlap, and inserted text isn't searched
// again, so replacing "a" by "aa" ends.
TEST(ReplaceTextTest, Table) {
    struct Case {
        const char* name;
        std::string text, from, to;
        int start;
        // Absent and negative both mean no limit, while 0 leaves the text unchanged.
        std::optional<int> limit;
        bool caseSensitive;
        std::string expected;
    };
    // A lone first half at the end is lost just when the scan reaches it. In "ab\x81" a one-byte
    // search gets that far and drops it; a limit of 1 stops the scan after "a" and copies the rest
    // as it stands; a two-byte search ends before it. Ignoring case also folds the second byte of
    // a character inside a match, so "\x81\x61" finds "\x81\x41".
    const Case cases[] = {
        {"no overlap", "aaa", "aa", "b", 1, std::nullopt, true, "ba"},
        {"case-sensitive", "A-a", "a", "x", 1, std::nullopt, true, "A-x"},
        {"case-insensitive", "A-a", "a", "x", 1, std::nullopt, false, "x-x"},
        {"from start 2", "a-a-a", "a", "x", 2, std::nullopt, true, "a-x-x"},
        {"from start 4", "a-a-a", "a", "x", 4, std::nullopt, true, "a-a-x"},
        {"start 0 is the beginning", "a-a", "a", "x", 0, std::nullopt, true, "x-x"},
        {"limit 1", "a-a-a", "a", "x", 1, 1, true, "x-a-a"},
        {"limit 0 changes nothing", "a-a-a", "a", "x", 1, 0, true, "a-a-a"},
        {"negative limit replaces all", "a-a-a", "a", "x", 1, -1, true, "x-x-x"},
        {"empty old text", "abc", "", "x", 1, std::nullopt, true, "abc"},
        {"start past the end", "abc", "a", "x", 4, std::nullopt, true, "abc"},
        {"empty text", "", "a", "x", 1, std::nullopt, true, ""},
        {"deletion", "a-b-c", "-", "", 1, std::nullopt, true, "abc"},
        {"replacement not searched again", "aXa", "a", "aa", 1, std::nullopt, true, "aaXaa"},
        {"longer replacement", "<b>", "b", "strong", 1, std::nullopt, true, "<strong>"},
        {"trail byte not replaced",
         "\x81\x61"
         "a",
         "a", "x", 1, std::nullopt, true, "\x81\x61x"},
        {"trail letter folded inside a match", "\x81\x41", "\x81\x61", "y", 1, std::nullopt, false, "y"},
        {"dangling first half dropped by a one-byte scan", "ab\x81", "a", "x", 1, std::nullopt, true, "xb"},
        {"dangling kept when the limit stops the scan", "ab\x81", "a", "x", 1, 1, true, "xb\x81"},
        {"dangling kept when the scan ends before it", "ab\x81", "zz", "y", 1, std::nullopt, true, "ab\x81"},
        {"lead byte with its trail kept", "ab\x81\x40", "a", "x", 1, std::nullopt, true, "xb\x81\x40"},
        {"placeholder", "href=#\xD2\xFD\xBA\xC5", "#\xD2\xFD\xBA\xC5", "\"", 1, std::nullopt, true,
         "href=\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replaceText(c.text, c.from, c.to, c.start, c.limit, c.caseSensitive), c.expected);
    }
    // The replacement defaults to an empty text, so two arguments delete each match.
    EXPECT_EQ(replaceText("a-b", "-"), "ab");
}

// Spaces here are the byte 0x20 and the full-width pair A1 A1. Tabs and line breaks aren't
// trimmed.
TEST(TrimTextTest, Table) {
    struct Case {
        const char* name;
        std::string text, expected;
    };
    // Bytes must be paired from the start of the text before a space can be recognised. B0 A1 A1
    // B0 reads as B0A1 and A1B0, so its middle A1 A1 is no space; B0 A1 A1 A1 reads as B0A1 and
    // A1A1, and the second pair goes. In the same way FF takes a following 0x20 as its second
    // half. A lone first half at the end is dropped, but the spaces before it stay.
    const Case cases[] = {
        {"leading tab kept", "\tab ", "\tab"},
        {"full-width and half-width spaces",
         "\xA1\xA1\xA1\xA1"
         "ab ",
         "ab"},
        {"inner spaces kept", "  a b  ", "a b"},
        {"only spaces", " \xA1\xA1 ", ""},
        {"empty", "", ""},
        {"line breaks are no spaces", "\r\nab\r\n", "\r\nab\r\n"},
        {"dangling first half dropped, spaces before it kept", "ab \x81", "ab "},
        {"lone lead byte", "\xA1", ""},
        {"leading spaces then a dangling byte", "  \x81", ""},
        {"A1 A1 across a character boundary is no space", "\xB0\xA1\xA1\xB0", "\xB0\xA1\xA1\xB0"},
        {"trailing full-width space after a character", "\xB0\xA1\xA1\xA1", "\xB0\xA1"},
        {"full-width space before a dangling A1", "x\xA1\xA1\xA1", "x\xA1\xA1"},
        {"character ending in A1 then a dangling A1", "\xB0\xA1\xA1", "\xB0\xA1"},
        {"Chinese kept", " \xD6\xD0\xCE\xC4 ", "\xD6\xD0\xCE\xC4"},
        // Found by fuzzing: a trailing 0x20 that is a character's second byte
        // was cut, leaving a dangling first half.
        {"space byte as a second byte stays", "ab\xFF ", "ab\xFF "},
        {"A1 and a space byte are one character", "\xA1\x78\xA1 ", "\xA1\x78\xA1 "},
        {"real space after such a character", "ab\xFF  ", "ab\xFF "},
        {"space byte after an even run of high bytes", "\xB0\xA1 ", "\xB0\xA1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimText(c.text), c.expected);
    }
}

TEST(RemoveSpacesTest, Table) {
    EXPECT_EQ(removeSpaces("a b\tc"), "ab\tc");
    // Both widths of space go, inside the text as well as at its ends. The literal is split so
    // that "b" doesn't extend the hex escape.
    EXPECT_EQ(removeSpaces(" a\xA1\xA1"
                           "b "),
              "ab");
    EXPECT_EQ(removeSpaces("\xB0\xA1\xA1\xB0"), "\xB0\xA1\xA1\xB0");
    // A lone first half at the end is dropped, as in trimText.
    EXPECT_EQ(removeSpaces("ab\x81"), "ab");
    EXPECT_EQ(removeSpaces("   "), "");
    EXPECT_EQ(removeSpaces(""), "");
}

// Just the single bytes A to Z change. "@" and "[" are the neighbours of that range and test its
// two bounds.
TEST(LowerTextTest, Table) {
    EXPECT_EQ(lowerText("ABC def-XYZ@["), "abc def-xyz@[");
    // Here 0x41 is the second half of a character, not the letter A; lowering it would turn the
    // character into another one.
    EXPECT_EQ(lowerText("\x81\x41Z"), "\x81\x41z");
    EXPECT_EQ(lowerText("\xA3\xC1"), "\xA3\xC1");
    // Unlike trimText and removeSpaces, folding keeps a lone first half, so the length in bytes
    // stays the same.
    EXPECT_EQ(lowerText("A\x81"), "a\x81");
    EXPECT_EQ(lowerText(""), "");
}

// Leading white space is skipped, then at most one sign is read, then digits up to the first other
// character. With no digit at that point the result is 0, which can't be told apart from a real
// zero.
TEST(TextToIntTest, Table) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t expected;
    };
    // Full-width digits are A3 followed by the ASCII digit plus 0x80, so A3 B8 is 8. Values too
    // large wrap modulo 2^32 instead of stopping at the limit: 99999999999 less 23 times
    // 4294967296 leaves 1215752191. The sign acts on the wrapped value: 4294967295 wraps to -1,
    // and its negation is 1.
    const Case cases[] = {
        {"sign and trailing letters", "  -42abc", -42},
        {"full-width digits", "\xA3\xB8\xA3\xB0\xA3\xB8\xA3\xB0", 8080},
        {"no digit", "abc", 0},
        {"empty", "", 0},
        {"plus", "+7", 7},
        {"full-width minus",
         "\xA3\xAD"
         "5",
         -5},
        {"full-width plus",
         "\xA3\xAB"
         "3",
         3},
        {"full-width space skipped",
         "\xA1\xA1"
         "12",
         12},
        {"all white space", "\t\n\v\f\r 9", 9},
        {"space after the sign", "- 5", 0},
        {"two signs", "+-5", 0},
        {"digits stop at a character",
         "12\xD6\xD0"
         "3",
         12},
        {"dangling first half", "12\x81", 12},
        {"largest", "2147483647", 2147483647},
        {"wraps past the largest", "2147483648", INT32_MIN},
        {"smallest", "-2147483648", INT32_MIN},
        {"wraps at 2^32", "4294967296", 0},
        {"wraps past 2^32", "4294967297", 1},
        {"wraps many times", "99999999999", 1215752191},
        {"negated wrap", "-4294967295", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textToInt(c.text), c.expected);
    }
}

TEST(NumberToTextTest, Table) {
    EXPECT_EQ(numberToText(-3), "-3");
    EXPECT_EQ(numberToText(0), "0");
    // The smallest value has no positive counterpart in 32 bits, so negating it before printing
    // would overflow.
    EXPECT_EQ(numberToText(INT32_MIN), "-2147483648");
    // A whole number held as a double prints without a decimal point.
    EXPECT_EQ(numberToText(12.0), "12");
    EXPECT_EQ(numberToText(3.0), "3");
    EXPECT_EQ(numberToText(0.5), "0.5");
    EXPECT_EQ(numberToText(-2.25), "-2.25");
    // This value is beyond 32 bits and must appear in full, with no exponent and no narrowing to
    // an integer type.
    EXPECT_EQ(numberToText(1234567890123.0), "1234567890123");
    EXPECT_EQ(numberToText(0.1), "0.1");
}

// Text ends at the first zero byte, while byte strings carry their length and may hold zeros
// anywhere.
TEST(BytesTest, Table) {
    EXPECT_EQ(bytesToText("ab\0cd"sv), "ab");
    EXPECT_EQ(bytesToText("abc"), "abc");
    EXPECT_EQ(bytesToText("\0"sv), "");
    EXPECT_EQ(bytesToText(""), "");
    EXPECT_EQ(textToBytes("a\xD6\xD0"), "a\xD6\xD0");
    EXPECT_EQ(blankText(3), "   ");
    EXPECT_EQ(blankText(0), "");
    EXPECT_EQ(blankText(-1), "");
    // Blank bytes are zeros, whereas blank text is made of spaces; a negative count gives an empty
    // result for both.
    EXPECT_EQ(blankBytes(2), "\0\0"sv);
    EXPECT_EQ(blankBytes(-2), "");
    // The arguments may mix views, strings and literals, and empty ones add nothing.
    EXPECT_EQ(concatText("a"sv, ""s, "b"), "ab");
    EXPECT_EQ(concatText(""sv, ""sv), "");
    EXPECT_EQ(concatBytes("a\0"sv, "b"sv), "a\0b"sv);
}

// Digits are upper case with no leading zero: 228 is 14 * 16 + 4, hence "E4", but 5 gives one
// digit. Code that needs two digits per byte has to pad the result itself.
TEST(ByteToHexTest, Table) {
    EXPECT_EQ(byteToHex(5), "5");
    EXPECT_EQ(byteToHex(228), "E4");
    EXPECT_EQ(byteToHex(10), "A");
    EXPECT_EQ(byteToHex(16), "10");
    EXPECT_EQ(byteToHex(255), "FF");
    EXPECT_EQ(byteToHex(0), "0");
    // Values outside 0 to 255 give an empty text and aren't reduced to a byte, which would turn
    // 256 into "0".
    EXPECT_EQ(byteToHex(256), "");
    EXPECT_EQ(byteToHex(-1), "");
}

TEST(CharFromCodeTest, Table) {
    EXPECT_EQ(charFromCode(65), "A");
    EXPECT_EQ(charFromCode(255), "\xFF");
    // Code 0 gives an empty text, not a text holding a zero byte, so the result's length can be 0
    // as well as 1.
    EXPECT_EQ(charFromCode(0), "");
    EXPECT_EQ(charFromCode(256), "");
    EXPECT_EQ(charFromCode(-1), "");
}

}  // namespace
}  // namespace lumvar::text
