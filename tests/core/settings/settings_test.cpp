// The run-time settings: where each value comes from, how the settings file's
// lines are read, which values are refused and what the messages say, and how
// a hand-off command template becomes an argument list.

#include "core/settings/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/settings_file.h"
#include "core/settings/startup_rules.h"
#include "lumvar/build_settings.h"

namespace lumvar::settings {
namespace {

// A scratch directory of its own, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        char name[] = "/tmp/lumvar-settings-XXXXXX";
        if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
        m_path = name;
    }
    ~ScratchDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Writes `text` to `name` with `mode`; gives the file's path.
    std::string write(const std::string& name, const std::string& text, mode_t mode = 0600) const {
        const std::string path = m_path + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        chmod(path.c_str(), mode);
        return path;
    }
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// loadSettings with a made-up environment, its messages collected.
struct Loaded {
    Settings settings;
    std::vector<std::string> messages;
};
Loaded load(const CommandLineSettings& commandLine, const std::map<std::string, std::string>& environment) {
    Loaded loaded;
    loaded.settings = loadSettings(
        commandLine,
        [&environment](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        },
        [&loaded](const std::string& message) { loaded.messages.push_back(message); });
    return loaded;
}

std::string joined(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& message : messages) out += message + "\n";
    return out;
}

// Each source in turn over the ones below it, and a bad value at any level
// leaving the next lower one in force with a message that names its place.
TEST(SettingsPrecedence, OptionOverEnvironmentOverFileOverBuiltIn) {
    struct Case {
        const char* name;
        std::optional<std::string> option;
        std::optional<std::string> environment;
        std::optional<std::string> file;
        std::string expected;  // empty: the built-in host
        std::string message;   // a part of the one message; empty: none
    } cases[] = {
        {"built-in only", {}, {}, {}, "", ""},
        {"file", {}, {}, "file.example:1", "file.example:1", ""},
        {"environment over file", {}, "env.example:2", "file.example:1", "env.example:2", ""},
        {"option over all", "opt.example:3", "env.example:2", "file.example:1", "opt.example:3", ""},
        {"option over built-in", "opt.example:3", {}, {}, "opt.example:3", ""},
        {"bad option, environment stands", "opt.example/x", "env.example:2", "file.example:1",
         "env.example:2", "--maker-host: a host holds no path \"opt.example/x\"; ignored"},
        {"bad environment, file stands",
         {},
         "env.example:0",
         "file.example:1",
         "file.example:1",
         "LUMVAR_MAKER_HOST: maker-host: port out of range (1-65535) \"env.example:0\"; ignored"},
        {"bad file line, built-in stands",
         {},
         {},
         "file\x1b.example",
         "",
         ":2: maker-host: a host holds no control bytes \"file\\x1b.example\"; line ignored"},
        {"IPv6 host with port", "[::1]:8080", {}, {}, "[::1]:8080", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        CommandLineSettings commandLine;
        std::map<std::string, std::string> environment;
        if (c.option) commandLine.values.emplace_back("maker-host", *c.option);
        if (c.environment) environment["LUMVAR_MAKER_HOST"] = *c.environment;
        if (c.file)
            commandLine.configFile = dir.write("lumvar.conf", "# test\nmaker-host = " + *c.file + "\n");
        const Loaded loaded = load(commandLine, environment);

        EXPECT_EQ(loaded.settings.makerHost,
                  c.expected.empty() ? std::string(build::kMakerHost) : c.expected);
        // The other hosts stay built in.
        EXPECT_EQ(loaded.settings.siteHost, build::kSiteHost);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(loaded.messages.empty()) << joined(loaded.messages);
        } else {
            ASSERT_EQ(loaded.messages.size(), 1u) << joined(loaded.messages);
            EXPECT_NE(loaded.messages[0].find(c.message), std::string::npos) << loaded.messages[0];
        }
    }
}

