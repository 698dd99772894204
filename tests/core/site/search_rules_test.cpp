/*
 * Checks how a search page is cut into regions, chunks, rows and fields. Tables fix the expected
 * pieces for hand-written pages. Random pages are then scraped both by the real code and by a slow
 * reference that runs one plain text search per field, and the two must agree. The same pages also
 * drive the row-by-row walk, the handed-over scrape and the block filters underneath, so the
 * different ways of reading a page are held to one result. Further tests pin down which buffer the
 * resulting views point into and how long they stay valid.
 */
#include "core/site/search_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/site/result_scan.h"
#include "core/site/site_markup.h"
#include "core/site/site_markup_writer.h"
#include "core/text/extract.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar::site {

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, so it has
// to stay in SearchRow's own namespace. Inside the unnamed namespace below it would not be found.
void PrintTo(const SearchRow& row, std::ostream* out) {
    *out << "{name \"" << row.name << "\", type \"" << row.type << "\", resource \"" << row.resource
         << "\", time \"" << row.time << "\", detail \"" << row.detail << "\"}";
}

namespace {

// Held as a std::string so that it can be joined to other strings with + when pages are built.
const std::string kUpdateTime(text::gbk::kUpdateTimeMarker);

// Copies the views into strings, so that a scrape can be compared with the expected lists, which
// own their text.
text::TextList owned(const text::TextViews& views) { return text::TextList(views.begin(), views.end()); }
const std::string kRegionEnd = "<div id=\"xinxii\">";

// One result entry as the markup writer writes it, without its entry end
// and line break.
std::string entry(const std::string& path, const std::string& name, const std::string& type,
                  const std::string& resource, const std::string& time) {
    std::string out;
    // The writer takes the path first, while SearchRow has the detail address last. The path is
    // given without its closing slash, which the writer adds: "/a/1" here is also the detail
    // address expected from the scrape.
    markup::writeEntry(out, {path, name, type, resource, time});
    // The extra 1 is the line break the writer puts after the entry end. The tests add "</ol>"
    // themselves where they want an entry closed.
    return out.substr(0, out.size() - markup::kEntryEnd.size() - 1);
}

// The update time text is itself the region's start marker, so the region begins right after it,
// and the footer must not show up in any result.
std::string pageAround(const std::string& region) {
    return "<html><body><table><tr><td>" + kUpdateTime + region + kRegionEnd + "<p>footer</p></body></html>";
}

// The rows forEachSearchRow hands on, and what it says of the page.
struct Walked {
    RowWalk walk;
    std::vector<SearchRow> rows;
};

// The rows hold views and are compared after the walk has ended, so the page must outlive the
// returned value; a temporary string must not be passed.
Walked walkedRows(std::string_view page) {
    Walked walked;
    walked.walk = forEachSearchRow(page, [&walked](const SearchRow& row) {
        walked.rows.push_back(row);
        // True asks for the next row; false would end the walk.
        return true;
    });
    return walked;
}

struct PageCase {
    const char* name;
    std::string page;
    // Says only that the update time text is present. It can be true with no regions at all, as in
    // the cases with no region end or a blank region.
    bool found;
    text::TextList regions;
    text::TextList chunks;
    std::vector<SearchRow> rows;
};

TEST(ScrapeSearchPageTest, Table) {
    const std::string example =
        "<li><a href=\"/x/y/\">Name</a><b>Kind</b><span>Res</span><strong>2016-06-01</strong>";
    const std::string first = entry("/a/1", "\xD6\xD0\xCE\xC4", "TV", "HD", "2016-06-02");
    const std::string second = entry("/a/2", "Two", "Film", "BD", "2016-06-03");
    const std::string third = entry("/a/3", "Three", "Anime", "DVD", "2016-06-04");
    // The detail address loses its last slash because that slash belongs to the marker that ends
    // it: "/x/y/" in the page gives "/x/y".
    const SearchRow exampleRow{"Name", "Kind", "Res", "2016-06-01", "/x/y"};
    const SearchRow firstRow{"\xD6\xD0\xCE\xC4", "TV", "HD", "2016-06-02", "/a/1"};
    const SearchRow secondRow{"Two", "Film", "BD", "2016-06-03", "/a/2"};
    const SearchRow thirdRow{"Three", "Anime", "DVD", "2016-06-04", "/a/3"};

    // Chunks are the pieces of the first region between "</ol>" marks, and the last chunk is not
    // an entry. Three closed entries followed by "</ul></div>" give four chunks and three rows. If
    // the region ends right at "</ol>", the split yields no empty piece after it, so first and
    // second are the two chunks and only first becomes a row. Regions are trimmed, fields are not.
    const PageCase cases[] = {
        {"the example entry",
         pageAround("</td></tr>" + example + "</ol></ul>"),
         true,
         {"</td></tr>" + example + "</ol></ul>"},
         {"</td></tr>" + example, "</ul>"},
         {exampleRow}},
        {"three entries and closing markup",
         pageAround(first + "</ol>" + second + "</ol>" + third + "</ol></ul></div>"),
         true,
         {first + "</ol>" + second + "</ol>" + third + "</ol></ul></div>"},
         {first, second, third, "</ul></div>"},
         {firstRow, secondRow, thirdRow}},
        {"a region ending in </ol> lists one entry fewer",
         pageAround(first + "</ol>" + second + "</ol>"),
         true,
         {first + "</ol>" + second + "</ol>"},
         {first, second},
         {firstRow}},
        {"a region without </ol> has no rows",
         pageAround(" <p>none</p> "),
         true,
         {"<p>none</p>"},
         {"<p>none</p>"},
         {}},
        {"fields without their markers are empty",
         pageAround("<li><a href=\"/m/\">M</a><B>upper</B><strong>T</strong></ol>tail"),
         true,
         {"<li><a href=\"/m/\">M</a><B>upper</B><strong>T</strong></ol>tail"},
         {"<li><a href=\"/m/\">M</a><B>upper</B><strong>T</strong>", "tail"},
         {SearchRow{"M", "", "", "T", "/m"}}},
        {"cells are not trimmed",
         pageAround("<a href=\" /p /\"> N </a><b> </b></ol>tail"),
         true,
         {"<a href=\" /p /\"> N </a><b> </b></ol>tail"},
         {"<a href=\" /p /\"> N </a><b> </b>", "tail"},
         {SearchRow{" N ", " ", "", "", " /p "}}},
        {"region end found whatever its letter case",
         "x" + kUpdateTime + example + "</ol>end<DIV ID=\"XINXII\">",
         true,
         {example + "</ol>end"},
         {example, "end"},
         {exampleRow}},
        {"only the first region is split",
         pageAround(first + "</ol>a") + kUpdateTime + second + "</ol>b" + kRegionEnd,
         true,
         {first + "</ol>a", second + "</ol>b"},
         {first, "a"},
         {firstRow}},
        {"a UTF-8 page has no results",
         "<td>更新时间</td>" + example + "</ol>" + kRegionEnd,
         false,
         {},
         {},
         {}},
        {"update time without a region",
         "<td>" + kUpdateTime + "</td>" + example + "</ol>",
         true,
         {},
         {},
         {}},
        {"update time with a blank region", kUpdateTime + " \xA1\xA1 " + kRegionEnd, true, {}, {}, {}},
        {"empty page", "", false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchPage page = scrapeSearchPage(c.page);
        EXPECT_EQ(page.found, c.found);
        EXPECT_EQ(owned(page.regions), c.regions);
        EXPECT_EQ(owned(page.chunks), c.chunks);
        EXPECT_EQ(page.rows, c.rows);
        // The walk has to give the same rows as the full scrape, without building the lists of
        // regions and chunks.
        const Walked walked = walkedRows(c.page);
        EXPECT_EQ(walked.rows, c.rows);
        EXPECT_EQ(walked.walk.rows, c.rows.size());
        // The walk's found is stricter than the scrape's: it also needs a region with something in
        // it. A page with the update time but no region end is found for the scrape and not for
        // the walk.
        EXPECT_EQ(walked.walk.found, c.found && !c.regions.empty());
    }
}

// A taker that says stop gets no further row.
TEST(ForEachSearchRowTest, StopsWhenTheTakerSaysSo) {
    const std::string page = pageAround(entry("/a/1", "One", "TV", "HD", "2016-06-02") + "</ol>" +
                                        entry("/a/2", "Two", "TV", "HD", "2016-06-03") + "</ol>tail");
    // The names are copied into strings, so they don't depend on how long the row's views stay
    // valid.
    std::vector<std::string> names;
    const RowWalk walk = forEachSearchRow(page, [&names](const SearchRow& row) {
        names.emplace_back(row.name);
        return false;
    });
    EXPECT_EQ(names, std::vector<std::string>{"One"});
    // The row whose taker said stop is still counted, so the total is 1 and not 0.
    EXPECT_EQ(walk.rows, 1U);
    EXPECT_TRUE(walk.found);
}

// The scrape's views point into its own copy of the regions, which neither
// the page's end nor a move nor a copy of the result disturbs.
TEST(ScrapeSearchPageTest, RowsOutliveThePageAndSurviveMovesAndCopies) {
    std::optional<SearchPage> kept;
    {
        // Short fields, as a small-string buffer would hold them in place.
        std::string page = pageAround("<li><a href=\"/v/\">V</a><b>K</b></ol>tail");
        SearchPage scraped = scrapeSearchPage(page);
        // Overwrites the page without changing its length. A view that still pointed into it would
        // now read '#' instead of the field.
        page.assign(page.size(), '#');
        kept.emplace(std::move(scraped));
    }
    // The copy is taken before kept is given a new scrape, so its views must stay valid after the
    // object it was copied from has dropped its contents.
    const SearchPage copy = *kept;
    // The string_view picks the overload that copies, and the page itself is a temporary that is
    // gone after this statement. Without the cast the string would be handed over, which is a
    // different path.
    kept.emplace(scrapeSearchPage(std::string_view(pageAround("<a href=\"/w/\">W</a></ol>x"))));
    for (const SearchPage* page : {&copy, static_cast<const SearchPage*>(&*kept)}) {
        ASSERT_EQ(page->rows.size(), 1U);
        ASSERT_EQ(page->chunks.size(), 2U);
        // A scrape from a view stores its regions at the front of bytes, so the first region's
        // size bounds the pieces of that region. This would not hold for a handed-over page, where
        // bytes starts at the beginning of the whole page.
        const char* begin = page->bytes.get();
        const char* end = begin + page->regions.front().size();
        for (const std::string_view piece :
             {page->rows[0].name, page->rows[0].detail, page->chunks[0], page->chunks[1]}) {
            EXPECT_TRUE(piece.data() >= begin && piece.data() + piece.size() <= end) << piece;
        }
    }
    EXPECT_EQ(copy.rows[0], (SearchRow{"V", "K", "", "", "/v"}));
    EXPECT_EQ(copy.chunks.back(), "tail");
    EXPECT_EQ(kept->rows[0], (SearchRow{"W", "", "", "", "/w"}));
    EXPECT_EQ(kept->chunks.back(), "x");
}

// The entry's fields come from one walk over it; each must still be exactly
// extractBetween's piece for its markers, whatever the chunk holds.
TEST(ScrapeSearchEntryTest, AgreesWithExtractBetweenOnRandomChunks) {
    // Holds the complete markers, their beginnings such as "</" and "<s", and high bytes that take
    // the next byte as the second half of a pair, as in "\x81<". Joined at random they give
    // markers that are broken, repeated or out of order.
    const std::vector<std::string> fragments = {
        "<a href=\"", "/\">", "</a>",  "<b>",      "</b>",  "<span>", "</span>", "<strong>",
        "</strong>",  "<",    "/",     "\"",       ">",     "a",      "B",       " ",
        "\xB0",       "\xA1", "\x81<", "\xD6\xD0", "\xB0/", "</",     "<s"};
    // A fixed seed gives the same chunks on each run, so a failing chunk can be met again.
    std::mt19937 random(610);
    for (int round = 0; round < 20000; ++round) {
        std::string chunk;
        // Takes 0 to 23 fragments, so the empty chunk is covered too.
        for (int n = static_cast<int>(random() % 24); n > 0; --n) {
            chunk += fragments[random() % fragments.size()];
        }
        SCOPED_TRACE(testing::Message() << "chunk \"" << chunk << '"');
        // The marker "/\">" both ends the detail address and starts the name. For `<a
        // href="/d/">N</a>` the detail is "/d" and the name is "N".
        const SearchRow expected{text::extractBetween(chunk, "/\">", "</a>"),
                                 text::extractBetween(chunk, "<b>", "</b>"),
                                 text::extractBetween(chunk, "<span>", "</span>"),
                                 text::extractBetween(chunk, "<strong>", "</strong>"),
                                 text::extractBetween(chunk, "<a href=\"", "/\">")};
        ASSERT_EQ(scrapeSearchEntry(chunk), expected);
        // Reading the address on its own must agree with the detail field of the full row.
        ASSERT_EQ(detailAddressOf(chunk), expected.detail);
    }
}

// The rules of search/site_markup.h spelled out with the text core's
// operations, one search per field. Rows are views into `chunks`.
struct ReferencePage {
    // Set as soon as the update time text is seen, so it can be true while the lists below are
    // empty.
    bool found = false;
    text::TextList regions;
    text::TextList chunks;
    std::vector<SearchRow> rows;
};

// Kept slow and plain on purpose, as the measure for the real scrape: it must not share the scan
// code it is compared with. Rows point into the strings of chunks, so chunks has to be complete
// before the first row is cut and must not change afterwards. A copy of the result would have rows
// that still point into the original.
ReferencePage referenceScrape(std::string_view page) {
    using namespace markup;
    ReferencePage result;
    result.found = text::findText(page, kUpdateTime) != -1;
    if (!result.found) {
        return result;
    }
    text::extractAllBetween(page, kResultRegion.start, kResultRegion.end, result.regions);
    if (result.regions.empty()) {
        return result;
    }
    // Only the first region is split, although all regions are kept for comparison.
    result.chunks = text::splitText(result.regions.front(), kEntryEnd);
    // Leaves out the last chunk, which is what follows the last entry end. Adding to i, instead of
    // subtracting from the size, keeps an empty list from wrapping round to a huge bound.
    for (std::size_t i = 0; i + 1 < result.chunks.size(); ++i) {
        std::string_view fields[kSearchFieldCount];
        for (int k = 0; k < kSearchFieldCount; ++k) {
            fields[k] = text::extractBetween(result.chunks[i], kSearchFields[k].start, kSearchFields[k].end);
        }
        // Placed by named index, because the order of the marker table need not be the order of
        // SearchRow's members.
        result.rows.push_back(
            SearchRow{fields[kName], fields[kType], fields[kResource], fields[kTime], fields[kDetail]});
    }
    return result;
}

// Pages built from the markers, their near misses and their letter-case
// variants, GBK pairs whose second byte is '<' or '/', odd runs of high bytes
// and long runs that move everything across the scan's 64-byte blocks.
class RandomPages {
public:
    // The seed fixes the pages, so a test that fails will meet the same page again when the same
    // build is run again.
    explicit RandomPages(unsigned seed) : m_random(seed) {}

    // Mostly a page with a region in the middle, sometimes two or none.
    std::string next() {
        std::string page = pieces(pick(6));
        // Nine pages in ten get a region start here, and four in five get an end further down. As
        // one of the four ends is a near miss, about three in five end with a real one. The rest
        // exercise the paths where something is absent.
        if (pick(10) != 0) {
            page += kUpdateTime;
        }
        page += pieces(pick(100));
        if (pick(5) != 0) {
            page += kRegionEnds[pick(std::size(kRegionEnds))];
        }
        page += pieces(pick(12));
        return page;
    }

private:
    // The bound must be above zero, since it is a divisor; results run from 0 to below - 1.
    int pick(std::size_t below) { return static_cast<int>(m_random() % below); }

    std::string pieces(int count) {
        std::string text;
        for (; count > 0; --count) {
            // Out of 100 draws, about 2 add a region start, 2 a region end, 6 a long run and 90 a
            // piece from the table. The stray starts and ends are what make pages with several
            // regions, or with an end before its start.
            const int kind = pick(100);
            if (kind < 2) {
                text += kUpdateTime;
            } else if (kind < 4) {
                text += kRegionEnds[pick(std::size(kRegionEnds))];
            } else if (kind < 10) {
                // Runs are 1 to 70 bytes long, so they can push the next marker past a 64-byte
                // block or across its edge. With an odd number of 0xB0 bytes the last one has no
                // partner in the run and takes the first byte of the next piece: three of them
                // before "</ol>" leave the pair B0 and '<'.
                text += std::string(1 + pick(70), pick(2) == 0 ? 'x' : '\xB0');
            } else {
                text += kPieces[pick(std::size(kPieces))];
            }
        }
        return text;
    }

    // The first three differ only in letter case and do end a region. The last lacks one letter
    // and must not.
    static constexpr std::string_view kRegionEnds[] = {"<div id=\"xinxii\">", "<DIV ID=\"XINXII\">",
                                                       "<Div id=\"xinXii\">", "<div id=\"xinxi\">"};
    // "</ol>" is listed three times so that it is drawn three times as often, which gives pages
    // with several entries. The NUL piece needs its explicit length, since a view made from the
    // literal alone would stop at the NUL and be empty.
    static constexpr std::string_view kPieces[] = {
        "</ol>",
        "</ol>",
        "</ol>",
        "</OL>",
        "</ol",
        "<ol>",
        "<a href=\"",
        "/\">",
        "</a>",
        "<b>",
        "</b>",
        "<span>",
        "</span>",
        "<strong>",
        "</strong>",
        "<a href=",
        "<a",
        "/\"",
        "\">",
        "<s",
        "<st",
        "<sp",
        "</s",
        "</st",
        "</sp",
        "</",
        "<",
        "/",
        "\"",
        ">",
        "o",
        "a",
        "B",
        " ",
        "\xA1\xA1",
        "\xB0",
        "\x81",
        "\xB0<",
        "\xB0/",
        "\x81</ol>",
        "\xB0</a>",
        "\xD6\xD0",
        "\xB8\xFC",
        "\n",
        std::string_view("\0", 1),
        "<li>",
        "</li>",
        "<c>",
        "</o>",
        "<li><a href=\"/d/1/\">\xD6\xD0</a><b>T</b><span>R</span><strong>S</strong>",
        "<a href=\"/x\xB0/\">N</a>",
        "<b>\xB0</b>",
        "<span>\xA1\xA1</span>",
        "<strong>2016</strong>"};

    std::mt19937 m_random;
};

// A page handed over is scraped in place, up to its first NUL byte: the views
// point into the very buffer that was given.
TEST(ScrapeSearchPageTest, AHandedOverPageIsKeptNotCopied) {
    // The 100 filler bytes make the string too long for a small-string buffer. Its text is then on
    // the heap, and a move can pass the buffer on with its address unchanged.
    const std::string text = pageAround(std::string(100, 'x') + "<a href=\"/v/\">V</a><b>K</b></ol>tail");
    // A second complete page follows the NUL byte. If the scrape read past the NUL, its region
    // would appear in the results and differ from those of the copy.
    std::string body = text + std::string("\0", 1) + pageAround("<a href=\"/w/\">W</a></ol>");
    // Must be taken before the move, since the string no longer holds its buffer afterwards.
    const char* buffer = body.data();
    const SearchPage taken = scrapeSearchPage(std::move(body));
    const SearchPage copied = scrapeSearchPage(std::string_view(text));
    EXPECT_EQ(taken.bytes.get(), buffer);
    EXPECT_EQ(taken.found, copied.found);
    EXPECT_EQ(owned(taken.regions), owned(copied.regions));
    EXPECT_EQ(owned(taken.chunks), owned(copied.chunks));
    EXPECT_EQ(taken.rows, copied.rows);
    ASSERT_EQ(taken.rows.size(), 1U);
    // The name has to sit at its original offset in the buffer. Equal text alone would not show
    // that it wasn't copied.
    EXPECT_EQ(taken.rows[0].name.data(), buffer + text.find(">V<") + 1);
}

TEST(ScrapeSearchPageTest, AgreesWithTheStepByStepRulesOnRandomPages) {
    RandomPages pages(1033);
    int withRows = 0;
    long withFields = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string page = pages.next();
        SCOPED_TRACE(testing::Message() << "page \"" << page << '"');
        // The reference rows point into expected.chunks, so expected has to live until the
        // comparisons of this round are done.
        const ReferencePage expected = referenceScrape(page);
        const SearchPage scraped = scrapeSearchPage(page);
        ASSERT_EQ(scraped.found, expected.found);
        ASSERT_EQ(owned(scraped.regions), expected.regions);
        ASSERT_EQ(owned(scraped.chunks), expected.chunks);
        ASSERT_EQ(scraped.rows, expected.rows);
        // Handed over, the page is read up to its first NUL byte.
        const SearchPage taken = scrapeSearchPage(std::string(page));
        const SearchPage untilNul = scrapeSearchPage(text::bytesToText(page));
        ASSERT_EQ(taken.found, untilNul.found);
        ASSERT_EQ(owned(taken.chunks), owned(untilNul.chunks));
        ASSERT_EQ(taken.rows, untilNul.rows);
        // Walked row by row, the page is read the way a handed-over one is.
        const Walked walked = walkedRows(page);
        ASSERT_EQ(walked.rows, taken.rows);
        // Same rule as in the table test: the walk reports a page as found only if it has a region
        // that is not blank.
        ASSERT_EQ(walked.walk.found, taken.found && !taken.regions.empty());
        // Counts pages with two rows or more; the line below counts rows with a name. Both are
        // taken from the reference, so an error in the real scrape can't distort them.
        withRows += expected.rows.size() >= 2 ? 1 : 0;
        withFields += std::count_if(expected.rows.begin(), expected.rows.end(),
                                    [](const SearchRow& row) { return !row.name.empty(); });
    }
    // The pages must reach the entry rules, not only the region rules.
    EXPECT_GT(withRows, 5000);
    EXPECT_GT(withFields, 3000);
}

// Every block filter the processor may choose finds the same chunks, fields
// and region bounds (the page test above runs only the fastest one here).
TEST(ResultScanTest, EveryFilterAgreesWithTheSplitAndExtractRules) {
    using namespace detail;
    RandomPages pages(936);
    for (int round = 0; round < 5000; ++round) {
        // A whole random page is used as the region here, so region starts and ends can occur
        // inside it as ordinary text.
        const std::string region = pages.next();
        SCOPED_TRACE(testing::Message() << "region \"" << region << '"');
        const text::TextList chunks = text::splitText(region, "</ol>");
        std::vector<SearchRow> rows;
        for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
            // The entry scrape is itself compared with extractBetween in its own test, so it can
            // serve as the expected value here.
            rows.push_back(scrapeSearchEntry(chunks[i]));
        }
        // Inside this lambda the parameter hides the template walkWith from detail. The small
        // lambdas passed in below are what call the template, each with a different filter.
        const auto check = [&](auto walkWith) {
            text::TextList gotChunks;
            std::vector<SearchRow> gotRows;
            // A chunk arrives as a half-open range of offsets into the region. isEntry is false
            // for the last piece, which is recorded as a chunk but gives no row, as in the split
            // above.
            auto take = [&](std::size_t begin, std::size_t end, const EntryFields& fields, bool isEntry) {
                gotChunks.emplace_back(region.substr(begin, end - begin));
                if (isEntry) {
                    gotRows.push_back(SearchRow{fields.field(region, 0), fields.field(region, 1),
                                                fields.field(region, 2), fields.field(region, 3),
                                                fields.field(region, 4)});
                }
            };
            RegionWalk<decltype(take)> walk(region, true, take);
            walkWith(walk);
            // EXPECT is enough here: an ASSERT would leave only this lambda and not the test. The
            // HasFailure check at the end of the round does the stopping.
            EXPECT_EQ(gotChunks, chunks);
            EXPECT_EQ(gotRows, rows);
        };
        // The pass that sizes the results: the first region end, letters in
        // either case, and the entry ends before it.
        const int endAt = text::findText(region, kRegionEnd, 1, true);
        RegionExtent expectedExtent;
        // findText counts positions from 1 and gives -1 for no match, while the extent holds
        // offsets from 0: an end at the very start is found at 1 and stored as 0.
        expectedExtent.end = endAt == -1 ? kUnset : static_cast<std::size_t>(endAt - 1);
        // Counts the entry ends that start before the region end. With no region end all of them
        // count, which needs kUnset to compare above any real offset.
        for (int from = 1;;) {
            const int hit = text::findText(region, "</ol>", from);
            if (hit == -1 || static_cast<std::size_t>(hit - 1) >= expectedExtent.end) {
                break;
            }
            ++expectedExtent.entryEnds;
            // Goes on behind the 5 bytes of "</ol>". In "a</ol></ol>" the first hit is at 2, the
            // search resumes at 7 and finds the second one there.
            from = hit + 5;
        }
        // Without the count, a NUL byte before the end leaves no end.
        const std::size_t nul = region.find('\0');
        // A NUL behind the region end changes nothing. With no NUL at all, find gives npos, and
        // the expected end stays what it was, whether or not there is one.
        const std::size_t expectedEndBeforeNul = nul < expectedExtent.end ? kUnset : expectedExtent.end;
        // Takes both forms of the measuring pass. For the one that doesn't count, only the end is
        // compared, as its number of entry ends has no meaning.
        const auto checkExtent = [&](RegionExtent got, RegionExtent endOnly) {
            EXPECT_EQ(got.end, expectedExtent.end);
            EXPECT_EQ(got.entryEnds, expectedExtent.entryEnds);
            EXPECT_EQ(endOnly.end, expectedEndBeforeNul);
        };
        const auto* bytes = reinterpret_cast<const unsigned char*>(region.data());
        // Reading byte by byte and in lanes of 16 must both match the values worked out with
        // findText, so neither is merely compared with the other.
        checkExtent(measureWith<text::simd::Byte, true>(bytes, region.size()),
                    measureWith<text::simd::Byte, false>(bytes, region.size()));
        checkExtent(measureWith<text::simd::Lanes<16>, true>(bytes, region.size()),
                    measureWith<text::simd::Lanes<16>, false>(bytes, region.size()));
        check([](auto& walk) { walkWith<text::simd::Byte>(walk); });
        check([](auto& walk) { walkWith<text::simd::Lanes<16>>(walk); });
#if LUMVAR_HAVE_AVX2
        // Both checks are needed: the macro says that the AVX2 code was compiled in, and this call
        // says that the processor running the test can execute it. Without it the test would crash
        // on an older machine.
        if (text::simd::haveAvx2()) {
            checkExtent(measureAvx2<true>(bytes, region.size()), measureAvx2<false>(bytes, region.size()));
            check([](auto& walk) { walkAvx2(walk); });
        }
#endif
        // Ends the test at the first region that fails, so that one fault isn't reported again for
        // thousands of later regions.
        if (HasFailure()) {
            return;
        }
    }
}

