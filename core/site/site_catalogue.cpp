/*
 * Finds the folders that hold site definitions, loads their files and decides which definition an
 * id stands for. siteFolders picks the folders from the environment and the executable's place;
 * loadFolders reads them, shipped before user, and both listSites and resolveSite work from that
 * one sequence. listSites lets later origins replace earlier ones, while resolveSite turns the
 * order round and stops at the first match. Nothing is cached: each call reads the files again.
 */
#include "core/site/site_catalogue.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace lumvar::site {

namespace fs = std::filesystem;

namespace {

// The error_code overload gives false for a missing or unreadable path instead of throwing.
bool isFolder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

// The *.toml files of `folder`, in name order; none when it cannot be read.
std::vector<std::string> definitionFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty()) return files;
    std::error_code error;
    // A folder that cannot be opened sets `error` and ends the loop before its first step; a
    // failure while advancing ends it too, keeping the files gathered so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        // Kept apart from `error`, so that one entry whose type cannot be read does not end the
        // walk.
        std::error_code ignored;
        if (path.extension() == ".toml" && !fs::is_directory(path, ignored)) files.push_back(path.string());
    }
    // Directory iteration has no fixed order. Sorting makes "the first file of an id" the same on
    // every run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string stemOf(const std::string& path) { return fs::path(path).stem().string(); }

struct Found {
    std::string path;
    SiteOrigin origin;
    LoadedSite loaded;
};

// Every file of both folders loaded, shipped first.
std::vector<Found> loadFolders(const SiteFolders& folders) {
    std::vector<Found> found;
    for (const auto& [folder, origin] :
         {std::pair{folders.shipped, SiteOrigin::Shipped}, std::pair{folders.user, SiteOrigin::User}}) {
        for (std::string& path : definitionFiles(folder)) {
            // Loaded before the Found is built, because building it moves `path` away.
            LoadedSite loaded = loadSiteFile(path);
            found.push_back(Found{std::move(path), origin, std::move(loaded)});
        }
    }
    return found;
}

}  // namespace

std::string_view originName(SiteOrigin origin) {
    switch (origin) {
        case SiteOrigin::BuiltIn: return "built-in";
        case SiteOrigin::Shipped: return "shipped";
        case SiteOrigin::User: return "user";
    }
    return "built-in";
}

SiteFolders siteFolders(const SiteEnvironment& environment, std::string executable) {
    SiteFolders folders;
    // An empty value counts as unset. A value that is set is taken without a look at the disk; if
    // it names no folder, definitionFiles simply yields nothing.
    if (const char* override = environment("LUMVAR_SITES_DIR"); override != nullptr && override[0] != '\0') {
        folders.shipped = override;
    } else {
        std::error_code error;
        if (executable.empty()) executable = fs::read_symlink("/proc/self/exe", error).string();
        // Two parents up drops the file name and its folder: /usr/bin/lumvar-cli gives
        // /usr/share/lumvar/sites.
        const fs::path installed =
            fs::path(executable).parent_path().parent_path() / "share" / "lumvar" / "sites";
        // The link read above leaves `executable` empty when it fails. Without this test the path
        // would be relative and be looked up under the current directory.
        if (!executable.empty() && isFolder(installed)) {
            folders.shipped = installed.lexically_normal().string();
        } else if (isFolder(LUMVAR_BUILD_SITES_DIR)) {
            // A build tree: the executables are not installed yet.
            folders.shipped = LUMVAR_BUILD_SITES_DIR;
        }
    }
    const char* config = environment("XDG_CONFIG_HOME");
    const char* home = environment("HOME");
    // A relative XDG_CONFIG_HOME is passed over and HOME is tried instead.
    if (config != nullptr && config[0] == '/') {
        folders.user = std::string(config) + "/lumvar/sites";
    } else if (home != nullptr && home[0] != '\0') {
        folders.user = std::string(home) + "/.config/lumvar/sites";
    }
    return folders;
}

