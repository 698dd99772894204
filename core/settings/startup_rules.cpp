/*
 * Joins the configured hosts to fixed paths under plain http and interprets the two replies,
 * leaving the fetching to its callers.
 */
#include "core/settings/startup_rules.h"

#include "core/text/text_ops.h"

namespace lumvar::settings {

StartupAddresses startupAddresses(const Settings& settings) {
    return {
        text::concatText("http://", settings.makerHost, "/tulvex/dizhi.html"),
        text::concatText("http://", settings.updateHost, "/soft/tulvex/version.html"),
        text::concatText("http://", settings.makerHost),
        text::concatText("http://", settings.siteHost, "/search.asp?keyword="),
    };
}

std::string searchBaseFromSettings(std::string_view reply, std::string_view defaultSearchBase) {
    const std::string_view text = text::bytesToText(reply);
    if (text.empty()) return std::string(defaultSearchBase);
    return std::string(text);
}

bool isOtherVersion(std::string_view reply, std::string_view buildDate) {
    const std::string_view text = text::bytesToText(reply);
    // Text of another length, an empty reply included, gives false. Against 20160610, the reply
    // 20160609 gives true and 20160610 false.
    return text.size() == 8 && text != buildDate;
}

}  // namespace lumvar::settings
