/*
 * Decides whether a link may be handed on by comparing the text before its first colon with a
 * fixed list of schemes.
 */
#include "links/link_handoff.h"

#include <algorithm>
#include <array>

#include "text/ascii.h"

namespace lumvar {

bool isHandOffSafe(std::string_view link) {
    static constexpr std::array<std::string_view, 8> kDownloadSchemes = {
        "http", "https", "ftp", "magnet", "ed2k", "thunder", "flashget", "qqdl"};

    if (link.empty() || link.front() == '-') return false;
    if (std::any_of(link.begin(), link.end(), ascii::isControl)) return false;

    const auto colon = link.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = link.substr(0, colon);
    return std::any_of(kDownloadSchemes.begin(), kDownloadSchemes.end(),
                       [scheme](std::string_view known) {
                           // The sizes must be compared first: std::equal reads as many characters
                           // from `known` as `scheme` has, so "https" against "http" would run
                           // past the end. Only `a` is lowered, hence the list must be lower case.
                           return scheme.size() == known.size() &&
                                  std::equal(scheme.begin(), scheme.end(), known.begin(),
                                             [](char a, char b) { return ascii::toLower(a) == b; });
                       });
}

}  // namespace lumvar
