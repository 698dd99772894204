/*
 * Cuts a site's search pages into regions, chunks and rows, and its detail pages into download
 * blocks, by the markers of one definition. The constructor settles on a walk, and the search
 * methods branch on it: the table walk hands the page to the namespace's free functions, while the
 * compiled and reference walks share firstRegion to find the region and forEachChunk to cut it.
 * What they prepare from the markers is built once, in Prepared, and then only read. Detail pages
 * go through the same prepared markers whichever walk was chosen.
 */
#include "core/site/site_scraper.h"

#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "core/site/compiled_markers.h"
#include "core/text/extract.h"
#include "core/text/scan.h"
#include "core/text/text_ops.h"

namespace lumvar::site {

namespace {

using detail::EntryFields;

// The search markers are the markup table's: the table's walk serves them.
bool hasTableMarkers(const SearchPageRules& rules) {
    // Only the region, entry end and field markers are compared, so a definition that differs from
    // the built-in in its encoding or addresses still gets the table walk.
    const SearchPageRules& builtIn = builtInSite().results;
    return rules.region == builtIn.region && rules.entryEnd == builtIn.entryEnd &&
           rules.fields == builtIn.fields;
}

// The fields are relative to the text that was walked, so `region` must be that same text. Indexes
// 0 to 4 follow SearchRow's members: name, type, resource, time, detail.
SearchRow rowOf(std::string_view region, const EntryFields& fields) {
    return SearchRow{fields.field(region, 0), fields.field(region, 1), fields.field(region, 2),
                     fields.field(region, 3), fields.field(region, 4)};
}

// A finder for a marker that may be empty (a definition that loaded without
// one): an empty marker is never found.
std::optional<text::detail::NeedleFinder> finderOf(std::string_view marker, text::LetterCase letterCase) {
    if (marker.empty()) return std::nullopt;
    return std::optional<text::detail::NeedleFinder>(std::in_place, marker, letterCase);
}

}  // namespace

// Built from the scraper's own m_definition. Everything but `compiled` is ready after
// construction; that one is filled by the compile() call in SiteScraper's constructor.
struct SiteScraper::Prepared {
    explicit Prepared(const SiteDefinition& site)
        : regions(site.results.region.start, site.results.region.end, text::LetterCase::Ignore),
          regionEnd(finderOf(site.results.region.end, text::LetterCase::Ignore)),
          entryEnd(finderOf(site.results.entryEnd, text::LetterCase::Exact)),
          fields{field(site, Field::Name), field(site, Field::Type), field(site, Field::Resource),
                 field(site, Field::Time), field(site, Field::Detail)},
          detail(site.links.block.start, site.links.block.end, site.links.title.start, site.links.title.end,
                 site.links.link.start, site.links.link.end) {}

    static text::MarkerPair field(const SiteDefinition& site, Field f) {
        return text::MarkerPair(site.results.field(f).start, site.results.field(f).end,
                                text::LetterCase::Exact);
    }