TEST(SettingsPrecedence, TheDefaultFileIsFoundThroughXdgConfigHomeOrHome) {
    ScratchDir dir;
    mkdir((dir.path() + "/lumvar").c_str(), 0700);
    dir.write("lumvar/lumvar.conf", "[lumvar]\nsite-host = xdg.example\n");
    mkdir((dir.path() + "/.config").c_str(), 0700);
    mkdir((dir.path() + "/.config/lumvar").c_str(), 0700);
    dir.write(".config/lumvar/lumvar.conf", "site-host = home.example\n");

    EXPECT_EQ(load({}, {{"XDG_CONFIG_HOME", dir.path()}, {"HOME", "/nonexistent"}}).settings.siteHost,
              "xdg.example");
    // A relative XDG_CONFIG_HOME is not used.
    EXPECT_EQ(load({}, {{"XDG_CONFIG_HOME", "relative"}, {"HOME", dir.path()}}).settings.siteHost,
              "home.example");
    // A missing default file is no error; a missing --config file is.
    const Loaded none = load({}, {{"HOME", "/nonexistent"}});
    EXPECT_TRUE(none.messages.empty()) << joined(none.messages);
    CommandLineSettings named;
    named.configFile = dir.path() + "/missing.conf";
    const Loaded missing = load(named, {{"XDG_CONFIG_HOME", dir.path()}});
    EXPECT_EQ(missing.settings.siteHost, build::kSiteHost);
    EXPECT_EQ(joined(missing.messages),
              "settings file " + dir.path() + "/missing.conf does not exist; not read\n");
    // A default file that is there but cannot be read is told.
    ScratchDir odd;
    mkdir((odd.path() + "/lumvar").c_str(), 0700);
    mkdir((odd.path() + "/lumvar/lumvar.conf").c_str(), 0700);
    EXPECT_EQ(joined(load({}, {{"XDG_CONFIG_HOME", odd.path()}}).messages),
              "settings file " + odd.path() + "/lumvar/lumvar.conf is not a regular file; not read\n");
}

TEST(SettingsAddresses, HostsMakeTheStartUpAddresses) {
    Settings settings = builtInSettings();
    settings.makerHost = "maker.example:81";
    settings.updateHost = "[::1]:82";
    settings.siteHost = "site.example";
    const StartupAddresses addresses = startupAddresses(settings);
    EXPECT_EQ(addresses.settingsUrl, "http://maker.example:81/tulvex/dizhi.html");
    EXPECT_EQ(addresses.versionUrl, "http://[::1]:82/soft/tulvex/version.html");
    EXPECT_EQ(addresses.homePage, "http://maker.example:81");
    EXPECT_EQ(addresses.defaultSearchBase, "http://site.example/search.asp?keyword=");
}

TEST(SettingsFileLines, KeysCommentsSectionsAndBadLines) {
    const std::string text =
        "\xEF\xBB\xBF# comment\n"                             // 1 (byte order mark dropped)
        "; comment too\n"                                     // 2
        "   # indented comment\n"                             // 3
        "\n"                                                  // 4
        "maker-host = 127.0.0.1:8080\n"                       // 5
        "[lumvar]\n"                                          // 6
        "proxy=http://p:3128 ; kept\r\n"                      // 7: no comment after a value
        "  aria2-secret : a=b\n"                              // 8: ':' ends the key as '=' does
        "no equals sign here\n"                               // 9
        "[unclosed\n"                                         // 10
        "= no key\n"                                          // 11
        "empty =\n"                                           // 12
        + std::string(kMaxSettingsLineBytes + 1, 'x') + "\n"  // 13
        + std::string("nul\0byte = 1\n", 13) +                // 14
        "[other] trailing text\n"                             // 15
        "site-host = last line without a line feed";          // 16
    const SettingsFileLines lines = parseSettingsLines(text);
    const std::vector<SettingsEntry> entries = {
        {5, "", "maker-host", "127.0.0.1:8080"},
        {7, "lumvar", "proxy", "http://p:3128 ; kept"},
        {8, "lumvar", "aria2-secret", "a=b"},
        {11, "lumvar", "", "no key"},
        {12, "lumvar", "empty", ""},
        {16, "other", "site-host", "last line without a line feed"},
    };
    EXPECT_EQ(lines.entries, entries);
    const std::vector<BadLine> bad = {
        {9, BadLineKind::NoEquals},
        {10, BadLineKind::UnclosedSection},
        {13, BadLineKind::TooLong},
        {14, BadLineKind::NulByte},
    };
    EXPECT_EQ(lines.badLines, bad);
}

