// lumvar's command line, read with QCommandLineParser:
//
//   lumvar [--maker-host HOST[:PORT]] [--update-host …] [--site-host …]
//          [--proxy URL] [--config FILE] [--aria2-secret-file FILE] [other keys]
//   lumvar -h | --help | --version
//
// Every key of the settings file is an option of the same name (see
// core/settings/settings.h); a bad value is an error (commandLineProblem), as
// in lumvar-cli. Help and
// version are printed without a display: the program's display check comes
// after this. Arguments are read in the locale's encoding.
#pragma once

#include <QString>
#include <QStringList>

#include "core/settings/settings.h"

namespace lumvar {

struct WindowCommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    settings::CommandLineSettings settings;
    QString text;  // the help or version text, or the error; ends with '\n'
};

// `arguments` begins with the program's name.
[[nodiscard]] WindowCommandLine parseWindowCommandLine(const QStringList& arguments);

// For main(): parses argv; prints help or version to stdout and ends with
// status 0, an error to stderr and ends with status 2; otherwise loads the
// settings, their messages on stderr, and gives them.
[[nodiscard]] settings::Settings settingsFromWindowCommandLine(int argc, char** argv);

}  // namespace lumvar
