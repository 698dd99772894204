/*
 * Builds the program's settings by laying sources over each other: built-in hosts, the settings
 * file, environment variables, command-line options and, last, the secret files named by options.
 * The text values all go through applySetting, which changes a field only when the value is good,
 * so a refused one leaves the earlier source's value in place. commandLineProblem runs the same
 * checks on the options alone and keeps nothing. A refused aria2 secret is also noted in
 * aria2SecretProblem. pageTransport, fileTransport and handoffSettingsOf then pass the finished
 * settings to the network and hand-off code.
 */
#include "core/settings/settings.h"

#include <fcntl.h>
#include <poll.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "core/handoff/handoff_routes.h"
#include "core/net/request_rules.h"
#include "core/settings/setting_values.h"
#include "core/text/excerpt.h"
#include "core/settings/settings_file.h"
#include "lumvar/build_settings.h"
#include "core/text/ascii.h"

namespace lumvar::settings {
namespace {

// Why a secret given as an option is refused, and where to put it instead.
std::string secretOnCommandLineText(const SecretSetting& secret) {
    return "--" + std::string(secret.key) +
           " is not taken from the command line (other users see it in the process list); use --" +
           std::string(secret.fileOption) + " FILE or " + std::string(secret.variable);
}

// A settings file holds a few short lines; anything larger is not one.
constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// Pairs a variable with the setting key its value is applied to. The variable is a C string
// because the environment lookup takes one.
struct EnvironmentKey {
    const char* variable;
    std::string_view key;
};
// loadSettings applies the entries in this order. The secrets are written out one by one, so a
// further entry in kSecretSettings needs a line and a larger array size here before the
// environment can set it.
constexpr std::array<EnvironmentKey, 7> kEnvironmentKeys = {{
    {"LUMVAR_MAKER_HOST", "maker-host"},
    {"LUMVAR_UPDATE_HOST", "update-host"},
    {"LUMVAR_SITE_HOST", "site-host"},
    {"LUMVAR_PROXY", "proxy"},
    {kSecretSettings[0].variable, kSecretSettings[0].key},
    {kSecretSettings[1].variable, kSecretSettings[1].key},
    {kSecretSettings[2].variable, kSecretSettings[2].key},
}};

// The text starts with the key, so loadSettings and commandLineProblem need only put "--" in front
// to name the option, as in "--page-timeout: not a whole number...".
std::string badValue(std::string_view key, std::string_view reason, std::string_view value) {
    std::string out(key);
    out += ": ";
    out += reason;
    // A secret is never quoted; a proxy's password is masked.
    if (secretNamed(key) != nullptr) return out;
    out += ' ';
    const bool address = key == "proxy" || key == "aria2-rpc";
    out += text::quoteExcerpt(address ? net::maskedAddress(value) : std::string(value), 60,
                              text::ExcerptQuotes::Enclosed);
    return out;
}

// What reading a file gave. When error is set, bytes may still hold the part read before the
// failure, so callers must look at error first. The mode is kept for the warning about other
// readers.
struct FileBytes {
    std::string bytes;
    mode_t mode = 0;
    std::string error;     // empty when read
    bool missing = false;  // no such file
};

// How long a pipe given as the secret file may take to deliver it.
constexpr int kPipeWaitMs = 30'000;

// Reads a pipe to its end, or until it has said too much or waited too long.
void readPipe(int fd, FileBytes& file) {
    char buffer[4096];
    // The cap is tested before each read, so exactly 64 KiB is still accepted: one more read then
    // finds the end. A longer text leaves the loop at most one buffer past the cap and gets the
    // error below.
    while (file.bytes.size() <= kMaxSettingsFileBytes) {
        pollfd watch{fd, POLLIN, 0};
        // The wait starts anew for every chunk, so the 30 s limit a silence, not the whole
        // delivery.
        const int ready = ::poll(&watch, 1, kPipeWaitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            file.error = "sent nothing for 30 s";
            return;
        }
        // A failed poll is treated as a failed read, so both end in the same error.
        const ssize_t got = ready < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so a read can find nothing even after poll returned.
        // That is not the end of the pipe; the loop waits again.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) file.error = "cannot be read";
        // Zero bytes mean the end of the pipe; error is still empty then, which marks the read as
        // good.
        if (got <= 0) return;
        file.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    file.error = "is larger than 64 KiB";
}

// O_NONBLOCK: a FIFO named as the file must not hold the start-up. Only a
// secret file may be a pipe (`--aria2-secret-file <(pass show aria2)`).
FileBytes readSmallFile(const std::string& path, bool pipeAllowed = false) {
    FileBytes file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR means that a folder on the path is really a plain file, so the named file cannot
        // exist either. applyFile needs the distinction to pass over an absent default file in
        // silence.
        file.missing = errno == ENOENT || errno == ENOTDIR;
        file.error = file.missing ? "does not exist" : "cannot be opened";
        return file;
    }
    struct stat info {};
    // The type is asked of the open descriptor, not of the path, so the file examined is the file
    // read even when the path is replaced in between.
    const bool known = ::fstat(fd, &info) == 0;
    if (known && pipeAllowed && S_ISFIFO(info.st_mode)) {
        file.mode = S_IRUSR;  // nobody else reads a pipe's bytes after us
        readPipe(fd, file);
    } else if (!known || !S_ISREG(info.st_mode)) {
        file.error = pipeAllowed ? "is neither a regular file nor a pipe" : "is not a regular file";
    } else if (static_cast<std::size_t>(info.st_size) > kMaxSettingsFileBytes) {
        file.error = "is larger than 64 KiB";
    } else {
        file.mode = info.st_mode;
        char buffer[4096];
        ssize_t got = 0;
        // The size is checked again while reading, because a file can grow after fstat or report a
        // size of 0, as files under /proc do.
        while (file.bytes.size() <= kMaxSettingsFileBytes && (got = ::read(fd, buffer, sizeof buffer)) > 0) {
            file.bytes.append(buffer, static_cast<std::size_t>(got));
        }
        if (got < 0) file.error = "cannot be read";
        if (file.bytes.size() > kMaxSettingsFileBytes) file.error = "is larger than 64 KiB";
    }
    ::close(fd);
    return file;
}

// Read permission for the group or for everybody is enough: 0640 and 0604 give true, 0600 gives
// false.
bool othersMayRead(mode_t mode) { return (mode & (S_IRGRP | S_IROTH)) != 0; }

std::string shownPath(std::string_view path) {
    return text::quoteExcerpt(path, 4096, text::ExcerptQuotes::Escaped);
}

// `what`: a secret's key or "a proxy password".
void warnIfSecretShown(const FileBytes& file, const std::string& path, std::string_view what,
                       const SettingsReport& report) {
    if (!othersMayRead(file.mode)) return;
    report(shownPath(path) + " holds " + std::string(what) +
           " and other users may read it; run chmod 600 on it");
}

// The secret of a secret file: its first line (a CR before the line feed
// dropped). `problem` names the file and what is wrong; never the secret.
struct SecretFile {
    FileBytes file;
    std::string secret;
    std::string problem;  // empty when good
};

// Reads and checks a secret without touching the real settings. The text is applied to a scratch
// object, so applySetting's rules hold (not empty, no control byte), and commandLineProblem can
// use the same function for its trial run.
SecretFile readSecretFile(const SecretSetting& secretSetting, const std::string& path) {
    SecretFile read;
    read.file = readSmallFile(path, true);
    if (!read.file.error.empty()) {
        read.problem = shownPath(path) + " " + read.file.error;
        return read;
    }
    std::string_view secret = read.file.bytes;
    // Without a line feed, find gives npos and substr takes the whole text. "abc\r\nnote" gives
    // "abc"; blanks are kept as part of the secret.
    secret = secret.substr(0, secret.find('\n'));
    if (secret.ends_with('\r')) secret.remove_suffix(1);
    Settings scratch;
    if (auto problem = applySetting(scratch, secretSetting.key, secret)) {
        read.problem = shownPath(path) + ": " + *problem;
        return read;
    }
    read.secret = secret;
    return read;
}

// Sets the secret from a secret file; gives the problem, or "" with any
// warning reported.
std::string applySecretFile(Settings& settings, const SecretSetting& secretSetting, const std::string& path,
                            const SettingsReport& report) {
    const SecretFile read = readSecretFile(secretSetting, path);
    // A problem returns before the settings change. Past this point the secret has already gone
    // through applySetting once, which is why the result of the second call can be dropped.
    if (!read.problem.empty()) return read.problem;
    (void)applySetting(settings, secretSetting.key, read.secret);
    warnIfSecretShown(read.file, path, secretSetting.key, report);
    return {};
}

// A secret file named by its option: a problem is reported, not returned.
void applySecretFileOption(Settings& settings, const SecretSetting& secretSetting, const std::string& path,
                           const SettingsReport& report) {
    if (const std::string problem = applySecretFile(settings, secretSetting, path, report);
        !problem.empty()) {
        const std::string what = "--" + std::string(secretSetting.fileOption) + ": " + problem;
        // Only the aria2 secret has a problem field. The settings may still hold an aria2 secret
        // from an earlier source, so the note is what tells that the newer one could not be used.
        if (secretSetting.key == kSecretKey) {
            settings.aria2SecretProblem = what;
            report(what + "; not read, so nothing goes to aria2");
        } else {
            report(what + "; ignored");
        }
    } else if (secretSetting.key == kSecretKey) {
        // loadSettings applies these options after all other sources, so a good file also clears
        // what the settings file, the environment or a refused option had noted.
        settings.aria2SecretProblem.clear();
    }
}

// A secret file named in the settings file: "~/" is the home folder, and a
// relative path is taken from the settings file's folder.
std::string secretPathInFile(std::string_view value, const std::string& settingsPath,
                             const EnvironmentLookup& environment) {
    // With HOME "/home/u", "~/k" gives "/home/u/k", since substr(1) keeps the slash. Without an
    // absolute HOME the text stays "~/k", and open takes that literally, as a folder named "~".
    if (value.starts_with("~/")) {
        const char* home = environment("HOME");
        if (home != nullptr && home[0] == '/') return std::string(home) + std::string(value.substr(1));
        return std::string(value);
    }
    if (value.starts_with('/')) return std::string(value);
    // The slash is kept: "/etc/l.conf" and "k" give "/etc/k". A settings path without a "/" is
    // relative to the working folder, and so is the bare value then.
    const std::size_t slash = settingsPath.rfind('/');
    return slash == std::string::npos ? std::string(value)
                                      : settingsPath.substr(0, slash + 1) + std::string(value);
}

// Applies a settings file entry by entry. A bad line is reported and skipped while the lines
// around it still count, and a key given twice ends with its last good value. Only a file that
// cannot be read is dropped as a whole.
void applyFile(Settings& settings, const std::string& path, bool named, const EnvironmentLookup& environment,
               const SettingsReport& report) {
    const FileBytes file = readSmallFile(path);
    if (!file.error.empty()) {
        // The default file need not exist; one named with --config must.
        if (named || !file.missing) {
            report("settings file " + shownPath(path) + " " + file.error + "; not read");
        }
        return;
    }
    const SettingsFileLines lines = parseSettingsLines(file.bytes);
    const std::string place = shownPath(path);
    auto at = [&](int line) { return place + ":" + std::to_string(line) + ": "; };
    // Messages in line order, as a reader goes through the file.
    auto bad = lines.badLines.begin();
    std::string_view secretKind;
    for (const SettingsEntry& entry : lines.entries) {
        for (; bad != lines.badLines.end() && bad->line < entry.line; ++bad) {
            report(at(bad->line) + std::string(describeBadLine(bad->kind)) + "; line ignored");
        }
        // An entry with an empty section name is read as if it stood under [lumvar].
        const std::string_view section = text::ascii::trimWhite(entry.section);
        if (!section.empty() && section != "lumvar") {
            report(at(entry.line) + "in section [" +
                   text::quoteExcerpt(section, 60, text::ExcerptQuotes::Escaped) +
                   "]; only [lumvar] is read; line ignored");
            continue;
        }
        if (entry.key == kConfigOption) {
            report(at(entry.line) + "config is a command-line option only; line ignored");
            continue;
        }
        // Must come before applySetting, which knows the secrets' keys but not their file options
        // and would call them unknown.
        if (const SecretSetting* secret = secretOfFileOption(entry.key)) {
            const std::string option(secret->fileOption);
            if (entry.value.empty()) {
                report(at(entry.line) + option + ": needs a file; line ignored");
                continue;
            }
            const std::string secretPath = secretPathInFile(entry.value, path, environment);
            if (const std::string problem = applySecretFile(settings, *secret, secretPath, report);
                !problem.empty()) {
                report(at(entry.line) + option + ": " + problem + "; line ignored");
                if (secret->key == kSecretKey) settings.aria2SecretProblem = option + ": " + problem;
            }
            continue;
        }
        if (const SecretSetting* secret = secretNamed(entry.key)) {
            // The first secret key found names the warning, and it outranks a proxy password
            // wherever that stands, so the settings file itself is warned about once at most. This
            // happens before the value is checked, because a refused secret is just as readable in
            // the file.
            if (secretKind.empty() || secretKind == "a proxy password") secretKind = secret->key;
        } else if (entry.key == "proxy" && secretKind.empty() && holdsPassword(entry.value)) {
            secretKind = "a proxy password";
        }
        if (auto problem = applySetting(settings, entry.key, entry.value)) {
            report(at(entry.line) + *problem + "; line ignored");
            // An earlier good line leaves its secret in the settings, so the refusal of a later
            // one is noted separately. A good aria2 secret line after that clears the note again.
            if (entry.key == kSecretKey) settings.aria2SecretProblem = at(entry.line) + *problem;
        } else if (entry.key == kSecretKey) {
            settings.aria2SecretProblem.clear();
        }
    }
    for (; bad != lines.badLines.end(); ++bad) {
        report(at(bad->line) + std::string(describeBadLine(bad->kind)) + "; line ignored");
    }
    if (!secretKind.empty()) warnIfSecretShown(file, path, secretKind, report);
}

// A user name for HTTP Basic authentication: no ':' (which ends the user) and
// no control byte.
std::optional<std::string> userProblem(std::string_view user) {
    if (user.find(':') != std::string_view::npos) return "the user holds ':'";
    for (const char c : user) {
        if (text::ascii::isControl(c)) return "the user holds a control byte";
    }
    return std::nullopt;
}

constexpr std::string_view kRoutePrefix = "handoff-";

// "magnet" for "handoff-magnet", and so on; empty for any other key.
std::string_view routedKindOf(std::string_view key) {
    // "handoff-command" has the same prefix and must come out empty here to reach its own branch
    // in applySetting; a link kind named "command" would hide that branch.
    if (!key.starts_with(kRoutePrefix)) return {};
    key.remove_prefix(kRoutePrefix.size());
    for (const std::string_view kind : handoff::kRoutedLinkKinds) {
        // Returns the table's view and not a piece of key, so the result does not depend on how
        // long the caller's key lives.
        if (key == kind) return kind;
    }
    return {};
}

}  // namespace

std::optional<Language> languageNamed(std::string_view name) {
    // The match is exact: "EN" and "zh_CN" give nothing. Locale names are dealt with in
    // resolvedLanguage.
    if (name == "zh") return Language::Chinese;
    if (name == "en") return Language::English;
    if (name == "system") return Language::System;
    return std::nullopt;
}

// Turns System into Chinese or English; any other value comes back without a look at the
// environment. LANGUAGE is asked first, then the locale variables, and Chinese is the answer when
// none of them decides.
Language resolvedLanguage(Language language, const std::function<const char*(const char*)>& environment) {
    if (language != Language::System) return language;
    // Unset and empty variables both become the empty view, so the code below passes over both in
    // the same way.
    const auto set = [&environment](const char* name) -> std::string_view {
        const char* value = environment(name);
        return value == nullptr ? std::string_view() : std::string_view(value);
    };
    const auto isChinese = [](std::string_view locale) { return locale.starts_with("zh"); };
    // LANGUAGE is a priority list; entries in neither language are passed over.
    std::string_view list = set("LANGUAGE");
    // "fr:en_GB:zh" passes over "fr" and gives English at its second entry. An empty entry, as in
    // ":zh", matches neither language and is skipped. A list that ends without a decision falls
    // through to the locale variables.
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (isChinese(entry)) return Language::Chinese;
        if (entry.starts_with("en")) return Language::English;
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string_view locale = set(name);
        // Unlike in the list above, the first variable that is not empty settles the matter:
        // LC_ALL=C gives English even when LANG is zh_CN.UTF-8.
        if (!locale.empty()) return isChinese(locale) ? Language::Chinese : Language::English;
    }
    return Language::Chinese;
}

