#include "core/handoff/link_fold.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "core/handoff/link_handoff.h"
#include "core/handoff/real_address.h"
#include "core/text/ascii.h"

namespace lumvar {
namespace {

std::string lowerOf(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii::toLower(c);
    return out;
}

bool isHex(char c) { return ascii::isDigit(c) || (ascii::toLower(c) >= 'a' && ascii::toLower(c) <= 'f'); }

// RFC 4648 base32 (the alphabet magnets use), 32 digits = 20 bytes, as hex.
std::optional<std::string> base32ToHex(std::string_view digits) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string hex;
    unsigned bits = 0;
    int pending = 0;
    for (const char c : digits) {
        const char upper = ascii::isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
        int value = -1;
        if (ascii::isUpper(upper)) value = upper - 'A';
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
        if (ascii::startsWithFolded(param, kBtih)) {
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

}  // namespace

std::string downloadKeyOf(std::string_view link) {
    const RealAddress real = realAddressOf(ascii::trimWhite(link));
    const std::string_view address = ascii::trimWhite(real.address);
    const std::string_view scheme = downloadSchemeOf(address);
    if (scheme == "magnet") {
        if (auto key = magnetKey(address)) return *key;
    } else if (scheme == "ed2k") {
        if (auto key = ed2kKey(address)) return *key;
    }
    const std::size_t hostStart = address.find("://");
    if (scheme.empty() || hostStart == std::string_view::npos) return std::string(address);
    const std::size_t hostEnd = address.find_first_of("/?#", hostStart + 3);
    const std::size_t cut = hostEnd == std::string_view::npos ? address.size() : hostEnd;
    return lowerOf(address.substr(0, cut)) + std::string(address.substr(cut));
}

std::vector<FoldedLink> foldDuplicateLinks(const std::vector<TitledLink>& rows) {
    std::vector<FoldedLink> kept;
    kept.reserve(rows.size());
    std::unordered_map<std::string, std::size_t> firstOf;  // key -> position in `kept`
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (ascii::trimWhite(rows[i].link).empty()) {
            kept.push_back({i, {}});
            continue;
        }
        const auto [at, added] = firstOf.try_emplace(downloadKeyOf(rows[i].link), kept.size());
        if (added) {
            kept.push_back({i, {}});
        } else {
            kept[at->second].duplicates.push_back(i);
        }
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

}  // namespace lumvar
