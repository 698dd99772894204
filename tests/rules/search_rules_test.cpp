/*
 * Checks how a search page is taken apart, from the whole page down to one entry's fields. A page
 * is cut into regions between the update-time marker and the closing div, the first region into
 * chunks at "</ol>", and each chunk but the last into a row. The tables build pages from the
 * helpers below and compare every stage, so a failure shows where the split went wrong. Other
 * tests check that views refer to the page's own bytes and that the entry scan agrees with
 * extractBetween on random input.
 */
#include "search/search_rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "text/extract.h"
#include "text/gbk_literals.h"

namespace lumvar {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchRow; inside the unnamed namespace below it would not be found, and failures would print
// without readable fields.
void PrintTo(const SearchRow& row, std::ostream* out) {
    *out << "{name \"" << row.name << "\", type \"" << row.type << "\", resource \""
         << row.resource << "\", time \"" << row.time << "\", detail \"" << row.detail << "\"}";
}

namespace {

const std::string kUpdateTime(gbk::kUpdateTimeMarker);
const std::string kRegionEnd = "<div id=\"xinxii\">";

// One result entry as the site writes it, without its "</ol>".
std::string entry(const std::string& path, const std::string& name, const std::string& type,
                  const std::string& resource, const std::string& time) {
    // Adds the slash that the detail address loses again: the path "/a/1" is written as "/a/1/"
    // and read back as "/a/1". The path comes first here but last in SearchRow.
    return "<li><a href=\"" + path + "/\">" + name + "</a><b>" + type + "</b><span>" + resource +
           "</span><strong>" + time + "</strong>";
}

// Places the region directly between its two markers, so whatever a case passes in, blanks
// included, is exactly what the scan finds there before trimming.
std::string pageAround(const std::string& region) {
    return "<html><body><table><tr><td>" + kUpdateTime + region + kRegionEnd +
           "<p>footer</p></body></html>";
}

struct PageCase {
    const char* name;
    std::string page;
    // True as soon as the update-time marker is in the page, even if no region follows it or the
    // region is blank.
    bool found;
    // Every region of the page, trimmed at both ends, with blank ones left out. The two bytes A1
    // A1 count as blank too.
    TextList regions;
    // The pieces of the first region only, without their "</ol>". A region that ends in "</ol>"
    // has no empty piece after it.
    TextList chunks;
    // One row for each chunk except the last, which is taken as closing markup. Two entries that
    // both end in "</ol>" with nothing after them therefore give two chunks but only one row.
    std::vector<SearchRow> rows;
};

TEST(ScrapeSearchPageTest, Table) {
    const std::string example =
        "<li><a href=\"/x/y/\">Name</a><b>Kind</b><span>Res</span><strong>2016-06-01</strong>";
    const std::string first = entry("/a/1", "\xD6\xD0\xCE\xC4", "TV", "HD", "2016-06-02");
    const std::string second = entry("/a/2", "Two", "Film", "BD", "2016-06-03");
    const std::string third = entry("/a/3", "Three", "Anime", "DVD", "2016-06-04");
    const SearchRow exampleRow{"Name", "Kind", "Res", "2016-06-01", "/x/y"};
    const SearchRow firstRow{"\xD6\xD0\xCE\xC4", "TV", "HD", "2016-06-02", "/a/1"};
    const SearchRow secondRow{"Two", "Film", "BD", "2016-06-03", "/a/2"};
    const SearchRow thirdRow{"Three", "Anime", "DVD", "2016-06-04", "/a/3"};

    // The expected chunks keep any markup in front of an entry, as "</td></tr>" shows in the first
    // case; the fields are found by their markers and not by position. Markers inside an entry
    // match by exact letter case, so "<B>" gives no type, while the region's end matches in either
    // case.
    const PageCase cases[] = {
        {"the example entry", pageAround("</td></tr>" + example + "</ol></ul>"), true,
         {"</td></tr>" + example + "</ol></ul>"},
         {"</td></tr>" + example, "</ul>"},
         {exampleRow}},
        {"three entries and closing markup",
         pageAround(first + "</ol>" + second + "</ol>" + third + "</ol></ul></div>"), true,
         {first + "</ol>" + second + "</ol>" + third + "</ol></ul></div>"},
         {first, second, third, "</ul></div>"},
         {firstRow, secondRow, thirdRow}},
        {"a region ending in </ol> lists one entry fewer",
         pageAround(first + "</ol>" + second + "</ol>"), true,
         {first + "</ol>" + second + "</ol>"},
         {first, second},
         {firstRow}},
        {"a region without </ol> has no rows", pageAround(" <p>none</p> "), true,
         {"<p>none</p>"},
         {"<p>none</p>"},
         {}},
        {"fields without their markers are empty",
         pageAround("<li><a href=\"/m/\">M</a><B>upper</B><strong>T</strong></ol>tail"), true,
         {"<li><a href=\"/m/\">M</a><B>upper</B><strong>T</strong></ol>tail"},
         {"<li><a href=\"/m/\">M</a><B>upper</B><strong>T</strong>", "tail"},
         {SearchRow{"M", "", "", "T", "/m"}}},
        {"cells are not trimmed", pageAround("<a href=\" /p /\"> N </a><b> </b></ol>tail"), true,
         {"<a href=\" /p /\"> N </a><b> </b></ol>tail"},
         {"<a href=\" /p /\"> N </a><b> </b>", "tail"},
         {SearchRow{" N ", " ", "", "", " /p "}}},
        {"region end found whatever its letter case",
         "x" + kUpdateTime + example + "</ol>end<DIV ID=\"XINXII\">", true,
         {example + "</ol>end"},
         {example, "end"},
         {exampleRow}},
        {"only the first region is split",
         pageAround(first + "</ol>a") + kUpdateTime + second + "</ol>b" + kRegionEnd, true,
         {first + "</ol>a", second + "</ol>b"},
         {first, "a"},
         {firstRow}},
        {"a UTF-8 page has no results",
         "<td>更新时间</td>" + example + "</ol>" + kRegionEnd, false, {}, {}, {}},
        {"update time without a region", "<td>" + kUpdateTime + "</td>" + example + "</ol>",
         true, {}, {}, {}},
        {"update time with a blank region", kUpdateTime + " \xA1\xA1 " + kRegionEnd, true, {}, {},
         {}},
        {"empty page", "", false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchPage page = scrapeSearchPage(c.page);
        EXPECT_EQ(page.found, c.found);
        EXPECT_EQ(page.regions, c.regions);
        EXPECT_EQ(page.chunks, c.chunks);
        EXPECT_EQ(page.rows, c.rows);
    }
}

TEST(ScanSearchPageTest, ViewsPointIntoThePage) {
    const std::string page = pageAround("<li><a href=\"/v/\">V</a><b>K</b></ol>tail");
    const SearchPageView view = scanSearchPage(page);
    // These two stop the test on failure, because the lines after them index the first row.
    ASSERT_TRUE(view.found);
    ASSERT_EQ(view.rows.size(), 1U);
    EXPECT_EQ(view.rows[0].name, "V");
    // Equal text would also hold for a copy, so the addresses are compared; the 1 steps over the
    // ">" in front of the name. The page has to outlive the view for the same reason.
    EXPECT_EQ(view.rows[0].name.data(), page.data() + page.find(">V<") + 1);
    EXPECT_EQ(view.rows[0].detail, "/v");
    EXPECT_EQ(view.chunks.back(), "tail");
    EXPECT_EQ(view.chunks.back().data(), page.data() + page.find("tail"));
}

// The entry's fields come from one walk over it; each must still be exactly
// extractBetween's piece for its markers, whatever the chunk holds.
TEST(ScrapeSearchEntryTest, AgreesWithExtractBetweenOnRandomChunks) {
    // Whole markers, broken pieces of them and plain letters, plus high bytes right before "<" and
    // "/". Those would trip a scan that takes a high byte and its neighbour as one character and
    // so steps over the start of a marker.
    const std::vector<std::string> fragments = {
        "<a href=\"", "/\">", "</a>", "<b>", "</b>", "<span>", "</span>", "<strong>",
        "</strong>", "<", "/", "\"", ">", "a", "B", " ", "\xB0", "\xA1", "\x81<", "\xD6\xD0",
        "\xB0/", "</", "<s"};
    // A fixed seed, and remainders instead of a library distribution, give the same chunks on
    // every platform, so a failure can be repeated.
    std::mt19937 random(610);
    for (int round = 0; round < 20000; ++round) {
        std::string chunk;
        // Between 0 and 23 fragments, so the empty chunk comes up as well.
        for (int n = static_cast<int>(random() % 24); n > 0; --n) {
            chunk += fragments[random() % fragments.size()];
        }
        SCOPED_TRACE(testing::Message() << "chunk \"" << chunk << '"');
        // The detail address ends at the same marker that starts the name, which is where a single
        // walk over the chunk could most easily differ from five separate searches.
        const SearchRow expected{
            std::string(extractBetween(chunk, "/\">", "</a>")),
            std::string(extractBetween(chunk, "<b>", "</b>")),
            std::string(extractBetween(chunk, "<span>", "</span>")),
            std::string(extractBetween(chunk, "<strong>", "</strong>")),
            std::string(extractBetween(chunk, "<a href=\"", "/\">"))};
        // Stops at the first difference; the trace above then names the one chunk to look at.
        ASSERT_EQ(scrapeSearchEntry(chunk), expected);
        ASSERT_EQ(detailAddressOf(chunk), expected.detail);
    }
}

TEST(DetailAddressOfTest, Table) {
    struct Case {
        const char* name;
        std::string chunk;
        std::string expected;
    };
    const Case cases[] = {
        {"example", "<li><a href=\"/x/y/\">Name</a>", "/x/y"},
        {"full address", "<a href=\"http://h/m/1/\">N</a>", "http://h/m/1"},
        {"no anchor", "<li>Name</li>", ""},
        {"no slash before the title", "<a href=\"/x/y\">Name</a>", ""},
        {"letter case significant", "<A HREF=\"/x/y/\">Name</a>", ""},
        {"first anchor only", "<a href=\"/1/\">A</a><a href=\"/2/\">B</a>", "/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detailAddressOf(c.chunk), c.expected);
    }
}

TEST(ScrapeSearchEntryTest, FieldsTakeTheFirstStartAndTheNextEnd) {
    const SearchRow row = scrapeSearchEntry(
        "<a href=\"/d/\">N1</a><a href=\"/e/\">N2</a><b>K1</b><b>K2</b>"
        "<span>R1</span><strong>T1</strong><strong>T2</strong>");
    EXPECT_EQ(row, (SearchRow{"N1", "K1", "R1", "T1", "/d"}));
}

}  // namespace
}  // namespace lumvar
