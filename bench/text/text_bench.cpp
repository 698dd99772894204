// Scanning speed of the text core over a ~10 MB GBK detail page, beside
// memmem over the same buffer: findText with the detail-page markers,
// extractAllBetween as the link window uses it, and the two pages' scraping
// rules end to end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string>
#include <string_view>

#include "links/detail_rules.h"
#include "pages.h"
#include "search/search_rules.h"
#include "text/extract.h"
#include "text/text_ops.h"

namespace lumvar::bench {

const DetailPage& page() {
    static const DetailPage generated = makeDetailPage(10U << 20);
    return generated;
}

const SearchResultPage& searchPage() {
    static const SearchResultPage generated = makeSearchPage(10U << 20);
    return generated;
}

// Smaller pages of the kind a real site sends, by size in KiB.
const DetailPage& detailPageOf(std::int64_t kib) {
    static const DetailPage small = makeDetailPage(50U << 10);
    return kib <= 50 ? small : page();
}

const SearchResultPage& searchPageOf(std::int64_t kib) {
    static const SearchResultPage small = makeSearchPage(100U << 10);
    return kib <= 100 ? small : searchPage();
}

namespace {

constexpr std::string_view kBlockStart = "<ul class=\"downurl\"";
constexpr std::string_view kBlockEnd = "<script>echoDown";
constexpr std::string_view kTitleStart = "title=\"";
constexpr std::string_view kTitleEnd = "\" target";
constexpr std::string_view kLinkStart = "href=\"";
constexpr std::string_view kLinkEnd = "\" title";

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page().html.size()));
}

int countWithMemmem(std::string_view text, std::string_view marker) {
    int count = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (const void* hit = memmem(at, static_cast<std::size_t>(end - at), marker.data(),
                                    marker.size())) {
        ++count;
        at = static_cast<const char*>(hit) + marker.size();
    }
    return count;
}

int countWithFindText(std::string_view text, std::string_view marker, bool caseInsensitive) {
    int count = 0;
    for (int at = findText(text, marker, 1, caseInsensitive); at != -1;
         at = findText(text, marker, at + static_cast<int>(marker.size()), caseInsensitive)) {
        ++count;
    }
    return count;
}

void memmemCount(benchmark::State& state, std::string_view marker) {
    int count = 0;
    for (auto _ : state) {
        count = countWithMemmem(page().html, marker);
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = count;
    setBytes(state);
}

void findTextCount(benchmark::State& state, std::string_view marker, bool caseInsensitive) {
    int count = 0;
    for (auto _ : state) {
        count = countWithFindText(page().html, marker, caseInsensitive);
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = count;
    setBytes(state);
}

void BM_MemmemBlockEnd(benchmark::State& state) { memmemCount(state, kBlockEnd); }
void BM_FindTextBlockEnd(benchmark::State& state) { findTextCount(state, kBlockEnd, false); }
void BM_FindTextBlockEndFolded(benchmark::State& state) { findTextCount(state, kBlockEnd, true); }
void BM_MemmemTitleStart(benchmark::State& state) { memmemCount(state, kTitleStart); }
void BM_FindTextTitleStart(benchmark::State& state) { findTextCount(state, kTitleStart, false); }
void BM_FindTextTitleStartFolded(benchmark::State& state) {
    findTextCount(state, kTitleStart, true);
}

void BM_ExtractAllBlocks(benchmark::State& state) {
    TextList blocks;
    for (auto _ : state) {
        benchmark::DoNotOptimize(extractAllBetween(page().html, kBlockStart, kBlockEnd, blocks));
    }
    state.counters["blocks"] = static_cast<double>(blocks.size());
    setBytes(state);
}

// The link window's extraction: blocks, then titles and links in each.
void BM_ExtractAllDetailMarkers(benchmark::State& state) {
    TextList blocks;
    TextList titles;
    TextList links;
    std::int64_t pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        extractAllBetween(page().html, kBlockStart, kBlockEnd, blocks);
        for (const std::string& block : blocks) {
            extractAllBetween(block, kTitleStart, kTitleEnd, titles);
            extractAllBetween(block, kLinkStart, kLinkEnd, links);
            pairs += static_cast<std::int64_t>(std::min(titles.size(), links.size()));
        }
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["links"] = static_cast<double>(pairs);
    setBytes(state);
}

// The same walk with pieces as views: no block or item is copied.
void BM_ExtractAllDetailPieces(benchmark::State& state) {
    TextViews blocks;
    TextViews titles;
    TextViews links;
    std::int64_t pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        extractAllPieces(page().html, kBlockStart, kBlockEnd, blocks);
        for (const std::string_view block : blocks) {
            extractAllPieces(block, kTitleStart, kTitleEnd, titles);
            extractAllPieces(block, kLinkStart, kLinkEnd, links);
            pairs += static_cast<std::int64_t>(std::min(titles.size(), links.size()));
        }
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["links"] = static_cast<double>(pairs);
    setBytes(state);
}

// The scraping rules the link window and the search use, whole pages in,
// owned rows out; the argument is the page size in KiB.
void BM_ScrapeDetailPage(benchmark::State& state) {
    const std::string& html = detailPageOf(state.range(0)).html;
    std::size_t links = 0;
    for (auto _ : state) {
        const std::vector<DownloadBlock> blocks = scrapeDetailPage(html);
        links = 0;
        for (const DownloadBlock& block : blocks) {
            links += block.links.size();
        }
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = static_cast<double>(links);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(html.size()));
}

void BM_ScrapeSearchPage(benchmark::State& state) {
    const std::string& html = searchPageOf(state.range(0)).html;
    std::size_t rows = 0;
    for (auto _ : state) {
        const SearchPage result = scrapeSearchPage(html);
        rows = result.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(html.size()));
}

// The same scrapes with every piece a view into the page.
void BM_ScanDetailPage(benchmark::State& state) {
    const std::string& html = detailPageOf(state.range(0)).html;
    std::size_t links = 0;
    for (auto _ : state) {
        const std::vector<DownloadBlockView> blocks = scanDetailPage(html);
        links = 0;
        for (const DownloadBlockView& block : blocks) {
            links += block.links.size();
        }
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = static_cast<double>(links);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(html.size()));
}

// memmem counting the entry end over the same search page, for the ratio.
void BM_MemmemEntryEnd(benchmark::State& state) {
    const std::string& html = searchPageOf(state.range(0)).html;
    int count = 0;
    for (auto _ : state) {
        count = countWithMemmem(html, "</ol>");
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = count;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(html.size()));
}

BENCHMARK(BM_MemmemBlockEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextBlockEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextBlockEndFolded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemTitleStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextTitleStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextTitleStartFolded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAllBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAllDetailMarkers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAllDetailPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrapeDetailPage)->Arg(50)->Arg(10240)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemmemEntryEnd)->Arg(100)->Arg(10240)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrapeSearchPage)->Arg(100)->Arg(10240)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanDetailPage)->Arg(50)->Arg(10240)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumvar::bench

// The page is generated before any benchmark runs, so that profilers counting
// inside the benchmark functions see only the scans.
int main(int argc, char** argv) {
    (void)lumvar::bench::page();
    (void)lumvar::bench::searchPage();
    (void)lumvar::bench::detailPageOf(0);
    (void)lumvar::bench::searchPageOf(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
