// Run-time settings of both programs, and where each one comes from. No Qt.
//
// Sources, highest first; a value from a higher source replaces a lower one:
//   1. command-line options (`--maker-host HOST[:PORT]`, …; see settingKeys());
//   2. environment variables: LUMVAR_MAKER_HOST, LUMVAR_UPDATE_HOST,
//      LUMVAR_SITE_HOST, LUMVAR_PROXY, LUMVAR_ARIA2_SECRET,
//      LUMVAR_TRANSMISSION_PASSWORD, LUMVAR_QBITTORRENT_PASSWORD;
//   3. the settings file: `--config FILE`, else $XDG_CONFIG_HOME/lumvar/lumvar.conf
//      (~/.config/lumvar/lumvar.conf); keys named like the long options, in no
//      section or in `[lumvar]` (see app/settings_file.h for the format);
//   4. the build's values (CMake cache, lumvar/build_settings.h) and the
//      defaults below.
// A bad value in the settings file or the environment (unknown key,
// unparsable line, a host with a path or control bytes, a port out of
// 1-65535, …) gives one message naming its place (file and line, or variable)
// and is skipped, so the next lower source stands. A bad value on the command
// line is the user's mistake made just now: commandLineProblem finds it, and
// both programs stop with a usage error before doing anything. Nothing is
// ever written back.
//
// The downloader secrets (aria2-secret, transmission-password,
// qbittorrent-password: kSecretSettings) are never shown: no message, help
// text or excerpt quotes them. They are not taken as command-line arguments,
// where every user on the machine can read them in the process list;
// `--<key>-file FILE` (first line of FILE; also a key of the settings file,
// "~/" the home folder and a relative path taken from the settings file's
// folder) and their environment variables take their place. A settings file
// (or secret file) holding one, or a proxy password, that group or others may
// read gets a warning naming the file. A proxy's user and password are masked
// in messages. A proxy address holding a password is refused on the command
// line for the same reason (LUMVAR_PROXY or the settings file take it). An
// aria2 secret that was asked for and could not be had (an unreadable secret
// file, which may be a pipe, or a bad value) leaves aria2SecretProblem set,
// and nothing is sent to aria2 then, rather than sending without it.
// Addresses in messages go through net::maskedAddress.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/handoff/handoff_settings.h"
#include "core/net/request.h"

