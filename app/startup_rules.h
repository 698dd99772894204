// The addresses of the maker's servers and the rules that read their files.
// No Qt: the command line shares them.
//
// Hosts come from the build settings (LUMVAR_MAKER_HOST, LUMVAR_UPDATE_HOST,
// LUMVAR_SITE_HOST); the paths are fixed. Replies are raw bytes read as GBK
// text up to their first NUL byte.
#pragma once

#include <string>
#include <string_view>

namespace lumvar {

// The build's own date, compared with the published version file.
inline constexpr std::string_view kBuildDate = "20160610";

[[nodiscard]] std::string settingsFileUrl();
[[nodiscard]] std::string defaultSearchBaseUrl();
[[nodiscard]] std::string versionFileUrl();
[[nodiscard]] std::string homePageUrl();

// The settings file's whole text, unchanged (line breaks included); the
// built-in default search address when that text is empty.
[[nodiscard]] std::string searchBaseFromSettings(std::string_view reply);

// True when the version file holds exactly 8 bytes of text that differ from
// `buildDate`: a later or an earlier date alike.
[[nodiscard]] bool isOtherVersion(std::string_view reply, std::string_view buildDate);

}  // namespace lumvar
