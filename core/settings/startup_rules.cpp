#include "core/settings/startup_rules.h"

#include "core/text/text_ops.h"

namespace lumvar {

StartupAddresses startupAddresses(const Settings& settings) {
    return {
        concatText("http://", settings.makerHost, "/tulvex/dizhi.html"),
        concatText("http://", settings.updateHost, "/soft/tulvex/version.html"),
        concatText("http://", settings.makerHost),
        concatText("http://", settings.siteHost, "/search.asp?keyword="),
    };
}

std::string searchBaseFromSettings(std::string_view reply, std::string_view defaultSearchBase) {
    const std::string_view text = bytesToText(reply);
    if (compareText(text, {}) == 0) return std::string(defaultSearchBase);
    return std::string(text);
}

bool isOtherVersion(std::string_view reply, std::string_view buildDate) {
    const std::string_view text = bytesToText(reply);
    return textLength(text) == 8 && compareText(text, buildDate) != 0;
}

}  // namespace lumvar
