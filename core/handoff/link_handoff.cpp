/*
 * Decides by its scheme and bytes whether a link may leave the program. The checks run from cheap
 * to costly and the first that fails gives the reason; the yes-or-no form only tests that reason
 * for being empty. Returned views point at string literals, so they stay valid after the link is
 * gone.
 */
#include "core/handoff/link_handoff.h"

#include <algorithm>
#include <array>

#include "core/text/ascii.h"
#include "core/text/codepage.h"

namespace lumvar::handoff {

std::string_view downloadSchemeOf(std::string_view link) {
    static constexpr std::array<std::string_view, 8> kDownloadSchemes = {
        "http", "https", "ftp", "magnet", "ed2k", "thunder", "flashget", "qqdl"};

    const auto colon = link.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view scheme = link.substr(0, colon);
    for (const std::string_view known : kDownloadSchemes) {
        // Equal sizes make the prefix test a whole-word match: "HTTP" gives "http", while "httpx"
        // matches neither "http" nor "https".
        if (scheme.size() == known.size() && text::ascii::startsWithFolded(scheme, known)) {
            return known;
        }
    }
    return {};
}

std::string_view handOffRefusal(std::string_view link) {
    if (link.empty()) return "empty link";
    if (link.front() == '-') return "begins with \"-\"";
    if (std::any_of(link.begin(), link.end(), text::ascii::isControl)) return "holds a control byte";
    if (downloadSchemeOf(link).empty()) return "not a download scheme";
    // Whatever leaves goes out as UTF-8; a byte that is not GBK would become
    // U+FFFD, and the link would no longer be the page's.
    if (std::any_of(link.begin(), link.end(), text::ascii::isLeadByte) &&
        text::utf8ToGbk(text::gbkToUtf8(link)) != link) {
        return "holds bytes that are not GBK";
    }
    return {};
}

bool isHandOffSafe(std::string_view link) { return handOffRefusal(link).empty(); }

}  // namespace lumvar::handoff
