// The Qt-free search flow: the address it posts to and its outcome.
#include "core/site/search_flow.h"

#include <gtest/gtest.h>

#include "tests/core/site/search_page_fixtures.h"
#include "tests/support/loopback_server.h"
#include "core/text/gbk_literals.h"

namespace lumvar {
namespace {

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

TEST(SearchFlow, FoundMeansTheColumnAndARegion) {
    struct Case {
        const char* name;
        std::string page;
        bool found;
    } cases[] = {
        {"no column", "<html>nothing</html>", false},
        {"column without a region", concatText("<p>", gbk::kUpdateTimeMarker, "</p>"), false},
        {"region without entries", concatText(gbk::kUpdateTimeMarker, " text <div id=\"xinxii\">"), true},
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
    std::vector<testing::Entry> many;
    for (int i = 1; i <= 300; ++i) many.push_back({"film " + std::to_string(i), "K", "R", "T", "/a"});
    testing::LoopbackServer site;
    site.serve("/big", testing::resultsPage(many));
    net::Transport capped;
    capped.limits.maxBodyBytes = 4096;
    net::Session cutting(capped);
    const SearchOutcome cut = fetchSearch(cutting, site.url("/big?k=x"));
    EXPECT_FALSE(cut.request.failed());
    EXPECT_TRUE(cut.request.pageCut);
    EXPECT_EQ(cut.request.error, "body over the size limit");
    EXPECT_LT(cut.page.rows.size(), many.size());
    net::Session roomy;
    const SearchOutcome whole = fetchSearch(roomy, site.url("/big?k=x"));
    EXPECT_FALSE(whole.request.pageCut);
    EXPECT_EQ(whole.request.error, "");
    EXPECT_EQ(whole.page.rows.size(), many.size());
}

TEST(SearchFlow, FetchTellsAPageFromAnHttpErrorAndNoReply) {
    testing::LoopbackServer site;
    site.serve("/ok", testing::resultsPage({{"A", "K", "R", "T", "/a"}}));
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
        EXPECT_EQ(outcome.request.error.empty(), !outcome.request.failed());
        EXPECT_EQ(outcome.page.rows.size(), c.rows);
    }
}

}  // namespace
}  // namespace lumvar
