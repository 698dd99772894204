// Our side of the comparison with Python scrapers (compare.py): writes each
// generated page and what our scrape cuts out of it into a folder, times the
// scrape and memmem over the same bytes, and prints the times as JSON.
//
//   lumvar_scrape_compare --out DIR [--pages NAME,NAME] [--min-time SECONDS]
//
// DIR/NAME.html is the page. DIR/NAME.expected is our scrape: for a search
// page every row as name, type, resource, time, detail, each field followed by
// 0x1F and each row by 0x1E; for a detail page every link as title 0x1F link
// 0x1F followed by 0x1E, and every block closed by 0x1D. Those bytes never
// occur in the pages.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/scrape/scrape_checks.h"
#include "bench/scrape/site_pages.h"
#include "core/site/detail_rules.h"
#include "core/site/search_rules.h"

namespace lumvar::bench {
namespace {

// Each of these bytes closes its item rather than standing between two, so an empty field or a
// block without links still leaves a mark.
constexpr char kFieldEnd = '\x1F';
constexpr char kItemEnd = '\x1E';
constexpr char kBlockEnd = '\x1D';

struct Timing {
    double best = 0;
    double median = 0;
    int runs = 0;
};

// Runs `work` until `minSeconds` have passed and at least three times.
template <typename Work>
Timing timeRuns(double minSeconds, Work&& work) {
    using Clock = std::chrono::steady_clock;
    // At least three runs are made, even for a minSeconds of 0, so front() below has an element.
    // The time is checked between runs only, so a slow run may overshoot it.
    std::vector<double> runs;
    double total = 0;
    while (total < minSeconds || runs.size() < 3) {
        const auto start = Clock::now();
        work();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        runs.push_back(seconds);
        total += seconds;
    }
    // Sorting puts the fastest run first and the median at half the count: of 4 runs, index 2, the
    // third fastest, is taken rather than a mean of two.
    std::sort(runs.begin(), runs.end());
    return Timing{runs.front(), runs[runs.size() / 2], static_cast<int>(runs.size())};
}

// The order of the fields is part of the file format. A row whose detail is empty ends in 0x1F
// 0x1F 0x1E.
std::string searchRecords(const site::SearchPage& page) {
    std::string out;
    for (const site::SearchRow& row : page.rows) {
        for (const std::string_view field : {row.name, row.type, row.resource, row.time, row.detail}) {
            out += field;
            out += kFieldEnd;
        }
        out += kItemEnd;
    }
    return out;
}

// One block of two links gives four 0x1F, two 0x1E and a closing 0x1D.
std::string detailRecords(const std::vector<site::DownloadBlock>& blocks) {
    std::string out;
    for (const site::DownloadBlock& block : blocks) {
        for (const site::LinkEntry& entry : block.links) {
            out += entry.title;
            out += kFieldEnd;
            out += entry.link;
            out += kFieldEnd;
            out += kItemEnd;
        }
        out += kBlockEnd;
    }
    return out;
}

bool writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Empty names between commas are kept: a,,b gives a, an empty name and b. A trailing comma adds
// nothing, and an empty list gives no names, which run takes as every page.
std::vector<std::string> splitNames(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        names.emplace_back(list.substr(0, comma));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

// Prints the JSON piece by piece. A mismatch or a failed write returns at once with the array
// still open, so the output is whole only when the status is EXIT_SUCCESS.
int run(const std::string& folder, const std::vector<std::string>& wanted, double minSeconds) {
    std::printf("{\"pages\": [");
    bool first = true;
    for (const PageSpec& spec : kPageSet) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), spec.name) == wanted.end()) {
            continue;
        }
        const std::string name(spec.name);
        std::string html;
        std::string records;
        std::string problem;
        std::size_t items = 0;
        Timing ours;
        if (spec.kind == PageKind::search) {
            GeneratedSearchPage page = generateSearchPage(spec.minBytes);
            // The check takes the generated page whole, so it comes before the text is moved out
            // of it. From then on html is the one string that is scraped, timed and written.
            problem = checkSearchScrape(page);
            html = std::move(page.html);
            const site::SearchPage scraped = site::scrapeSearchPage(html);
            records = searchRecords(scraped);
            items = scraped.rows.size();
            ours = timeRuns(minSeconds, [&] {
                const site::SearchPage again = site::scrapeSearchPage(html);
                // Using the result keeps the timed call from being dropped as dead work, and a
                // changed row count stops the program.
                if (again.rows.size() != items) std::abort();
            });
        } else {
            GeneratedDetailPage page = generateDetailPage(spec.minBytes);
            problem = checkDetailScrape(page);
            html = std::move(page.html);
            const std::vector<site::DownloadBlock> scraped = site::scrapeDetailPage(html);
            records = detailRecords(scraped);
            // Items are links here, summed over the blocks, while the timed check below compares
            // the number of blocks.
            for (const site::DownloadBlock& block : scraped) items += block.links.size();
            ours = timeRuns(minSeconds, [&] {
                if (site::scrapeDetailPage(html).size() != scraped.size()) std::abort();
            });
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: our scrape differs from the generated page: %s\n", name.c_str(),
                         problem.c_str());
            return EXIT_FAILURE;
        }
        const std::string_view marker = memmemMarkerOf(spec.kind);
        const std::size_t matches = countWithMemmem(html, marker);
        // memmem gets a quarter of the time, 0.25 s for the default of 1.0, but still at least
        // three runs.
        const Timing memmemTime = timeRuns(minSeconds / 4, [&] {
            if (countWithMemmem(html, marker) != matches) std::abort();
        });
        if (!writeFile(folder + "/" + name + ".html", html) ||
            !writeFile(folder + "/" + name + ".expected", records)) {
            std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
            return EXIT_FAILURE;
        }
        // The comma goes before each page but the first, so skipped pages leave no stray one.
        std::printf(
            "%s\n  {\"name\": \"%s\", \"kind\": \"%s\", \"bytes\": %zu, \"items\": %zu, "
            "\"ours_best\": %.9f, \"ours_median\": %.9f, \"ours_runs\": %d, "
            "\"memmem_best\": %.9f, \"memmem_matches\": %zu}",
            first ? "" : ",", name.c_str(), spec.kind == PageKind::search ? "search" : "detail", html.size(),
            items, ours.best, ours.median, ours.runs, memmemTime.best, matches);
        std::fflush(stdout);
        first = false;
    }
    std::printf("\n]}\n");
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace lumvar::bench

int main(int argc, char** argv) {
    std::string folder;
    std::vector<std::string> pages;
    double minSeconds = 1.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--out") {
            folder = argv[i + 1];
        } else if (option == "--pages") {
            pages = lumvar::bench::splitNames(argv[i + 1]);
        } else if (option == "--min-time") {
            minSeconds = std::strtod(argv[i + 1], nullptr);
        } else {
            folder.clear();
            break;
        }
    }
    // The program name plus pairs of option and value make argc odd, so an even count means a
    // value is missing: --out DIR --pages gives 4. An unknown option ends here too, through the
    // emptied folder.
    if (folder.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: lumvar_scrape_compare --out DIR [--pages NAME,NAME] [--min-time S]\n");
        return 2;
    }
    return lumvar::bench::run(folder, pages, minSeconds);
}