TEST(SettingsFile, EveryBadLineIsToldWithFileAndLineAndTheGoodOnesApply) {
    ScratchDir dir;
    CommandLineSettings commandLine;
    commandLine.configFile = dir.write("lumvar.conf",
                                       "site-host = site.example:8080\n"      // 1
                                       "colour = blue\n"                      // 2
                                       "oops\n"                               // 3
                                       "config = other.conf\n"                // 4
                                       "[elsewhere]\n"                        // 5
                                       "maker-host = m.example\n"             // 6
                                       "[lumvar]\n"                           // 7
                                       "page-timeout = 0\n"                   // 8
                                       "file-timeout = 5\n"                   // 9
                                       "proxy = none\n"                       // 10
                                       "handoff = aria2\n"                    // 11
                                       "handoff-command = 'my dl' -q %u\n");  // 12
    const Loaded loaded = load(commandLine, {});
    const std::string& f = *commandLine.configFile;
    EXPECT_EQ(joined(loaded.messages),
              f + ":2: unknown key \"colour\"; line ignored\n" + f +
                  ":3: not a `key = value` line; line ignored\n" + f +
                  ":4: config is a command-line option only; line ignored\n" + f +
                  ":6: in section [elsewhere]; only [lumvar] is read; line ignored\n" + f +
                  ":8: page-timeout: not a whole number of seconds from 1 to 86400 \"0\"; line ignored\n");
    const Settings& s = loaded.settings;
    EXPECT_EQ(s.siteHost, "site.example:8080");
    EXPECT_EQ(s.makerHost, build::kMakerHost);
    EXPECT_EQ(s.pageTimeout, std::chrono::seconds(120));
    EXPECT_EQ(s.fileTimeout, std::chrono::seconds(5));
    EXPECT_EQ(s.proxy.mode, net::ProxySetting::Mode::Direct);
    EXPECT_EQ(s.handoff, handoff::HandoffMode::Aria2);
    EXPECT_EQ(s.handoffCommand, (std::vector<std::string>{"my dl", "-q", "%u"}));

    EXPECT_EQ(fileTransport(s).limits.deadline, std::chrono::seconds(5));
    EXPECT_EQ(fileTransport(s).limits.maxBodyBytes, net::smallFileTransport().limits.maxBodyBytes);
    EXPECT_EQ(pageTransport(s).limits.deadline, std::chrono::seconds(120));
    EXPECT_EQ(pageTransport(s).limits.maxBodyBytes, net::Transport{}.limits.maxBodyBytes);
    EXPECT_EQ(pageTransport(s).proxy.mode, net::ProxySetting::Mode::Direct);
    // Only the deadline and the proxy come from the settings: the small
    // files keep their own cap, the pages theirs.
    EXPECT_EQ(fileTransport(s).proxy.mode, net::ProxySetting::Mode::Direct);
    EXPECT_EQ(fileTransport(s).limits.maxBodyBytes, net::smallFileTransport().limits.maxBodyBytes);
    EXPECT_EQ(pageTransport(s).limits.maxBodyBytes, net::Transport{}.limits.maxBodyBytes);
}

TEST(SettingsFile, FilesThatAreNoSettingsFileAreNotRead) {
    ScratchDir dir;
    for (const std::string& path : {dir.path(), dir.write("big.conf", std::string(65 * 1024, '#'))}) {
        SCOPED_TRACE(path);
        CommandLineSettings commandLine;
        commandLine.configFile = path;
        const Loaded loaded = load(commandLine, {});
        ASSERT_EQ(loaded.messages.size(), 1u);
        EXPECT_TRUE(loaded.messages[0].starts_with("settings file " + path + " is ")) << loaded.messages[0];
    }
}

