// A generated detail page in GBK, shaped like the film site's: Chinese prose,
// download blocks of thunder:// anchors with Chinese titles, echoDown scripts.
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

}  // namespace lumvar::bench
