// lumvar-cli's command line: what to do, and on what.
//
//   lumvar-cli search KEYWORD [--base URL] [--json] [settings]
//   lumvar-cli links ADDRESS [--base URL] [--unique]
//                    [--json | --links-only [--real] | --format FORMAT [--real]] [settings]
//   lumvar-cli send ADDRESS [--base URL] [--pick LIST] [settings]
//   lumvar-cli sites [settings]
//   lumvar-cli site validate FILE
//   lumvar-cli site check [ID|FILE] [--keyword K] [--base URL] [settings]
//   lumvar-cli -h | --help | --version
//
// The settings options are those of the window program (core/settings/settings.h):
// every key of the settings file as `--KEY VALUE`, `--config FILE` and
// `--aria2-secret-file FILE`. A bad value among them is a usage error
// (commandLineProblem), as is the secret itself given as an option.
//
// Options may stand before or after the word they go with; "--base=URL" and
// "--base URL" are the same; after "--" every argument is a word, so a keyword
// may begin with '-'. Arguments are kept as given (the terminal's UTF-8).
// A command line that makes no sense gives an error text of one line, without
// the program's name, and no options; so does a value the command line must
// not carry (the aria2 secret, a proxy password: settings.h).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/handoff/link_export.h"
#include "core/settings/settings.h"

namespace lumvar::cli {

enum class Command { Search, Links, Send, Sites, SiteValidate, SiteCheck, Help, Version };

struct CliOptions {
    Command command = Command::Help;
    std::string word;  // the keyword, the detail address, the definition file or site check's ID|FILE
    std::optional<std::string> base;     // --base: the search address prefix, or another site's address
    std::optional<std::string> keyword;  // --keyword: site check's keyword
    bool json = false;
    bool linksOnly = false;
    bool real = false;                            // --real: wrapper links as their real addresses
    bool unique = false;                          // --unique: each download once
    std::optional<handoff::ExportFormat> format;  // --format
    std::optional<std::string> badFormat;         // --format with a name not known
    // --pick "1,3-5": the link numbers send hands on, as ranges (a single
    // number is a range of one); empty: every link.
    std::vector<std::pair<int, int>> pick;
    settings::CommandLineSettings settings;
};

struct UsageError {
    std::string reason;
};

[[nodiscard]] std::variant<CliOptions, UsageError> parseArguments(int argc, const char* const* argv);

// The --help text, ending with a line feed.
[[nodiscard]] std::string usageText();

}  // namespace lumvar::cli