TEST(SettingValues, GoodAndBadValuesOfEveryKind) {
    struct Case {
        const char* key;
        const char* value;
        const char* problem;  // nullptr: accepted
    } cases[] = {
        {"site-host", "films.example", nullptr},
        {"site-host", "films.example:65535", nullptr},
        {"site-host", "[2001:db8::1]", nullptr},
        {"site-host", "films.example:65536", "port out of range (1-65535)"},
        {"site-host", "films.example:", "the port after ':' is missing"},
        {"site-host", "films.example:0", "port out of range (1-65535)"},
        {"site-host", "films.example:99999999999999999999", "port out of range (1-65535)"},
        {"site-host", "films.example:8o", "the port is not a number"},
        {"site-host", "http://films.example", "a host is HOST[:PORT], without a scheme"},
        {"site-host", "films.example/search", "a host holds no path"},
        {"site-host", "user@films.example", "a host holds no user name"},
        {"site-host", "films example", "a host name is letters, digits, '-', '.' and '_'"},
        {"site-host", "::1", "an IPv6 host goes in brackets, e.g. [::1]:8080"},
        {"site-host", "[::1", "an IPv6 host lacks its ']'"},
        {"site-host", "[::1]x", "only ':PORT' may follow an IPv6 host"},
        {"site-host", "", "the host is empty"},
        {"proxy", "http://127.0.0.1:3128", nullptr},
        {"proxy", "socks5h://user:pw@proxy.example:1080/", nullptr},
        // A '/' in a password needs %2F (libcurl reads it as the path);
        // the message never shows the password (SettingsSecret below).
        {"proxy", "http://me:pa/ss@proxy.example:3128", "a proxy address holds no path"},
        {"proxy", "proxy.example:3128", nullptr},
        {"proxy", "ftp://proxy.example",
         "the proxy's scheme is not http, https, socks4, socks4a, socks5 or socks5h"},
        {"proxy", "http://proxy.example/path", "a proxy address holds no path"},
        {"proxy", "http://proxy example", "a proxy address holds no spaces or control bytes"},
        {"page-timeout", "86400", nullptr},
        {"page-timeout", "86401", "not a whole number of seconds from 1 to 86400"},
        {"file-timeout", "-1", "not a whole number of seconds from 1 to 86400"},
        {"file-timeout", "+5", "not a whole number of seconds from 1 to 86400"},
        {"page-size-limit", "1024", nullptr},
        {"page-size-limit", "1023", "not a whole number of bytes from 1024 to 1073741824"},
        {"page-size-limit", "2G", "not a whole number of bytes from 1024 to 1073741824"},
        {"handoff", "command", nullptr},
        {"handoff", "System", "not system, aria2, command, transmission or qbittorrent"},
        {"handoff", "qbittorrent", nullptr},
        {"handoff-magnet", "transmission", nullptr},
        {"handoff-http", "Aria2", "not system, aria2, command, transmission or qbittorrent"},
        {"handoff-ed2k", "system", nullptr},
        {"handoff-ed2k", "aria2", "aria2 does not handle ed2k:// links"},
        {"handoff-ed2k", "qbittorrent", "qbittorrent does not handle ed2k:// links"},
        {"transmission-rpc", "http://127.0.0.1:9091/transmission/rpc", nullptr},
        {"qbittorrent-url", "ftp://127.0.0.1:8080", "the address begins with http:// or https://"},
        {"transmission-user", "me:you", "the user holds ':'"},
        {"qbittorrent-user", "admin", nullptr},
        {"transmission-password", "", "the secret is empty"},
        {"qbittorrent-password", "pw", nullptr},
        {"aria2-rpc", "https://[::1]:6800/jsonrpc", nullptr},
        {"aria2-rpc", "ws://127.0.0.1:6800/jsonrpc", "the address begins with http:// or https://"},
        {"aria2-rpc", "http://127.0.0.1:6800/json rpc", "an address holds no spaces or control bytes"},
        {"aria2-secret", "s3cret", nullptr},
        {"aria2-secret", "", "the secret is empty"},
        {"handoff-command", "transmission-remote -a %u", nullptr},
        {"handoff-command", "dl --url=%u", "%u must be a word of its own"},
        {"language", "en", nullptr},
        {"language", "system", nullptr},
        {"language", "EN", "not zh, en or system"},
        {"language", "zh_CN", "not zh, en or system"},
        {"site", "demo", nullptr},
        {"site", "~/sites/other.toml", nullptr},
        {"site", "", "empty"},
        {"site", "de\tmo", "holds a control byte"},
        {"history", "off", nullptr},
        {"history", "no", "not on or off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        Settings settings = builtInSettings();
        const std::optional<std::string> problem = applySetting(settings, c.key, c.value);
        if (c.problem == nullptr) {
            EXPECT_FALSE(problem) << *problem;
        } else {
            ASSERT_TRUE(problem);
            EXPECT_TRUE(problem->starts_with(std::string(c.key) + ": " + c.problem)) << *problem;
        }
    }
}

TEST(SettingsLanguage, ChineseByDefaultAndTheLocaleDecidesForSystem) {
    EXPECT_EQ(builtInSettings().language, Language::Chinese);
    struct Case {
        const char* name;
        Language setting;
        std::vector<std::pair<const char*, const char*>> environment;
        Language resolved;
    } cases[] = {
        {"zh whatever the locale", Language::Chinese, {{"LANG", "en_US.UTF-8"}}, Language::Chinese},
        {"en whatever the locale", Language::English, {{"LANG", "zh_CN.UTF-8"}}, Language::English},
        {"system without a locale", Language::System, {}, Language::Chinese},
        {"system, LANG Chinese", Language::System, {{"LANG", "zh_TW.UTF-8"}}, Language::Chinese},
        {"system, LANG English", Language::System, {{"LANG", "en_GB.UTF-8"}}, Language::English},
        {"system, another language reads English",
         Language::System,
         {{"LANG", "fr_FR.UTF-8"}},
         Language::English},
        {"system, C locale", Language::System, {{"LC_ALL", "C"}}, Language::English},
        {"LC_ALL over LC_MESSAGES over LANG",
         Language::System,
         {{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}},
         Language::Chinese},
        {"LC_MESSAGES over LANG",
         Language::System,
         {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}},
         Language::English},
        {"an empty LC_ALL is unset",
         Language::System,
         {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}},
         Language::English},
        {"LANGUAGE first",
         Language::System,
         {{"LANGUAGE", "en_US:zh_CN"}, {"LC_ALL", "zh_CN.UTF-8"}},
         Language::English},
        {"LANGUAGE passes over others",
         Language::System,
         {{"LANGUAGE", "fr:de:zh_CN"}, {"LANG", "en_US.UTF-8"}},
         Language::Chinese},
        {"LANGUAGE without either falls back",
         Language::System,
         {{"LANGUAGE", "fr:de"}, {"LANG", "en_US.UTF-8"}},
         Language::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lookup = [&c](const char* name) -> const char* {
            for (const auto& [key, value] : c.environment) {
                if (std::string_view(key) == name) return value;
            }
            return nullptr;
        };
        EXPECT_EQ(resolvedLanguage(c.setting, lookup), c.resolved);
    }
    Settings settings = builtInSettings();
    ASSERT_FALSE(applySetting(settings, "language", "en"));
    EXPECT_EQ(settings.language, Language::English);
}

