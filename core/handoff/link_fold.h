// Links that are one download, folded into one.
//
// Pages list the same download more than once: a thunder:// link beside the
// address it carries, the same address in two blocks, a magnet in hex and
// again in base32. Two links are one download when their download keys are
// equal:
//   magnet   "magnet:btih:" + the info-hash as 40 lower-case hex digits (a
//            32-digit base32 hash is converted), from the first xt=urn:btih:
//            parameter; other parameters (dn, tr) do not count. A magnet
//            without one keys as its whole text.
//   ed2k     "ed2k:" + the file hash in lower case + "|" + the size.
//   others   the address with its scheme and host in lower case.
// Wrapper links key as their real address (handoff/real_address.h);
// surrounding white space never counts. Empty links (separator rows) are
// never folded. Texts are GBK bytes; pure.
//
// Folding keeps no key: a 64-bit hash of each link's key (built without the
// key for a plain address) sits in a table of one 32-bit slot per link, about
// 5 bytes a link; two links' keys are built and compared only when their
// hashes are equal, that is for real duplicates and rare collisions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::handoff {

[[nodiscard]] std::string downloadKeyOf(std::string_view link);
// A hash of downloadKeyOf(link): equal keys give equal hashes.
[[nodiscard]] std::uint64_t downloadKeyHash(std::string_view link);

using DownloadKeyHash = std::uint64_t (*)(std::string_view link);
// Walks links 0..count-1 (linkAt(i) gives link i) in order and calls
// fold(i, first) for every link i that is one download with an earlier link,
// `first` being the first such link (a kept one). White-space-only links
// never fold. `hash` must give equal hashes for equal keys (a test passes a
// poor one to reach the collision path). count < 2^32.
void forEachFoldedLink(std::size_t count, const std::function<std::string_view(std::size_t)>& linkAt,
                       const std::function<void(std::size_t duplicate, std::size_t first)>& fold,
                       DownloadKeyHash hash = downloadKeyHash);

struct TitledLink {
    std::string_view title;
    std::string_view link;
};

// One kept row and the later rows folded into it, as indexes into the input.
struct FoldedLink {
    std::size_t index = 0;
    std::vector<std::size_t> duplicates;
    friend bool operator==(const FoldedLink&, const FoldedLink&) = default;
};

// Every row once, in input order, the first of each download kept.
[[nodiscard]] std::vector<FoldedLink> foldDuplicateLinks(const std::vector<TitledLink>& rows);

// The titles of `folded`'s duplicates that differ from the kept title, each
// once, joined by "\n" (a tooltip's text); empty when there are none.
[[nodiscard]] std::string foldedTitles(const std::vector<TitledLink>& rows, const FoldedLink& folded);

}  // namespace lumvar::handoff
