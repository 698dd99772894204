// lumvar-cli's command line: what to do, and on what.
//
//   lumvar-cli search KEYWORD [--base URL] [--json]
//   lumvar-cli links ADDRESS [--base URL] [--json | --links-only]
//   lumvar-cli --help | --version
//
// Options may stand before or after the word they go with; "--base=URL" and
// "--base URL" are the same; after "--" every argument is a word, so a keyword
// may begin with '-'. Arguments are kept as given (the terminal's UTF-8).
// A command line that makes no sense gives an error text of one line, without
// the program's name, and no options.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace lumvar::cli {

enum class Command { Search, Links, Help, Version };

struct CliOptions {
    Command command = Command::Help;
    std::string word;                 // the keyword or the detail address
    std::optional<std::string> base;  // --base: the search address prefix
    bool json = false;
    bool linksOnly = false;
};

struct UsageError {
    std::string reason;
};

[[nodiscard]] std::variant<CliOptions, UsageError> parseArguments(int argc, const char* const* argv);

// The --help text, ending with a line feed.
[[nodiscard]] const char* usageText();

}  // namespace lumvar::cli
