// A list of links a downloader reads: one link per line, each ended by "\n"
// (aria2's input-file form, also what `--links-only` prints), and saving it.
//
// Only links that pass the hand-off's one check (handoff_check.h: the
// allowlist, a wrapper that decodes to an address that passes too, no
// downloader's control address) are written, byte for byte but for the scheme
// in lower case: a link holding CR or LF would split into lines of the page's
// choosing, and one that begins with white space would be read by aria2 as an
// option of the line before, so such links go to `refused` with the reason
// instead of being rewritten. With `realAddresses` a wrapper link is written as
// its real address. Texts stay GBK; the writer converts at its boundary
// (every link that passes is GBK, so nothing becomes U+FFFD). Pure, but for
// saveDownloadListFile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/handoff/handoff_settings.h"

namespace lumvar {

struct RefusedLink {
    std::string link;    // as given
    std::string reason;  // short English reason
};

struct DownloadList {
    std::string text;
    std::vector<RefusedLink> refused;
};

// `settings` names the control addresses no link may point at (the defaults:
// aria2 on 127.0.0.1:6800).
[[nodiscard]] DownloadList downloadListOf(const std::vector<std::string>& links, bool realAddresses,
                                          const HandoffSettings& settings = {});

struct SavedList {
    DownloadList list;  // text in GBK, as built
    std::string error;  // why the file was not written; empty when it was
    [[nodiscard]] bool saved() const { return error.empty(); }
};

// The list of `links` (real addresses) written to `path` as UTF-8, whole or
// not at all (file_replace.h).
[[nodiscard]] SavedList saveDownloadListFile(const std::vector<std::string>& links, const std::string& path,
                                             const HandoffSettings& settings = {});

}  // namespace lumvar
