// The detail page's scraping rules: where the download blocks, their titles
// and their links stand in a film's detail page. Pure functions of the page
// text, no Qt, shared by the link window, the command line and the benchmarks.
//
// The page is GBK bytes; the markers and the rules in full are in
// search/site_markup.h. A block is the text between "<ul class="downurl""
// and the next "<script>echoDown"; within it titles stand between "title=""
// and "" target", links between "href="" and "" title". Every marker is found
// regardless of ASCII letter case, each piece is trimmed of spaces, and each
// collection ends at its first missing marker or its first piece that trims to
// nothing (extractAllBetween's defaults). Titles and links are taken as they
// stand: no entity decoding, no code-page conversion.
//
// Title j pairs with link j. A title without a link of the same index (a block
// whose links run out first) is skipped, so a block gives as many entries as
// the shorter of its two lists; links beyond the titles are dropped as well.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/extract.h"

namespace lumvar::site {

struct LinkEntry {
    std::string title;
    std::string link;

    friend bool operator==(const LinkEntry&, const LinkEntry&) = default;
};

struct DownloadBlock {
    std::vector<LinkEntry> links;

    friend bool operator==(const DownloadBlock&, const DownloadBlock&) = default;
};

// Every download block of the page in order, also blocks without entries; an
// empty page, or one without a complete block, gives none.
[[nodiscard]] std::vector<DownloadBlock> scrapeDetailPage(std::string_view page);

// The same scrape without copying: titles and links are views into the page,
// which must outlive the result. scrapeDetailPage is this plus the copies.
struct LinkEntryView {
    std::string_view title;
    std::string_view link;
};
struct DownloadBlockView {
    std::vector<LinkEntryView> links;
};
[[nodiscard]] std::vector<DownloadBlockView> scanDetailPage(std::string_view page);

// The same scrape without any list, for pages of millions of links: `link`
// gets each entry's title and link (views into the page) in order,
// `blockEnd` is called after each block's entries; either returning false
// ends the walk, and walkDetailPage then gives false.
[[nodiscard]] bool walkDetailPage(
    std::string_view page, const std::function<bool(std::string_view title, std::string_view link)>& link,
    const std::function<bool()>& blockEnd);
// The same blocks handed over one at a time, in order: no list of every entry
// of the page is held (a page of millions of links).
void forEachDetailBlock(std::string_view page, const std::function<void(const DownloadBlockView&)>& each);

// A detail page's three marker pairs, prepared once (the built-in's from the
// markup table, a site definition's in its prepared site, site_scraper.h);
// every one found regardless of ASCII letter case. The texts must outlive
// it. Immutable, so shared by threads. The functions above are these with the
// built-in's markers.
class DetailMarkers {
public:
    DetailMarkers(std::string_view blockStart, std::string_view blockEnd, std::string_view titleStart,
                  std::string_view titleEnd, std::string_view linkStart, std::string_view linkEnd);

    [[nodiscard]] std::vector<DownloadBlock> scrape(std::string_view page) const;
    [[nodiscard]] std::vector<DownloadBlockView> scan(std::string_view page) const;
    [[nodiscard]] bool walk(std::string_view page,
                            const std::function<bool(std::string_view title, std::string_view link)>& link,
                            const std::function<bool()>& blockEnd) const;
    void forEachBlock(std::string_view page, const std::function<void(const DownloadBlockView&)>& each) const;

private:
    text::MarkerPair m_block;
    text::MarkerPair m_title;
    text::MarkerPair m_link;
};

}  // namespace lumvar::site
