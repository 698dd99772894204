/*
 * Flattens a page's download blocks into one list, lets the handoff functions fold duplicates or
 * write an export format, and maps the indices they return back to blocks or row numbers.
 */
#include "programs/lumvar-cli/cli_export.h"

#include "core/handoff/link_fold.h"
#include "core/site/link_flow.h"

namespace lumvar::cli {

std::vector<site::DownloadBlock> uniqueBlocks(const std::vector<site::DownloadBlock>& blocks) {
    std::vector<handoff::TitledLink> rows;
    for (const site::DownloadBlock& block : blocks) {
        for (const site::LinkEntry& entry : block.links) rows.push_back({entry.title, entry.link});
    }
    std::vector<bool> kept(rows.size(), false);
    for (const handoff::FoldedLink& folded : handoff::foldDuplicateLinks(rows)) kept[folded.index] = true;

    std::vector<site::DownloadBlock> out;
    out.reserve(blocks.size());
    // Counts links across all blocks in the order rows was filled, so both loops must visit them
    // alike. With two blocks of two links, kept indices 0, 1 and 3 leave two links in the first
    // and one in the second.
    std::size_t i = 0;
    for (const site::DownloadBlock& block : blocks) {
        site::DownloadBlock& mine = out.emplace_back();
        for (const site::LinkEntry& entry : block.links) {
            if (kept[i++]) mine.links.push_back(entry);
        }
    }
    return out;
}

FormattedLinks formattedLinks(const std::vector<site::DownloadBlock>& blocks, handoff::ExportFormat format,
                              bool real) {
    std::vector<handoff::ExportLink> links;
    for (const site::LinkRow& row : site::numberedLinkRows(blocks)) {
        if (!row.separator) links.push_back({row.number, row.title, row.link});
    }
    handoff::ExportedLinks exported = handoff::exportLinks(links, format, real);
    FormattedLinks out;
    out.text = std::move(exported.text);
    for (handoff::RefusedLink& refused : exported.refused) {
        // refused.index is a position in links, where the separators are left out, and not a row
        // number, so the number is looked up.
        out.refused.push_back(
            {links[refused.index].number, std::move(refused.link), std::move(refused.reason)});
    }
    return out;
}

}  // namespace lumvar::cli
