// lumvar-cli's output: the scraped rows as tab-separated lines or as one JSON
// document, and the error document of a failed request.
//
// Field texts come in as the scraping rules cut them out of the page (GBK
// bytes) and go out as UTF-8; a byte that is not valid GBK shows as U+FFFD,
// never dropped. Every result ends with a line feed unless it is empty.
//
// Tab-separated: one line per row, fields joined by a tab. Nothing from the
// page reaches the terminal as a control byte: inside a field a backslash is
// written "\\", tab, CR and LF "\t", "\r", "\n", and every other byte below
// 0x20 and DEL as "\x" and two lower-case hex digits ("\x1b"). So a row is
// always one line and the escaping can be undone.
//
// JSON: one document on one line. Strings escape '"', '\' and every byte below
// 0x20 (\b \f \n \r \t, else \u00XX) and DEL (\u007f); all other characters
// are written as UTF-8.
//
// Link numbers are the link window's (see links/link_flow.h): every download
// block ends with a separator row that takes a number of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/handoff/handoff_settings.h"
#include "core/site/detail_rules.h"
#include "core/net/request.h"
#include "core/site/search_rules.h"
#include "programs/lumvar-cli/row_batches.h"

namespace lumvar::cli {

// Takes one block of output; false when it could not be written.
using BlockSink = std::function<bool(std::string_view)>;
// The search output is built a row at a time and handed to a BlockSink in
// blocks of about this many bytes.
inline constexpr std::size_t kOutputBlockBytes = 256 * 1024;

// {"found": b, "count": N, "rows": [{"number": 1, "name": ..., "type": ...,
//  "resource": ..., "time": ..., "detail": ...}]}; "found" as resultsFound.
// Handed to `sink` in blocks; false as soon as the sink fails (the rest is
// not built).
bool writeSearchJson(const site::SearchPage& page, const BlockSink& sink);

// The tab-separated lines, "number, name, type, resource, update time, detail
// address", of the rows `source` hands on (e.g. forEachSearchRow over a reply
// body), written as they come: no row list is needed. The rows are converted
// and handed to `sink` on a second thread while `source` walks on
// (row_batches.h); both are done when this returns. False as soon as the sink
// fails, which also stops the walk.
bool writeSearchTsv(const RowSource& source, const BlockSink& sink);

// A link left out of a list, by its number in the link list.
struct RefusedRow {
    int number = 0;
    std::string link;    // GBK, as on the page
    std::string reason;  // short, English
};

// The link outputs streamed from the page itself (walkDetailPage): nothing
// but the page and one output block is held, however many links it has.
// Each gives false as soon as the sink fails.
//   writeLinksTsv    TSV, as below
//   writeLinksJson   JSON (the page is walked twice: the count leads)
//   writeLinksOnly   links-only, each refused link handed to `refused` as it
//                    comes
bool writeLinksTsv(std::string_view page, const BlockSink& sink);
bool writeLinksJson(std::string_view page, const BlockSink& sink);
bool writeLinksOnly(std::string_view page, bool real, const handoff::HandoffSettings& settings,
                    const BlockSink& sink, const std::function<void(const RefusedRow&)>& refused);

// The same outputs from a list of blocks (for `--unique`, whose blocks are
// folded first): linksTsv, linksJson, and linksOnly with the refused links
// listed.
struct LinksOnly {
    std::string text;  // UTF-8
    std::vector<RefusedRow> refused;
};
[[nodiscard]] std::string linksTsv(const std::vector<site::DownloadBlock>& blocks);
[[nodiscard]] std::string linksJson(const std::vector<site::DownloadBlock>& blocks);
[[nodiscard]] LinksOnly linksOnly(const std::vector<site::DownloadBlock>& blocks, bool real,
                                  const handoff::HandoffSettings& settings);

// The forms of those outputs:
//   TSV         "number, title, link" per link; an empty line for every
//               separator but the last.
//   JSON        {"count": N, "blocks": [[{"number": 1, "title": ..., "link": ...,
//               "target": ...}], []]}; "target" is the real address of a
//               thunder://, flashget:// or qqdl:// link
//               (core/handoff/real_address.h), null for any other link and
//               for a wrapper that does not decode.
//   links-only  a downloader's input file (core/handoff/link_export.h): the
//               links that pass the hand-off's one check, one per line, each
//               converted to UTF-8 and otherwise unchanged but for the scheme
//               in lower case; with `real`, a wrapper link as its real
//               address. A link the check refuses (bytes that are not GBK, a
//               wrapper whose real address is refused, with `real` or
//               without, one that points at the downloader's control address)
//               is refused; an empty link is left out.

// One line of `send`: "number, what was sent, what happened" (`summary`,
// UTF-8), as tab-separated fields.
[[nodiscard]] std::string sendLine(int number, std::string_view sentGbk, std::string_view summary);

// "link N refused (REASON): LINK" with the link as an excerpt (cli_io.h).
[[nodiscard]] std::string refusedMessage(const RefusedRow& row);

// {"detail": libcurl's words, "error": message, "reason": "refused" | "host
//  not found" | "timed out" | "TLS" | "proxy" | "broke off" | "redirects" |
//  "other", "reply": "no reply" | "http error" | "invalid address" |
//  "timed out", "status": N} for a failed request; `message` is UTF-8, and
// "detail" and "reason" are left out when empty.
[[nodiscard]] std::string errorJson(net::ReplyKind reply, int status, std::string_view message,
                                    std::string_view reason = {}, std::string_view detail = {});

// `utf8` quoted and escaped as a JSON string.
[[nodiscard]] std::string jsonString(std::string_view utf8);

// `utf8` with the TSV field escapes above.
[[nodiscard]] std::string escapedField(std::string_view utf8);

}  // namespace lumvar::cli
