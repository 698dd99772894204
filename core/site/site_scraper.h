// A site definition prepared for scraping: built once when the definition is
// loaded, immutable after, shared by every thread that scrapes its pages.
// It offers what search_rules.h and detail_rules.h offer for the built-in
// site, with the same rules (site_markup.h) and the definition's markers.
// No Qt.
//
// Pages are GBK bytes (a site in another encoding is converted on arrival,
// site_request.h). The search page is read as search_rules.h describes, with
// one addition for a region start that holds letters: the first region
// begins at the first region start in its exact letter case (as `found`
// tells), the later ones wherever the letter-blind collection finds them.
//
// Three walks of the search page, one result:
//   table      the built-in's markers, walked by the filters written for them
//              at compile time (search_rules.cpp; the free functions there).
//   compiled   any other markers the fast walk can take, compiled into a hash
//              index and block filters at load time (compiled_markers.h).
//   reference  markers the fast walk refuses (fastWalkRefusal says why): the
//              rules spelled out with MarkerPair, findText and splitText.
// Every view a result holds points into the page (or the SearchPage's own
// bytes) as with the free functions.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/site/detail_rules.h"
#include "core/site/search_rules.h"
#include "core/site/site_definition.h"

namespace lumvar::site {

// Which walk reads the search page.
enum class SearchWalk { Table, Compiled, Reference };

// Which walk a site asks for: the fastest that takes its markers, or a
// slower one by name (the tests compare them; the benchmarks time them).
enum class WalkChoice { Fastest, Compiled, Reference };

class SiteScraper {
public:
    explicit SiteScraper(SiteDefinition definition, WalkChoice choice = WalkChoice::Fastest);
    ~SiteScraper();
    // Its prepared markers point into its own copy of the definition.
    SiteScraper(const SiteScraper&) = delete;
    SiteScraper& operator=(const SiteScraper&) = delete;

    // The built-in site, prepared once.
    [[nodiscard]] static const SiteScraper& builtIn();

    [[nodiscard]] const SiteDefinition& definition() const { return m_definition; }
    [[nodiscard]] SearchWalk searchWalk() const { return m_walk; }
    // Why the fast walk does not take this definition's search markers (in
    // English, naming the marker); empty when it does.
    [[nodiscard]] const std::string& fastWalkRefusal() const { return m_refusal; }

    // ---- Search page (search_rules.h) ----
    [[nodiscard]] SearchPage scrapeSearchPage(std::string_view page) const;
    [[nodiscard]] SearchPage scrapeSearchPage(std::string&& page, EntryRows rows = EntryRows::Cut) const;
    [[nodiscard]] RowWalk forEachSearchRow(std::string_view page, const RowTaker& take) const;
    [[nodiscard]] SearchRow scrapeSearchEntry(std::string_view chunk) const;
    [[nodiscard]] std::string_view detailAddressOf(std::string_view chunk) const;

    // ---- Detail page (detail_rules.h) ----
    [[nodiscard]] std::vector<DownloadBlock> scrapeDetailPage(std::string_view page) const;
    [[nodiscard]] std::vector<DownloadBlockView> scanDetailPage(std::string_view page) const;
    [[nodiscard]] bool walkDetailPage(
        std::string_view page, const std::function<bool(std::string_view title, std::string_view link)>& link,
        const std::function<bool()>& blockEnd) const;
    void forEachDetailBlock(std::string_view page,
                            const std::function<void(const DownloadBlockView&)>& each) const;

private:
    struct Prepared;

    // The page's first region (search_rules.cpp's findRegions), with its
    // entry ends counted when the measuring pass found it.
    struct FirstRegion {
        bool found = false;         // the page holds the region start
        std::size_t contentAt = 0;  // just after the region start
        std::string_view text;
        std::size_t endAt = 0;  // where its end marker stands in the page
        std::optional<std::size_t> entryEnds;
    };
    // Whether the measuring pass counts the entries (a walk that sizes no
    // list needs no count).
    enum class EntryCount { Counted, Skipped };
    // With EntryCount::Skipped the measuring pass looks for the end alone, up
    // to the first NUL byte (the other end searches read the whole page).
    [[nodiscard]] FirstRegion firstRegion(std::string_view page,
                                          EntryCount entryCount = EntryCount::Counted) const;
    // Whether firstRegion(page, EntryCount::Skipped) stops at a NUL byte of
    // its own accord.
    [[nodiscard]] bool endSearchStopsAtNul() const;
    // Sets `result`'s found flag and collects its regions (none when the first
    // has no text): the first region's text, then every one after it.
    FirstRegion collectRegions(std::string_view page, SearchPage& result) const;
    // The first region's chunks and rows, as views into it.
    void cutEntries(SearchPage& result, const FirstRegion& first, EntryRows rows) const;
    // take(chunk, row, isEntry) for every chunk of `region` in order; the row
    // of the last chunk (no entry) is empty.
    template <typename Take>
    void forEachChunk(std::string_view region, Take&& take) const;
    [[nodiscard]] SearchRow referenceRow(std::string_view chunk) const;

    SiteDefinition m_definition;
    SearchWalk m_walk = SearchWalk::Reference;
    std::string m_refusal;
    std::unique_ptr<const Prepared> m_prepared;
};

// A prepared site on the heap, for holders that share one.
[[nodiscard]] std::shared_ptr<const SiteScraper> prepareSite(SiteDefinition definition,
                                                             WalkChoice choice = WalkChoice::Fastest);

}  // namespace lumvar::site
