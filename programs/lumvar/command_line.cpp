/*
 * Turns the program's arguments into loaded settings, or ends the process early with help, version
 * or error text. Parsing fills a WindowCommandLine and neither prints nor exits, so the outcome
 * travels as an action with its text. The function for main() then acts on it: only the Run action
 * goes on to load the settings, check the site they name and print warnings. A site is checked
 * once, either while parsing or after loading, depending on where its name came from.
 */
#include "programs/lumvar/command_line.h"

#include "core/handoff/handoff_dispatch.h"

#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/handoff/handoff_dispatch.h"
#include "core/settings/startup_rules.h"
#include "core/site/site_catalogue.h"

namespace lumvar {
namespace {

// The value of the command line's last --site; a static empty text when none.
const std::string& lastSiteValue(const settings::CommandLineSettings& settings) {
    // Static because a reference is returned: the fallback must outlive the call. In the other
    // case the reference points into `settings.values`, so it holds only while that container is
    // left unchanged.
    static const std::string none;
    const std::string* last = &none;
    // Runs to the end without a break, so a later entry replaces an earlier one: "--site a --site
    // b" gives "b", and a final empty value gives an empty text, the same as no --site.
    for (const auto& [key, value] : settings.values) {
        if (key == "site") last = &value;
    }
    return *last;
}

// The length is passed along because a string_view need not end in a zero byte.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Written out here rather than by QCommandLineParser::helpText(), which needs
// a QCoreApplication for the program's name.
QString helpText() {
    return QStringLiteral(
               "Usage: lumvar [options]\n"
               "Searches a film site and collects the download links of its results.\n"
               "\n"
               "  -h, --help                 show this text\n"
               "  --version                  show the version\n"
               "\n") +
           QString::fromStdString(settings::settingsHelpText());
}

void print(std::FILE* stream, const QString& text) {
    // Held in a local so that the pointer from constData() stays valid during the write.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The options QApplication reads itself (in either "-name" or "--name"
// form), taken here and ignored so that they reach it.
const QList<QCommandLineOption>& qtOwnOptions() {
    static const QList<QCommandLineOption> options = [] {
        QList<QCommandLineOption> list;
        // These are declared with a value so that the parser takes the next argument too.
        // Otherwise "offscreen" in "-platform offscreen" would be left as a positional argument
        // and refused below.
        for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                                 "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                                 "geometry", "style", "stylesheet", "name", "title", "visual"}) {
            list.append(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
        }
        // Plain flags: declared with a value, they would swallow the argument after them.
        for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
            list.append(QCommandLineOption(QString::fromLatin1(name)));
        }
        return list;
    }();
    return options;
}

}  // namespace

// The first check that applies decides the result, so their order matters: "--help stray" shows
// the help, while "--help" next to an unknown option is an error, since parsing fails first.
WindowCommandLine parseWindowCommandLine(const QStringList& arguments) {
    // Kept apart from Qt's options, help and version, because the loop that collects settings
    // reads back this list alone.
    std::vector<QCommandLineOption> options;
    for (const settings::SettingKey& key : settings::settingKeys()) {
        // The secret too: given, it is a usage error (core/settings/settings.h).
        options.emplace_back(fromView(key.name), QString(), fromView(key.valueName));
    }
    options.emplace_back(fromView(settings::kConfigOption), QString(), QStringLiteral("FILE"));
    for (const settings::SecretSetting& secret : settings::kSecretSettings) {
        options.emplace_back(fromView(secret.fileOption), QString(), QStringLiteral("FILE"));
    }
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));

    QCommandLineParser parser;
    // "-platform offscreen" is one option, as QApplication reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QCommandLineOption& option : options) parser.addOption(option);
    for (const QCommandLineOption& option : qtOwnOptions()) parser.addOption(option);
    parser.addOption(help);
    parser.addOption(version);

    WindowCommandLine result;
    // parse() reports failure to the caller, whereas process() would print and exit by itself and
    // needs an application object.
    if (!parser.parse(arguments)) {
        result.action = WindowCommandLine::Action::Error;
        result.text = parser.errorText() + QStringLiteral(" (see lumvar --help)\n");
        return result;
    }
    // Tested before the version, so help wins when both are given.
    if (parser.isSet(help)) {
        result.action = WindowCommandLine::Action::Help;
        result.text = helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = WindowCommandLine::Action::Version;
        result.text = QStringLiteral("lumvar 1.0 (") + fromView(settings::kBuildDate) + QStringLiteral(")\n");
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = WindowCommandLine::Action::Error;
        result.text = QStringLiteral("unexpected argument ") + parser.positionalArguments().constFirst() +
                      QStringLiteral(" (see lumvar --help)\n");
        return result;
    }
    // Values are gathered option by option in the order of the list, not of the command line.
    // Repeats of one option keep their order, which lastSiteValue relies on.
    for (const QCommandLineOption& option : options) {
        const QString name = option.names().constFirst();
        for (const QString& value : parser.values(option)) {
            if (name == fromView(settings::kConfigOption)) {
                // Assigned, not appended, so the last of several files counts.
                result.settings.configFile = value.toStdString();
            } else if (name == fromView(settings::kSecretFileOption)) {
                // Tested before the general lookup of secret options, so this file goes to its own
                // field and never into `secretFiles`.
                result.settings.aria2SecretFile = value.toStdString();
            } else if (const settings::SecretSetting* secret =
                           settings::secretOfFileOption(name.toStdString())) {
                // Stored under the setting's key, not under the name of the option that gave the
                // file.
                result.settings.secretFiles.emplace_back(secret->key, value.toStdString());
            } else {
                result.settings.values.emplace_back(name.toStdString(), value.toStdString());
            }
        }
    }
    // Comes before the site check, so a bad value is reported without looking at the site folders.
    if (auto problem = settings::commandLineProblem(result.settings)) {
        result.action = WindowCommandLine::Action::Error;
        result.text = QString::fromStdString(*problem) + QStringLiteral(" (see lumvar --help)\n");
        return result;
    }
    // A --site that names no usable definition stops the start, as a bad
    // value does; the last --site counts.
    if (const std::string& wanted = lastSiteValue(result.settings); !wanted.empty()) {
        const site::SiteFolders folders =
            site::siteFolders([](const char* name) { return std::getenv(name); });
        if (auto problem = site::siteSettingProblem(wanted, folders)) {
            result.action = WindowCommandLine::Action::Error;
            result.text = QStringLiteral("--site ") + QString::fromStdString(wanted) + QStringLiteral(": ") +
                          QString::fromStdString(*problem) + QStringLiteral(" (see lumvar --help)\n");
        }
    }
    return result;
}