    detail::CompiledMarkers compiled;
    text::MarkerPair regions;  // the letter-blind collection, for the regions after the first
    // Unset for an empty marker; firstRegion then reports the start as found but gives no text.
    std::optional<text::detail::NeedleFinder> regionEnd;
    std::optional<text::detail::NeedleFinder> entryEnd;
    // In the order of Field, which detailAddressOf indexes by and referenceRow copies into
    // SearchRow's members.
    std::array<text::MarkerPair, kFieldCount> fields;  // letter case significant
    DetailMarkers detail;
};

// Prepared reads m_definition, since `definition` has been moved from by then. compile() runs
// whatever the choice, so m_refusal is set even when another walk is taken. A refusal rules out
// only the compiled walk: the built-in's markers with Fastest still get the table, other markers
// fall back to the reference walk.
SiteScraper::SiteScraper(SiteDefinition definition, WalkChoice choice) : m_definition(std::move(definition)) {
    auto prepared = std::make_unique<Prepared>(m_definition);
    m_refusal = prepared->compiled.compile(m_definition.results);
    if (choice == WalkChoice::Fastest && hasTableMarkers(m_definition.results)) {
        m_walk = SearchWalk::Table;
    } else if (choice != WalkChoice::Reference && m_refusal.empty()) {
        m_walk = SearchWalk::Compiled;
    } else {
        m_walk = SearchWalk::Reference;
    }
    m_prepared = std::move(prepared);
}

// Defined below Prepared because destroying a unique_ptr needs the complete type.
SiteScraper::~SiteScraper() = default;

// Built on the first call and shared by later ones; C++ makes the initialization of a function's
// static safe between threads.
const SiteScraper& SiteScraper::builtIn() {
    static const SiteScraper site(builtInSite());
    return site;
}

std::shared_ptr<const SiteScraper> prepareSite(SiteDefinition definition, WalkChoice choice) {
    return std::make_shared<const SiteScraper>(std::move(definition), choice);
}

// ---- Search page, for the compiled and the reference walks ----

namespace {

// findText counts from 1 and gives -1 for no match, hence the - 1: a 3-byte marker at the very
// start of the page gives 1, so its content begins at offset 3. The result equals the page's size
// when the marker ends the page.
std::optional<std::size_t> regionContentAt(std::string_view page, std::string_view start) {
    const int at = text::findText(page, start);
    if (at == -1) return std::nullopt;
    return static_cast<std::size_t>(at) - 1 + start.size();
}

// Matches do not overlap, as each search resumes behind the last marker. In "a</ol>b</ol>" the
// markers stand at 1 and 7, the searches start at 0, 6 and 12, and the count is 2.
std::size_t countEntryEnds(std::string_view region, const std::optional<text::detail::NeedleFinder>& entryEnd,
                           std::size_t markerSize) {
    if (!entryEnd) return 0;
    std::size_t count = 0;
    std::size_t known = 0;
    for (std::size_t at = entryEnd->next(region, 0, known); at != text::detail::kNoMatch;
         at = entryEnd->next(region, at + markerSize, known)) {
        known = at + markerSize;
        ++count;
    }
    return count;
}

}  // namespace

// `found` speaks of the start marker alone. The text stays empty when the end is missing or the
// piece trims to nothing, so callers test the text before cutting.
SiteScraper::FirstRegion SiteScraper::firstRegion(std::string_view page, EntryCount entryCount) const {
    FirstRegion first;
    const std::optional<std::size_t> contentAt = regionContentAt(page, m_definition.results.region.start);
    first.found = contentAt.has_value();
    if (!first.found || *contentAt >= page.size() || !m_prepared->regionEnd) return first;
    first.contentAt = *contentAt;
    // The end is searched for as if a character began just after the start.
    const std::string_view rest = page.substr(*contentAt);
    std::size_t end = text::detail::kNoMatch;
    if (endSearchStopsAtNul()) {
        // One pass finds the end and (when asked) counts the entries, as the
        // table's walk does.
        const bool counted = entryCount == EntryCount::Counted;
        // The count covers the untrimmed piece, but cutEntries only reserves space by it, so it
        // has no say in which rows come out.
        const detail::RegionExtent extent =
            counted ? detail::measureRegionCompiled<true>(m_prepared->compiled, rest)
                    : detail::measureRegionCompiled<false>(m_prepared->compiled, rest);
        if (extent.end != detail::kUnset) {
            end = extent.end;
            if (counted) first.entryEnds = extent.entryEnds;
        }
    } else {
        std::size_t known = 0;
        end = m_prepared->regionEnd->next(rest, 0, known);
    }
    if (end == text::detail::kNoMatch) return first;
    first.text = text::trimText(rest.substr(0, end));
    // Measured before trimming: with content at 10 and six bytes "  ab  " before the end marker,
    // the text is "ab" and endAt is 16.
    first.endAt = *contentAt + end;
    return first;
}

SiteScraper::FirstRegion SiteScraper::collectRegions(std::string_view page, SearchPage& result) const {
    const FirstRegion first = firstRegion(page);
    result.found = first.found;
    // An empty first region ends the collection, so no later region is looked for and `regions`
    // stays empty even where `found` is true.
    if (first.text.empty()) return first;
    result.regions.push_back(first.text);
    // Goes on from the end of the first region, which is already in the list and must not be
    // collected twice.
    m_prepared->regions.forEachIn(page, 0, static_cast<int>(first.endAt) + 1,
                                  [&](std::string_view region) { result.regions.push_back(region); });
    return first;
}

SearchPage SiteScraper::scrapeSearchPage(std::string_view page) const {
    if (m_walk == SearchWalk::Table) return lumvar::site::scrapeSearchPage(page);
    SearchPage result;
    const FirstRegion first = collectRegions(page, result);
    if (result.regions.empty()) return result;
    // Must come before cutEntries, which cuts regions.front() and not first.text: chunks and rows
    // then point into the same bytes as the regions.
    ownRegionBytes(result);
    cutEntries(result, first, EntryRows::Cut);
    return result;
}

SearchPage SiteScraper::scrapeSearchPage(std::string&& page, EntryRows rows) const {
    if (m_walk == SearchWalk::Table) return lumvar::site::scrapeSearchPage(std::move(page), rows);
    // The page is moved to its final place before any view is taken. Moving a string later could
    // leave views dangling, as a short one keeps its bytes inside the object.
    const auto owner = std::make_shared<const std::string>(std::move(page));
    const std::string_view text = text::bytesToText(*owner);
    SearchPage result;
    const FirstRegion first = collectRegions(text, result);
    if (result.regions.empty()) return result;
    // Shares ownership of the whole string while pointing at its bytes, so the views last as long
    // as the result or a copy of this pointer.
    result.bytes = std::shared_ptr<const char[]>(owner, owner->data());
    cutEntries(result, first, rows);
    return result;
}

// Needs at least one region. Two entry ends make three chunks and two rows, since the tail after
// the last end is a chunk but no entry.
void SiteScraper::cutEntries(SearchPage& result, const FirstRegion& first, EntryRows rows) const {
    const std::string_view region = result.regions.front();
    const bool cutRows = rows == EntryRows::Cut;
    const std::size_t entryEnds =
        first.entryEnds ? *first.entryEnds
                        : countEntryEnds(region, m_prepared->entryEnd, m_definition.results.entryEnd.size());
    result.chunks.reserve(entryEnds + 1);
    if (cutRows) result.rows.reserve(entryEnds);
    forEachChunk(region, [&](std::string_view chunk, const SearchRow& row, bool isEntry) {
        result.chunks.push_back(chunk);
        if (isEntry && cutRows) result.rows.push_back(row);
    });
}

// Brings both walks to one form: chunks in page order, the tail last with isEntry false. The
// compiled walk may pass fields found in the tail, the reference walk an empty row, so `take` must
// check isEntry before using the row. It cannot stop the walk.
template <typename Take>
void SiteScraper::forEachChunk(std::string_view region, Take&& take) const {
    if (m_walk == SearchWalk::Compiled) {
        detail::scanRegionCompiled(
            region, true, m_prepared->compiled,
            [&](std::size_t begin, std::size_t end, const EntryFields& fields, bool isEntry) {
                take(region.substr(begin, end - begin), rowOf(region, fields), isEntry);
            });
        return;
    }
    const text::TextViews chunks = text::splitTextViews(region, m_definition.results.entryEnd);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const bool isEntry = i + 1 < chunks.size();
        take(chunks[i], isEntry ? referenceRow(chunks[i]) : SearchRow{}, isEntry);
    }
}

