#include "core/settings/settings.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "core/settings/setting_values.h"
#include "core/settings/settings_file.h"
#include "lumvar/build_settings.h"
#include "core/text/ascii.h"
#include "core/text/excerpt.h"

namespace lumvar {
namespace {

// A settings file holds a few short lines; anything larger is not one.
constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

struct EnvironmentKey {
    const char* variable;
    std::string_view key;
};
constexpr std::array<EnvironmentKey, 5> kEnvironmentKeys = {{
    {"LUMVAR_MAKER_HOST", "maker-host"},
    {"LUMVAR_UPDATE_HOST", "update-host"},
    {"LUMVAR_SITE_HOST", "site-host"},
    {"LUMVAR_PROXY", "proxy"},
    {"LUMVAR_ARIA2_SECRET", kSecretKey},
}};

std::string badValue(std::string_view key, std::string_view reason, std::string_view value) {
    std::string out(key);
    out += ": ";
    out += reason;
    // The secret is never quoted; a proxy's password is masked.
    if (key == kSecretKey) return out;
    out += ' ';
    out += quoteExcerpt(key == "proxy" ? maskUserInfo(value) : std::string(value), 60,
                        ExcerptQuotes::Double);
    return out;
}

struct FileBytes {
    std::string bytes;
    mode_t mode = 0;
    std::string error;     // empty when read
    bool missing = false;  // no such file
};

// O_NONBLOCK: a FIFO named as the file must not hold the start-up.
FileBytes readSmallFile(const std::string& path) {
    FileBytes file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        file.missing = errno == ENOENT || errno == ENOTDIR;
        file.error = file.missing ? "does not exist" : "cannot be opened";
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        file.error = "is not a regular file";
    } else if (static_cast<std::size_t>(info.st_size) > kMaxSettingsFileBytes) {
        file.error = "is larger than 64 KiB";
    } else {
        file.mode = info.st_mode;
        char buffer[4096];
        ssize_t got = 0;
        while (file.bytes.size() <= kMaxSettingsFileBytes &&
               (got = ::read(fd, buffer, sizeof buffer)) > 0) {
            file.bytes.append(buffer, static_cast<std::size_t>(got));
        }
        if (got < 0) file.error = "cannot be read";
        if (file.bytes.size() > kMaxSettingsFileBytes) file.error = "is larger than 64 KiB";
    }
    ::close(fd);
    return file;
}

bool othersMayRead(mode_t mode) { return (mode & (S_IRGRP | S_IROTH)) != 0; }

std::string shownPath(std::string_view path) { return quoteExcerpt(path, 4096); }

// `what`: "aria2-secret" or "a proxy password".
void warnIfSecretShown(const FileBytes& file, const std::string& path, std::string_view what,
                       const SettingsReport& report) {
    if (!othersMayRead(file.mode)) return;
    report(shownPath(path) + " holds " + std::string(what) +
           " and other users may read it; run chmod 600 on it");
}

void applyFile(Settings& settings, const std::string& path, bool named, const SettingsReport& report) {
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
        const std::string_view section = ascii::trimWhite(entry.section);
        if (!section.empty() && section != "lumvar") {
            report(at(entry.line) + "in section [" + quoteExcerpt(section) +
                   "]; only [lumvar] is read; line ignored");
            continue;
        }
        if (entry.key == kConfigOption) {
            report(at(entry.line) + "config is a command-line option only; line ignored");
            continue;
        }
        if (entry.key == kSecretKey) {
            secretKind = kSecretKey;
        } else if (entry.key == "proxy" && secretKind.empty() && maskUserInfo(entry.value) != entry.value) {
            secretKind = "a proxy password";
        }
        if (auto problem = applySetting(settings, entry.key, entry.value)) {
            report(at(entry.line) + *problem + "; line ignored");
        }
    }
    for (; bad != lines.badLines.end(); ++bad) {
        report(at(bad->line) + std::string(describeBadLine(bad->kind)) + "; line ignored");
    }
    if (!secretKind.empty()) warnIfSecretShown(file, path, secretKind, report);
}

