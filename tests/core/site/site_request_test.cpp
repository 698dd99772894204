/*
 * Checks both directions of the traffic with a site: a GBK keyword turned into a search request,
 * and a received page turned into GBK text. The request half fills a definition's templates
 * through searchRequestFor and passes the result on to netRequestOf; the page half gives raw
 * bodies to pageToGbk. Both run tables of cases under SCOPED_TRACE, so a failure is reported with
 * the name of its case.
 */
#include "core/site/site_request.h"

#include <gtest/gtest.h>

#include <string>

#include "core/site/search_flow.h"
#include "tests/core/site/test_sites.h"

namespace lumvar::site {
namespace {

// "中文 a-b.c" in GBK; in GB18030 the same bytes; in UTF-8 E4B8AD E69687.
const std::string kKeyword = "\xD6\xD0\xCE\xC4 a-b.c";

// The address replaces {site} and the percent-encoded keyword replaces {keyword}. The space
// becomes %20 while letters, '-' and '.' stay as they are; only the two Chinese characters differ
// by encoding, four bytes in GBK and six in UTF-8.
TEST(SiteRequestTest, SearchRequestsFollowTheDefinition) {
    struct Case {
        const char* name;
        SiteDefinition site;
        std::string keyword;
        SearchRequest expected;
    };
    const Case cases[] = {
        {"built-in: the POST of searchAddress",
         builtInSite(),
         kKeyword,
         {net::Method::Post, "http://h:8/search.asp?keyword=%D6%D0%CE%C4%20a-b.c", ""}},
        {"GET, GB18030",
         testing::otherSite(),
         kKeyword,
         {net::Method::Get, "http://h:8/s?q=%D6%D0%CE%C4%20a-b.c&t=all", ""}},
        {"GB18030 of a character GBK reads as the euro sign",
         testing::otherSite(),
         "\x80",
         {net::Method::Get, "http://h:8/s?q=%A2%E3&t=all", ""}},
        {"POST with a body, UTF-8",
         testing::refusedSite(),
         kKeyword,
         {net::Method::Post, "http://h:8/find", "q=%E4%B8%AD%E6%96%87%20a-b.c&go=1"}},
        {"an empty keyword", testing::refusedSite(), "", {net::Method::Post, "http://h:8/find", "q=&go=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(searchRequestFor(c.site, "http://h:8", c.keyword), c.expected);
    }
    // The built-in's request is byte for byte the one the windows send today.
    const net::Request sent = netRequestOf(searchRequestFor(builtInSite(), "http://h:8", kKeyword));
    // Built from searchAddress and pageRequest without any definition, so it is an independent
    // yardstick for the request above.
    const net::Request today =
        net::pageRequest(searchAddress("http://h:8/search.asp?keyword=", kKeyword), net::Method::Post);
    EXPECT_EQ(sent.address, today.address);
    EXPECT_EQ(sent.method, today.method);
    EXPECT_EQ(sent.headers, today.headers);
    EXPECT_EQ(sent.body, today.body);
    EXPECT_EQ(netRequestOf(searchRequestFor(testing::refusedSite(), "http://h", "x")).body,
              std::optional<std::string>("q=x&go=1"));
}

// A character that GBK lacks becomes a single '?' however many bytes it took, while a lead byte
// cut off by a NUL is kept as it is.
TEST(SiteRequestTest, PagesArriveAsGbk) {
    struct Case {
        const char* name;
        Encoding encoding;
        std::string body;
        std::string expected;
    };
    // The padding sets bytes against 64-byte blocks. After 63 letters a lead byte is the last of
    // its block; after 61 a whole character fills bytes 61 and 62, so the digit at 63 must not be
    // read as part of a four-byte one. Bodies with a NUL are given an explicit length, since a
    // plain literal would stop there, and "\0" is split from "1" to keep the digit out of the
    // octal escape.
    const Case cases[] = {
        {"GBK as it is", Encoding::Gbk, "<p>\xD6\xD0</p>", "<p>\xD6\xD0</p>"},
        {"up to the first NUL", Encoding::Gbk, std::string("ab\0cd", 5), "ab"},
        {"UTF-8", Encoding::Utf8, "<p>\xE4\xB8\xAD</p>", "<p>\xD6\xD0</p>"},
        {"UTF-8 beyond GBK", Encoding::Utf8, "\xF0\x9F\x98\x80!", "?!"},
        {"GB18030 two-byte", Encoding::Gb18030, "\xD6\xD0<b>", "\xD6\xD0<b>"},
        {"GB18030 four-byte beyond GBK", Encoding::Gb18030, "\x95\x32\x82\x36\xD6\xD0", "?\xD6\xD0"},
        {"GB18030 four-byte across a block's end", Encoding::Gb18030,
         std::string(63, 'a') + "\x95\x32\x82\x36", std::string(63, 'a') + "?"},
        {"GB18030 digits after a character", Encoding::Gb18030,
         std::string(61, 'a') + "\xD6\xD0"
                                "12",
         std::string(61, 'a') + "\xD6\xD0"
                                "12"},
        {"GB18030 two-byte characters keep their bytes", Encoding::Gb18030, "\xA2\xE3\xFE\x50",
         "\xA2\xE3\xFE\x50"},
        // The text ends at the first NUL: what follows is not read, and what
        // precedes it is read up to it.
        {"GB18030 four-byte after a NUL", Encoding::Gb18030, std::string("\xD6\xD0\0\x95\x32\x82\x36", 7),
         "\xD6\xD0"},
        {"GB18030 a lead byte just before a NUL", Encoding::Gb18030,
         std::string(70, 'a') + std::string("\xD6\0"
                                            "1",
                                            3),
         std::string(70, 'a') + "\xD6"},
        {"GB18030 four-byte before a NUL in a later block", Encoding::Gb18030,
         "\x95\x32\x82\x36" + std::string(100, 'a') + std::string("\0\x95\x32", 3),
         "?" + std::string(100, 'a')},
        {"GB18030 NUL at a block's start", Encoding::Gb18030, std::string(64, 'a') + std::string("\0b", 2),
         std::string(64, 'a')},
        {"GB18030 a lead byte ending a block, a NUL and a digit after it", Encoding::Gb18030,
         std::string(63, 'a') + std::string("\xD6\0"
                                            "1",
                                            3),
         std::string(63, 'a') + "\xD6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pageToGbk(c.encoding, std::string(c.body)), c.expected);
    }
}

}  // namespace
}  // namespace lumvar::site
