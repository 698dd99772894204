#include "core/settings/settings_file.h"

#include <ini.h>

#include <algorithm>
#include <cstring>

namespace lumvar::settings {
namespace {

// The lines as libinih is fed them: one physical line per reader call, so
// the reader's count is the line number. A line we refuse is fed as an empty
// line, which libinih skips, and recorded here instead.
struct LineFeed {
    std::vector<std::string_view> lines;
    std::size_t next = 0;  // lines served so far; the current line's number
    std::vector<bool> handled;
    SettingsFileLines result;
};

char* readLine(char* out, int size, void* stream) {
    auto& feed = *static_cast<LineFeed*>(stream);
    if (feed.next == feed.lines.size()) return nullptr;
    const std::string_view line = feed.lines[feed.next++];
    // Refused lines were emptied already; libinih's buffer holds every other
    // line whole (kMaxSettingsLineBytes is well below its 200 bytes).
    const std::size_t length = std::min(line.size(), static_cast<std::size_t>(size) - 2);
    // A refused line is an empty view whose data() may be null.
    if (length > 0) std::memcpy(out, line.data(), length);
    out[length] = '\n';
    out[length + 1] = '\0';
    return out;
}

int takeEntry(void* user, const char* section, const char* key, const char* value) {
    auto& feed = *static_cast<LineFeed*>(user);
    const int line = static_cast<int>(feed.next);
    feed.handled[feed.next - 1] = true;
    feed.result.entries.push_back({line, section, key, value});
    return 1;
}

int ignoreEntry(void*, const char*, const char*, const char*) { return 1; }

void setUpLibinih() {
    // Values exactly as written: no continuation lines, no comments after a
    // value, and the byte order mark is dropped by us before line 1 only.
    ini_allow_multiline = false;
    ini_allow_inline_comments = false;
    ini_allow_bom = false;
    ini_allow_no_value = false;
    ini_stop_on_first_error = false;
}

}  // namespace

std::string_view describeBadLine(BadLineKind kind) {
    switch (kind) {
        case BadLineKind::TooLong: return "line too long (at most 190 bytes)";
        case BadLineKind::NulByte: return "line holds a NUL byte";
        case BadLineKind::UnclosedSection: return "a section header without its ']'";
        case BadLineKind::NoEquals: return "not a `key = value` line";
    }
    return "bad line";
}

SettingsFileLines parseSettingsLines(std::string_view text) {
    static const bool ready = (setUpLibinih(), true);
    (void)ready;

    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    LineFeed feed;
    std::vector<BadLine> refused;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        const int number = static_cast<int>(feed.lines.size()) + 1;
        if (line.size() > kMaxSettingsLineBytes) {
            refused.push_back({number, BadLineKind::TooLong});
            line = {};
        } else if (line.find('\0') != std::string_view::npos) {
            refused.push_back({number, BadLineKind::NulByte});
            line = {};
        }
        feed.lines.push_back(line);
        start = end + 1;
    }
    feed.handled.assign(feed.lines.size(), false);
    ini_parse_stream(readLine, &feed, takeEntry, &feed);

    // libinih gives only the first error's line; asking it about each line
    // it passed over alone tells its comments and headers from its errors.
    SettingsFileLines& result = feed.result;
    auto next = refused.begin();
    for (std::size_t i = 0; i < feed.lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (next != refused.end() && next->line == number) {
            result.badLines.push_back(*next++);
            continue;
        }
        if (feed.handled[i]) continue;
        const std::string line(feed.lines[i]);
        if (ini_parse_string(line.c_str(), ignoreEntry, nullptr) == 0) continue;
        const bool header = line.find_first_not_of(" \t\r\v\f") != std::string::npos &&
                            line[line.find_first_not_of(" \t\r\v\f")] == '[';
        result.badLines.push_back({number, header ? BadLineKind::UnclosedSection : BadLineKind::NoEquals});
    }
    return result;
}

}  // namespace lumvar::settings