void applySecretFile(Settings& settings, const std::string& path, const SettingsReport& report) {
    const std::string option = "--" + std::string(kSecretFileOption);
    const FileBytes file = readSmallFile(path);
    if (!file.error.empty()) {
        report(option + ": " + shownPath(path) + " " + file.error + "; not read");
        return;
    }
    std::string_view secret = file.bytes;
    secret = secret.substr(0, secret.find('\n'));
    if (secret.ends_with('\r')) secret.remove_suffix(1);
    if (auto problem = applySetting(settings, kSecretKey, secret)) {
        report(option + ": " + *problem + "; ignored");
        return;
    }
    warnIfSecretShown(file, path, kSecretKey, report);
}

}  // namespace

Settings builtInSettings() {
    Settings settings;
    settings.makerHost = build::kMakerHost;
    settings.updateHost = build::kUpdateHost;
    settings.siteHost = build::kSiteHost;
    return settings;
}

const std::vector<SettingKey>& settingKeys() {
    static const std::vector<SettingKey> keys = {
        {"maker-host", "HOST[:PORT]", "maker's server: settings file, home page"},
        {"update-host", "HOST[:PORT]", "maker's update server: version file"},
        {"site-host", "HOST[:PORT]", "film site of the built-in search address"},
        {"proxy", "URL", "proxy for every request; none: no proxy"},
        {"page-timeout", "SECONDS", "longest wait for a page (default 120)"},
        {"file-timeout", "SECONDS", "longest wait for the maker's files (default 30)"},
        {"handoff", "MODE", "system, aria2 or command (default system)"},
        {"aria2-rpc", "URL", "default http://127.0.0.1:6800/jsonrpc"},
        {"handoff-command", "TEMPLATE", "program for links, %u the link: 'prog -a %u'"},
        {kSecretKey, "SECRET", "aria2's RPC secret"},
    };
    return keys;
}

std::string settingsHelpText() {
    std::string text = "Settings (also keys of ~/.config/lumvar/lumvar.conf, without --):\n";
    auto line = [&text](std::string_view name, std::string_view valueName, std::string_view help) {
        std::string head = "  --" + std::string(name) + " " + std::string(valueName);
        head.resize(std::max<std::size_t>(head.size() + 1, 29), ' ');
        text += head + std::string(help) + "\n";
    };
    for (const SettingKey& key : settingKeys()) {
        if (key.name != kSecretKey) line(key.name, key.valueName, key.help);
    }
    line(kConfigOption, "FILE", "settings file instead of the default");
    line(kSecretFileOption, "FILE", "aria2's RPC secret: FILE's first line");
    text += "Environment: LUMVAR_MAKER_HOST, LUMVAR_UPDATE_HOST, LUMVAR_SITE_HOST,\n"
            "LUMVAR_PROXY, LUMVAR_ARIA2_SECRET; without a proxy setting, http_proxy,\n"
            "https_proxy and no_proxy. Options win over the environment, the environment\n"
            "over the settings file, the file over the built-in values.\n";
    return text;
}

std::optional<std::string> applySetting(Settings& settings, std::string_view key, std::string_view value) {
    if (key == "maker-host" || key == "update-host" || key == "site-host") {
        if (auto problem = hostProblem(value)) return badValue(key, *problem, value);
        std::string& host = key == "maker-host"    ? settings.makerHost
                            : key == "update-host" ? settings.updateHost
                                                   : settings.siteHost;
        host = value;
    } else if (key == "proxy") {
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
    } else if (key == "handoff") {
        const std::optional<HandoffMode> mode = handoffModeNamed(value);
        if (!mode) return badValue(key, "not system, aria2 or command", value);
        settings.handoff = *mode;
    } else if (key == "aria2-rpc") {
        if (auto problem = rpcAddressProblem(value)) return badValue(key, *problem, value);
        settings.aria2Rpc = value;
    } else if (key == kSecretKey) {
        if (value.empty()) return badValue(key, "the secret is empty", value);
        for (char c : value) {
            if (ascii::isControl(c)) return badValue(key, "the secret holds a control byte", value);
        }
        settings.aria2Secret = value;
    } else if (key == "handoff-command") {
        CommandTemplate command = splitCommandTemplate(value);
        if (!command.error.empty()) return badValue(key, command.error, value);
        settings.handoffCommand = std::move(command.words);
    } else {
        return "unknown key " + quoteExcerpt(key, 60, ExcerptQuotes::Double);
    }
    return std::nullopt;
}

