/*
 * Checks conversion between GBK, UTF-8 and UTF-16 little-endian bytes, and the percent-encoding
 * that can convert to UTF-8 first. Small tables fix the bytes for valid, cut-off and invalid
 * input. The table-driven GBK decoder is then held against the iconv one, and its append and write
 * forms are run on the same inputs and must give equal bytes, the write form within the room that
 * gbkAsUtf8Room reports. Long texts and four threads converting at once close the set.
 */
#include "core/text/codepage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumvar::text {
namespace {

using namespace std::string_view_literals;

// The two flags are independent: keep decides which bytes stay as they are, utf8 decides whether
// the GBK text is converted before it is escaped. The bytes D6 D0 give %D6%D0 without utf8 and the
// three escapes %E4%B8%AD with it.
TEST(UrlEncodeTest, Table) {
    struct Case {
        const char* name;
        std::string text;
        bool keep, utf8;
        std::string expected;
    };
    const Case cases[] = {
        {"empty", "", false, false, ""},
        {"empty, keep", "", true, false, ""},
        {"empty, utf-8", "", false, true, ""},
        {"empty, both", "", true, true, ""},
        {"space", "a b", true, false, "a%20b"},
        {"unreserved kept", "A-Z.09az", true, false, "A-Z.09az"},
        {"slash", "/", true, false, "%2F"},
        {"underscore", "_", true, false, "%5F"},
        {"tilde", "~", true, false, "%7E"},
        {"star and plus", "*+", true, false, "%2A%2B"},
        {"nothing kept", "ab", false, false, "%61%62"},
        {"tab", "\t", false, false, "%09"},
        {"GBK bytes", "\xD6\xD0", true, false, "%D6%D0"},
        {"UTF-8 first", "\xD6\xD0", true, true, "%E4%B8%AD"},
        {"UTF-8 first keeps ASCII", "ab 1\xD6\xD0", true, true, "ab%201%E4%B8%AD"},
        {"upper-case digits", "\xAB", false, false, "%AB"},
        {"keyword", "ab 1", true, false, "ab%201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(urlEncode(c.text, c.keep, c.utf8), c.expected);
        // The same row goes through percentEncode with the flags turned into named options, so the
        // two entry points cannot drift apart.
        const UrlEncoding encoding{
            .keep = c.keep ? UrlEncoding::Keep::Unreserved : UrlEncoding::Keep::Nothing,
            .charset = c.utf8 ? UrlEncoding::Charset::Utf8 : UrlEncoding::Charset::Gbk};
        EXPECT_EQ(percentEncode(c.text, encoding), c.expected);
    }
}

TEST(UrlEncodeTest, EveryByte) {
    // Only '-', '.', digits and letters are kept. '_' and '~' are missing here on purpose of the
    // check: they must come out as %5F and %7E.
    const std::string_view kept = "-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int value = 0; value <= 255; ++value) {
        SCOPED_TRACE(value);
        // Built from a count and a character, so value 0 gives a one-byte text holding NUL, which
        // must become %00, and not an empty text.
        const std::string byte(1, static_cast<char>(value));
        // Holds the percent sign, two digits and the closing zero; a value of at most 255 needs no
        // third digit.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", value);
        EXPECT_EQ(urlEncode(byte, false), escaped);
        const bool keep = kept.find(static_cast<char>(value)) != std::string_view::npos;
        EXPECT_EQ(urlEncode(byte, true), keep ? byte : std::string(escaped));
    }
}

// The expected bytes are UTF-16 units, low byte first, followed by a zero unit: U+4E2D is 2D 4E
// and then 00 00. The sv suffix is needed because a plain literal would end at its first NUL.
TEST(AnsiToWideTest, Table) {
    struct Case {
        const char* name;
        std::string_view text;
        int codePage;
        std::string_view expected;
    };
    // Bad input is replaced, not dropped: a lone 0x81 becomes U+FFFD (FD FF), and a space after it
    // survives as its own unit. A NUL byte ends the input early. Empty text still yields the zero
    // unit, so a result with no bytes at all marks an unknown code page.
    const Case cases[] = {
        {"GBK character", "\xD6\xD0", 936, "\x2D\x4E\0\0"sv},
        {"UTF-8 by default", "a\xE4\xB8\xAD", kCodePageUtf8, "a\0\x2D\x4E\0\0"sv},
        {"empty text gives the zero unit", "", 936, "\0\0"sv},
        {"euro sign at 0x80", "\x80", 936, "\xAC\x20\0\0"sv},
        {"full-width space", "\xA1\xA1", 936, "\x00\x30\0\0"sv},
        {"invalid byte",
         "\xFF"
         "a",
         936,
         "\xFD\xFF"
         "a\0\0\0"sv},
        {"cut-off lead byte", "a\x81", 936, "a\0\xFD\xFF\0\0"sv},
        {"lead byte before a space", "\x81 ", 936, "\xFD\xFF \0\0\0"sv},
        {"ends at a NUL byte", "ab\0cd"sv, 936, "a\0b\0\0\0"sv},
        {"unknown code page", "a", 1252, ""sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ansiToWide(c.text, c.codePage), c.expected);
    }
    // These letters are the same in GBK and UTF-8, so this line shows that the code page may be
    // left out, not which one is then used.
    EXPECT_EQ(ansiToWide("ab"), "a\0b\0\0\0"sv);
}

// Reading ends at a zero unit or at the end of the bytes, whichever comes first, and a single byte
// left over is ignored.
TEST(WideToNarrowTest, Table) {
    struct Case {
        const char* name;
        std::string_view wide;
        int codePage;
        std::string_view expected;
    };
    // What cannot be expressed depends on the target. GBK gets one '?' per character, so the
    // surrogate pair D83D DE00 gives one mark and not two. UTF-8 can hold that pair as F0 9F 98
    // 80, and only a lone surrogate turns into U+FFFD (EF BF BD).
    const Case cases[] = {
        {"to GBK", "\x2D\x4E\0\0"sv, 936, "\xD6\xD0"},
        {"without a zero unit", "\x2D\x4E"sv, 936, "\xD6\xD0"},
        {"stops at the zero unit", "a\0\0\0b\0"sv, 936, "a"},
        {"to UTF-8", "a\0\x2D\x4E\0\0"sv, 65001, "a\xE4\xB8\xAD"},
        {"character GBK lacks",
         "a\0\x00\xAC"
         "b\0"sv,
         936, "a?b"},
        {"character outside the BMP",
         "a\0\x3D\xD8\x00\xDE"
         "b\0"sv,
         936, "a?b"},
        {"outside the BMP to UTF-8", "\x3D\xD8\x00\xDE"sv, 65001, "\xF0\x9F\x98\x80"},
        {"lone surrogate to GBK",
         "\x00\xD8"
         "a\0"sv,
         936, "?a"},
        {"lone surrogate to UTF-8",
         "\x00\xDC"
         "a\0"sv,
         65001,
         "\xEF\xBF\xBD"
         "a"},
        {"odd last byte", "a\0b"sv, 936, "a"},
        {"empty", ""sv, 936, ""},
        {"unknown code page", "a\0"sv, 437, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideToNarrow(c.wide, c.codePage), c.expected);
    }
    // Here the result does show the default code page: UTF-8 would have given E4 B8 AD.
    EXPECT_EQ(wideToNarrow("\x2D\x4E"sv), "\xD6\xD0");
}

TEST(AnsiToUtf8Test, Table) {
    EXPECT_EQ(ansiToUtf8(""), "");
    EXPECT_EQ(ansiToUtf8("ab"), "ab");
    EXPECT_EQ(ansiToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
    EXPECT_EQ(ansiToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(ansiToUtf8("a\xFF"), "a\xEF\xBF\xBD");
    // The Chinese literals are compared as bytes, so the test depends on the compiler storing
    // string literals as UTF-8.
    EXPECT_EQ(gbkToUtf8("\xB8\xFC\xD0\xC2"), "更新");
    EXPECT_EQ(utf8ToGbk("更新"), "\xB8\xFC\xD0\xC2");
    EXPECT_EQ(utf8ToGbk("a😀b"), "a?b");
    // The literal is split because a hexadecimal escape takes all the hex digits that follow, and
    // 'b' is one of them.
    EXPECT_EQ(utf8ToGbk("a\xFF"
                        "b"),
              "a?b");  // invalid UTF-8: U+FFFD, which GBK lacks
    EXPECT_EQ(utf8ToGbk(""), "");
}

// gbkToUtf8 runs on a table read from iconv; it must give iconv's bytes on
// every input. Every byte and every pair alone, every pair between ASCII
// letters and before a lead byte, then random texts rich in lead bytes,
// trail bytes, ASCII trails ('\\', '@', '~') and bytes that are no character.
TEST(GbkToUtf8Test, TableGivesIconvsBytes) {
    // Without the table in use, the comparison below would prove nothing about it, so the test
    // ends here.
    ASSERT_TRUE(gbkConvertedByTable());
    int mismatches = 0;
    // Every mismatch is counted but only the first ten are reported, which keeps a broken table
    // from flooding the log. The input is printed percent-encoded because most of it is not
    // readable text.
    const auto check = [&](const std::string& gbk) {
        if (gbkToUtf8(gbk) == gbkToUtf8ByIconv(gbk)) return;
        if (++mismatches <= 10) ADD_FAILURE() << "differs for " << urlEncode(gbk);
    };
    for (int first = 0; first <= 0xFF; ++first) {
        check(std::string(1, static_cast<char>(first)));
        for (int second = 0; second <= 0xFF; ++second) {
            // The braces make a string of these two characters, NUL included; parentheses would
            // mean a count and a fill character.
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            check(pair);
            // Neighbours can change the pairing: with first 'x' and second 0x81, the letter b
            // (0x62) becomes the trail byte of 0x81.
            check("a" + pair + "b");
            check(pair + "\x81");
        }
    }
    // A fixed seed gives the same texts in each run, so a reported mismatch can be reproduced.
    std::mt19937 random(20261215);
    const std::string_view interesting = "\x80\x81\xA1\xB0\xD6\xFE\xFF\x40\x5C\x7E\x7F\x00\x0A\xA0"sv;
    for (int i = 0; i < 100'000; ++i) {
        // Lengths run from 0 to 23 bytes, the empty text included.
        std::string gbk(random() % 24, '\0');
        for (char& c : gbk) {
            // Pick 0 takes a byte from the list above, pick 1 an ASCII byte, and picks 2 and 3 a
            // byte from 0x80 up. About half the bytes or more are therefore high, which makes
            // pairs and broken pairs common.
            const unsigned pick = random() % 4;
            c = pick == 0 ? interesting[random() % interesting.size()]
                          : static_cast<char>(pick == 1 ? random() % 0x80 : 0x80 + random() % 0x80);
        }
        check(gbk);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(GbkToUtf8Test, AppendsAndWritesWithEscapes) {
    AsciiEscapes escapes{};
    escapes.set('\\', "\\\\");
    escapes.set('\t', "\\t");
    escapes.set(0x1B, "\\x1b");
    struct Case {
        const char* name;
        std::string_view gbk;
        std::string_view expected;
    };
    // Escapes apply to characters, not to bytes: 0x5C as the trail of 0x81 stays part of its pair,
    // although a backslash has an escape. A lead byte without a valid trail gives U+FFFD and
    // leaves the next byte to be read by itself, so the tab after 0x81 still comes out escaped.
    const Case cases[] = {
        {"empty", "", "[]"},
        {"ASCII escaped", "a\\b\tc\x1B", "[a\\\\b\\tc\\x1b]"},
        {"a pair's ASCII trail is no character", "\x81\x5C\x95\x7E", "[\xE4\xB9\x97\xE6\x99\x98]"},
        {"lead byte before a digit",
         "\x81"
         "0",
         "[\xEF\xBF\xBD"
         "0]"},
        {"lead byte before a tab", "\x81\t", "[\xEF\xBF\xBD\\t]"},
        {"cut-off lead byte", "x\x81", "[x\xEF\xBF\xBD]"},
        {"euro sign", "\x80", "[\xE2\x82\xAC]"},
        {"NUL is a character", "a\0b"sv, "[a\0b]"sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bracket already in the string must survive, which shows that the call appends and
        // does not overwrite.
        std::string out = "[";
        appendGbkAsUtf8(out, c.gbk, escapes);
        out += ']';
        EXPECT_EQ(out, c.expected);
        // The two extra bytes are for the brackets; the conversion itself may use only the room
        // computed from the input length.
        std::string written(gbkAsUtf8Room(c.gbk.size()) + 2, '#');
        written[0] = '[';
        // The returned pointer is one past the last byte written. The closing bracket goes there,
        // and the resize then cuts off the unused filler.
        char* end = writeGbkAsUtf8(written.data() + 1, c.gbk, escapes);
        *end++ = ']';
        written.resize(static_cast<std::size_t>(end - written.data()));
        EXPECT_EQ(written, c.expected);
    }
    // A text longer than one conversion step, with a pair across every step.
    std::string gbk = "x";
    std::string utf8 = "x";
    // Pairs start at offsets 1, 4, 7 and so on, so a cut at offset 2, 5 or 8 falls inside one.
    // 9,001 bytes go in and 15,001 come out.
    for (int i = 0; i < 3000; ++i) {
        gbk += "\xD6\xD0\\";
        utf8 += "\xE4\xB8\xAD\\\\";
    }
    std::string out;
    appendGbkAsUtf8(out, gbk, escapes);
    EXPECT_EQ(out, utf8);
}

// Runs of plain ASCII are copied a block of 16 bytes at a time: a run may end
// at any position of a block, at its input's end or at a byte that is no
// plain character, and the bytes past the end must stay unread and the room
// past gbkAsUtf8Room unwritten. Every such byte at every position of texts of
// up to 40 bytes, with escape tables that fill every slot of escaped
// printable characters, that have too many for runs, and that have none,
// against iconv's bytes escaped one by one (iconv's UTF-8 has a byte below
// 0x80 only where the text had that character).
TEST(GbkToUtf8Test, RunsEndAtEveryPositionOfABlock) {
    // Four printable characters, backslash, quote, slash and tilde, fill the slots. Tab and DEL
    // are escaped too but are not printable, so they take none.
    AsciiEscapes slotsFull;
    slotsFull.set('\\', "\\\\");
    slotsFull.set('"', "\\\"");
    slotsFull.set('/', "%2F");
    slotsFull.set('~', "~~");
    slotsFull.set('\t', "\\t");
    slotsFull.set(0x7F, "\\u007f");
    AsciiEscapes tooMany = slotsFull;
    tooMany.set('<', "&lt;");
    const AsciiEscapes none;
    struct Table {
        const char* name;
        // A reference, so the three tables above must stay alive as long as this list is used.
        const AsciiEscapes& escapes;
    };
    const Table tables[] = {{"slots full", slotsFull}, {"too many", tooMany}, {"none", none}};
    struct Piece {
        const char* name;
        std::string_view bytes;
    };
    // What the lone 0xD6 means depends on where it lands: before 'a' (0x61) it takes the letter as
    // its trail, while before '0' (0x30) or at the end it is no character.
    const Piece pieces[] = {
        {"escaped printable", "\\"},
        {"last slot's printable", "~"},
        {"escaped control", "\t"},
        {"control without escape", "\x1B"},
        {"DEL", "\x7F"},
        {"NUL", "\0"sv},
        {"two-byte character", "\xD6\xD0"},
        {"lead byte, the next byte its trail or cut off", "\xD6"},
        {"pair with an escaped ASCII trail", "\x81\x5C"},
        {"euro sign", "\x80"},
        {"byte that is no character", "\xFF"},
    };
    // None of these characters has an escape in any of the three tables, so only the inserted
    // piece can interrupt a run.
    constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyz0123456789 .:-ABCDEFGHIJ";
    constexpr std::size_t kGuard = 16;
    int mismatches = 0;
    for (const Table& table : tables) {
        for (const Piece& piece : pieces) {
            for (std::size_t length = 0; length <= 40; ++length) {
                // For each table and piece this gives 861 texts, 1 for length 0 up to 41 for
                // length 40.
                for (std::size_t at = 0; at <= length; ++at) {
                    std::string gbk(kPlain.substr(0, length));
                    gbk.insert(at, piece.bytes);
                    std::string expected;
                    for (const char c : gbkToUtf8ByIconv(gbk)) {
                        const auto byte = static_cast<unsigned char>(c);
                        const std::string_view escape = byte < 0x80 ? table.escapes[byte] : "";
                        // An empty escape means that the byte stands for itself.
                        expected += escape.empty() ? std::string_view(&c, 1) : escape;
                    }
                    std::string appended;
                    appendGbkAsUtf8(appended, gbk, table.escapes);
                    // The text alone on the heap, so that a read past it is
                    // one past the allocation, and the room followed by a guard.
                    const auto input = std::make_unique<char[]>(gbk.size());
                    gbk.copy(input.get(), gbk.size());
                    // The guard begins right after the reported room, so a block store that runs
                    // over the room by even one byte changes a '#'.
                    std::string written(gbkAsUtf8Room(gbk.size()) + kGuard, '#');
                    char* end = writeGbkAsUtf8(written.data(), std::string_view(input.get(), gbk.size()),
                                               table.escapes);
                    // Has to be looked at before the resize below, which drops the guard together
                    // with the unused room.
                    const bool guardKept =
                        written.substr(written.size() - kGuard) == std::string(kGuard, '#');
                    written.resize(static_cast<std::size_t>(end - written.data()));
                    if (appended == expected && written == expected && guardKept) continue;
                    if (++mismatches <= 10) {
                        ADD_FAILURE() << table.name << ", " << piece.name << " at " << at << " of " << length
                                      << ": " << urlEncode(gbk);
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// 15,000 bytes of GBK become 20,000 of UTF-8, and the way back has to restore them exactly.
TEST(CodePageTest, LongTextsGrowTheOutput) {
    std::string gbk;
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        gbk += "\xD6\xD0x";
        utf8 += "\xE4\xB8\xADx";
    }
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
    EXPECT_EQ(utf8ToGbk(utf8), gbk);
}

TEST(CodePageTest, ThreadsConvertAtOnce) {
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector is not resized while they run, so no
    // lock is needed; the counts are read after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads are running.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                if (gbkToUtf8("\xD6\xD0\xFF") != "\xE4\xB8\xAD\xEF\xBF\xBD" ||
                    utf8ToGbk("\xE4\xB8\xAD") != "\xD6\xD0" ||
                    urlEncode("\xD6\xD0", true, true) != "%E4%B8%AD") {
                    ++failures[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace lumvar::text
