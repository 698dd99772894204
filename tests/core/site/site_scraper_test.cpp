/*
 * Holds the scrapers built from site definitions to a second, simpler reading of the same pages.
 * The yardstick is the built-in table's walk, a reference scrape, or the plain split and extract
 * functions, and the walks under test must match it in regions, chunks, rows and links. Random
 * pages supply the breadth, with counters that prove they reached the interesting rules, and
 * written pages make the round trip from cells to markup and back. The last tests pin down single
 * rules: marker bytes inside GBK characters, the letter case of the region start, and the reasons
 * a markup is refused by the fast walk.
 */
#include "core/site/site_scraper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/site/compiled_markers.h"
#include "core/site/site_markup_writer.h"
#include "core/site/site_page_writer.h"
#include "core/text/text_ops.h"
#include "programs/demo_site/pages.h"
#include "tests/core/site/random_site_pages.h"
#include "tests/core/site/search_page_fixtures.h"
#include "tests/core/site/test_sites.h"

namespace lumvar::site {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// SearchRow; inside the unnamed namespace below it would not be found.
void PrintTo(const SearchRow& row, std::ostream* out) {
    *out << "{name \"" << row.name << "\", type \"" << row.type << "\", resource \"" << row.resource
         << "\", time \"" << row.time << "\", detail \"" << row.detail << "\"}";
}

namespace {

using site::SearchWalk;
using site::SiteScraper;
using site::WalkChoice;
using testing::ReferenceSearchPage;
using testing::referenceSearchScrape;

// Copies the views into owned strings so that they compare directly with the lists of the
// reference scrape.
text::TextList owned(const text::TextViews& views) { return text::TextList(views.begin(), views.end()); }

// A plain copy of a detail page's blocks, each link a pair of title and address, which gives the
// tests an equality to compare whole pages with.
struct Blocks {
    std::vector<std::vector<std::pair<std::string, std::string>>> links;
    friend bool operator==(const Blocks&, const Blocks&) = default;
};
Blocks blocksOf(const std::vector<DownloadBlock>& blocks) {
    Blocks out;
    for (const DownloadBlock& block : blocks) {
        // The inner list is added before its links are read, so a block without links still counts
        // as one and block order is kept.
        auto& links = out.links.emplace_back();
        for (const LinkEntry& entry : block.links) links.emplace_back(entry.title, entry.link);
    }
    return out;
}

// Every reading of the page by `site` (owned, handed over, left uncut,
// walked row by row, one entry at a time) against `expected`.
void expectScrape(const SiteScraper& site, std::string_view page, const ReferenceSearchPage& expected) {
    // Given as a view, the page is read whole, NUL bytes included; the calls further down stop at
    // the first one. The ASSERTs here leave only this helper, so a caller must ask HasFatalFailure
    // itself before going on.
    const SearchPage scraped = site.scrapeSearchPage(page);
    ASSERT_EQ(scraped.found, expected.found);
    ASSERT_EQ(owned(scraped.regions), expected.regions);
    ASSERT_EQ(owned(scraped.chunks), expected.chunks);
    ASSERT_EQ(scraped.rows, expected.rows);
    // Row i comes from chunk i. The loop is bounded by the rows because the chunks can also hold
    // the tail after the last entry end, which gives no row.
    for (std::size_t i = 0; i < scraped.rows.size(); ++i) {
        ASSERT_EQ(site.scrapeSearchEntry(scraped.chunks[i]), scraped.rows[i]);
        ASSERT_EQ(site.detailAddressOf(scraped.chunks[i]), scraped.rows[i].detail);
    }
    // Handed over, the page is read up to its first NUL byte, as the walk reads it.
    const ReferenceSearchPage untilNul = referenceSearchScrape(site.definition(), text::bytesToText(page));
    // The temporary string is gone by the time the chunks are compared, so the result has to keep
    // the text that they point into.
    const SearchPage taken = site.scrapeSearchPage(std::string(page));
    ASSERT_EQ(owned(taken.chunks), untilNul.chunks);
    ASSERT_EQ(taken.rows, untilNul.rows);
    // With EntryRows::Left the page is still cut into chunks, but no fields are read from them.
    const SearchPage left = site.scrapeSearchPage(std::string(page), EntryRows::Left);
    ASSERT_TRUE(left.rows.empty());
    ASSERT_EQ(owned(left.chunks), untilNul.chunks);
    std::vector<SearchRow> walked;
    // The callback answers true for each row, and the walk must then deliver them all, in page
    // order.
    const RowWalk walk = site.forEachSearchRow(page, [&](const SearchRow& row) {
        walked.push_back(row);
        return true;
    });
    ASSERT_EQ(walked, untilNul.rows);
    // The walk reports found only if there is a region as well: the reference may say found and
    // yet list no region.
    ASSERT_EQ(walk.found, untilNul.found && !untilNul.regions.empty());
}

// ---- Migration: the built-in through its definition ----

// The built-in's markup table and builtInSite() compiled at load time read
// every page exactly as the compile-time walk does.
TEST(SiteScraperMigrationTest, TheBuiltInDefinitionReadsEveryPageAsTheTableDoes) {
    const SiteScraper& table = SiteScraper::builtIn();
    const SiteScraper compiled(site::builtInSite(), WalkChoice::Compiled);
    const SiteScraper reference(site::builtInSite(), WalkChoice::Reference);
    // The walks are checked before any page is read, since a scraper that had quietly fallen back
    // to another walk would make the comparisons below prove nothing about the intended one.
    ASSERT_EQ(table.searchWalk(), SearchWalk::Table);
    ASSERT_EQ(compiled.searchWalk(), SearchWalk::Compiled) << compiled.fastWalkRefusal();
    EXPECT_EQ(compiled.fastWalkRefusal(), "");

    std::vector<std::string> searchPages = {
        testing::kNoResultsPage, testing::resultsPage({{"\xD6\xD0\xCE\xC4", "TV", "HD", "2016", "/a/1"},
                                                       {"Two", "Film", "BD", "2017", "/a/2"}})};
    std::vector<std::string> detailPages;
    const demo::DemoPages demo;
    for (const std::string_view keyword : {"a", "e", "o", "zzzz"}) {
        searchPages.push_back(demo.searchPage(keyword));
        // The optional page is dereferenced unchecked because the ids come from a search of the
        // same demo site.
        for (const int id : demo.findTitles(keyword)) detailPages.push_back(*demo.detailPage(id));
    }
    // Guards against an empty comparison: at least four detail pages must have been collected, and
    // further down more than ten rows read.
    ASSERT_GT(detailPages.size(), 3U);
    std::size_t rows = 0;
    for (const std::string& page : searchPages) {
        const SearchPage expected = table.scrapeSearchPage(page);
        rows += expected.rows.size();
        for (const SiteScraper* site : {&compiled, &reference}) {
            const SearchPage got = site->scrapeSearchPage(page);
            EXPECT_EQ(got.found, expected.found);
            EXPECT_EQ(owned(got.regions), owned(expected.regions));
            EXPECT_EQ(owned(got.chunks), owned(expected.chunks));
            EXPECT_EQ(got.rows, expected.rows);
        }
    }
    EXPECT_GT(rows, 10U);
    for (const std::string& page : detailPages) {
        // The free scrapeDetailPage takes no definition and serves as the yardstick for both
        // scrapers.
        const Blocks expected = blocksOf(scrapeDetailPage(page));
        EXPECT_FALSE(expected.links.empty());
        EXPECT_EQ(blocksOf(compiled.scrapeDetailPage(page)), expected);
        EXPECT_EQ(blocksOf(table.scrapeDetailPage(page)), expected);
    }
}

// ---- Every walk against the rules spelled out, for several markups ----

struct SiteCase {
    const char* name;
    site::SiteDefinition definition;
    // The walk that a scraper must settle on when it is built without a choice.
    SearchWalk fastest;
};

std::vector<SiteCase> siteCases() {
    return {{"built-in", site::builtInSite(), SearchWalk::Table},
            {"other markup", testing::otherSite(), SearchWalk::Compiled},
            {"refused markup", testing::refusedSite(), SearchWalk::Reference}};
}

TEST(SiteScraperTest, EveryWalkAgreesWithTheRulesOnRandomPages) {
    for (const SiteCase& c : siteCases()) {
        SCOPED_TRACE(c.name);
        const SiteScraper fastest(c.definition);
        // No walk is asserted for this one, because the third markup is refused by the marker
        // compiler. Its results must match the rules all the same.
        const SiteScraper compiled(c.definition, WalkChoice::Compiled);
        const SiteScraper reference(c.definition, WalkChoice::Reference);
        ASSERT_EQ(fastest.searchWalk(), c.fastest);
        ASSERT_EQ(reference.searchWalk(), SearchWalk::Reference);
        testing::RandomSitePages pages(c.definition, 1033);
        int withRows = 0;
        long withFields = 0;
        for (int round = 0; round < 2500; ++round) {
            const std::string page = pages.next();
            SCOPED_TRACE(::testing::Message() << "page \"" << page << '"');
            const ReferenceSearchPage expected = referenceSearchScrape(c.definition, page);
            for (const SiteScraper* site : {&fastest, &compiled, &reference}) {
                expectScrape(*site, page, expected);
                // A fatal failure inside expectScrape returns only from there. Stopping here
                // leaves one failing page in the log, printed by the trace, instead of thousands.
                if (HasFatalFailure()) return;
            }
            // Counts pages with two rows or more, whereas the next counter adds up single rows
            // with a name. More than 500 of the 2500 pages must therefore hold several entries.
            withRows += expected.rows.size() >= 2 ? 1 : 0;
            withFields += std::count_if(expected.rows.begin(), expected.rows.end(),
                                        [](const SearchRow& row) { return !row.name.empty(); });
        }
        // The pages must reach the entry rules, not only the region rules.
        EXPECT_GT(withRows, 500);
        EXPECT_GT(withFields, 500);
    }
}

// Every block filter the processor may choose finds the same chunks, fields
// and region extent for compiled markers (the page test above runs only the
// fastest one here).
TEST(CompiledMarkersTest, EveryFilterAgreesWithTheSplitAndExtractRules) {
    using namespace detail;
    // refusedSite is left out because its markers do not compile, and an empty string from compile
    // is the sign of success required below.
    for (const site::SiteDefinition& definition : {site::builtInSite(), testing::otherSite()}) {
        SCOPED_TRACE(definition.id);
        CompiledMarkers markers;
        ASSERT_EQ(markers.compile(definition.results), "");
        ASSERT_TRUE(markers.measures());
        const site::SearchPageRules& rules = definition.results;
        testing::RandomSitePages pages(definition, 936);
        int endsHiddenByNul = 0;
        for (int round = 0; round < 3000; ++round) {
            const std::string region = pages.next();
            SCOPED_TRACE(::testing::Message() << "region \"" << region << '"');
            // The generated page stands in for a region, so no region start is looked for.
            // Splitting "a</li>b</li>c" gives the chunks a, b and c; the last is the tail after
            // the final entry end, so only a and b become rows.
            const text::TextList chunks = text::splitText(region, rules.entryEnd);
            std::vector<SearchRow> rows;
            for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
                std::string_view cells[site::kFieldCount];
                for (std::size_t k = 0; k < site::kFieldCount; ++k) {
                    cells[k] = text::extractBetween(chunks[i], rules.fields[k].start, rules.fields[k].end);
                }
                rows.push_back(SearchRow{cells[0], cells[1], cells[2], cells[3], cells[4]});
            }
            // Takes the walking function as a parameter so that each filter gets a fresh walk and
            // fresh results, compared with the same chunks and rows.
            const auto check = [&](auto walkWith) {
                text::TextList gotChunks;
                std::vector<SearchRow> gotRows;
                // Receives each chunk as offsets into the region, end exclusive. The tail arrives
                // with isEntry false and is recorded as a chunk without a row.
                auto take = [&](std::size_t begin, std::size_t end, const EntryFields& fields, bool isEntry) {
                    gotChunks.emplace_back(region.substr(begin, end - begin));
                    if (isEntry) {
                        gotRows.push_back(SearchRow{fields.field(region, 0), fields.field(region, 1),
                                                    fields.field(region, 2), fields.field(region, 3),
                                                    fields.field(region, 4)});
                    }
                };
                // CompiledMarkersRef holds only a pointer, so the markers must outlive the walk.
                RegionWalk<decltype(take), CompiledMarkersRef> walk(region, true, take,
                                                                    CompiledMarkersRef{&markers});
                walkWith(walk);
                EXPECT_EQ(gotChunks, chunks);
                EXPECT_EQ(gotRows, rows);
            };
            // The first region end in either letter case, the entry ends before it.
            const int endAt = text::findText(region, rules.region.end, 1, true);
            RegionExtent expected;
            expected.end = endAt == -1 ? kUnset : static_cast<std::size_t>(endAt - 1);
            // Counts the entry ends that begin before the region end. After a hit the search
            // resumes behind the whole marker: with "</li>" found at 11 it goes on from 16.
            for (int from = 1;;) {
                const int hit = text::findText(region, rules.entryEnd, from);
                if (hit == -1 || static_cast<std::size_t>(hit - 1) >= expected.end) break;
                ++expected.entryEnds;
                from = hit + static_cast<int>(rules.entryEnd.size());
            }
            const auto checkExtent = [&](RegionExtent got) {
                EXPECT_EQ(got.end, expected.end);
                EXPECT_EQ(got.entryEnds, expected.entryEnds);
            };
            // Looking for the end alone finds the same end unless a NUL byte
            // comes first, and counts nothing.
            const bool nulFirst = region.find('\0') < (expected.end == kUnset ? region.size() : expected.end);
            endsHiddenByNul += nulFirst && expected.end != kUnset ? 1 : 0;
            const auto checkEnd = [&](RegionExtent got) {
                EXPECT_EQ(got.end, nulFirst ? kUnset : expected.end);
                EXPECT_EQ(got.entryEnds, 0U);
            };
            // Viewed as unsigned so that GBK bytes from 0x80 up are not negative values.
            const auto* bytes = reinterpret_cast<const unsigned char*>(region.data());
            checkExtent(measureCompiledWith<text::simd::Byte>(markers, bytes, region.size()));
            checkExtent(measureCompiledWith<text::simd::Lanes<16>>(markers, bytes, region.size()));
            // The false template argument selects the search for the end alone, which stops at a
            // NUL and leaves the entry count at 0.
            checkEnd(measureCompiledWith<text::simd::Byte, false>(markers, bytes, region.size()));
            checkEnd(measureCompiledWith<text::simd::Lanes<16>, false>(markers, bytes, region.size()));
            check([&](auto& walk) { walkCompiledWith<text::simd::Byte>(walk, markers); });
            check([&](auto& walk) { walkCompiledWith<text::simd::Lanes<16>>(walk, markers); });
#if LUMVAR_HAVE_AVX2
            // Being compiled in is not enough: the processor running the test may lack AVX2, and
            // executing those instructions there would end the program.
            if (text::simd::haveAvx2()) {
                checkExtent(measureCompiledAvx2(markers, bytes, region.size()));
                checkEnd(measureCompiledAvx2<false>(markers, bytes, region.size()));
                check([&](auto& walk) { walkCompiledAvx2(walk, markers); });
            }
#endif
            // The checks in this loop are EXPECTs, which are not fatal, so HasFatalFailure would
            // miss them.
            if (HasFailure()) return;
        }
        // The regions must reach a NUL byte before an end the count finds.
        EXPECT_GT(endsHiddenByNul, 100);
    }
}

// Written pages come back as they were written, on every walk, in the
// markup's own field order.
TEST(SiteScraperTest, WrittenPagesComeBackWhole) {
    const site::EntryCells first = {"\xD6\xD0\xCE\xC4", "TV", "HD 1080", "2016-06-01", "/d/1"};
    const site::EntryCells second = {"Two", "Film", "\xB8\xFC", "2016-06-02", "/d/2"};
    // The order decides how cells are laid out on the page, not how they are read back, so the
    // expected rows are the same for all three. kOtherOrder puts Detail directly before Name
    // because in that markup the end marker of the detail, " class=t>", is also the start of the
    // name.
    for (const auto& [name, definition, order] :
         {std::tuple{"built-in", site::builtInSite(), site::kFieldsInRowOrder},
          std::tuple{"other markup", testing::otherSite(), testing::kOtherOrder},
          std::tuple{"refused markup", testing::refusedSite(), site::kFieldsInRowOrder}}) {
        SCOPED_TRACE(name);
        const std::string page = site::writeSiteSearchPage(definition, {first, second}, order);
        for (const WalkChoice choice : {WalkChoice::Fastest, WalkChoice::Compiled, WalkChoice::Reference}) {
            const SiteScraper site(definition, choice);
            const SearchPage scraped = site.scrapeSearchPage(page);
            ASSERT_EQ(scraped.rows.size(), 2U);
            EXPECT_EQ(scraped.rows[0], (SearchRow{first[0], first[1], first[2], first[3], first[4]}));
            EXPECT_EQ(scraped.rows[1], (SearchRow{second[0], second[1], second[2], second[3], second[4]}));
        }
        std::string detail = "<html>";
        // Both calls append to the same text, so the two blocks must come back apart and in order.
        // The title is split after \xDA to keep the digit 2 out of the hex escape.
        site::writeSiteBlock(detail, definition,
                             {{"T1", "magnet:?1"},
                              {"\xB5\xDA"
                               "2",
                               "ed2k://2"}});
        site::writeSiteBlock(detail, definition, {{"T3", "ftp://3"}});
        EXPECT_EQ(blocksOf(SiteScraper(definition).scrapeDetailPage(detail)),
                  (Blocks{{{{"T1", "magnet:?1"},
                            {"\xB5\xDA"
                             "2",
                             "ed2k://2"}},
                           {{"T3", "ftp://3"}}}}));
    }
}

// A marker's first byte that is the second half of a GBK character in a cell
// starts no marker: "\x81[" holds '[', the resource's first byte.
TEST(SiteScraperTest, AMarkerByteInsideAGbkCharacterIsNoMarker) {
    const site::SiteDefinition definition = testing::otherSite();
    // Each marker text in the name has a lead byte before it, which claims the '[' or '<' as its
    // second byte. Were [res] taken as a marker, the resource would run from inside the name to
    // the real [/res] instead of being "R"; <em> would spoil the type in the same way.
    const std::string name = "\x81[res]\x81<em>\xB0<time>";
    const std::string page = site::writeSiteSearchPage(
        definition, {site::EntryCells{name, "T", "R", "2016", "/d/1"}}, testing::kOtherOrder);
    for (const WalkChoice choice : {WalkChoice::Fastest, WalkChoice::Reference}) {
        const SearchPage scraped = SiteScraper(definition, choice).scrapeSearchPage(page);
        ASSERT_EQ(scraped.rows.size(), 1U);
        EXPECT_EQ(scraped.rows[0], (SearchRow{name, "T", "R", "2016", "/d/1"}));
    }
}

// The first region starts at the region start in its own letter case.
TEST(SiteScraperTest, TheRegionStartIsFoundInItsLetterCase) {
    const SiteScraper site(testing::refusedSite());
    // "RESULTS:" differs in case from the marker "Results:", so the entry with No lies before the
    // region. The region then holds one entry and the tail "tail ", which gives no row, and the
    // fields absent from the entry come back empty.
    const SearchPage scraped = site.scrapeSearchPage(
        std::string_view("RESULTS: name=(No);; Results: name=(Yes)go=/y|;;tail END-LIST"));
    EXPECT_TRUE(scraped.found);
    ASSERT_EQ(scraped.rows.size(), 1U);
    EXPECT_EQ(scraped.rows[0], (SearchRow{"Yes", "", "", "", "/y"}));
    EXPECT_FALSE(site.scrapeSearchPage(std::string_view("RESULTS: name=(No);;END-LIST")).found);
}

TEST(SiteScraperTest, FastWalkRefusalNamesTheMarker) {
    // Each case changes one aspect of the built-in's rules. The change is a plain function
    // pointer, so the lambdas in the table must not capture anything.
    struct Case {
        const char* name;
        void (*change)(site::SearchPageRules&);
        const char* refusal;  // "" for none
    };
    const Case cases[] = {
        {"the built-in's markers", [](site::SearchPageRules&) {}, ""},
        {"a short marker", [](site::SearchPageRules& r) { r.fields[1].end = "</"; },
         "the type end marker \"</\" is shorter than 3 bytes"},
        {"a long marker", [](site::SearchPageRules& r) { r.entryEnd = "</ol><!-- end of entry -->"; },
         "the entry end marker \"</ol><!-- end of entry -->\" is longer than 16 bytes"},
        {"a non-ASCII first byte", [](site::SearchPageRules& r) { r.fields[3].start = "\xCA\xB1<b>"; },
         "the time start marker \"\xCA\xB1<b>\" does not begin with an ASCII character"},
        {"a marker ending inside a character",
         [](site::SearchPageRules& r) { r.fields[3].start = "<b>\xCA"; },
         "the time start marker \"<b>\xCA\" ends inside a two-byte character"},
        {"two fields with one end", [](site::SearchPageRules& r) { r.fields[2].end = "</b>"; },
         "resource end marker \"</b>\" also ends another field"},
        {"a marker beginning inside another",
         [](site::SearchPageRules& r) { r.fields[2].start = "<span>/\">"; },
         "marker \"/\">\" may begin inside the resource start marker \"<span>/\">\""},
        {"too many first bytes",
         [](site::SearchPageRules& r) {
             // These four markers begin with '[', '{', '(' and '|'. Together with two first
             // characters from the markers left unchanged they make the 6 of the message.
             r.fields[1] = {"[b]", "{b}"};
             r.fields[2] = {"(s)", "|s>"};
         },
         "the markers begin with 6 different characters (at most 4)"},
        {"three markers with one prefix",
         [](site::SearchPageRules& r) {
             // The start markers already differ in their third character, "<b1" against "<b2". It
             // is the three end markers that share a prefix, "</b".
             r.fields[1] = {"<b1>", "</b1>"};
             r.fields[2] = {"<b2>", "</b2>"};
             r.fields[3] = {"<b3>", "</b3>"};
         },
         "more than two markers begin with the same three characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh definition for each case, so that changes do not pile up.
        site::SiteDefinition definition = site::builtInSite();
        c.change(definition.results);
        const SiteScraper site(definition);
        const std::string refusal = site.fastWalkRefusal();
        // The empty case needs its own branch: searching for "" succeeds in any text, so the find
        // below would accept every refusal.
        if (std::string_view(c.refusal).empty()) {
            EXPECT_EQ(refusal, "");
        } else {
            // Only part of the message is compared, which leaves the wording around it free. A
            // refused markup must also end up on the reference walk.
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            EXPECT_EQ(site.searchWalk(), SearchWalk::Reference);
        }
    }
}

}  // namespace
}  // namespace lumvar::site