std::optional<std::string> defaultSettingsPath(const EnvironmentLookup& environment) {
    const char* config = environment("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/lumvar/lumvar.conf";
    const char* home = environment("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/lumvar/lumvar.conf";
    return std::nullopt;
}

Settings loadSettings(const CommandLineSettings& commandLine, const EnvironmentLookup& environment,
                      const SettingsReport& report) {
    Settings settings = builtInSettings();
    if (commandLine.configFile) {
        applyFile(settings, *commandLine.configFile, true, report);
    } else if (const std::optional<std::string> path = defaultSettingsPath(environment)) {
        applyFile(settings, *path, false, report);
    }
    for (const EnvironmentKey& entry : kEnvironmentKeys) {
        const char* value = environment(entry.variable);
        // Set but empty reads as unset, as `VAR= lumvar` is meant.
        if (value == nullptr || value[0] == '\0') continue;
        if (auto problem = applySetting(settings, entry.key, value)) {
            report(std::string(entry.variable) + ": " + *problem + "; ignored");
        }
    }
    for (const auto& [key, value] : commandLine.values) {
        if (key == kSecretKey) {
            report("--aria2-secret is not taken from the command line (other users see it in the "
                   "process list); use --aria2-secret-file FILE or LUMVAR_ARIA2_SECRET");
            continue;
        }
        if (auto problem = applySetting(settings, key, value)) report("--" + *problem + "; ignored");
    }
    if (commandLine.aria2SecretFile) applySecretFile(settings, *commandLine.aria2SecretFile, report);
    return settings;
}

// Each starts from net's defaults, so the limits the settings do not
// name (the small files' 8 KiB cap above all) stay as net gives them.
net::Transport pageTransport(const Settings& settings) {
    net::Transport transport;
    transport.proxy = settings.proxy;
    transport.limits.deadline = settings.pageTimeout;
    return transport;
}

net::Transport fileTransport(const Settings& settings) {
    net::Transport transport = net::smallFileTransport();
    transport.proxy = settings.proxy;
    transport.limits.deadline = settings.fileTimeout;
    return transport;
}

HandoffSettings handoffSettingsOf(const Settings& settings) {
    HandoffSettings handoff;
    handoff.mode = settings.handoff;
    handoff.aria2Rpc = settings.aria2Rpc;
    handoff.aria2Secret = settings.aria2Secret;
    handoff.command = settings.handoffCommand;
    return handoff;
}

CommandTemplate splitCommandTemplate(std::string_view text) {
    CommandTemplate result;
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = '\0';
    for (char c : text) {
        if (quote != '\0') {
            if (c == quote) {
                quote = '\0';
            } else if (ascii::isControl(c) && c != '\t') {
                result.error = "the template holds a control byte";
                return result;
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (ascii::isControl(c)) {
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
        if (w == "%u") {
            hasLink = true;
        } else if (w.find("%u") != std::string::npos) {
            result.error = "%u must be a word of its own";
            return result;
        }
    }
    if (words.front() == "%u") {
        result.error = "the first word is the program, not %u";
    } else if (!hasLink) {
        result.error = "no %u word (where the link goes)";
    } else {
        result.words = std::move(words);
    }
    return result;
}

std::vector<std::string> commandForLink(const std::vector<std::string>& words, std::string_view link) {
    std::vector<std::string> argv;
    argv.reserve(words.size());
    for (const std::string& word : words) argv.emplace_back(word == "%u" ? std::string(link) : word);
    return argv;
}

}  // namespace lumvar
