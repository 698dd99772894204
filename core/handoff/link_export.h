// A list of links a downloader reads: one link per line, each ended by "\n"
// (aria2's input-file form, also what `--links-only` prints).
//
// Only links the hand-off allowlist passes are written, byte for byte: a link
// holding CR or LF would split into lines of the page's choosing, and one that
// begins with white space would be read by aria2 as an option of the line
// before, so such links go to `refused` with the reason instead of being
// rewritten. With `realAddresses` a wrapper link is written as its real
// address (links/real_address.h) when it decodes, and as it is otherwise; the
// real address must pass the allowlist too. Texts stay GBK; the writer
// converts at its boundary. Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvar {

struct RefusedLink {
    std::string link;    // as given
    std::string reason;  // short English reason
};

struct DownloadList {
    std::string text;
    std::vector<RefusedLink> refused;
};

[[nodiscard]] DownloadList downloadListOf(const std::vector<std::string>& links, bool realAddresses);

}  // namespace lumvar
