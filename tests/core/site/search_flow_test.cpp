// The Qt-free search flow: the address it posts to and its outcome.
#include "core/site/search_flow.h"

#include <gtest/gtest.h>

#include "core/text/codepage.h"
#include "tests/core/site/search_page_fixtures.h"
#include "tests/core/site/test_sites.h"
#include "tests/support/loopback_server.h"
#include "tests/support/raw_server.h"
#include "core/text/gbk_literals.h"

namespace lumvar::site {
namespace {

// A space becomes %20 and not a plus sign. The hyphen stays as it is, while the underscore is
// encoded as %5F.
TEST(SearchFlow, TheKeywordIsPercentEncodedByteByByteAfterTheBase) {
    struct Case {
        const char* name;
        std::string keyword;
        std::string address;
    } cases[] = {
        {"GBK and a space", "\xD6\xD0 a", "http://h/s?k=%D6%D0%20a"},
        {"reserved bytes", "a&b=c/d", "http://h/s?k=a%26b%3Dc%2Fd"},
        {"unreserved stay", "A-z_0", "http://h/s?k=A-z%5F0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(searchAddress("http://h/s?k=", c.keyword), c.address);
    }
}

// A region that holds no entries still counts as found, so callers must look at the rows to tell
// an empty list from a full one.
TEST(SearchFlow, FoundMeansTheColumnAndARegion) {
    struct Case {
        const char* name;
        std::string page;
        bool found;
    } cases[] = {
        {"no column", "<html>nothing</html>", false},
        {"column without a region", text::concatText("<p>", text::gbk::kUpdateTimeMarker, "</p>"), false},
        {"region without entries",
         text::concatText(text::gbk::kUpdateTimeMarker, " text <div id=\"xinxii\">"), true},
        {"results", testing::resultsPage({{"A", "K", "R", "T", "/a"}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resultsFound(scrapeSearchPage(c.page)), c.found);
    }
}

// A page cut at the size limit is scraped as far as it arrived (a region the
// cut falls in is not read), and its outcome says it was cut; within the
// limit the same page is whole.
TEST(SearchFlow, ACutPageIsScrapedAndSaysSo) {
    // The 300 entries make the page far longer than the 4096 bytes allowed below. The fixture
    // writes the region end after the last entry, so the cut drops it.
    std::vector<testing::Entry> many;
    for (int i = 1; i <= 300; ++i) many.push_back({"film " + std::to_string(i), "K", "R", "T", "/a"});
    testing::LoopbackServer site;
    site.serve("/big", testing::resultsPage(many));
    net::Transport capped;
    capped.limits.maxBodyBytes = 4096;
    net::Session cutting(capped);
    const SearchOutcome cut = fetchSearch(cutting, site.url("/big?k=x"));
    // A cut page is not a failed request, although it carries an error text. Code that wants to
    // know whether the request failed has to ask failed() and not test the text.
    EXPECT_FALSE(cut.request.failed());
    EXPECT_TRUE(cut.request.pageCut);
    EXPECT_EQ(cut.request.error, "body over the size limit");
    EXPECT_LT(cut.page.rows.size(), many.size());
    net::Session roomy;
    // The page is served as "/big" and asked for as "/big?k=x", so the server matches the path
    // without its query.
    const SearchOutcome whole = fetchSearch(roomy, site.url("/big?k=x"));
    EXPECT_FALSE(whole.request.pageCut);
    EXPECT_EQ(whole.request.error, "");
    EXPECT_EQ(whole.page.rows.size(), many.size());
}

TEST(SearchFlow, FetchTellsAPageFromAnHttpErrorAndNoReply) {
    testing::LoopbackServer site;
    site.serve("/ok", testing::resultsPage({{"A", "K", "R", "T", "/a"}}));
    // The 404 reply holds a page with one entry, so 0 rows below means the body was not scraped.
    site.serve("/gone", testing::resultsPage({{"A", "K", "R", "T", "/a"}}), 0, 404);
    struct Case {
        const char* name;
        std::string address;
        net::ReplyKind reply;
        int status;
        std::size_t rows;
    } cases[] = {
        {"page", site.url("/ok?k=x"), net::ReplyKind::Page, 200, 1},
        {"HTTP error, rows not read", site.url("/gone?k=x"), net::ReplyKind::HttpError, 404, 0},
        {"refused", testing::refusedUrl("/ok?k=x"), net::ReplyKind::NoReply, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::Session session;
        const SearchOutcome outcome = fetchSearch(session, c.address);
        EXPECT_EQ(outcome.request.reply, c.reply);
        EXPECT_EQ(outcome.request.status, c.status);
        EXPECT_EQ(outcome.request.failed(), c.reply != net::ReplyKind::Page);
        // Holds for these cases because none of their pages is cut; a cut page has an error text
        // without having failed.
        EXPECT_EQ(outcome.request.error.empty(), !outcome.request.failed());
        EXPECT_EQ(outcome.page.rows.size(), c.rows);
    }
}

}  // namespace
}  // namespace lumvar::site

namespace lumvar::site {
namespace {

// A site's search on the wire: the built-in's request through its definition
// is byte for byte today's; a POST with a form body and a GET carry the
// keyword in the site's encoding; a UTF-8 reply is scraped as GBK.
TEST(SearchFlow, ASiteSearchSendsItsRequestAndReadsItsEncoding) {
    const std::string keyword = "\xD6\xD0 a";  // "中 a" in GBK
    const site::SiteDefinition refused = testing::refusedSite();
    const std::string utf8Page = "<p>Results: name=(\xE4\xB8\xAD)go=/d/1|;;tail END-LIST</p>";
    // Replies go out in the order listed, so the four searches below must keep their order: the
    // third one, the POST, has to receive the UTF-8 page.
    test::RawServer server(test::replyInTurn(
        {test::okReply("x"), test::okReply("x"), test::okReply(utf8Page), test::okReply("x")}));
    const std::string siteAddress = server.url("");
    net::Session session;
    (void)fetchSearch(session, siteAddress + "/search.asp?keyword=" + text::urlEncode(keyword, true));
    (void)fetchSearch(session, site::SiteScraper::builtIn(), siteAddress, keyword);
    const SearchOutcome post = fetchSearch(session, site::SiteScraper(refused), siteAddress, keyword);
    (void)fetchSearch(session, site::SiteScraper(testing::otherSite()), siteAddress, keyword);

    const std::vector<std::string> requests = server.requests();
    // Stops the test here if a request is absent, since the lines below index up to requests[3].
    ASSERT_EQ(requests.size(), 4U);
    // The first request was sent to an address put together by hand, the second through the
    // built-in definition. Comparing the whole text covers the headers as well as the request
    // line.
    EXPECT_EQ(requests[1], requests[0]);
    EXPECT_TRUE(requests[2].starts_with("POST /find HTTP/1.1\r\n")) << requests[2];
    // The GBK pair D6 D0 is converted to the UTF-8 bytes E4 B8 AD before it is percent-encoded.
    // The body is 20 bytes long: 2 for "q=", 9 for the character, 3 for the space, 1 for "a" and 5
    // for "&go=1", which the Content-Length check below relies on.
    EXPECT_TRUE(requests[2].ends_with("\r\n\r\nq=%E4%B8%AD%20a&go=1")) << requests[2];
    EXPECT_NE(requests[2].find("Content-Length: 20\r\n"), std::string::npos) << requests[2];
    // This site takes GBK, so the keyword's bytes D6 D0 are encoded unchanged.
    EXPECT_TRUE(requests[3].starts_with("GET /s?q=%D6%D0%20a&t=all HTTP/1.1\r\n")) << requests[3];
    ASSERT_EQ(post.page.rows.size(), 1U);
    // The name was E4 B8 AD on the wire and is D6 D0 here, so the page was converted before the
    // fields were cut. Fields whose markers the page lacks come out empty.
    EXPECT_EQ(post.page.rows[0], (SearchRow{"\xD6\xD0", "", "", "", "/d/1"}));
}

}  // namespace
}  // namespace lumvar::site
