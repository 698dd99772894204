// quoteExcerpt: the one excerpt of outside text that messages show.
#include "core/text/excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvar {
namespace {

TEST(QuoteExcerptTest, Table) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        ExcerptQuotes quotes;
        std::string excerpt;
    };
    using enum ExcerptQuotes;
    const Row rows[] = {
        {"plain", "http://h/p", 60, None, "http://h/p"},
        {"control bytes, DEL and backslash", "a\x1b[2Jb\r\n\x7f\\", 60, None,
         "a\\x1b[2Jb\\x0d\\x0a\\x7f\\\\"},
        {"cut", std::string(61, 'x'), 60, None, std::string(60, 'x') + "..."},
        {"never half a character", std::string(59, 'x') + "\xC4\xE3", 60, None,
         std::string(59, 'x') + "..."},
        {"a whole character fits", std::string(58, 'x') + "\xC4\xE3", 60, None,
         std::string(58, 'x') + "\xC4\xE3"},
        {"quote kept bare", "say \"hi\"", 60, None, "say \"hi\""},
        {"empty", "", 60, None, ""},
        {"zero bytes", "abc", 0, None, "..."},
        {"quoted", "say \"hi\"\t", 60, Double, "\"say \\\"hi\\\"\\x09\""},
        {"quoted and cut", "abcdef", 3, Double, "\"abc...\""},
        {"quoted empty", "", 60, Double, "\"\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quoteExcerpt(row.text, row.maxBytes, row.quotes), row.excerpt);
    }
}

}  // namespace
}  // namespace lumvar