// Each field is searched for from the chunk's start, independent of the others, so fields may
// stand in any order and share a marker. With the built-in's markers, <a href="/d/1/">N</a> gives
// detail "/d/1" and name "N", both cut at the same "/\">".
SearchRow SiteScraper::referenceRow(std::string_view chunk) const {
    const auto& f = m_prepared->fields;
    return SearchRow{f[0].firstIn(chunk), f[1].firstIn(chunk), f[2].firstIn(chunk), f[3].firstIn(chunk),
                     f[4].firstIn(chunk)};
}

// firstRegion picks its end search by this and forEachSearchRow decides by it whether to cut the
// page at a NUL first, so the two must go by the same answer.
bool SiteScraper::endSearchStopsAtNul() const {
    return m_walk == SearchWalk::Compiled && m_prepared->compiled.measures();
}

RowWalk SiteScraper::forEachSearchRow(std::string_view page, const RowTaker& take) const {
    if (m_walk == SearchWalk::Table) return lumvar::site::forEachSearchRow(page, take);
    // No list is sized: the entries need no count, and where the end search
    // stops at a NUL byte the page needs no pass of its own for it, only its
    // bytes before the region start.
    FirstRegion first;
    if (endSearchStopsAtNul()) {
        first = firstRegion(page, EntryCount::Skipped);
        // A NUL before the content means the text ended before the region: with a NUL at 5 and the
        // start marker at 20, there is no region.
        if (page.substr(0, first.contentAt).find('\0') != std::string_view::npos) first = {};
    } else {
        first = firstRegion(text::bytesToText(page), EntryCount::Skipped);
    }
    // Stricter than SearchPage's `found`: a page with a region start but no region end counts as
    // found there and not here.
    RowWalk walk{!first.text.empty(), 0};
    if (!walk.found) return walk;
    bool taking = true;
    forEachChunk(first.text, [&](std::string_view, const SearchRow& row, bool isEntry) {
        if (!isEntry || !taking) return;
        ++walk.rows;
        // The row that `take` refuses is already counted: a refusal at the second of five entries
        // gives 2. The remaining chunks are still walked, but skipped.
        taking = take(row);
    });
    return walk;
}