settings::Settings settingsFromWindowCommandLine(int argc, char** argv) {
    QStringList arguments;
    // Converted by hand, as no application object exists yet to supply the arguments. `argv`
    // itself is left untouched, so Qt's own options are still in it when main() passes it on.
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    const WindowCommandLine commandLine = parseWindowCommandLine(arguments);
    // Run is the only action that leaves this switch; the others end the process before any
    // settings are loaded.
    switch (commandLine.action) {
        case WindowCommandLine::Action::Help:
        case WindowCommandLine::Action::Version: print(stdout, commandLine.text); std::exit(EXIT_SUCCESS);
        case WindowCommandLine::Action::Error:
            print(stderr, QStringLiteral("lumvar: ") + commandLine.text);
            std::exit(2);
        case WindowCommandLine::Action::Run: break;
    }
    // The environment is reached through a callback, which gives null for a variable that is not
    // set.
    settings::Settings settings = settings::loadSettings(
        commandLine.settings, [](const char* name) { return std::getenv(name); },
        [](const std::string& message) { std::fprintf(stderr, "lumvar: %s\n", message.c_str()); });
    // A site named by the settings file or environment that cannot be used
    // is told, and the built-in site stays (the command line's was checked).
    if (!settings.site.empty() && lastSiteValue(commandLine.settings).empty()) {
        const site::SiteFolders folders =
            site::siteFolders([](const char* name) { return std::getenv(name); });
        // An empty last --site counts as none given, so a name that came from elsewhere is still
        // checked here.
        if (auto problem = site::siteSettingProblem(settings.site, folders)) {
            std::fprintf(stderr, "lumvar: site %s: %s; the built-in site is used\n", settings.site.c_str(),
                         problem->c_str());
            // Cleared only after the message, which still prints the refused name.
            settings.site.clear();
        }
    }
    // Once for the session: every hand-off of it goes to this aria2.
    if (const std::string_view warning = handoff::missingSecretWarning(settings::handoffSettingsOf(settings));
        !warning.empty()) {
        // Printed with an explicit length, since the view need not be zero-terminated.
        std::fprintf(stderr, "lumvar: %.*s\n", static_cast<int>(warning.size()), warning.data());
    }
    return settings;
}

}  // namespace lumvar