TEST(SettingsHistory, OnByDefaultOffWhenSet) {
    Settings settings = builtInSettings();
    EXPECT_EQ(settings.keywordHistory, KeywordHistoryMode::On);
    ASSERT_FALSE(applySetting(settings, "history", "off"));
    EXPECT_EQ(settings.keywordHistory, KeywordHistoryMode::Off);
}

// The secret never appears in a message, however it arrives; a file that
// holds it and others may read gets a warning naming the file.
TEST(SettingsSecret, NeverShownAndGuardedWhereItIsKept) {
    ScratchDir dir;
    const std::string secret = "TOPSECRET\x01";
    CommandLineSettings commandLine;
    commandLine.values.emplace_back("aria2-secret", "TOPSECRET-argv");
    commandLine.values.emplace_back("proxy", "http://user:TOPSECRET@proxy.example:99999");
    commandLine.configFile = dir.write("open.conf", "aria2-secret = " + secret + "\n", 0644);
    const Loaded bad = load(commandLine, {{"LUMVAR_ARIA2_SECRET", secret},
                                          {"LUMVAR_PROXY", "http://me:TOPSECRET/x@proxy.example:3128"}});
    const std::string messages = joined(bad.messages);
    EXPECT_EQ(messages.find("TOPSECRET"), std::string::npos) << messages;
    EXPECT_TRUE(bad.settings.aria2Secret.empty());
    EXPECT_NE(messages.find("--aria2-secret is not taken from the command line"), std::string::npos);
    // A proxy password on the command line is refused like the secret.
    EXPECT_NE(messages.find("--proxy with a password is not taken from the command line"), std::string::npos)
        << messages;
    EXPECT_EQ(bad.settings.proxy.mode, net::ProxySetting::Mode::Environment);
    // A password holding '/' is masked too.
    EXPECT_NE(
        messages.find("LUMVAR_PROXY: proxy: a proxy address holds no path \"http://proxy.example:3128\""),
        std::string::npos)
        << messages;

    // A good secret from an open file is used, with the warning.
    CommandLineSettings openFile;
    openFile.configFile = dir.write("shared.conf", "aria2-secret = from-file\n", 0644);
    const Loaded shared = load(openFile, {});
    EXPECT_EQ(shared.settings.aria2Secret, "from-file");
    EXPECT_EQ(joined(shared.messages),
              openFile.configFile.value() +
                  " holds aria2-secret and other users may read it; run chmod 600 on it\n");
    // So does a proxy's password; a proxy without one is no secret.
    CommandLineSettings proxyFile;
    proxyFile.configFile = dir.write("proxy.conf", "proxy = http://me:pw@proxy.example:3128\n", 0640);
    EXPECT_EQ(joined(load(proxyFile, {}).messages),
              proxyFile.configFile.value() +
                  " holds a proxy password and other users may read it; run chmod 600 on it\n");
    proxyFile.configFile = dir.write("plain-proxy.conf", "proxy = http://proxy.example:3128\n", 0644);
    EXPECT_TRUE(load(proxyFile, {}).messages.empty());

    // The secret file's first line wins over the environment; a private file
    // gives no message.
    CommandLineSettings secretFile;
    secretFile.aria2SecretFile = dir.write("secret", "from-secret-file\r\nsecond line\n", 0600);
    const Loaded fromFile = load(secretFile, {{"LUMVAR_ARIA2_SECRET", "from-env"}});
    EXPECT_EQ(fromFile.settings.aria2Secret, "from-secret-file");
    EXPECT_TRUE(fromFile.messages.empty()) << joined(fromFile.messages);
    EXPECT_EQ(load({}, {{"LUMVAR_ARIA2_SECRET", "from-env"}}).settings.aria2Secret, "from-env");
}

