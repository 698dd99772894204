/*
 * Joins fixed paths to the build's host names, and decides from fetched bytes which search address
 * to use and whether another version is published.
 */
#include "app/startup_rules.h"

#include "lumvar/build_settings.h"
#include "text/text_ops.h"

namespace lumvar {

std::string settingsFileUrl() {
    return concatText("http://", build::kMakerHost, "/tulvex/dizhi.html");
}

std::string defaultSearchBaseUrl() {
    return concatText("http://", build::kSiteHost, "/search.asp?keyword=");
}

std::string versionFileUrl() {
    return concatText("http://", build::kUpdateHost, "/soft/tulvex/version.html");
}

std::string homePageUrl() { return concatText("http://", build::kMakerHost); }

std::string searchBaseFromSettings(std::string_view reply) {
    const std::string_view text = bytesToText(reply);
    if (compareText(text, {}) == 0) return defaultSearchBaseUrl();
    return std::string(text);
}

// The length must match exactly: 20160101 counts as another version, but 20160101 followed by a
// carriage return and line feed is 10 bytes and does not.
bool isOtherVersion(std::string_view reply, std::string_view buildDate) {
    const std::string_view text = bytesToText(reply);
    return textLength(text) == 8 && compareText(text, buildDate) != 0;
}

}  // namespace lumvar
