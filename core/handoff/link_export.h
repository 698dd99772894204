// Lists of links a downloader reads.
//
// downloadListOf: one link per line, each ended by "\n" (aria2's input-file
// form, also what `--links-only` prints), GBK in and out; saving it.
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

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/handoff/handoff_settings.h"

namespace lumvar::handoff {

struct RefusedLink {
    std::string link;       // as given
    std::string reason;     // short English reason
    std::size_t index = 0;  // exportLinks: the link's place in its input
};

struct DownloadList {
    std::string text;
    std::vector<RefusedLink> refused;
};

// What a wrapper link's line holds: the link as written, or the real address
// it carries.
enum class ListedAddress { AsWritten, Real };

// `settings` names the control addresses no link may point at (the defaults:
// aria2 on 127.0.0.1:6800).
[[nodiscard]] DownloadList downloadListOf(const std::vector<std::string>& links, ListedAddress listed,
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

// exportLinks: the links with their titles, as one of these formats, UTF-8:
//   list      one link per line (the real address of a wrapper with
//             `realAddresses`);
//   aria2     aria2's input file: the real address of every link aria2
//             fetches (not ed2k), http and ftp ones followed by an indented
//             "out=" line naming the file after its title;
//   json      {"count": N, "links": [{"number", "title", "link", "address",
//             "name"}]}: "address" the real address, "name" the file name;
//   metalink  a Metalink 4 document (RFC 5854) of the http and ftp links, a
//             <file name="..."> with one <url> each.
// Every link faces the allowlist as downloadListOf's does, and so does the
// real address it carries (also when the wrapper is written as it is), and
// neither may point at a control address of `settings` (handoff_check.h); a
// link whose bytes are not GBK, which could not be written unchanged, is
// refused too. File names come from safeFileName and are unique within one
// export (" (2)" before the extension of a second "a.mkv").
enum class ExportFormat { List, Aria2, Json, Metalink };

inline constexpr std::array<std::pair<std::string_view, ExportFormat>, 4> kExportFormatNames = {{
    {"list", ExportFormat::List},
    {"aria2", ExportFormat::Aria2},
    {"json", ExportFormat::Json},
    {"metalink", ExportFormat::Metalink},
}};
[[nodiscard]] std::optional<ExportFormat> exportFormatNamed(std::string_view name);

struct ExportLink {
    int number = 0;          // the link's number in the link list
    std::string_view title;  // GBK
    std::string_view link;   // GBK
};

struct ExportedLinks {
    std::string text;  // UTF-8; empty when no link could be written
    std::vector<RefusedLink> refused;
    int written = 0;
};

[[nodiscard]] ExportedLinks exportLinks(const std::vector<ExportLink>& links, ExportFormat format,
                                        bool realAddresses = false, const HandoffSettings& settings = {});

// A file name made from a link's title (GBK) for a downloader to save under:
// UTF-8; '/', '\\' and control bytes become '_'; no leading dots, dashes or
// white space, no trailing white space or dots; at most kMaxFileNameBytes,
// cut between characters. The extension of the address's last path segment
// (".mkv", up to 5 letters or digits) is added when the title does not end
// with it. An empty result becomes the address's last path segment, made
// safe the same way, or "download".
inline constexpr std::size_t kMaxFileNameBytes = 200;
[[nodiscard]] std::string safeFileName(std::string_view titleGbk, std::string_view address);

}  // namespace lumvar::handoff
