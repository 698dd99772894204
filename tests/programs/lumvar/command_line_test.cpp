// lumvar's command line, read without a display: a QCoreApplication only.

#include "programs/lumvar/command_line.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace lumvar {
namespace {

// Puts a program name in front, since the parser is given a whole argument list as main would
// receive it; the tests then list only what follows the name.
WindowCommandLine parse(std::vector<const char*> args) {
    QStringList arguments{QStringLiteral("lumvar")};
    for (const char* arg : args) arguments.append(QString::fromUtf8(arg));
    return parseWindowCommandLine(arguments);
}

using Values = std::vector<std::pair<std::string, std::string>>;

// A file under a scratch folder, removed with it.
class ScratchFiles {
public:
    ScratchFiles() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/lumvar-command-line-XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    ~ScratchFiles() { std::filesystem::remove_all(m_dir); }
    // A copy would hold the same folder name, and whichever object died first would delete the
    // files under the other.
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = m_dir + "/" + name;
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the permissions change and before the path is handed out.
        std::ofstream(path) << text;
        // Replaces whatever mode the umask left with read and write for the owner alone, so the
        // files the tests pass as settings and secrets have the same mode on every machine.
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return path;
    }

private:
    std::string m_dir;
};

TEST(WindowCommandLine, SettingsOptionsAreCollectedForLoading) {
    ScratchFiles files;
    const std::string config = files.write("a.conf", "");
    const std::string secret = files.write("s", "secret\n");
    const std::string secretOption = "--aria2-secret-file=" + secret;
    // Mixes both spellings, "--name value" and "--name=value", and gives --maker-host twice with
    // other options in between. The expectations below depend on that order.
    const WindowCommandLine line = parse({"--maker-host", "m.example:1", "--site-host=[::1]:2", "--proxy",
                                          "none", "--config", config.c_str(), secretOption.c_str(),
                                          "--handoff-command", "dl -a %u", "--maker-host", "again.example"});
    ASSERT_EQ(line.action, WindowCommandLine::Action::Run) << line.text.toStdString();
    // Values come grouped by key and not in the order typed: the second maker-host was the last
    // argument, yet it stands right after the first. A repeated option keeps both values, in their
    // typed order.
    EXPECT_EQ(line.settings.values, (Values{{"maker-host", "m.example:1"},
                                            {"maker-host", "again.example"},
                                            {"site-host", "[::1]:2"},
                                            {"proxy", "none"},
                                            {"handoff-command", "dl -a %u"}}));
    // The two file options do not appear among the values. Each has a field of its own that holds
    // the path as given, so the secret's text is not expected anywhere in the parsed line.
    EXPECT_EQ(line.settings.configFile, config);
    EXPECT_EQ(line.settings.aria2SecretFile, secret);
    EXPECT_TRUE(parse({}).settings.values.empty());
}

// Qt's own options pass untouched, for QApplication to read after.
TEST(WindowCommandLine, QtsOwnOptionsAreLeftToQt) {
    // Covers a Qt option with a separate value, one with "=", one with two dashes and one without
    // a value. If "-platform" did not take "offscreen" along, that word would be a stray argument
    // and end in an error, as "search" does in the table below.
    const WindowCommandLine line = parse({"-platform", "offscreen", "-style=fusion", "--reverse", "-display",
                                          ":7", "--maker-host", "m.example:1"});
    ASSERT_EQ(line.action, WindowCommandLine::Action::Run) << line.text.toStdString();
    EXPECT_EQ(line.settings.values, (Values{{"maker-host", "m.example:1"}}));
}

