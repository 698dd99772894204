/*
 * Checks the reason given when a search lists no rows, by handing explainEmptySearch a site, a
 * request outcome and a page and comparing the answer. The pages start from one good page written
 * from a site's own definition, and the broken ones have a marker cut out, so each failure has a
 * single cause. Outcomes are built by hand, so no request is sent.
 */
#include "core/site/empty_search.h"

#include <gtest/gtest.h>

#include <string>

#include "core/site/site_page_writer.h"
#include "core/text/codepage.h"
#include "tests/core/site/search_page_fixtures.h"
#include "tests/core/site/test_sites.h"

namespace lumvar::site {
namespace {

RequestOutcome page(int status = 200) {
    RequestOutcome outcome;
    outcome.reply = net::ReplyKind::Page;
    outcome.status = status;
    return outcome;
}

RequestOutcome failure(net::ReplyKind kind, int status) {
    RequestOutcome outcome;
    outcome.reply = kind;
    outcome.status = status;
    return outcome;
}

TEST(EmptySearchTest, TellsWhyASearchListedNothing) {
    const SiteDefinition other = testing::otherSite();
    const SiteScraper otherSite(other);
    const SiteScraper& builtIn = SiteScraper::builtIn();
    const EntryCells cells = {"N", "T", "R", "2016", "/d/1"};
    const std::string listed = writeSiteSearchPage(other, {cells}, testing::kOtherOrder);
    // Starts each search from the front of the shrinking copy, so a marker formed by joining the
    // text around a cut goes too. The marker must not be empty: find would match it at 0 and erase
    // nothing, and the loop would not end.
    const auto without = [&](std::string_view marker) {
        std::string text = listed;
        for (std::size_t at; (at = text.find(marker)) != std::string::npos;) text.erase(at, marker.size());
        return text;
    };
    // The fixture page is GBK, so converting it gives the same markup with different bytes for its
    // non-ASCII text. That leads to WrongEncoding, not to a report of a missing marker.
    std::string builtInUtf8 = text::gbkToUtf8(testing::resultsPage({{"N", "T", "R", "2016", "/d/1"}}));

    struct Case {
        const char* name;
        // A reference, so the scrapers above must outlive the table.
        const SiteScraper& site;
        RequestOutcome outcome;
        std::string page;
        // The text beside the reason names the marker that was missed, and is empty for the other
        // reasons.
        EmptySearchReason expected;
    };
    // The HTTP cases carry an empty page, so the status alone decides: 403 and 503 count as a
    // challenge, 404 as a failed request.
    const Case cases[] = {
        {"rows", otherSite, page(), listed, {EmptySearch::Listed, ""}},
        {"the site's no-results text",
         otherSite,
         page(),
         writeSiteNoResultsPage(other),
         {EmptySearch::NothingFound, ""}},
        {"an empty region",
         otherSite,
         page(),
         writeSiteSearchPage(other, {}),
         {EmptySearch::NothingFound, ""}},
        {"the site's front page",
         otherSite,
         page(),
         "<html><body><a href=/x>Home</a></body></html>",
         {EmptySearch::MarkerMissing, "region start"}},
        {"the region end gone",
         otherSite,
         page(),
         without("<div class=\"pager\">"),
         {EmptySearch::MarkerMissing, "region end"}},
        {"the entry end gone",
         otherSite,
         page(),
         without("</li>"),
         {EmptySearch::MarkerMissing, "entry end"}},
        {"the name's start gone",
         otherSite,
         page(),
         without(" class=t>"),
         {EmptySearch::MarkerMissing, "name start"}},
        {"the site's challenge text",
         otherSite,
         page(),
         "<p>Please wait while we check your browser</p>",
         {EmptySearch::Challenge, ""}},
        {"a common challenge page",
         builtIn,
         page(),
         "<title>Just a moment...</title>",
         {EmptySearch::Challenge, ""}},
        {"HTTP 403", builtIn, failure(net::ReplyKind::HttpError, 403), "", {EmptySearch::Challenge, ""}},
        {"HTTP 503", otherSite, failure(net::ReplyKind::HttpError, 503), "", {EmptySearch::Challenge, ""}},
        {"HTTP 404",
         otherSite,
         failure(net::ReplyKind::HttpError, 404),
         "",
         {EmptySearch::RequestFailed, ""}},
        {"no reply", otherSite, failure(net::ReplyKind::NoReply, 0), "", {EmptySearch::RequestFailed, ""}},
        {"a UTF-8 page to a GBK site", builtIn, page(), builtInUtf8, {EmptySearch::WrongEncoding, ""}},
        {"a declared charset of another encoding",
         otherSite,
         page(),
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><p>x</p>",
         {EmptySearch::WrongEncoding, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(explainEmptySearch(c.site, c.outcome, c.page), c.expected);
    }
}

}  // namespace
}  // namespace lumvar::site
