// Generated film-site pages in GBK for the benchmarks: a detail page (Chinese
// prose, download blocks of thunder:// anchors with Chinese titles, echoDown
// scripts) and a search result page (one region of result entries).
#pragma once

#include <cstddef>
#include <string>

namespace lumvar::bench {

struct DetailPage {
    std::string html;  // GBK bytes
    int blocks = 0;
    int links = 0;
};

// A page of at least `minBytes` bytes; the same seed gives the same page.
[[nodiscard]] DetailPage makeDetailPage(std::size_t minBytes, unsigned seed = 20160610);

struct SearchResultPage {
    std::string html;  // GBK bytes
    int entries = 0;
};

// A result page of at least `minBytes` bytes.
[[nodiscard]] SearchResultPage makeSearchPage(std::size_t minBytes, unsigned seed = 20160610);

}  // namespace lumvar::bench