SearchRow SiteScraper::scrapeSearchEntry(std::string_view chunk) const {
    switch (m_walk) {
        case SearchWalk::Table: return lumvar::site::scrapeSearchEntry(chunk);
        case SearchWalk::Compiled: {
            SearchRow row;
            // The chunk is walked as a single piece, with false where forEachChunk passes true for
            // a whole region.
            detail::scanRegionCompiled(chunk, false, m_prepared->compiled,
                                       [&](std::size_t, std::size_t, const EntryFields& fields, bool) {
                                           row = rowOf(chunk, fields);
                                       });
            return row;
        }
        case SearchWalk::Reference: break;
    }
    return referenceRow(chunk);
}

std::string_view SiteScraper::detailAddressOf(std::string_view chunk) const {
    if (m_walk == SearchWalk::Table) return lumvar::site::detailAddressOf(chunk);
    // Cuts this one field without building a row, and serves the compiled walk as well as the
    // reference walk.
    return m_prepared->fields[static_cast<std::size_t>(Field::Detail)].firstIn(chunk);
}

// ---- Detail page ----

std::vector<DownloadBlock> SiteScraper::scrapeDetailPage(std::string_view page) const {
    // No branch on m_walk here or in the methods below: the definition's own detail markers are
    // used even when the search page goes through the table.
    return m_prepared->detail.scrape(page);
}

std::vector<DownloadBlockView> SiteScraper::scanDetailPage(std::string_view page) const {
    return m_prepared->detail.scan(page);
}

bool SiteScraper::walkDetailPage(
    std::string_view page, const std::function<bool(std::string_view title, std::string_view link)>& link,
    const std::function<bool()>& blockEnd) const {
    return m_prepared->detail.walk(page, link, blockEnd);
}

void SiteScraper::forEachDetailBlock(std::string_view page,
                                     const std::function<void(const DownloadBlockView&)>& each) const {
    m_prepared->detail.forEachBlock(page, each);
}

}  // namespace lumvar::site
