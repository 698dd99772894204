/*
 * Cuts a result's detail page into download blocks and each block into title and link pairs.
 * Everything is searched as views into `page`; the strings handed out are copies, so the caller
 * may drop the page afterwards.
 */
#include "links/detail_rules.h"

#include <algorithm>

#include "text/extract.h"

namespace lumvar {

namespace {

constexpr std::string_view kBlockStart = "<ul class=\"downurl\"";
constexpr std::string_view kBlockEnd = "<script>echoDown";
constexpr std::string_view kTitleStart = "title=\"";
constexpr std::string_view kTitleEnd = "\" target";
constexpr std::string_view kLinkStart = "href=\"";
constexpr std::string_view kLinkEnd = "\" title";

}  // namespace

std::vector<DownloadBlock> scrapeDetailPage(std::string_view page) {
    // Blocks, titles and links are cut as views into the page; only the
    // entries handed out are copied.
    TextViews blocks;
    TextViews titles;
    TextViews links;
    extractAllPieces(page, kBlockStart, kBlockEnd, blocks);

    std::vector<DownloadBlock> result;
    result.reserve(blocks.size());
    for (const std::string_view block : blocks) {
        extractAllPieces(block, kTitleStart, kTitleEnd, titles);
        extractAllPieces(block, kLinkStart, kLinkEnd, links);
        // Titles and links are matched by position, and the shorter list sets the count: 3 titles
        // and 2 links give 2 entries. A block without a pair still adds an empty DownloadBlock.
        const std::size_t pairs = std::min(titles.size(), links.size());
        DownloadBlock& out = result.emplace_back();
        out.links.reserve(pairs);
        for (std::size_t j = 0; j < pairs; ++j) {
            out.links.push_back(LinkEntry{std::string(titles[j]), std::string(links[j])});
        }
    }
    return result;
}

}  // namespace lumvar