std::vector<CatalogueEntry> listSites(const SiteFolders& folders) {
    // Keyed by id, which both keeps one definition per id and gives the id order of the result.
    std::map<std::string, CatalogueEntry> inUse;
    const SiteDefinition& builtIn = builtInSite();
    inUse[builtIn.id] =
        CatalogueEntry{builtIn.id,   builtIn.name, SiteOrigin::BuiltIn, std::string(kBuiltInSource),
                       std::nullopt, std::nullopt, std::nullopt};
    std::vector<CatalogueEntry> others;
    // Which file of each folder holds an id first.
    std::map<std::pair<SiteOrigin, std::string>, std::string> firstOfFolder;
    for (Found& found : loadFolders(folders)) {
        // Broken files leave here, before the duplicate check, so a broken file never makes a
        // later valid one of the same id a duplicate.
        if (const SiteDiagnostic* error = found.loaded.firstError()) {
            others.push_back(CatalogueEntry{
                stemOf(found.path), {}, found.origin, found.path, std::nullopt, *error, std::nullopt});
            continue;
        }
        const SiteDefinition& site = *found.loaded.site;
        CatalogueEntry entry{site.id,      site.name,    found.origin, found.path,
                             std::nullopt, std::nullopt, std::nullopt};
        // The origin is part of the key: a user file with a shipped file's id replaces it and is
        // no duplicate.
        const auto [first, fresh] = firstOfFolder.try_emplace({found.origin, site.id}, found.path);
        if (!fresh) {
            entry.duplicateOf = first->second;
            others.push_back(std::move(entry));
            continue;
        }
        // Read before the assignment below overwrites the lower entry. With an id in all three
        // places, the user's entry names the shipped file, not the built-in one, and only the
        // user's entry stays in the list.
        if (const auto lower = inUse.find(site.id); lower != inUse.end())
            entry.overrides = lower->second.path;
        inUse[site.id] = std::move(entry);
    }
    std::vector<CatalogueEntry> entries;
    entries.reserve(inUse.size() + others.size());
    for (auto& [id, entry] : inUse) entries.push_back(std::move(entry));
    for (CatalogueEntry& entry : others) entries.push_back(std::move(entry));
    return entries;
}

bool namesSiteFile(std::string_view text) {
    return text.find('/') != std::string_view::npos || text.ends_with(".toml");
}

LoadedSite resolveSite(std::string_view idOrFile, const SiteFolders& folders) {
    if (namesSiteFile(idOrFile)) return loadSiteFile(std::string(idOrFile));

    // Highest place first: the user's folder, then the shipped one.
    std::vector<Found> found = loadFolders(folders);
    // Stable, so that name order survives within each folder and the first file of an id still
    // wins.
    std::stable_partition(found.begin(), found.end(),
                          [](const Found& f) { return f.origin == SiteOrigin::User; });
    for (Found& candidate : found) {
        // A file that failed to load is matched by its file name, a valid one by the id inside it.
        // The first match decides: for the id "x", a valid a.toml holding that id is taken before
        // a broken x.toml in the same folder is reached.
        const bool named = stemOf(candidate.path) == idOrFile;
        if (candidate.loaded.firstError() != nullptr) {
            // A broken edit of this id is told rather than passed over.
            if (named) return std::move(candidate.loaded);
            continue;
        }
        if (candidate.loaded.site->id == idOrFile) return std::move(candidate.loaded);
    }
    // Tried after the files, so a definition with the built-in id can replace it.
    if (idOrFile == kBuiltInSiteId) return LoadedSite{builtInSite(), {}};

    std::string known = std::string(kBuiltInSiteId);
    for (const CatalogueEntry& entry : listSites(folders)) {
        // Only ids that would resolve are offered; the built-in one already opens the list, even
        // when a file replaces it.
        if (!entry.error && !entry.duplicateOf && entry.id != kBuiltInSiteId) known += ", " + entry.id;
    }
    LoadedSite unknown;
    unknown.diagnostics.push_back(
        SiteDiagnostic{Severity::Error,
                       {},
                       1,
                       1,
                       "no site has the id '" + std::string(idOrFile) + "' (known: " + known + ")"});
    return unknown;
}

std::optional<std::string> siteSettingProblem(std::string_view idOrFile, const SiteFolders& folders) {
    const LoadedSite loaded = resolveSite(idOrFile, folders);
    const SiteDiagnostic* first = loaded.firstError();
    if (first == nullptr) return std::nullopt;
    // Diagnostics of other severities are left out of the count. Three errors give the first one's
    // text and "(and 2 more".
    const auto errors = std::count_if(loaded.diagnostics.begin(), loaded.diagnostics.end(),
                                      [](const SiteDiagnostic& d) { return d.severity == Severity::Error; });
    std::string text = first->text();
    if (errors > 1) {
        text += " (and " + std::to_string(errors - 1) + " more; lumvar-cli site validate " + first->file +
                " lists them)";
    }
    return text;
}

}  // namespace lumvar::site
