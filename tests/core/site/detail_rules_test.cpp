/*
 * Checks how a detail page is turned into blocks of title and link pairs, through three entry
 * points that should agree: scrapeDetailPage, which yields comparable blocks, walkDetailPage,
 * which reports through callbacks, and scanDetailPage, which yields views into the page. Small
 * helpers build the HTML, and one table of pages runs through both the scrape and the walk.
 * Separate tests cover stopping a walk early and where the views point.
 */
#include "core/site/detail_rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lumvar::site {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// printed type; inside the unnamed namespace below it would not be found.
void PrintTo(const LinkEntry& entry, std::ostream* out) {
    *out << "{\"" << entry.title << "\", \"" << entry.link << "\"}";
}

void PrintTo(const DownloadBlock& block, std::ostream* out) {
    *out << "block of " << block.links.size() << ": ";
    for (const LinkEntry& entry : block.links) {
        PrintTo(entry, out);
        *out << ' ';
    }
}

namespace {

using Blocks = std::vector<DownloadBlock>;

// An anchor as the site writes it: href, title, target.
std::string anchor(const std::string& link, const std::string& title) {
    return "<li><a href=\"" + link + "\" title=\"" + title + "\" target=\"_blank\">" + title + "</a></li>\n";
}

// The echoDown script closes a block, not the list's end tag: a page with the end tag but no
// script is expected to give no block.
std::string block(const std::string& anchors) {
    return "<ul class=\"downurl\">\n" + anchors + "</ul>\n<script>echoDown(\"downurl\", 1);</script>\n";
}

// 第1集 .. 第3集 in GBK.
const std::string kEpisode1 =
    "\xB5\xDA"
    "1"
    "\xBC\xAF";
// The literal is split because a hex escape takes in every hex digit after it: "\xDA" directly
// followed by 2 would be read as one oversized escape.
const std::string kEpisode2 =
    "\xB5\xDA"
    "2"
    "\xBC\xAF";
const std::string kEpisode3 =
    "\xB5\xDA"
    "3"
    "\xBC\xAF";

struct PageCase {
    const char* name;
    std::string page;
    // Entries are written title first, then link, the reverse of the argument order of anchor().
    Blocks expected;
};

TEST(ScrapeDetailPageTest, Table) {
    // Pairing stops at the first empty value on either side. With links l1, l2, l3 and an empty
    // third title, two pairs remain; with an empty second link only t1 and l1 remain, although the
    // third anchor has both values.
    const PageCase cases[] = {
        {"two blocks of three and two links",
         "<html><body><p>intro</p>" +
             block(anchor("thunder://a1", kEpisode1) + anchor("thunder://a2", kEpisode2) +
                   anchor("thunder://a3", kEpisode3)) +
             "<p>between</p>" + block(anchor("ftp://b1", "B one") + anchor("ftp://b2", "B two")) +
             "</body></html>",
         {DownloadBlock{
              {{kEpisode1, "thunder://a1"}, {kEpisode2, "thunder://a2"}, {kEpisode3, "thunder://a3"}}},
          DownloadBlock{{{"B one", "ftp://b1"}, {"B two", "ftp://b2"}}}}},
        {"block markers in capitals",
         "<UL CLASS=\"DOWNURL\">" + anchor("l1", "t1") + "</ul><SCRIPT>ECHODOWN(1)</SCRIPT>",
         {DownloadBlock{{{"t1", "l1"}}}}},
        {"attribute markers in capitals",
         "<ul class=\"downurl\"><A HREF=\"l1\" TITLE=\"t1\" TARGET=\"_blank\">x</A>"
         "<script>echoDown</script>",
         {DownloadBlock{{{"t1", "l1"}}}}},
        {"titles and links trimmed, inner spaces kept",
         block(anchor("  l 1 ", " t 1  ") + anchor("\xA1\xA1l2", "t2\xA1\xA1")),
         {DownloadBlock{{{"t 1", "l 1"}, {"t2", "l2"}}}}},
        {"more links than titles: an empty title ends the titles",
         block(anchor("l1", "t1") + anchor("l2", "t2") + anchor("l3", "")),
         {DownloadBlock{{{"t1", "l1"}, {"t2", "l2"}}}}},
        {"more titles than links: titles without a link are skipped",
         block(anchor("l1", "t1") + anchor("", "t2") + anchor("l3", "t3")),
         {DownloadBlock{{{"t1", "l1"}}}}},
        {"a block without titles still counts",
         block("<li><a href=\"l1\">no title</a></li>") + block(anchor("l2", "t2")),
         {DownloadBlock{}, DownloadBlock{{{"t2", "l2"}}}}},
        {"a block start without an end gives no block",
         "<ul class=\"downurl\">" + anchor("l1", "t1") + "</ul>",
         {}},
        {"the first incomplete block ends the blocks",
         block(anchor("l1", "t1")) + "<ul class=\"downurl\">" + anchor("l2", "t2"),
         {DownloadBlock{{{"t1", "l1"}}}}},
        {"an empty block ends the blocks",
         "<ul class=\"downurl\"  <script>echoDown" + block(anchor("l1", "t1")),
         {}},
        {"no block", "<html><a href=\"l1\" title=\"t1\" target=\"x\"></a></html>", {}},
        {"empty page", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scrapeDetailPage(c.page), c.expected);
        // The walk without lists gives the same blocks.
        Blocks walked;
        // True while the last element of walked still takes links. A block without titles brings
        // no link call, so its end call must append the empty block itself; after a link call the
        // end call only closes the block.
        bool open = false;
        EXPECT_TRUE(walkDetailPage(
            c.page,
            [&](std::string_view title, std::string_view link) {
                if (!open) walked.emplace_back();
                open = true;
                // The views are copied into strings so that walked can be compared with the
                // expected blocks.
                walked.back().links.push_back({std::string(title), std::string(link)});
                return true;
            },
            [&] {
                if (!open) walked.emplace_back();
                open = false;
                return true;
            }));
        EXPECT_EQ(walked, c.expected);
    }
}

TEST(WalkDetailPageTest, StopsWhenTold) {
    const std::string page = block(anchor("l1", "t1") + anchor("l2", "t2")) + block(anchor("l3", "t3"));
    int links = 0;
    // The second link makes the callback return false, which ends the walk with false; a count of
    // 2 shows that l3 was not reported.
    EXPECT_FALSE(walkDetailPage(
        page, [&](std::string_view, std::string_view) { return ++links < 2; }, [] { return true; }));
    EXPECT_EQ(links, 2);
    int blocks = 0;
    // Here the stop comes from the block end callback: 1 < 1 is false at the first block, so the
    // second is not reported.
    EXPECT_FALSE(walkDetailPage(
        page, [](std::string_view, std::string_view) { return true; }, [&] { return ++blocks < 1; }));
    EXPECT_EQ(blocks, 1);
}

// The views borrow the page's memory, so page must outlive blocks.
TEST(ScanDetailPageTest, ViewsPointIntoThePage) {
    const std::string page = block(anchor("l1", "t1") + anchor("l2", "t2"));
    const std::vector<DownloadBlockView> blocks = scanDetailPage(page);
    ASSERT_EQ(blocks.size(), 1U);
    ASSERT_EQ(blocks[0].links.size(), 2U);
    EXPECT_EQ(blocks[0].links[1].title, "t2");
    // Comparing addresses proves that nothing was copied. find() returns the first "t2", which is
    // the title attribute, since anchor() writes it before the visible text.
    EXPECT_EQ(blocks[0].links[1].title.data(), page.data() + page.find("t2"));
    EXPECT_EQ(blocks[0].links[1].link, "l2");
    EXPECT_EQ(blocks[0].links[1].link.data(), page.data() + page.find("l2"));
}

}  // namespace
}  // namespace lumvar::site