// Routes by link kind come from every source, a later one replacing the
// kind's route; the torrent clients' passwords are guarded as the aria2
// secret is.
TEST(SettingsRoutes, PerKindTargetsAndTheTorrentClientsPasswords) {
    ScratchDir dir;
    CommandLineSettings commandLine;
    commandLine.configFile = dir.write("lumvar.conf",
                                       "handoff = aria2\n"
                                       "handoff-magnet = transmission\n"
                                       "handoff-ed2k = system\n"
                                       "handoff-thunder = aria2\n"
                                       "transmission-user = lumvar\n"
                                       "transmission-password = TOPSECRET-t\n",
                                       0644);
    commandLine.values = {{"handoff-magnet", "qbittorrent"}, {"qbittorrent-password", "TOPSECRET-argv"}};
    commandLine.secretFiles = {{"qbittorrent-password", dir.write("qb", "TOPSECRET-q\n", 0600)}};
    const Loaded loaded = load(commandLine, {{"LUMVAR_TRANSMISSION_PASSWORD", "TOPSECRET-env"}});
    const std::string messages = joined(loaded.messages);
    EXPECT_EQ(messages.find("TOPSECRET"), std::string::npos) << messages;
    const std::string& f = *commandLine.configFile;
    EXPECT_EQ(messages,
              f + ":4: unknown key \"handoff-thunder\"; line ignored\n" + f +
                  " holds transmission-password and other users may read it; run chmod 600 on it\n"
                  "--qbittorrent-password is not taken from the command line (other users see it in the "
                  "process list); use --qbittorrent-password-file FILE or LUMVAR_QBITTORRENT_PASSWORD\n");

    const handoff::HandoffSettings handoff = handoffSettingsOf(loaded.settings);
    EXPECT_EQ(handoff.mode, handoff::HandoffMode::Aria2);
    EXPECT_EQ(handoff.routes,
              (std::vector<handoff::HandoffRoute>{{"ed2k", handoff::HandoffMode::System},
                                                  {"magnet", handoff::HandoffMode::Qbittorrent}}));
    EXPECT_EQ(handoff.transmissionUser, "lumvar");
    EXPECT_EQ(handoff.transmissionPassword, "TOPSECRET-env");
    EXPECT_EQ(handoff.qbittorrentPassword, "TOPSECRET-q");
    EXPECT_EQ(handoff.qbittorrentUrl, "http://127.0.0.1:8080");
}