TEST(WindowCommandLine, HelpVersionAndErrors) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        WindowCommandLine::Action action;
        // Only the beginning of the text is compared, so a case may give a whole message, with its
        // closing line feed, or just enough to tell it from the others.
        std::string textStart;
    } cases[] = {
        {"help", {"--help"}, WindowCommandLine::Action::Help, "Usage: lumvar [options]\n"},
        {"short help wins over a bad value",
         {"--maker-host", "a/b", "-h"},
         WindowCommandLine::Action::Help,
         "Usage: lumvar"},
        {"version", {"--version"}, WindowCommandLine::Action::Version, "lumvar 1.0 (20160610)\n"},
        {"unknown option",
         {"--colour", "blue"},
         WindowCommandLine::Action::Error,
         "Unknown option 'colour'."},
        {"missing value",
         {"--site-host"},
         WindowCommandLine::Action::Error,
         "Missing value after '--site-host'."},
        {"stray word", {"search"}, WindowCommandLine::Action::Error, "unexpected argument search"},
        // A bad value is the user's mistake: the window does not open with
        // another value in its place.
        {"bad timeout",
         {"--page-timeout", "abc"},
         WindowCommandLine::Action::Error,
         "--page-timeout: not a whole number of seconds from 1 to 86400 \"abc\" (see lumvar --help)\n"},
        {"bad host",
         {"--site-host=films.example/x"},
         WindowCommandLine::Action::Error,
         "--site-host: a host holds no path \"films.example/x\""},
        {"bad hand-off",
         {"--handoff", "fax"},
         WindowCommandLine::Action::Error,
         "--handoff: not system, aria2, command, transmission or qbittorrent \"fax\""},
        {"bad command",
         {"--handoff-command", "'dl %u"},
         WindowCommandLine::Action::Error,
         "--handoff-command: a quote is not closed"},
        {"the secret itself",
         {"--aria2-secret", "hunter2"},
         WindowCommandLine::Action::Error,
         "--aria2-secret is not taken from the command line"},
        {"missing secret file",
         {"--aria2-secret-file", "/nonexistent/s"},
         WindowCommandLine::Action::Error,
         "--aria2-secret-file: /nonexistent/s does not exist"},
        {"missing settings file",
         {"--config", "/nonexistent/c"},
         WindowCommandLine::Action::Error,
         "--config: /nonexistent/c does not exist"},
        {"site file that cannot be read",
         {"--site", "/nonexistent/site.toml"},
         WindowCommandLine::Action::Error,
         "--site /nonexistent/site.toml: /nonexistent/site.toml:1:1: error: cannot read the file: No such "
         "file or "
         "directory (see lumvar --help)\n"},
    };
    // Besides its own action and text, each case has to end its text with a line feed, ready to be
    // printed as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowCommandLine line = parse(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_TRUE(line.text.toStdString().starts_with(c.textStart)) << line.text.toStdString();
        EXPECT_TRUE(line.text.endsWith(QLatin1Char('\n')));
        // Matters for the case that passes the secret itself: the message may name the option but
        // must not repeat its value. Checking it in every case costs nothing.
        EXPECT_FALSE(line.text.contains(QStringLiteral("hunter2")));
    }
    // Every settings key is offered, the secrets only as files.
    const std::string help = parse({"--help"}).text.toStdString();
    for (const settings::SettingKey& key : settings::settingKeys()) {
        // The space after the name keeps a longer option from matching: a search for
        // "--aria2-secret " does not hit "--aria2-secret-file FILE". Without it, a secret's key
        // would seem to be offered whenever its file option is.
        const bool shown = help.find("--" + std::string(key.name) + " ") != std::string::npos;
        EXPECT_EQ(shown, settings::secretNamed(key.name) == nullptr) << key.name;
    }
    // The other half of the rule: a key left out of the help above must still be reachable through
    // its file option, shown with FILE as the placeholder.
    for (const settings::SecretSetting& secret : settings::kSecretSettings) {
        EXPECT_NE(help.find("--" + std::string(secret.fileOption) + " FILE"), std::string::npos)
            << secret.key;
    }
    // Each path is filed under the name of the secret, not of the option, so
    // "--transmission-password-file" becomes "transmission-password". Neither file is created here
    // and the action is not asserted; only the pairing is checked.
    const WindowCommandLine files =
        parse({"--transmission-password-file", "/tmp/t", "--qbittorrent-password-file=/tmp/q"});
    EXPECT_EQ(files.settings.secretFiles,
              (std::vector<std::pair<std::string, std::string>>{{"transmission-password", "/tmp/t"},
                                                                {"qbittorrent-password", "/tmp/q"}}));
}

}  // namespace
}  // namespace lumvar

// GoogleTest goes first and takes its own flags out of argc and argv, so Qt sees only the rest.
// The application object keeps a reference to argc and has to live until the tests have run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
