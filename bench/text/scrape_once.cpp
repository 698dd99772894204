// Runs one scrape of one generated page, for instruction counts under
// callgrind, counting only inside the one function that scrapes:
//   valgrind --tool=callgrind --toggle-collect='*Once*' lumvar_scrape_once WHICH KIB
// WHICH is scrapeDetail, scanDetail or scrapeSearch. Prints the
// page size in bytes, to divide the count by.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "links/detail_rules.h"
#include "pages.h"
#include "search/search_rules.h"

namespace {

using namespace lumvar;

[[gnu::noinline]] std::size_t scrapeDetailOnce(const std::string& page) {
    return scrapeDetailPage(page).size();
}
[[gnu::noinline]] std::size_t scanDetailOnce(const std::string& page) {
    return scanDetailPage(page).size();
}
[[gnu::noinline]] std::size_t scrapeSearchOnce(const std::string& page) {
    return scrapeSearchPage(page).rows.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s scrapeDetail|scanDetail|scrapeSearch KIB\n",
                     argv[0]);
        return 2;
    }
    const std::string_view which = argv[1];
    const std::size_t bytes = std::strtoul(argv[2], nullptr, 10) << 10;
    const bool detail = which.find("Detail") != std::string_view::npos;
    const std::string page =
        detail ? bench::makeDetailPage(bytes).html : bench::makeSearchPage(bytes).html;
    // The rules prepare their markers on first use; do that outside the count.
    (void)scanDetailPage({});
    (void)scrapeSearchPage({});
    std::size_t result = 0;
    if (which == "scrapeDetail") {
        result = scrapeDetailOnce(page);
    } else if (which == "scanDetail") {
        result = scanDetailOnce(page);
    } else if (which == "scrapeSearch") {
        result = scrapeSearchOnce(page);
    } else {
        std::fprintf(stderr, "unknown scrape: %s\n", argv[1]);
        return 2;
    }
    std::printf("bytes=%zu items=%zu\n", page.size(), result);
    return 0;
}