// The settings file names a secret file as the option does: "~/" is the home
// folder, a relative path is the settings file's neighbour; a file others may
// read gets the warning; one that cannot be used is a warning naming the
// settings file's line, and the next source down stands.
TEST(SettingsSecret, TheSettingsFileNamesASecretFile) {
    ScratchDir dir;
    dir.write("home-secret", "from-home\n");
    dir.write("next-door", "from-next-door\n");
    const std::string open = dir.write("open-secret", "from-open\n", 0644);
    dir.write("empty-secret", "\n");
    struct Case {
        const char* name;
        std::string line;
        std::string secret;
        std::string message;  // after "<settings file>:1: "; "" for none
    };
    const Case cases[] = {
        {"home folder", "aria2-secret-file = ~/home-secret", "from-home", ""},
        {"beside the settings file", "aria2-secret-file = next-door", "from-next-door", ""},
        {"absolute, open to others", "aria2-secret-file = " + open, "from-open",
         "\n" + open + " holds aria2-secret and other users may read it; run chmod 600 on it"},
        {"missing", "aria2-secret-file = ~/nowhere", "from-below",
         "aria2-secret-file: " + dir.path() + "/nowhere does not exist; line ignored"},
        {"empty first line", "aria2-secret-file = empty-secret", "from-below",
         "aria2-secret-file: " + dir.path() +
             "/empty-secret: aria2-secret: the secret is empty; line ignored"},
        {"no file named", "aria2-secret-file =", "from-below",
         "aria2-secret-file: needs a file; line ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLineSettings commandLine;
        commandLine.configFile = dir.write("lumvar.conf", "aria2-secret = from-below\n" + c.line + "\n");
        const Loaded loaded = load(commandLine, {{"HOME", dir.path()}});
        EXPECT_EQ(loaded.settings.aria2Secret, c.secret);
        const std::string expected = c.message.empty() ? ""
                                     : c.message.front() == '\n'
                                         ? c.message.substr(1) + "\n"
                                         : *commandLine.configFile + ":2: " + c.message + "\n";
        EXPECT_EQ(joined(loaded.messages), expected);
        EXPECT_EQ(joined(loaded.messages).find("from-"), std::string::npos);
    }
    // The environment's secret stands over the file's, the option's over both.
    CommandLineSettings both;
    both.configFile = dir.write("lumvar.conf", "aria2-secret-file = next-door\n");
    EXPECT_EQ(load(both, {{"LUMVAR_ARIA2_SECRET", "from-env"}}).settings.aria2Secret, "from-env");
    both.aria2SecretFile = dir.path() + "/home-secret";
    EXPECT_EQ(load(both, {{"LUMVAR_ARIA2_SECRET", "from-env"}}).settings.aria2Secret, "from-home");
}

// A secret file may be a pipe (`--aria2-secret-file <(pass show aria2)`); a
// secret that was asked for and could not be had is marked, so nothing is
// sent to aria2 rather than sending without it or with a lower source's.
TEST(SettingsSecret, APipeIsReadAndAMissingSecretIsNeverReplaced) {
    ScratchDir dir;
    const std::string fifo = dir.path() + "/secret.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] { std::ofstream(fifo) << "from-pipe\n"; });
    CommandLineSettings piped;
    piped.aria2SecretFile = fifo;
    const Loaded fromPipe = load(piped, {});
    writer.join();
    EXPECT_EQ(fromPipe.settings.aria2Secret, "from-pipe");
    EXPECT_EQ(fromPipe.settings.aria2SecretProblem, "");
    EXPECT_TRUE(fromPipe.messages.empty()) << joined(fromPipe.messages);

    struct Case {
        const char* name;
        CommandLineSettings commandLine;
        std::map<std::string, std::string> environment;
        bool problem;
    };
    CommandLineSettings missingFile;
    missingFile.aria2SecretFile = dir.path() + "/none";
    CommandLineSettings onTheLine;
    onTheLine.values.emplace_back("aria2-secret", "x");
    CommandLineSettings fileOverBadEnv;
    fileOverBadEnv.aria2SecretFile = dir.write("good", "good\n");
    const Case cases[] = {
        {"missing file", missingFile, {{"LUMVAR_ARIA2_SECRET", "from-env"}}, true},
        {"on the command line", onTheLine, {}, true},
        {"bad environment", {}, {{"LUMVAR_ARIA2_SECRET", "a\x01b"}}, true},
        {"good file over bad environment", fileOverBadEnv, {{"LUMVAR_ARIA2_SECRET", "a\x01b"}}, false},
        {"none asked for", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(c.commandLine, c.environment);
        EXPECT_EQ(!loaded.settings.aria2SecretProblem.empty(), c.problem);
        EXPECT_EQ(handoffSettingsOf(loaded.settings).aria2SecretProblem, loaded.settings.aria2SecretProblem);
    }
}

TEST(CommandTemplate, SplitIntoWordsWithoutAShell) {
    struct Case {
        const char* text;
        std::vector<std::string> words;  // empty: refused with `error`
        const char* error;
    } cases[] = {
        {"transmission-remote -a %u", {"transmission-remote", "-a", "%u"}, ""},
        {"  aria2c\t--dir='/home/me/My Films'  %u ", {"aria2c", "--dir=/home/me/My Films", "%u"}, ""},
        {"\"/opt/a b/dl\" \"\" %u", {"/opt/a b/dl", "", "%u"}, ""},
        {"dl 'it''s' \"$HOME\" `x` ; %u | %u", {"dl", "its", "$HOME", "`x`", ";", "%u", "|", "%u"}, ""},
        {"dl '%u'", {"dl", "%u"}, ""},
        {"", {}, "the template is empty"},
        {" \t ", {}, "the template is empty"},
        {"dl -a", {}, "no %u word (where the link goes)"},
        {"dl --url=%u", {}, "%u must be a word of its own"},
        {"dl '%u.torrent'", {}, "%u must be a word of its own"},
        {"%u --help", {}, "the first word is the program, not %u"},
        {"dl 'open %u", {}, "a quote is not closed"},
        {"dl\n%u", {}, "the template holds a control byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandTemplate split = splitCommandTemplate(c.text);
        EXPECT_EQ(split.words, c.words);
        EXPECT_EQ(split.error, c.error);
    }
}

TEST(CommandTemplate, TheLinkIsOneArgumentWhateverItHolds) {
    const std::vector<std::string> words = splitCommandTemplate("dl -a %u --then %u").words;
    const std::string link = "magnet:?xt=urn:btih:abc&dn=a b; rm -rf ~ 'x' \"y\"";
    EXPECT_EQ(commandForLink(words, link), (std::vector<std::string>{"dl", "-a", link, "--then", link}));
}

}  // namespace
}  // namespace lumvar::settings
