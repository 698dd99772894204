/*
 * Cuts a detail page into blocks and each block into title and link pairs, by one of two paths.
 * The list path, forEachBlock, gathers a block's titles and links before handing the pairs over;
 * scan collects its blocks, and scrape copies what scan gives. The cursor path, walk, looks for
 * one title and one link at a time and can be stopped by its callbacks. The free functions run the
 * same methods on one shared set of built-in markers.
 */
#include "core/site/detail_rules.h"

#include <algorithm>

#include "core/site/site_markup.h"
#include "core/text/extract.h"

namespace lumvar::site {

namespace {

const DetailMarkers& builtInMarkers() {
    // Built at the first call and shared by all later ones; the language makes this happen once
    // even when threads race to it.
    static const DetailMarkers markers(markup::kDownloadBlock.start, markup::kDownloadBlock.end,
                                       markup::kLinkTitle.start, markup::kLinkTitle.end,
                                       markup::kLinkAddress.start, markup::kLinkAddress.end);
    return markers;
}

}  // namespace

DetailMarkers::DetailMarkers(std::string_view blockStart, std::string_view blockEnd,
                             std::string_view titleStart, std::string_view titleEnd,
                             std::string_view linkStart, std::string_view linkEnd)
    : m_block(blockStart, blockEnd, text::LetterCase::Ignore),
      m_title(titleStart, titleEnd, text::LetterCase::Ignore),
      m_link(linkStart, linkEnd, text::LetterCase::Ignore) {}

void DetailMarkers::forEachBlock(std::string_view page,
                                 const std::function<void(const DownloadBlockView&)>& each) const {
    text::TextViews blocks;
    text::TextViews titles;
    text::TextViews links;
    m_block.allIn(page, blocks);

    // One view serves every block, its list cleared and refilled each time, so what `each`
    // receives holds only during that call. To keep a block it must be copied, as scan does with
    // push_back.
    DownloadBlockView out;
    for (const std::string_view block : blocks) {
        m_title.allIn(block, titles);
        m_link.allIn(block, links);
        // Three titles and two links give two pairs; going on to the third title would read past
        // the end of `links`.
        const std::size_t pairs = std::min(titles.size(), links.size());
        out.links.clear();
        out.links.reserve(pairs);
        for (std::size_t j = 0; j < pairs; ++j) {
            out.links.push_back(LinkEntryView{titles[j], links[j]});
        }
        each(out);
    }
}

std::vector<DownloadBlockView> DetailMarkers::scan(std::string_view page) const {
    std::vector<DownloadBlockView> result;
    forEachBlock(page, [&](const DownloadBlockView& block) { result.push_back(block); });
    return result;
}

bool DetailMarkers::walk(std::string_view page,
                         const std::function<bool(std::string_view title, std::string_view link)>& link,
                         const std::function<bool()>& blockEnd) const {
    text::MarkerPair::Cursor blocks;
    while (const std::optional<std::string_view> block = m_block.next(page, blocks)) {
        // Title j pairs with link j: the two walks go side by side.
        text::MarkerPair::Cursor titles;
        // Title and link cursors start afresh for each block because they walk *block, while
        // `blocks` keeps its place in the page.
        text::MarkerPair::Cursor links;
        while (true) {
            const std::optional<std::string_view> title = m_title.next(*block, titles);
            if (!title) break;
            const std::optional<std::string_view> address = m_link.next(*block, links);
            if (!address) break;
            // A stop here leaves at once, without blockEnd for the block under way; a block that
            // merely runs out of titles or links still gets its blockEnd.
            if (!link(*title, *address)) return false;
        }
        if (!blockEnd()) return false;
    }
    return true;
}

std::vector<DownloadBlock> DetailMarkers::scrape(std::string_view page) const {
    const std::vector<DownloadBlockView> views = scan(page);
    std::vector<DownloadBlock> result;
    result.reserve(views.size());
    for (const DownloadBlockView& view : views) {
        DownloadBlock& block = result.emplace_back();
        block.links.reserve(view.links.size());
        for (const LinkEntryView& entry : view.links) {
            // The strings own their text, so the result may outlive the page, unlike the views it
            // is made from.
            block.links.push_back(LinkEntry{std::string(entry.title), std::string(entry.link)});
        }
    }
    return result;
}

void forEachDetailBlock(std::string_view page, const std::function<void(const DownloadBlockView&)>& each) {
    builtInMarkers().forEachBlock(page, each);
}

std::vector<DownloadBlockView> scanDetailPage(std::string_view page) { return builtInMarkers().scan(page); }

bool walkDetailPage(std::string_view page,
                    const std::function<bool(std::string_view title, std::string_view link)>& link,
                    const std::function<bool()>& blockEnd) {
    return builtInMarkers().walk(page, link, blockEnd);
}

std::vector<DownloadBlock> scrapeDetailPage(std::string_view page) { return builtInMarkers().scrape(page); }

}  // namespace lumvar::site