// The address runs from `<a href="` to `/">`, both matched in their exact letter case. "/x/y/"
// gives "/x/y", while "/x/y" without a closing slash has no end marker and gives an empty result.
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

// Left uncut, the rows are what scrapeSearchEntry gives for each chunk but
// the last; everything else is the same scrape.
TEST(ScrapeSearchPageTest, RowsLeftUncutComeBackFromTheChunks) {
    const std::string page = text::concatText("<p>", text::gbk::kUpdateTimeMarker,
                                              "<a href=\"/a/\">A</a><b>K</b></ol><a href=\"/b/\">B</a>",
                                              "<span>R</span></ol>tail<div id=\"xinxii\">");
    const SearchPage cut = scrapeSearchPage(std::string(page));
    // Left skips the cutting of rows but still splits the chunks, so a caller can cut a single row
    // later with scrapeSearchEntry.
    const SearchPage left = scrapeSearchPage(std::string(page), EntryRows::Left);
    EXPECT_TRUE(left.rows.empty());
    EXPECT_EQ(left.found, cut.found);
    EXPECT_EQ(left.regions, cut.regions);
    // Must hold before the loop below, which uses the row numbers of cut as chunk numbers of left.
    // The page has three chunks, the last being "tail", and so two rows.
    ASSERT_EQ(left.chunks, cut.chunks);
    ASSERT_EQ(cut.rows.size(), 2u);
    for (std::size_t i = 0; i < cut.rows.size(); ++i)
        EXPECT_EQ(scrapeSearchEntry(left.chunks[i]), cut.rows[i]);
}

// A repeated field does not replace the first one: with K1 and K2 both in `<b>` marks, the type is
// K1. The name starts after the first `/">` and stops at the next `</a>`, so the second anchor
// adds nothing to N1.
TEST(ScrapeSearchEntryTest, FieldsTakeTheFirstStartAndTheNextEnd) {
    const SearchRow row = scrapeSearchEntry(
        "<a href=\"/d/\">N1</a><a href=\"/e/\">N2</a><b>K1</b><b>K2</b>"
        "<span>R1</span><strong>T1</strong><strong>T2</strong>");
    EXPECT_EQ(row, (SearchRow{"N1", "K1", "R1", "T1", "/d"}));
}

}  // namespace
}  // namespace lumvar::site
