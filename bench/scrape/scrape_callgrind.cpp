// One scrape (owned rows, or for detail pages views with "scan", or a memmem
// count of one marker; for search pages also "compiled", the built-in's
// definition compiled at load time, and "other", a site of another markup
// compiled at load time over the page in its markup) of one generated page,
// for counting instructions with callgrind:
//
//   valgrind --tool=callgrind --toggle-collect='*measuredRun*'
//       lumvar_scrape_callgrind search-100k scrape
//
// Only measuredRun is counted, not the page generation around it.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/scrape/scrape_checks.h"
#include "bench/scrape/site_pages.h"
#include "core/site/detail_rules.h"
#include "core/site/search_rules.h"
#include "core/site/site_scraper.h"

namespace {

using lumvar::bench::PageKind;

enum class Mode { scrape, scan, memmem, compiled, other };

[[gnu::noinline]] std::size_t measuredRun(PageKind kind, Mode mode, std::string_view html,
                                          const lumvar::site::SiteScraper* site) {
    if (site != nullptr) return site->scrapeSearchPage(html).rows.size();
    if (mode == Mode::memmem) {
        return lumvar::bench::countWithMemmem(html, lumvar::bench::memmemMarkerOf(kind));
    }
    if (kind == PageKind::search) {
        return lumvar::site::scrapeSearchPage(html).rows.size();
    }
    std::size_t links = 0;
    if (mode == Mode::scan) {
        for (const lumvar::site::DownloadBlockView& block : lumvar::site::scanDetailPage(html)) {
            links += block.links.size();
        }
    } else {
        for (const lumvar::site::DownloadBlock& block : lumvar::site::scrapeDetailPage(html)) {
            links += block.links.size();
        }
    }
    return links;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view modeName = argc == 3 ? argv[2] : "";
    Mode mode = Mode::scrape;
    if (modeName == "scan") {
        mode = Mode::scan;
    } else if (modeName == "memmem") {
        mode = Mode::memmem;
    } else if (modeName == "compiled") {
        mode = Mode::compiled;
    } else if (modeName == "other") {
        mode = Mode::other;
    } else if (modeName != "scrape") {
        std::fprintf(stderr, "usage: lumvar_scrape_callgrind PAGE scrape|scan|memmem|compiled|other\n");
        return 2;
    }
    for (const lumvar::bench::PageSpec& spec : lumvar::bench::kPageSet) {
        if (spec.name != argv[1]) continue;
        if (spec.kind == PageKind::search && mode == Mode::scan) {
            std::fprintf(stderr, "search pages have no copy-free scan: their scrape copies once\n");
            return 2;
        }
        const bool bySite = mode == Mode::compiled || mode == Mode::other;
        if (spec.kind != PageKind::search && bySite) {
            std::fprintf(stderr, "compiled and other are search page scrapes\n");
            return 2;
        }
        const lumvar::site::SiteDefinition definition =
            mode == Mode::other ? lumvar::bench::otherMarkupSite() : lumvar::site::builtInSite();
        const lumvar::site::SiteScraper site(definition, lumvar::site::WalkChoice::Compiled);
        const std::string html =
            mode == Mode::other ? lumvar::bench::generateSiteSearchPage(
                                      definition, lumvar::bench::kOtherSiteOrder, spec.minBytes)
                                      .html
            : spec.kind == PageKind::search ? lumvar::bench::generateSearchPage(spec.minBytes).html
                                            : lumvar::bench::generateDetailPage(spec.minBytes).html;
        const std::size_t found = measuredRun(spec.kind, mode, html, bySite ? &site : nullptr);
        std::printf("%s %s: %zu bytes, %zu %s\n", argv[1], argv[2], html.size(), found,
                    mode == Mode::memmem ? "matches" : (spec.kind == PageKind::search ? "rows" : "links"));
        return found > 0 ? 0 : 1;
    }
    std::fprintf(stderr, "unknown page %s\n", argv[1]);
    return 2;
}