// The hosts come from the build configuration and do not pass through hostProblem; every other
// field keeps the default that Settings gives it.
Settings builtInSettings() {
    Settings settings;
    settings.makerHost = build::kMakerHost;
    settings.updateHost = build::kUpdateHost;
    settings.siteHost = build::kSiteHost;
    return settings;
}

// The table behind the help text. It is built on the first call and lives until the program ends,
// so callers may keep the reference. Listing a key does not make it work: a new one also needs a
// branch in applySetting.
const std::vector<SettingKey>& settingKeys() {
    static const std::vector<SettingKey> keys = {
        {"maker-host", "HOST[:PORT]", "maker's server: settings file, home page"},
        {"update-host", "HOST[:PORT]", "maker's update server: version file"},
        {"site-host", "HOST[:PORT]", "film site of the built-in search address"},
        {"proxy", "URL", "proxy for every request; none: no proxy"},
        {"page-timeout", "SECONDS", "longest wait for a page (default 120)"},
        {"file-timeout", "SECONDS", "longest wait for the maker's files (default 30)"},
        {"page-size-limit", "BYTES", "longer pages are cut (default 67108864)"},
        {"handoff", "MODE", "system, aria2, command, transmission, qbittorrent"},
        {"handoff-magnet", "MODE", "target for magnet links (default: handoff's)"},
        {"handoff-http", "MODE", "target for http and https links"},
        {"handoff-ftp", "MODE", "target for ftp links"},
        {"handoff-ed2k", "MODE", "target for ed2k links (system or command)"},
        {"aria2-rpc", "URL", "default http://127.0.0.1:6800/jsonrpc"},
        {"handoff-command", "TEMPLATE", "program for links, %u the link: 'prog -a %u'"},
        {"transmission-rpc", "URL", "default http://127.0.0.1:9091/transmission/rpc"},
        {"transmission-user", "USER", "Transmission RPC user (default: none)"},
        {"qbittorrent-url", "URL", "qBittorrent Web UI, default http://127.0.0.1:8080"},
        {"qbittorrent-user", "USER", "qBittorrent Web UI user (default: no login)"},
        {kSecretKey, "SECRET", "aria2's RPC secret"},
        {"transmission-password", "SECRET", "Transmission RPC password"},
        {"qbittorrent-password", "SECRET", "qBittorrent Web UI password"},
        {"language", "zh|en|system", "the window's texts (default zh; system: the locale)"},
        {"site", "ID|FILE", "film site: a definition id or .toml file"},
        {"history", "on|off", "the window keeps earlier keywords (default on)"},
    };
    return keys;
}

