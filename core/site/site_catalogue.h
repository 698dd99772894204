// Where site definitions live, and which one an ID or FILE names. No Qt.
//
// Three places, lowest first; a definition of the same id from a higher one
// replaces the lower:
//   built-in  builtInSite(), id "builtin", always there;
//   shipped   *.toml in the install's data folder: $LUMVAR_SITES_DIR when set,
//             else ../share/lumvar/sites beside the executable's folder, else
//             (a build tree) the source tree's sites/;
//   user      *.toml in $XDG_CONFIG_HOME/lumvar/sites/ (~/.config/lumvar/sites/).
// Files are read in name order; within one folder the first file of an id
// counts and a later one of the same id is listed as a duplicate. A file that
// fails to load replaces nothing (the lower definition of its id stays) and
// is listed as broken with its first error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/site/site_definition.h"
#include "core/site/site_file.h"

namespace lumvar::site {

enum class SiteOrigin { BuiltIn, Shipped, User };

// "built-in", "shipped", "user".
[[nodiscard]] std::string_view originName(SiteOrigin origin);

struct SiteFolders {
    std::string shipped;  // empty: none found
    std::string user;     // empty: neither XDG_CONFIG_HOME nor HOME set
};

// getenv-shaped: nullptr when a variable is not set.
using SiteEnvironment = std::function<const char*(const char*)>;

// The folders for a program whose executable is at `executable` (a path;
// empty: /proc/self/exe's target).
[[nodiscard]] SiteFolders siteFolders(const SiteEnvironment& environment, std::string executable = {});

struct CatalogueEntry {
    std::string id;    // a broken file's: its file name without ".toml"
    std::string name;  // UTF-8; empty for a broken file
    SiteOrigin origin = SiteOrigin::BuiltIn;
    std::string path;  // "built-in" for the built-in site
    // The definition this one replaces (its path), when it replaces one.
    std::optional<std::string> overrides;
    // Set for a file that did not load: its first error. Such an entry is
    // used for nothing.
    std::optional<SiteDiagnostic> error;
    // Set for a valid file whose id an earlier file of its folder holds.
    std::optional<std::string> duplicateOf;
};

// Every definition in use, in id order, then the broken files and duplicates
// (in folder and name order).
[[nodiscard]] std::vector<CatalogueEntry> listSites(const SiteFolders& folders);

// True when `text` names a file rather than an id: it holds '/' or ends in
// ".toml".
[[nodiscard]] bool namesSiteFile(std::string_view text);

// The definition `idOrFile` names: a file read as it is, or the id's
// definition in use (user over shipped over built-in). An unknown id gives
// one error (without a place) listing the known ids; an
// id whose user or shipped file (ID.toml) is broken gives that file's
// diagnostics and no site, so a broken edit is told instead of silently
// falling back.
[[nodiscard]] LoadedSite resolveSite(std::string_view idOrFile, const SiteFolders& folders);

// Why the `site` setting `idOrFile` names no usable definition, in one line
// ("FILE:LINE:COL: error: MESSAGE", with how many more errors follow); nothing
// when it names one.
[[nodiscard]] std::optional<std::string> siteSettingProblem(std::string_view idOrFile,
                                                            const SiteFolders& folders);

}  // namespace lumvar::site
