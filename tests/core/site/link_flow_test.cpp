// The Qt-free link flow: where a detail page is fetched from, the numbered
// rows of its links and the text "Copy all" copies.
#include "core/site/link_flow.h"

#include <gtest/gtest.h>

#include "tests/support/loopback_server.h"

namespace lumvar::site {
namespace {

DownloadBlock blockOf(std::vector<LinkEntry> links) { return DownloadBlock{std::move(links)}; }

TEST(LinkFlow, OnlyASiteRelativeAddressTakesTheSearchHost) {
    struct Case {
        const char* name;
        std::string detail;
        std::string address;
    } cases[] = {
        {"site-relative", "/movie/1", "http://h:81/movie/1"},
        {"full address", "http://other.example/m/3", "http://other.example/m/3"},
        {"relative without a slash", "movie/1", "movie/1"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveDetailAddress(c.detail, "http://h:81/search.asp?keyword="), c.address);
        EXPECT_EQ(isSiteRelative(c.detail), c.detail.starts_with('/'));
    }
}

// A separator shows number 0 but still uses up a place in the count. Here A and B take 1 and 2,
// the first block's separator takes 3 and the empty block's takes 4, so C is number 5. linkCount
// leaves separators out and gives 3.
TEST(LinkFlow, EveryBlockEndsWithANumberedPlaceForItsSeparator) {
    const std::vector<DownloadBlock> blocks = {blockOf({{"A", "a://1"}, {"B", "b://2"}}), blockOf({}),
                                               blockOf({{"C", "c://3"}})};
    const std::vector<LinkRow> expected = {
        {1, "A", "a://1", false}, {2, "B", "b://2", false}, {0, {}, {}, true},
        {0, {}, {}, true},        {5, "C", "c://3", false}, {0, {}, {}, true},
    };
    EXPECT_EQ(numberedLinkRows(blocks), expected);
    EXPECT_EQ(linkCount(blocks), 3);
    EXPECT_TRUE(numberedLinkRows({}).empty());
}

// Rows handed over one at a time are the numbered rows of the scraped page,
// their texts views into the page itself.
TEST(LinkFlow, RowsReadInPlaceAreTheNumberedRowsOfThePage) {
    const std::string a =
        "<ul class=\"downurl\"><a href=\"a://1\" title=\"A\" target=\"_\">"
        "<a href=\" b://2 \" title=\" B b \" target=\"_\"></ul><script>echoDown</script>";
    const std::string empty = "<ul class=\"downurl\"><li>none</li></ul><script>echoDown</script>";
    const std::string cases[] = {"", "no block at all", a, a + empty + a, empty + empty};
    for (const std::string& page : cases) {
        SCOPED_TRACE(page);
        std::vector<LinkRow> rows;
        forEachLinkRow(page, [&](const LinkRow& row) {
            if (!row.separator) {
                // Separator rows carry no link text, so only link rows are checked to lie inside
                // the page's bytes.
                EXPECT_GE(row.link.data(), page.data());
                EXPECT_LE(row.link.data() + row.link.size(), page.data() + page.size());
            }
            rows.push_back(row);
        });
        EXPECT_EQ(rows, numberedLinkRows(scrapeDetailPage(page)));
    }
}

// A link row is its title, two spaces, its address and a line break, and a separator adds two more
// line breaks. Control bytes are replaced one for one with spaces, so the "\r\n" inside an address
// becomes two spaces and the link stays on one line. The second byte of a GBK pair is left alone,
// even 0x5C.
TEST(LinkFlow, CopyAllKeepsTheLinesBetweenLinksAndBlanksControlBytesInside) {
    struct Case {
        const char* name;
        std::vector<DownloadBlock> blocks;
        std::string text;
    } cases[] = {
        {"two blocks",
         {blockOf({{"A", "a://1"}, {"B", "b://2"}}), blockOf({{"C", "c://3"}})},
         "A  a://1\r\nB  b://2\r\n\r\n\r\nC  c://3\r\n\r\n\r\n"},
        {"a link with its own lines",
         {blockOf({{"T", "a://1\r\nfile:///etc/passwd"}})},
         "T  a://1  file:///etc/passwd\r\n\r\n\r\n"},
        {"escape sequences in a title",
         {blockOf({{"\x1b]0;x\x07"
                    "T\x7f",
                    "a://1\t"}})},
         " ]0;x T   a://1 \r\n\r\n\r\n"},
        {"GBK characters stay whole",
         {blockOf({{"\xB5\xDA\x31\xBC\xAF", "a://\x95\x5C"}})},
         "\xB5\xDA\x31\xBC\xAF  a://\x95\x5C\r\n\r\n\r\n"},
        {"no blocks", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copyAllText(numberedLinkRows(c.blocks)), c.text);
    }
}

TEST(LinkFlow, FetchTellsAPageFromAnHttpErrorAndNoReply) {
    const std::string page =
        "<ul class=\"downurl\"><a href=\"a://1\" title=\"A\" target=\"_\"></ul><script>echoDown()</script>";
    testing::LoopbackServer site;
    site.serve("/movie/1", page);
    // The error reply carries the same page with its one link, so a count of 0 links shows that
    // the body was not read, not that it held nothing.
    site.serve("/movie/2", page, 0, 500);
    struct Case {
        const char* name;
        std::string address;
        net::ReplyKind reply;
        int status;
        int links;
    } cases[] = {
        {"page", site.url("/movie/1"), net::ReplyKind::Page, 200, 1},
        {"HTTP error, links not read", site.url("/movie/2"), net::ReplyKind::HttpError, 500, 0},
        {"refused", testing::refusedUrl("/movie/1"), net::ReplyKind::NoReply, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case keeps the connection state of one request out of the next.
        net::Session session;
        const LinkOutcome outcome = fetchLinks(session, c.address);
        EXPECT_EQ(outcome.request.reply, c.reply);
        EXPECT_EQ(outcome.request.status, c.status);
        EXPECT_EQ(linkCount(outcome.blocks), c.links);
    }
}

}  // namespace
}  // namespace lumvar::site
