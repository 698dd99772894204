#include "core/handoff/link_fold.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

#include "core/handoff/link_handoff.h"
#include "core/handoff/real_address.h"
#include "core/text/ascii.h"

namespace lumvar::handoff {
namespace {

std::string lowerOf(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = text::ascii::toLower(c);
    return out;
}

bool isHex(char c) {
    return text::ascii::isDigit(c) || (text::ascii::toLower(c) >= 'a' && text::ascii::toLower(c) <= 'f');
}

// RFC 4648 base32 (the alphabet magnets use), 32 digits = 20 bytes, as hex.
std::optional<std::string> base32ToHex(std::string_view digits) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string hex;
    unsigned bits = 0;
    int pending = 0;
    for (const char c : digits) {
        const char upper = text::ascii::isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
        int value = -1;
        if (text::ascii::isUpper(upper)) value = upper - 'A';
        if (upper >= '2' && upper <= '7') value = upper - '2' + 26;
        if (value < 0) return std::nullopt;
        bits = (bits << 5) | static_cast<unsigned>(value);
        pending += 5;
        while (pending >= 4) {
            pending -= 4;
            hex += kHex[(bits >> pending) & 15u];
        }
    }
    return hex;
}

std::optional<std::string> magnetKey(std::string_view link) {
    const std::size_t query = link.find('?');
    if (query == std::string_view::npos) return std::nullopt;
    std::string_view rest = link.substr(query + 1);
    constexpr std::string_view kBtih = "xt=urn:btih:";
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view param = rest.substr(0, end);
        if (text::ascii::startsWithFolded(param, kBtih)) {
            const std::string_view hash = param.substr(kBtih.size());
            if (hash.size() == 40 && std::all_of(hash.begin(), hash.end(), isHex)) {
                return "magnet:btih:" + lowerOf(hash);
            }
            if (hash.size() == 32) {
                if (auto hex = base32ToHex(hash)) return "magnet:btih:" + *hex;
            }
            return std::nullopt;
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return std::nullopt;
}

// ed2k://|file|NAME|SIZE|HASH|...
std::optional<std::string> ed2kKey(std::string_view link) {
    std::vector<std::string_view> fields;
    for (std::string_view rest = link; !rest.empty();) {
        const std::size_t bar = rest.find('|');
        fields.push_back(rest.substr(0, bar));
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    if (fields.size() < 5 || lowerOf(fields[1]) != "file" || fields[4].size() != 32 ||
        !std::all_of(fields[4].begin(), fields[4].end(), isHex)) {
        return std::nullopt;
    }
    return "ed2k:" + lowerOf(fields[4]) + "|" + std::string(fields[3]);
}

// A download key as two pieces, `lowered` (goes in lower case) then `rest`
// (as it is), pointing into the link or into `storage` (a decoded wrapper's
// address or a built key). Not copyable: the pieces may point into it.
struct KeyParts {
    KeyParts() = default;
    KeyParts(const KeyParts&) = delete;
    KeyParts& operator=(const KeyParts&) = delete;
    std::string storage;
    std::string_view lowered;
    std::string_view rest;
};

void keyPartsOf(std::string_view link, KeyParts& parts) {
    std::string_view address = text::ascii::trimWhite(link);
    // Only a wrapper is decoded: a plain link's key is built from its own
    // bytes, with no copy of it.
    if (isWrapperLink(address)) {
        parts.storage = realAddressOf(address).address;
        address = text::ascii::trimWhite(parts.storage);
    }
    const std::string_view scheme = downloadSchemeOf(address);
    std::optional<std::string> key;
    if (scheme == "magnet") key = magnetKey(address);
    if (scheme == "ed2k") key = ed2kKey(address);
    if (key) {
        parts.storage = std::move(*key);
        parts.lowered = {};
        parts.rest = parts.storage;
        return;
    }
    const std::size_t hostStart = address.find("://");
    if (scheme.empty() || hostStart == std::string_view::npos) {
        parts.lowered = {};
        parts.rest = address;
        return;
    }
    const std::size_t hostEnd = address.find_first_of("/?#", hostStart + 3);
    const std::size_t cut = hostEnd == std::string_view::npos ? address.size() : hostEnd;
    parts.lowered = address.substr(0, cut);
    parts.rest = address.substr(cut);
}

// FNV-1a over the key's bytes, then a 64-bit finaliser (splitmix64) so the
// low bits that pick a slot depend on every byte.
class KeyHasher {
public:
    void add(char c) {
        m_state ^= static_cast<unsigned char>(c);
        m_state *= 0x100000001b3ULL;
    }
    [[nodiscard]] std::uint64_t value() const {
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state = 0xcbf29ce484222325ULL;
};

// Open addressing over link indexes. A slot is 32 bits: index + 1 in the low
// bits, the top bits of the link's hash above them as a tag (as many as the
// index leaves free); 0 is empty. A slot's full hash is computed again from
// its link when the tag matches, so no hash is stored.
class FoldTable {
public:
    FoldTable(std::size_t count, const std::function<std::string_view(std::size_t)>& linkAt,
              DownloadKeyHash hash)
        : m_linkAt(linkAt), m_hash(hash), m_indexBits(static_cast<int>(std::bit_width(count))) {
        m_tagBits = 32 - m_indexBits;
        m_slots.assign(std::bit_ceil(std::max<std::size_t>(count + count / 4 + 1, 8)), 0);
    }

    // The first link added that is one download with link `index`; `index`
    // itself, now added, when none is.
    std::size_t firstOf(std::size_t index) {
        const std::string_view link = m_linkAt(index);
        const std::uint64_t hash = m_hash(link);
        const std::uint32_t tag = m_tagBits == 0 ? 0 : static_cast<std::uint32_t>(hash >> (64 - m_tagBits));
        const std::uint32_t indexMask = m_indexBits >= 32 ? ~0u : (1u << m_indexBits) - 1;
        std::optional<std::string> key;  // built once, on the first equal hash
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = m_slots[at];
            if (slot == 0) {
                m_slots[at] =
                    (m_indexBits >= 32 ? 0 : tag << m_indexBits) | static_cast<std::uint32_t>(index + 1);
                return index;
            }
            if (m_indexBits < 32 && (slot >> m_indexBits) != tag) continue;
            const std::size_t other = (slot & indexMask) - 1;
            const std::string_view otherLink = m_linkAt(other);
            if (m_hash(otherLink) != hash) continue;
            if (!key) key = downloadKeyOf(link);
            if (downloadKeyOf(otherLink) == *key) return other;
        }
    }

private:
    const std::function<std::string_view(std::size_t)>& m_linkAt;
    DownloadKeyHash m_hash;
    int m_indexBits;
    int m_tagBits;
    std::vector<std::uint32_t> m_slots;
};

}  // namespace

std::string downloadKeyOf(std::string_view link) {
    KeyParts parts;
    keyPartsOf(link, parts);
    return lowerOf(parts.lowered) + std::string(parts.rest);
}

std::uint64_t downloadKeyHash(std::string_view link) {
    KeyParts parts;
    keyPartsOf(link, parts);
    KeyHasher hasher;
    for (const char c : parts.lowered) hasher.add(text::ascii::toLower(c));
    for (const char c : parts.rest) hasher.add(c);
    return hasher.value();
}

void forEachFoldedLink(std::size_t count, const std::function<std::string_view(std::size_t)>& linkAt,
                       const std::function<void(std::size_t duplicate, std::size_t first)>& fold,
                       DownloadKeyHash hash) {
    FoldTable table(count, linkAt, hash);
    for (std::size_t i = 0; i < count; ++i) {
        if (text::ascii::trimWhite(linkAt(i)).empty()) continue;
        const std::size_t first = table.firstOf(i);
        if (first != i) fold(i, first);
    }
}

std::vector<FoldedLink> foldDuplicateLinks(const std::vector<TitledLink>& rows) {
    // (duplicate, first) in the duplicates' order.
    std::vector<std::pair<std::size_t, std::size_t>> folds;
    forEachFoldedLink(
        rows.size(), [&](std::size_t i) { return rows[i].link; },
        [&](std::size_t duplicate, std::size_t first) { folds.emplace_back(duplicate, first); });
    std::vector<FoldedLink> kept;
    kept.reserve(rows.size() - folds.size());
    std::vector<std::size_t> keptAt(rows.size(), 0);  // a kept row's position in `kept`
    auto fold = folds.begin();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (fold != folds.end() && fold->first == i) {
            kept[keptAt[fold->second]].duplicates.push_back(i);
            ++fold;
            continue;
        }
        keptAt[i] = kept.size();
        kept.push_back({i, {}});
    }
    return kept;
}

std::string foldedTitles(const std::vector<TitledLink>& rows, const FoldedLink& folded) {
    std::vector<std::string_view> titles;
    for (const std::size_t i : folded.duplicates) {
        const std::string_view title = rows[i].title;
        if (title.empty() || title == rows[folded.index].title) continue;
        if (std::find(titles.begin(), titles.end(), title) == titles.end()) titles.push_back(title);
    }
    std::string text;
    for (const std::string_view title : titles) {
        if (!text.empty()) text += '\n';
        text += title;
    }
    return text;
}

}  // namespace lumvar::handoff