std::string settingsHelpText() {
    std::string text = "Settings (also keys of ~/.config/lumvar/lumvar.conf, without --):\n";
    auto line = [&text](std::string_view name, std::string_view valueName, std::string_view help) {
        std::string head = "  --" + std::string(name) + " " + std::string(valueName);
        // Pads the head to column 29, or by one blank when it is longer. "  --proxy URL" has 13
        // bytes and gets 16 blanks; "  --handoff-command TEMPLATE" has 28 and gets one.
        head.resize(std::max<std::size_t>(head.size() + 1, 29), ' ');
        text += head + std::string(help) + "\n";
    };
    for (const SettingKey& key : settingKeys()) {
        // Secret keys are left out because commandLineRefusal turns them down as options; the file
        // options added below take their place.
        if (secretNamed(key.name) == nullptr) line(key.name, key.valueName, key.help);
    }
    line(kConfigOption, "FILE", "settings file instead of the default");
    line(kSecretFileOption, "FILE", "aria2's RPC secret: FILE's first line");
    line(kSecretSettings[1].fileOption, "FILE", "its password: FILE's first line");
    line(kSecretSettings[2].fileOption, "FILE", "its password: FILE's first line");
    text +=
        "Environment: LUMVAR_MAKER_HOST, LUMVAR_UPDATE_HOST, LUMVAR_SITE_HOST,\n"
        "LUMVAR_PROXY, LUMVAR_ARIA2_SECRET, LUMVAR_TRANSMISSION_PASSWORD,\n"
        "LUMVAR_QBITTORRENT_PASSWORD; without a proxy setting, http_proxy,\n"
        "https_proxy and no_proxy. Options win over the environment, the environment\n"
        "over the settings file, the file over the built-in values.\n";
    return text;
}

