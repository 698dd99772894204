// The detail page scrape on any page: blocks, titles and links against the
// rules written out with the extraction model, titles paired with links by
// index, and the copy-free form giving the same entries.
#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "core/site/detail_rules.h"
#include "core/site/site_markup.h"

using namespace lumvar;
using namespace lumvar::fuzz;

// Scrapes the page twice, once into blocks and once into views, and ties both to the model. The
// blocks are compared with the model's extraction, first the outer regions and then the titles and
// links inside each one. The views are compared only with the blocks, which have passed by then,
// so they are held to the same rules. Each size check comes before the indexing that relies on it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const std::vector<site::DownloadBlock> blocks = site::scrapeDetailPage(page);

    // Markers match in either letter case; the zeros mean no length limit and a start at the first
    // byte.
    const std::vector<std::string> expected = modelExtractAll(page, site::markup::kDownloadBlock.start,
                                                              site::markup::kDownloadBlock.end, false, 0, 0);
    LUMVAR_FUZZ_CHECK(blocks.size() == expected.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::vector<std::string> titles = modelExtractAll(expected[i], site::markup::kLinkTitle.start,
                                                                site::markup::kLinkTitle.end, false, 0, 0);
        const std::vector<std::string> links = modelExtractAll(expected[i], site::markup::kLinkAddress.start,
                                                               site::markup::kLinkAddress.end, false, 0, 0);
        // Titles and links are extracted separately and each list ends at its first empty piece,
        // so the counts can differ: three titles and two links make two pairs.
        const std::size_t pairs = std::min(titles.size(), links.size());
        LUMVAR_FUZZ_CHECK(blocks[i].links.size() == pairs);
        for (std::size_t j = 0; j < pairs; ++j) {
            LUMVAR_FUZZ_CHECK(blocks[i].links[j].title == titles[j]);
            LUMVAR_FUZZ_CHECK(blocks[i].links[j].link == links[j]);
        }
    }

    const std::vector<site::DownloadBlockView> views = site::scanDetailPage(page);
    LUMVAR_FUZZ_CHECK(views.size() == blocks.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        LUMVAR_FUZZ_CHECK(views[i].links.size() == blocks[i].links.size());
        for (std::size_t j = 0; j < views[i].links.size(); ++j) {
            LUMVAR_FUZZ_CHECK(views[i].links[j].title == blocks[i].links[j].title);
            LUMVAR_FUZZ_CHECK(views[i].links[j].link == blocks[i].links[j].link);
        }
    }
    return 0;
}
