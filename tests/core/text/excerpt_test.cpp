// quoteExcerpt: the length cut on character boundaries, escapes, and quotes.
#include <gtest/gtest.h>

#include <string>

#include "core/text/excerpt.h"

namespace lumvar::text {
namespace {

TEST(ExcerptTest, MessageExcerpts) {
    struct Row {
        std::string text;
        std::string excerpt;
    };
    // With no limit given, 60 bytes are kept, and the dots come on top. 59 letters and a two-byte
    // character make 61, so the character goes as a whole; 58 and the character fit exactly and
    // get no dots. Control bytes become \x and two lower-case digits, and a backslash is doubled.
    const Row kRows[] = {
        {"http://h/p", "http://h/p"},
        {"a\x1b[2Jb\r\n\x7f\\", "a\\x1b[2Jb\\x0d\\x0a\\x7f\\\\"},
        {std::string(61, 'x'), std::string(60, 'x') + "..."},
        {std::string(59, 'x') + "\xC4\xE3", std::string(59, 'x') + "..."},  // never half a character
        {std::string(58, 'x') + "\xC4\xE3", std::string(58, 'x') + "\xC4\xE3"},
    };
    for (const Row& row : kRows) EXPECT_EQ(quoteExcerpt(row.text), row.excerpt);
}

TEST(ExcerptTest, DoubleQuotes) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        ExcerptQuotes quotes;
        std::string excerpt;
    };
    // Enclosed both escapes inner quotes and adds outer ones. Neither those nor the dots count
    // towards maxBytes: a limit of 2 keeps "ab" and puts the dots inside the quotes.
    const Row kRows[] = {
        {"left alone", "a\"b", 60, ExcerptQuotes::Unescaped, "a\"b"},
        {"escaped", "a\"b\\", 60, ExcerptQuotes::Escaped, "a\\\"b\\\\"},
        {"enclosed", "a\"b", 60, ExcerptQuotes::Enclosed, "\"a\\\"b\""},
        {"enclosed empty", "", 60, ExcerptQuotes::Enclosed, "\"\""},
        {"cut inside the quotes", "abcd", 2, ExcerptQuotes::Enclosed, "\"ab...\""},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quoteExcerpt(row.text, row.maxBytes, row.quotes), row.excerpt);
    }
}

}  // namespace
}  // namespace lumvar::text