// Turns a key and its text into a field, whatever the source. Each branch checks first and assigns
// last, so a returned problem means the settings are unchanged, and callers rely on that to keep
// the earlier value. An empty return means the value was taken.
std::optional<std::string> applySetting(Settings& settings, std::string_view key, std::string_view value) {
    if (key == "maker-host" || key == "update-host" || key == "site-host") {
        if (auto problem = hostProblem(value)) return badValue(key, *problem, value);
        // Picks the field to fill. The last arm stands for site-host, the one key left after the
        // outer test, so a key added to that test needs its own arm here.
        std::string& host = key == "maker-host"    ? settings.makerHost
                            : key == "update-host" ? settings.updateHost
                                                   : settings.siteHost;
        host = value;
    } else if (key == "proxy") {
        // Must be tested before proxyProblem, which would accept "none" as a host name and make it
        // an explicit proxy. Direct is also not the same as leaving the key out, since then the
        // proxy variables of the environment count.
        if (value == "none") {
            settings.proxy = {net::ProxySetting::Mode::Direct, {}};
            return std::nullopt;
        }
        if (auto problem = proxyProblem(value)) return badValue(key, *problem, value);
        settings.proxy = {net::ProxySetting::Mode::Explicit, std::string(value)};
    } else if (key == "page-timeout" || key == "file-timeout") {
        const std::optional<long> seconds = parseSeconds(value);
        if (!seconds) return badValue(key, "not a whole number of seconds from 1 to 86400", value);
        auto& timeout = key == "page-timeout" ? settings.pageTimeout : settings.fileTimeout;
        timeout = std::chrono::seconds(*seconds);
    } else if (key == "page-size-limit") {
        const std::optional<std::size_t> bytes = parsePageSizeLimit(value);
        if (!bytes) return badValue(key, "not a whole number of bytes from 1024 to 1073741824", value);
        settings.pageSizeLimit = *bytes;
    } else if (key == "handoff") {
        const std::optional<handoff::HandoffMode> mode = handoff::handoffModeNamed(value);
        if (!mode) return badValue(key, "not system, aria2, command, transmission or qbittorrent", value);
        settings.handoff = *mode;
    } else if (const std::string_view kind = routedKindOf(key); !kind.empty()) {
        const std::optional<handoff::HandoffMode> mode = handoff::handoffModeNamed(value);
        if (!mode) return badValue(key, "not system, aria2, command, transmission or qbittorrent", value);
        // A mode can be valid by itself and still not fit the kind of link; the help text, for
        // instance, gives only system and command for ed2k.
        if (const std::string_view problem = handoff::routeProblem(kind, *mode); !problem.empty()) {
            return badValue(key, problem, value);
        }
        // The old route of this kind is removed before the new one is added, so there is at most
        // one route per kind and the last source wins. "handoff-ftp" set to aria2 in the file and
        // to system as an option leaves only the system route.
        std::erase_if(settings.handoffRoutes,
                      [kind](const handoff::HandoffRoute& route) { return route.kind == kind; });
        settings.handoffRoutes.push_back({std::string(kind), *mode});
    } else if (key == "aria2-rpc" || key == "transmission-rpc" || key == "qbittorrent-url") {
        if (auto problem = rpcAddressProblem(value)) return badValue(key, *problem, value);
        std::string& address = key == "aria2-rpc"          ? settings.aria2Rpc
                               : key == "transmission-rpc" ? settings.transmissionRpc
                                                           : settings.qbittorrentUrl;
        address = value;
    } else if (key == "transmission-user" || key == "qbittorrent-user") {
        // An empty name passes this check, so an option can take back a user that the settings
        // file named.
        if (auto problem = userProblem(value)) return badValue(key, *problem, value);
        (key == "transmission-user" ? settings.transmissionUser : settings.qbittorrentUser) = value;
    } else if (secretNamed(key) != nullptr) {
        // The value may be handed to badValue here, because that function leaves it out of the
        // message for secret keys.
        if (value.empty()) return badValue(key, "the secret is empty", value);
        for (char c : value) {
            if (text::ascii::isControl(c)) return badValue(key, "the secret holds a control byte", value);
        }
        // The last arm takes every secret that is not one of the first two, so a further entry in
        // kSecretSettings needs its own arm here or it would overwrite the qBittorrent password.
        std::string& secret = key == kSecretKey                ? settings.aria2Secret
                              : key == "transmission-password" ? settings.transmissionPassword
                                                               : settings.qbittorrentPassword;
        secret = value;
    } else if (key == "language") {
        const std::optional<Language> language = languageNamed(value);
        if (!language) return badValue(key, "not zh, en or system", value);
        settings.language = *language;
    } else if (key == "site") {
        // Whether it names a known site is told where it is resolved (the
        // site layer is not below the settings).
        if (value.empty()) return badValue(key, "empty", value);
        for (char c : value) {
            if (text::ascii::isControl(c)) return badValue(key, "holds a control byte", value);
        }
        settings.site = value;
    } else if (key == "history") {
        if (value != "on" && value != "off") return badValue(key, "not on or off", value);
        settings.keywordHistory = value == "on" ? KeywordHistoryMode::On : KeywordHistoryMode::Off;
    } else if (key == "handoff-command") {
        // The template is split once, when it is set. The settings then hold finished words, and
        // commandForLink only has to put the link in.
        CommandTemplate command = splitCommandTemplate(value);
        if (!command.error.empty()) return badValue(key, command.error, value);
        settings.handoffCommand = std::move(command.words);
    } else {
        // A key such as "handoff-foo" ends here too, because routedKindOf gives nothing for a kind
        // outside its table.
        return "unknown key " + text::quoteExcerpt(key, 60, text::ExcerptQuotes::Enclosed);
    }
    return std::nullopt;
}

