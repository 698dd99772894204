// Scanning speed of the text core over the ~10 MB GBK detail page of the
// shared page set (bench/scrape/site_pages.h), beside memmem over the same
// buffer: findText with the detail-page markers and extractAllBetween as the
// link window uses it. The scrapes end to end are lumvar_scrape_bench's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string>
#include <string_view>

#include "bench/scrape/scrape_checks.h"
#include "bench/scrape/site_pages.h"
#include "bench/text/prepared_main.h"
#include "core/site/site_markup.h"
#include "core/text/extract.h"
#include "core/text/text_ops.h"

namespace lumvar::bench {

const GeneratedDetailPage& page() {
    static const GeneratedDetailPage generated = generateDetailPage(10U << 20);
    return generated;
}

namespace {

constexpr std::string_view kBlockStart = site::markup::kDownloadBlock.start;
constexpr std::string_view kBlockEnd = site::markup::kDownloadBlock.end;
constexpr std::string_view kTitleStart = site::markup::kLinkTitle.start;
constexpr std::string_view kTitleEnd = site::markup::kLinkTitle.end;
constexpr std::string_view kLinkStart = site::markup::kLinkAddress.start;
constexpr std::string_view kLinkEnd = site::markup::kLinkAddress.end;

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page().html.size()));
}

int countWithFindText(std::string_view text, std::string_view marker, bool caseInsensitive) {
    int count = 0;
    for (int at = text::findText(text, marker, 1, caseInsensitive); at != -1;
         at = text::findText(text, marker, at + static_cast<int>(marker.size()), caseInsensitive)) {
        ++count;
    }
    return count;
}

void memmemCount(benchmark::State& state, std::string_view marker) {
    std::size_t count = 0;
    for (auto _ : state) {
        count = countWithMemmem(page().html, marker);
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = static_cast<double>(count);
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
void BM_FindTextTitleStartFolded(benchmark::State& state) { findTextCount(state, kTitleStart, true); }

void BM_ExtractAllBlocks(benchmark::State& state) {
    text::TextList blocks;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text::extractAllBetween(page().html, kBlockStart, kBlockEnd, blocks));
    }
    state.counters["blocks"] = static_cast<double>(blocks.size());
    setBytes(state);
}

// The link window's extraction: blocks, then titles and links in each, the
// pieces kept as owned strings (extractAllBetween) or as views into the page
// (extractAllPieces: no block or item is copied).
void extractInto(std::string_view text, std::string_view left, std::string_view right, text::TextList& out) {
    text::extractAllBetween(text, left, right, out);
}
void extractInto(std::string_view text, std::string_view left, std::string_view right, text::TextViews& out) {
    text::extractAllPieces(text, left, right, out);
}

template <typename Pieces>
void extractAllDetail(benchmark::State& state) {
    Pieces blocks;
    Pieces titles;
    Pieces links;
    std::int64_t pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        extractInto(page().html, kBlockStart, kBlockEnd, blocks);
        for (const std::string_view block : blocks) {
            extractInto(block, kTitleStart, kTitleEnd, titles);
            extractInto(block, kLinkStart, kLinkEnd, links);
            pairs += static_cast<std::int64_t>(std::min(titles.size(), links.size()));
        }
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["links"] = static_cast<double>(pairs);
    setBytes(state);
}

void BM_ExtractAllDetailMarkers(benchmark::State& state) { extractAllDetail<text::TextList>(state); }
void BM_ExtractAllDetailPieces(benchmark::State& state) { extractAllDetail<text::TextViews>(state); }

// The scraping rules the link window and the search use, whole pages in,
// owned rows out; the argument is the page size in KiB.
BENCHMARK(BM_MemmemBlockEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextBlockEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextBlockEndFolded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemTitleStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextTitleStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextTitleStartFolded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAllBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAllDetailMarkers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAllDetailPieces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumvar::bench

int main(int argc, char** argv) {
    return lumvar::bench::runPrepared(argc, argv, [] { (void)lumvar::bench::page(); });
}
