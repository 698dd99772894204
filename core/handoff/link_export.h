// Lists of links a downloader reads.
//
// downloadListOf: one link per line, each ended by "\n" (what `--links-only`
// prints), GBK in and out.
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

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumvar {

struct RefusedLink {
    std::string link;    // as given
    std::string reason;  // short English reason
    std::size_t index = 0;  // exportLinks: the link's place in its input
};

struct DownloadList {
    std::string text;
    std::vector<RefusedLink> refused;
};

[[nodiscard]] DownloadList downloadListOf(const std::vector<std::string>& links, bool realAddresses);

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
// real address it carries (also when the wrapper is written as it is); a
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
    int number = 0;           // the link's number in the link list
    std::string_view title;   // GBK
    std::string_view link;    // GBK
};

struct ExportedLinks {
    std::string text;  // UTF-8; empty when no link could be written
    std::vector<RefusedLink> refused;
    int written = 0;
};

[[nodiscard]] ExportedLinks exportLinks(const std::vector<ExportLink>& links, ExportFormat format,
                                        bool realAddresses = false);

// A file name made from a link's title (GBK) for a downloader to save under:
// UTF-8; '/', '\\' and control bytes become '_'; no leading dots, dashes or
// white space, no trailing white space or dots; at most kMaxFileNameBytes,
// cut between characters. The extension of the address's last path segment
// (".mkv", up to 5 letters or digits) is added when the title does not end
// with it. An empty result becomes the address's last path segment, made
// safe the same way, or "download".
inline constexpr std::size_t kMaxFileNameBytes = 200;
[[nodiscard]] std::string safeFileName(std::string_view titleGbk, std::string_view address);

}  // namespace lumvar
