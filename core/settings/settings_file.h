// The settings file's lines: which `key = value` pairs it holds and which of
// its lines are not understood. No Qt, no file access: the caller reads the
// file and hands its bytes in.
//
// The format is INI as Debian's libinih reads it, set up so that values are
// kept as written:
//   - `key = value` (or `key: value`); the key ends at the first '=' or ':',
//     key and value lose the white space around them (space, tab, CR, VT, FF);
//   - a line whose first non-blank byte is '#' or ';' is a comment; there are
//     no comments after a value (a secret may hold " ;");
//   - `[name]` starts a section; the text after ']' is ignored;
//   - a line holding no byte but white space is blank;
//   - no continuation lines; a UTF-8 byte order mark before the first line is
//     dropped.
// Lines are split at '\n' and numbered from 1. A line longer than
// kMaxSettingsLineBytes (its '\n' not counted) or holding a NUL byte is a bad
// line as a whole, as is any other line libinih calls an error (no '=' or
// ':', a '[' without ']').
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::settings {

inline constexpr std::size_t kMaxSettingsLineBytes = 190;

struct SettingsEntry {
    int line = 0;
    std::string section;  // "" before the first section header
    std::string key;      // may be empty ("= value")
    std::string value;    // may be empty
    friend bool operator==(const SettingsEntry&, const SettingsEntry&) = default;
};

enum class BadLineKind { TooLong, NulByte, UnclosedSection, NoEquals };

struct BadLine {
    int line = 0;
    BadLineKind kind = BadLineKind::NoEquals;
    friend bool operator==(const BadLine&, const BadLine&) = default;
};

struct SettingsFileLines {
    std::vector<SettingsEntry> entries;  // in file order
    std::vector<BadLine> badLines;       // in file order
};

// Not thread-safe: libinih's options are process-wide, and the first call sets
// them. Call from one thread (settings are read once, at start).
[[nodiscard]] SettingsFileLines parseSettingsLines(std::string_view text);

// "not a `key = value` line" and the like, for messages.
[[nodiscard]] std::string_view describeBadLine(BadLineKind kind);

}  // namespace lumvar::settings