namespace lumvar::settings {

// The language of the window program's texts: its own Chinese texts, their
// English translation, or whichever of the two the locale asks for.
enum class Language { Chinese, English, System };

// "zh", "en", "system"; nothing for another name.
[[nodiscard]] std::optional<Language> languageNamed(std::string_view name);

// Chinese or English for `language`; System is read off the locale's
// variables as gettext reads them: LANGUAGE (a list, the first zh or en entry
// decides), else the first set of LC_ALL, LC_MESSAGES and LANG. Chinese for
// zh*, English for any other locale (C and POSIX included), Chinese when none
// is set.
[[nodiscard]] Language resolvedLanguage(Language language,
                                        const std::function<const char*(const char*)>& environment);

// Whether the window program keeps the keywords searched before (its
// keyword box offers them); Off neither reads nor writes the history file.
enum class KeywordHistoryMode { On, Off };

struct Settings {
    std::string makerHost;  // HOST[:PORT]; an IPv6 host in brackets: [::1]:8080
    std::string updateHost;
    std::string siteHost;
    net::ProxySetting proxy;  // "none": Direct; unset: the environment's
    std::chrono::seconds pageTimeout{120};
    std::chrono::seconds fileTimeout{30};
    // A longer search or detail page is cut here (and reported as cut).
    std::size_t pageSizeLimit = net::Transport{}.limits.maxBodyBytes;
    handoff::HandoffMode handoff = handoff::HandoffMode::System;
    std::string aria2Rpc = "http://127.0.0.1:6800/jsonrpc";
    std::string aria2Secret;  // empty: no token
    // A secret was asked for and could not be had: why. Empty otherwise.
    std::string aria2SecretProblem;
    // The handoff-command template split into words (see splitCommandTemplate);
    // empty when none is set.
    std::vector<std::string> handoffCommand;
    std::vector<handoff::HandoffRoute> handoffRoutes;  // "handoff-magnet", "handoff-http", ...
    std::string transmissionRpc = "http://127.0.0.1:9091/transmission/rpc";
    std::string transmissionUser;
    std::string transmissionPassword;
    std::string qbittorrentUrl = "http://127.0.0.1:8080";
    std::string qbittorrentUser;
    std::string qbittorrentPassword;
    Language language = Language::Chinese;  // the window program's texts
    // The film site: a definition's id or a definition file (ID|FILE, see
    // core/site/site_catalogue.h, resolved by the programs); empty: the
    // built-in site.
    std::string site;
    KeywordHistoryMode keywordHistory = KeywordHistoryMode::On;  // "history", the window's alone
};

// The build's hosts and the defaults above.
[[nodiscard]] Settings builtInSettings();

// One key of the settings file and its long option.
struct SettingKey {
    std::string_view name;       // "maker-host": the option is "--maker-host"
    std::string_view valueName;  // "HOST[:PORT]"
    std::string_view help;       // one line for --help
};
// Every key the file and both command lines accept, in --help order.
[[nodiscard]] const std::vector<SettingKey>& settingKeys();

// The settings part of both programs' --help: one line per option (the
// command-line-only ones included, the secret left out) and the environment
// variables, ending with a line feed.
[[nodiscard]] std::string settingsHelpText();

// Options that only the command line has.
inline constexpr std::string_view kConfigOption = "config";
inline constexpr std::string_view kSecretFileOption = "aria2-secret-file";
inline constexpr std::string_view kSecretKey = "aria2-secret";

// A secret key, the command-line option naming a file that holds it, and its
// environment variable.
struct SecretSetting {
    std::string_view key;
    std::string_view fileOption;
    const char* variable;
};
inline constexpr std::array<SecretSetting, 3> kSecretSettings = {{
    {kSecretKey, kSecretFileOption, "LUMVAR_ARIA2_SECRET"},
    {"transmission-password", "transmission-password-file", "LUMVAR_TRANSMISSION_PASSWORD"},
    {"qbittorrent-password", "qbittorrent-password-file", "LUMVAR_QBITTORRENT_PASSWORD"},
}};
// The secret `key` names, or the one whose file option is `option`; nullptr
// for anything else.
[[nodiscard]] const SecretSetting* secretNamed(std::string_view key);
[[nodiscard]] const SecretSetting* secretOfFileOption(std::string_view option);

// What a command line gave, unchecked: the values are checked by loadSettings.
struct CommandLineSettings {
    std::vector<std::pair<std::string, std::string>> values;  // key (no "--"), value; in order
    std::optional<std::string> configFile;
    std::optional<std::string> aria2SecretFile;
    // The other secrets' files: (secret key, FILE), in order.
    std::vector<std::pair<std::string, std::string>> secretFiles;
};

// Why `value` for `key` is not taken from a command line (the aria2 secret, a
// proxy address holding a password: other users read the process list), with
// where to put it instead; nothing when it may be given there.
[[nodiscard]] std::optional<std::string> commandLineRefusal(std::string_view key, std::string_view value);

// getenv-shaped: nullptr when a variable is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;
// Takes one message (no program name, no line feed).
using SettingsReport = std::function<void(const std::string&)>;

// Built-in, then the file, the environment and the command line on top.
[[nodiscard]] Settings loadSettings(const CommandLineSettings& commandLine,
                                    const EnvironmentLookup& environment, const SettingsReport& report);

// The first mistake of a command line, or nothing: a value applySetting
// refuses, the secret given as an argument, a --config file or an
// --aria2-secret-file that cannot be read (or whose first line is no secret).
// The message names the option and never quotes the secret.
[[nodiscard]] std::optional<std::string> commandLineProblem(const CommandLineSettings& commandLine);

// Sets `key` from `value` when the value is good; otherwise leaves `settings`
// as it was and gives the reason (never quoting a secret).
[[nodiscard]] std::optional<std::string> applySetting(Settings& settings, std::string_view key,
                                                      std::string_view value);

// The settings file read when no --config is given: $XDG_CONFIG_HOME (when it
// is an absolute path) or $HOME/.config, then lumvar/lumvar.conf; nothing
// when neither is set.
[[nodiscard]] std::optional<std::string> defaultSettingsPath(const EnvironmentLookup& environment);

// The proxy and limits of a page request (search, detail page) and of a
// maker's small file (settings and version files).
[[nodiscard]] net::Transport pageTransport(const Settings& settings);
[[nodiscard]] net::Transport fileTransport(const Settings& settings);
// The hand-off's part ("handoff" and its routes, "aria2-rpc", "aria2-secret",
// "handoff-command", the torrent clients' addresses, users and passwords);
// the system target's programs and timeout keep their defaults.
[[nodiscard]] handoff::HandoffSettings handoffSettingsOf(const Settings& settings);

// A hand-off command template split into words, without a shell: words are
// separated by blanks (space, tab); '…' and "…" group blanks into a word and
// are removed (no escapes inside); quoted and unquoted parts next to each
// other make one word. The word `%u` is where the link goes. Bad: empty, an
// unclosed quote, a control byte, no `%u` word, `%u` inside a longer word,
// `%u` as the program.
struct CommandTemplate {
    std::vector<std::string> words;  // empty when bad
    std::string error;               // empty when good
};
[[nodiscard]] CommandTemplate splitCommandTemplate(std::string_view text);

// The template's words with every `%u` word replaced by `link`, one argument
// whatever it holds.
[[nodiscard]] std::vector<std::string> commandForLink(const std::vector<std::string>& words,
                                                      std::string_view link);

}  // namespace lumvar::settings
