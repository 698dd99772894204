#include "programs/lumvar-cli/cli_export.h"

#include "core/handoff/link_fold.h"
#include "core/site/link_flow.h"

namespace lumvar::cli {

std::vector<DownloadBlock> uniqueBlocks(const std::vector<DownloadBlock>& blocks) {
    std::vector<TitledLink> rows;
    for (const DownloadBlock& block : blocks) {
        for (const LinkEntry& entry : block.links) rows.push_back({entry.title, entry.link});
    }
    std::vector<bool> kept(rows.size(), false);
    for (const FoldedLink& folded : foldDuplicateLinks(rows)) kept[folded.index] = true;

    std::vector<DownloadBlock> out;
    out.reserve(blocks.size());
    std::size_t i = 0;
    for (const DownloadBlock& block : blocks) {
        DownloadBlock& mine = out.emplace_back();
        for (const LinkEntry& entry : block.links) {
            if (kept[i++]) mine.links.push_back(entry);
        }
    }
    return out;
}

FormattedLinks formattedLinks(const std::vector<DownloadBlock>& blocks, ExportFormat format, bool real) {
    std::vector<ExportLink> links;
    for (const LinkRow& row : numberedLinkRows(blocks)) {
        if (!row.separator) links.push_back({row.number, row.title, row.link});
    }
    ExportedLinks exported = exportLinks(links, format, real);
    FormattedLinks out;
    out.text = std::move(exported.text);
    for (RefusedLink& refused : exported.refused) {
        out.refused.push_back(
            {links[refused.index].number, std::move(refused.link), std::move(refused.reason)});
    }
    return out;
}

}  // namespace lumvar::cli
