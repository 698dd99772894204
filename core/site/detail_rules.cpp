#include "core/site/detail_rules.h"

#include <algorithm>

#include "core/site/site_markup.h"
#include "core/text/extract.h"

namespace lumvar {

namespace {

// The detail page's markers, prepared once; immutable, so shared by threads.
// Every one is found regardless of ASCII letter case.
struct DetailMarkers {
    MarkerPair block{markup::kDownloadBlock.start, markup::kDownloadBlock.end,
                     LetterCase::Insensitive};
    MarkerPair title{markup::kLinkTitle.start, markup::kLinkTitle.end, LetterCase::Insensitive};
    MarkerPair link{markup::kLinkAddress.start, markup::kLinkAddress.end, LetterCase::Insensitive};
};

}  // namespace

std::vector<DownloadBlockView> scanDetailPage(std::string_view page) {
    static const DetailMarkers m;
    TextViews blocks;
    TextViews titles;
    TextViews links;
    m.block.allIn(page, blocks);

    std::vector<DownloadBlockView> result;
    result.reserve(blocks.size());
    for (const std::string_view block : blocks) {
        m.title.allIn(block, titles);
        m.link.allIn(block, links);
        const std::size_t pairs = std::min(titles.size(), links.size());
        DownloadBlockView& out = result.emplace_back();
        out.links.reserve(pairs);
        for (std::size_t j = 0; j < pairs; ++j) {
            out.links.push_back(LinkEntryView{titles[j], links[j]});
        }
    }
    return result;
}

std::vector<DownloadBlock> scrapeDetailPage(std::string_view page) {
    const std::vector<DownloadBlockView> views = scanDetailPage(page);
    std::vector<DownloadBlock> result;
    result.reserve(views.size());
    for (const DownloadBlockView& view : views) {
        DownloadBlock& block = result.emplace_back();
        block.links.reserve(view.links.size());
        for (const LinkEntryView& entry : view.links) {
            block.links.push_back(LinkEntry{std::string(entry.title), std::string(entry.link)});
        }
    }
    return result;
}

}  // namespace lumvar
