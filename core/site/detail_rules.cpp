#include "core/site/detail_rules.h"

#include <algorithm>

#include "core/site/site_markup.h"
#include "core/text/extract.h"

namespace lumvar {

namespace {

// The detail page's markers, prepared once; immutable, so shared by threads.
// Every one is found regardless of ASCII letter case.
struct DetailMarkers {
    static constexpr LetterCase kAnyCase = LetterCase::Ignore;
    MarkerPair block{markup::kDownloadBlock.start, markup::kDownloadBlock.end, kAnyCase};
    MarkerPair title{markup::kLinkTitle.start, markup::kLinkTitle.end, kAnyCase};
    MarkerPair link{markup::kLinkAddress.start, markup::kLinkAddress.end, kAnyCase};
};

}  // namespace

void forEachDetailBlock(std::string_view page, const std::function<void(const DownloadBlockView&)>& each) {
    static const DetailMarkers m;
    TextViews blocks;
    TextViews titles;
    TextViews links;
    m.block.allIn(page, blocks);

    DownloadBlockView out;
    for (const std::string_view block : blocks) {
        m.title.allIn(block, titles);
        m.link.allIn(block, links);
        const std::size_t pairs = std::min(titles.size(), links.size());
        out.links.clear();
        out.links.reserve(pairs);
        for (std::size_t j = 0; j < pairs; ++j) {
            out.links.push_back(LinkEntryView{titles[j], links[j]});
        }
        each(out);
    }
}

std::vector<DownloadBlockView> scanDetailPage(std::string_view page) {
    std::vector<DownloadBlockView> result;
    forEachDetailBlock(page, [&](const DownloadBlockView& block) { result.push_back(block); });
    return result;
}

bool walkDetailPage(std::string_view page,
                    const std::function<bool(std::string_view title, std::string_view link)>& link,
                    const std::function<bool()>& blockEnd) {
    static const DetailMarkers m;
    MarkerPair::Cursor blocks;
    while (const std::optional<std::string_view> block = m.block.next(page, blocks)) {
        // Title j pairs with link j: the two walks go side by side.
        MarkerPair::Cursor titles;
        MarkerPair::Cursor links;
        while (true) {
            const std::optional<std::string_view> title = m.title.next(*block, titles);
            if (!title) break;
            const std::optional<std::string_view> address = m.link.next(*block, links);
            if (!address) break;
            if (!link(*title, *address)) return false;
        }
        if (!blockEnd()) return false;
    }
    return true;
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
