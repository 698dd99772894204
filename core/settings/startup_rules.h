// The addresses of the maker's servers and the rules that read their files.
// No Qt: the command line shares them.
//
// Hosts come from the run-time settings (app/settings.h: options, environment,
// settings file, then the build's values); the paths are fixed. Replies are
// raw bytes read as GBK text up to their first NUL byte.
#pragma once

#include <string>
#include <string_view>

#include "core/settings/settings.h"

namespace lumvar::settings {

// The build's own date, compared with the published version file.
inline constexpr std::string_view kBuildDate = "20160610";

struct StartupAddresses {
    std::string settingsUrl;        // the maker's settings file
    std::string versionUrl;         // the maker's version file
    std::string homePage;           // opened when another version is published
    std::string defaultSearchBase;  // used when the settings file is empty
};
[[nodiscard]] StartupAddresses startupAddresses(const Settings& settings);

// The settings file's whole text, unchanged (line breaks included);
// `defaultSearchBase` when that text is empty.
[[nodiscard]] std::string searchBaseFromSettings(std::string_view reply, std::string_view defaultSearchBase);

// True when the version file holds exactly 8 bytes of text that differ from
// `buildDate`: a later or an earlier date alike.
[[nodiscard]] bool isOtherVersion(std::string_view reply, std::string_view buildDate);

}  // namespace lumvar::settings
