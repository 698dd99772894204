// The markup writer against the rules: what the demo site, the fixtures and
// the benchmarks write from the table is what the scrapes cut out again.
#include "core/site/site_markup_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/site/detail_rules.h"
#include "core/site/search_rules.h"

namespace lumvar::site {
namespace {

TEST(SiteMarkupWriterTest, EntriesScrapeBackToTheirCells) {
    // Each entry lists its detail address first, then name, type, resource and time. " spaced "
    // and "x>y" must come back untouched, so neither trimming nor a stray '>' in a cell may alter
    // it.
    const std::vector<markup::EntryText> entries = {
        {"/movie/12", "\xD0\xC7\xBA\xD3", "\xB5\xE7\xD3\xB0", "HD1080P", "2016-06-08"},
        {"/m/1", "", "", "", ""},  // empty cells stay empty
        {"http://127.0.0.1/m/2", " spaced ", "a/b", "x>y", "\xA1\xA1"},
    };
    std::string page = "<html><body>";
    markup::writeListHead(page, "N", "T", "R");
    for (const markup::EntryText& entry : entries) {
        markup::writeEntry(page, entry);
    }
    markup::writeRegionEnd(page);
    page += "</div>";

    const SearchPage scraped = scrapeSearchPage(page);
    ASSERT_TRUE(scraped.found);
    // The loop below indexes rows and chunks with the entries' own i, so a wrong count has to end
    // the test here.
    ASSERT_EQ(scraped.rows.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const markup::EntryText& e = entries[i];
        EXPECT_EQ(scraped.rows[i], (SearchRow{e.name, e.type, e.resource, e.time, e.detail}));
        EXPECT_EQ(detailAddressOf(scraped.chunks[i]), e.detail);
    }
}

TEST(SiteMarkupWriterTest, BlocksScrapeBackToTheirLinks) {
    // The middle block has no links and must still come back as a block. The first title is split
    // after \xDA because the hex escape would otherwise swallow the digits 01.
    const std::vector<std::vector<LinkEntry>> blocks = {
        {{"\xB5\xDA"
          "01",
          "thunder://QUFodHRwOi8vMTI3LjAuMC4xL2FaWg=="},
         {"two", "magnet:?xt=urn:btih:00&dn=x"}},
        {},
        {{"ftp", "ftp://127.0.0.1/a b.mp4"}},
    };
    std::string page = "<html><body>";
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        markup::writeBlockStart(page);
        for (const LinkEntry& link : blocks[b]) {
            // writeLink takes the link before the title, the reverse of LinkEntry. Only the third
            // block passes extra markup, and its link has to read back the same with it.
            markup::writeLink(page, link.link, link.title, b == 2 ? "<input type=\"checkbox\" />" : "");
        }
        markup::writeBlockEnd(page, "\"downurl\"," + std::to_string(b));
    }

    const std::vector<DownloadBlock> scraped = scrapeDetailPage(page);
    ASSERT_EQ(scraped.size(), blocks.size());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(scraped[b].links, blocks[b]);
    }
}

}  // namespace
}  // namespace lumvar::site
