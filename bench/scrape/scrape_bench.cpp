// Both scrapes over the generated pages (bench/scrape/site_pages.h), whole
// page in, in bytes per second: "scrape" gives owned rows as the window uses
// them, "scan" views into the page as the command line uses them. Beside each,
// memmem counting one marker of that page over the same bytes, the floor a
// scan can approach.
//
// "site/..." times a prepared site's owned search scrape (site_scraper.h):
// the built-in's (its compile-time walk, beside "scrape/" in the same run),
// the built-in's definition compiled at load time, and a site of another
// markup compiled at load time or read by the reference rules, over the same
// page written in that markup.
//
// Every page is checked against what its generator put in before it is
// timed: a scrape that cuts the wrong pieces has no speed worth reporting.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "bench/scrape/scrape_checks.h"
#include "bench/scrape/site_pages.h"
#include "core/site/detail_rules.h"
#include "core/site/search_rules.h"
#include "core/site/site_scraper.h"

namespace lumvar::bench {
namespace {

struct LoadedPage {
    std::string html;
    std::size_t items = 0;  // rows or links
};

// Generated on first use, so a filtered run builds only the pages it needs.
const LoadedPage& loadPage(const PageSpec& spec) {
    static std::map<std::string_view, LoadedPage> pages;
    auto found = pages.find(spec.name);
    if (found != pages.end()) return found->second;
    LoadedPage loaded;
    std::string problem;
    if (spec.kind == PageKind::search) {
        GeneratedSearchPage page = generateSearchPage(spec.minBytes);
        problem = checkSearchScrape(page);
        loaded.items = page.rows.size();
        loaded.html = std::move(page.html);
    } else {
        GeneratedDetailPage page = generateDetailPage(spec.minBytes);
        problem = checkDetailScrape(page);
        for (const auto& block : page.blocks) loaded.items += block.size();
        loaded.html = std::move(page.html);
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: the scrape differs from the generated page: %s\n",
                     std::string(spec.name).c_str(), problem.c_str());
        std::exit(EXIT_FAILURE);
    }
    return pages.emplace(spec.name, std::move(loaded)).first->second;
}

void setBytes(benchmark::State& state, const LoadedPage& page) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.html.size()));
    state.counters["page_bytes"] = static_cast<double>(page.html.size());
}

// Times `scrapeAndCount` over the page and records how many items it found.
template <typename ScrapeAndCount>
void measure(benchmark::State& state, const PageSpec& spec, const char* counter,
             const ScrapeAndCount& scrapeAndCount) {
    const LoadedPage& page = loadPage(spec);
    std::size_t items = 0;
    for (auto _ : state) {
        items = scrapeAndCount(page.html);
        benchmark::DoNotOptimize(items);
    }
    state.counters[counter] = static_cast<double>(items);
    setBytes(state, page);
}

template <typename Blocks>
std::size_t linkCount(const Blocks& blocks) {
    std::size_t links = 0;
    for (const auto& block : blocks) links += block.links.size();
    return links;
}

void scrapeSearch(benchmark::State& state, const PageSpec& spec) {
    measure(state, spec, "rows",
            [](std::string_view html) { return site::scrapeSearchPage(html).rows.size(); });
}

void scrapeDetail(benchmark::State& state, const PageSpec& spec) {
    measure(state, spec, "links",
            [](std::string_view html) { return linkCount(site::scrapeDetailPage(html)); });
}

void scanDetail(benchmark::State& state, const PageSpec& spec) {
    measure(state, spec, "links",
            [](std::string_view html) { return linkCount(site::scanDetailPage(html)); });
}

void memmemCount(benchmark::State& state, const PageSpec& spec) {
    const LoadedPage& page = loadPage(spec);
    const std::string_view marker = memmemMarkerOf(spec.kind);
    std::size_t count = 0;
    for (auto _ : state) {
        count = countWithMemmem(page.html, marker);
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = static_cast<double>(count);
    setBytes(state, page);
}

// The search page of `spec` in the other markup, generated once.
const LoadedPage& loadOtherPage(const PageSpec& spec) {
    static std::map<std::string_view, LoadedPage> pages;
    auto found = pages.find(spec.name);
    if (found != pages.end()) return found->second;
    GeneratedSearchPage page = generateSiteSearchPage(otherMarkupSite(), kOtherSiteOrder, spec.minBytes);
    const std::string problem = checkSearchScrape(page, site::SiteScraper(otherMarkupSite()));
    if (!problem.empty()) {
        std::fprintf(stderr, "%s (other markup): the scrape differs from the generated page: %s\n",
                     std::string(spec.name).c_str(), problem.c_str());
        std::exit(EXIT_FAILURE);
    }
    LoadedPage loaded{std::move(page.html), page.rows.size()};
    return pages.emplace(spec.name, std::move(loaded)).first->second;
}

enum class SiteMarkup { BuiltIn, Other };

void scrapeSiteSearch(benchmark::State& state, const PageSpec& spec, SiteMarkup markup,
                      site::WalkChoice choice) {
    const site::SiteDefinition definition =
        markup == SiteMarkup::BuiltIn ? site::builtInSite() : otherMarkupSite();
    const site::SiteScraper site(definition, choice);
    const LoadedPage& page = markup == SiteMarkup::BuiltIn ? loadPage(spec) : loadOtherPage(spec);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = site.scrapeSearchPage(std::string_view(page.html)).rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    setBytes(state, page);
}

void registerAll() {
    for (const PageSpec& spec : kPageSet) {
        const std::string name(spec.name);
        const bool search = spec.kind == PageKind::search;
        benchmark::RegisterBenchmark(("scrape/" + name).c_str(), search ? scrapeSearch : scrapeDetail, spec)
            ->Unit(benchmark::kMicrosecond);
        // The search page has no copy-free form: its scrape copies once.
        if (!search) {
            benchmark::RegisterBenchmark(("scan/" + name).c_str(), scanDetail, spec)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("memmem/" + name).c_str(), memmemCount, spec)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const PageSpec& spec : kPageSet) {
        if (spec.kind != PageKind::search) continue;
        const std::string name(spec.name);
        const struct {
            const char* label;
            SiteMarkup markup;
            site::WalkChoice choice;
        } sites[] = {{"builtin", SiteMarkup::BuiltIn, site::WalkChoice::Fastest},
                     {"builtin-compiled", SiteMarkup::BuiltIn, site::WalkChoice::Compiled},
                     {"builtin-reference", SiteMarkup::BuiltIn, site::WalkChoice::Reference},
                     {"other-compiled", SiteMarkup::Other, site::WalkChoice::Compiled},
                     {"other-reference", SiteMarkup::Other, site::WalkChoice::Reference}};
        for (const auto& each : sites) {
            benchmark::RegisterBenchmark(("site/" + std::string(each.label) + "/" + name).c_str(),
                                         scrapeSiteSearch, spec, each.markup, each.choice)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace
}  // namespace lumvar::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    lumvar::bench::registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
