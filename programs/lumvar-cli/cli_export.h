// lumvar-cli links --unique and --format: each download once, and the link
// list in a downloader's format (handoff/link_fold.h, handoff/link_export.h).
#pragma once

#include <string>
#include <vector>

#include "core/handoff/link_export.h"
#include "core/site/detail_rules.h"
#include "programs/lumvar-cli/cli_output.h"

namespace lumvar::cli {

// The blocks with every link that is a download listed before left out
// (the first title kept); blocks left empty stay, as a page's empty block
// does.
[[nodiscard]] std::vector<site::DownloadBlock> uniqueBlocks(const std::vector<site::DownloadBlock>& blocks);

struct FormattedLinks {
    std::string text;  // UTF-8
    std::vector<RefusedRow> refused;
};

// The links of `blocks`, numbered as the link list numbers them, in `format`;
// with `real` (list only) wrapper links as their real addresses.
[[nodiscard]] FormattedLinks formattedLinks(const std::vector<site::DownloadBlock>& blocks,
                                            handoff::ExportFormat format, bool real);

}  // namespace lumvar::cli