// Refuses a value because of where it comes from, not because of its form: the environment and the
// settings file may supply the same text. Callers must ask this before applySetting, which would
// accept it.
std::optional<std::string> commandLineRefusal(std::string_view key, std::string_view value) {
    if (const SecretSetting* secret = secretNamed(key)) return secretOnCommandLineText(*secret);
    if (key == "proxy" && holdsPassword(value)) {
        return "--proxy with a password is not taken from the command line (other users see it in "
               "the process list); put it in LUMVAR_PROXY or the settings file (chmod 600)";
    }
    return std::nullopt;
}

std::optional<std::string> defaultSettingsPath(const EnvironmentLookup& environment) {
    const char* config = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over and HOME is tried instead; "/c" gives
    // "/c/lumvar/lumvar.conf". With neither usable there is no path, and loadSettings reads no
    // default file.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/lumvar/lumvar.conf";
    const char* home = environment("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/lumvar/lumvar.conf";
    return std::nullopt;
}

// Later blocks overwrite earlier ones, so their order is the precedence that the help text
// promises; moving a block changes which source wins. A refused value does not end the loading: it
// goes to report and the next one is tried.
Settings loadSettings(const CommandLineSettings& commandLine, const EnvironmentLookup& environment,
                      const SettingsReport& report) {
    Settings settings = builtInSettings();
    // A named file replaces the default one entirely: the default is not read even when the named
    // file cannot be.
    if (commandLine.configFile) {
        applyFile(settings, *commandLine.configFile, true, environment, report);
    } else if (const std::optional<std::string> path = defaultSettingsPath(environment)) {
        applyFile(settings, *path, false, environment, report);
    }
    for (const EnvironmentKey& entry : kEnvironmentKeys) {
        const char* value = environment(entry.variable);
        // Set but empty reads as unset, as `VAR= lumvar` is meant.
        if (value == nullptr || value[0] == '\0') continue;
        const bool secret = entry.key == kSecretKey;
        if (auto problem = applySetting(settings, entry.key, value)) {
            report(std::string(entry.variable) + ": " + *problem + "; ignored");
            if (secret) settings.aria2SecretProblem = std::string(entry.variable) + ": " + *problem;
        } else if (secret) {
            settings.aria2SecretProblem.clear();
        }
    }
    for (const auto& [key, value] : commandLine.values) {
        if (auto refusal = commandLineRefusal(key, value)) {
            report(*refusal);
            // The refused secret does not reach applySetting. The note stays unless a good secret
            // file, applied further down, clears it.
            if (key == kSecretKey)
                settings.aria2SecretProblem = "--aria2-secret was given on the command line";
            continue;
        }
        if (auto problem = applySetting(settings, key, value)) report("--" + *problem + "; ignored");
    }
    // aria2SecretFile is paired with its secret by position, here and in commandLineProblem, so
    // the aria2 entry must stay first in kSecretSettings.
    if (commandLine.aria2SecretFile) {
        applySecretFileOption(settings, kSecretSettings[0], *commandLine.aria2SecretFile, report);
    }
    // Here the key names the secret; a key that belongs to no secret is skipped without a report.
    for (const auto& [key, path] : commandLine.secretFiles) {
        if (const SecretSetting* secret = secretNamed(key))
            applySecretFileOption(settings, *secret, path, report);
    }
    return settings;
}

// A trial run over the options that gives back the first problem, where loadSettings would report
// it and go on. No setting survives the call.
std::optional<std::string> commandLineProblem(const CommandLineSettings& commandLine) {
    for (const auto& [key, value] : commandLine.values) {
        if (auto refusal = commandLineRefusal(key, value)) return refusal;
        // A fresh object for each value; it exists only so that applySetting can check the value,
        // and is then thrown away.
        Settings scratch;
        if (auto problem = applySetting(scratch, key, value)) return "--" + *problem;
    }
    if (commandLine.configFile) {
        // Checks only that the file can be read. Its lines are not parsed here; applyFile reports
        // the bad ones when the settings are loaded.
        const FileBytes file = readSmallFile(*commandLine.configFile);
        if (!file.error.empty()) return "--config: " + shownPath(*commandLine.configFile) + " " + file.error;
    }
    // A pipe can be read once only: loadSettings reads it, and a failure
    // there still sends nothing.
    const auto isPipe = [](const std::string& path) {
        // stat follows links and does not open the pipe, so no byte of it is used up. A path that
        // does not exist counts as no pipe and gets its message from readSecretFile.
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    };
    if (commandLine.aria2SecretFile && !isPipe(*commandLine.aria2SecretFile)) {
        const SecretFile read = readSecretFile(kSecretSettings[0], *commandLine.aria2SecretFile);
        if (!read.problem.empty()) return "--" + std::string(kSecretFileOption) + ": " + read.problem;
    }
    for (const auto& [key, path] : commandLine.secretFiles) {
        const SecretSetting* secret = secretNamed(key);
        if (secret == nullptr || isPipe(path)) continue;
        const SecretFile read = readSecretFile(*secret, path);
        if (!read.problem.empty()) return "--" + std::string(secret->fileOption) + ": " + read.problem;
    }
    return std::nullopt;
}

// Each starts from net's defaults, so the limits the settings do not
// name (the small files' 8 KiB cap above all) stay as net gives them.
net::Transport pageTransport(const Settings& settings) {
    net::Transport transport;
    transport.proxy = settings.proxy;
    transport.limits.deadline = settings.pageTimeout;
    transport.limits.maxBodyBytes = settings.pageSizeLimit;
    return transport;
}

// page-size-limit has no effect here: the body limit stays the one that smallFileTransport sets,
// and only the proxy and the deadline come from the settings.
net::Transport fileTransport(const Settings& settings) {
    net::Transport transport = net::smallFileTransport();
    transport.proxy = settings.proxy;
    transport.limits.deadline = settings.fileTimeout;
    return transport;
}

handoff::HandoffSettings handoffSettingsOf(const Settings& settings) {
    handoff::HandoffSettings handoff;
    handoff.mode = settings.handoff;
    handoff.aria2Rpc = settings.aria2Rpc;
    handoff.aria2Secret = settings.aria2Secret;
    // Goes along with the secret because a refused source can leave an older secret in
    // aria2Secret; the secret alone would not show that.
    handoff.aria2SecretProblem = settings.aria2SecretProblem;
    handoff.command = settings.handoffCommand;
    handoff.routes = settings.handoffRoutes;
    handoff.transmissionRpc = settings.transmissionRpc;
    handoff.transmissionUser = settings.transmissionUser;
    handoff.transmissionPassword = settings.transmissionPassword;
    handoff.qbittorrentUrl = settings.qbittorrentUrl;
    handoff.qbittorrentUser = settings.qbittorrentUser;
    handoff.qbittorrentPassword = settings.qbittorrentPassword;
    return handoff;
}

// The pointer leads into the kSecretSettings table, so the caller does not own it. Null means the
// key is no secret, and several callers use just that as their test.
const SecretSetting* secretNamed(std::string_view key) {
    for (const SecretSetting& secret : kSecretSettings) {
        if (secret.key == key) return &secret;
    }
    return nullptr;
}

const SecretSetting* secretOfFileOption(std::string_view option) {
    for (const SecretSetting& secret : kSecretSettings) {
        if (secret.fileOption == option) return &secret;
    }
    return nullptr;
}

// Splits a template into words at blanks and tabs, with single or double quotes to keep blanks
// inside a word. There is no escape character, so a backslash is an ordinary byte. On an error,
// words stays empty.
CommandTemplate splitCommandTemplate(std::string_view text) {
    CommandTemplate result;
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word at all: "prog '' %u" gives three words, the second
    // one empty, while two blanks in a row add none.
    bool inWord = false;
    char quote = '\0';
    for (char c : text) {
        if (quote != '\0') {
            // Only the same quote closes, so the other kind is plain text inside. Closing does not
            // end the word: 'a b'c gives the single word "a bc".
            if (c == quote) {
                quote = '\0';
            } else if (text::ascii::isControl(c) && c != '\t') {
                result.error = "the template holds a control byte";
                return result;
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has no defined content, so it is cleared before the next word is
            // collected.
            word.clear();
            inWord = false;
        } else if (text::ascii::isControl(c)) {
            result.error = "the template holds a control byte";
            return result;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != '\0') {
        result.error = "a quote is not closed";
        return result;
    }
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) {
        result.error = "the template is empty";
        return result;
    }
    bool hasLink = false;
    for (const std::string& w : words) {
        // The quotes are already gone here, so '%u' counts as well. "--url=%u" is refused, because
        // commandForLink replaces whole words only.
        if (w == "%u") {
            hasLink = true;
        } else if (w.find("%u") != std::string::npos) {
            result.error = "%u must be a word of its own";
            return result;
        }
    }
    // Tested before hasLink, since a template of "%u" alone does have a link word but no program.
    if (words.front() == "%u") {
        result.error = "the first word is the program, not %u";
    } else if (!hasLink) {
        result.error = "no %u word (where the link goes)";
    } else {
        result.words = std::move(words);
    }
    return result;
}

// Builds the argument list for one link. Every "%u" word becomes the whole link as a single
// argument, so blanks or quotes in the link do not split it; the template's words are copied and
// stay usable for the next link.
std::vector<std::string> commandForLink(const std::vector<std::string>& words, std::string_view link) {
    std::vector<std::string> argv;
    argv.reserve(words.size());
    for (const std::string& word : words) argv.emplace_back(word == "%u" ? std::string(link) : word);
    return argv;
}

}  // namespace lumvar::settings
