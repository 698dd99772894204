// Reference model of the settings file's lines, as app/settings_file.h states
// the format, written out one line at a time with no libinih and no shared
// code with app/. The fuzz target compares the real reading with it.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::fuzz {

struct ModelEntry {
    int line;
    std::string section;
    std::string key;
    std::string value;
};

enum class ModelBad { TooLong, NulByte, UnclosedSection, NoEquals };

struct ModelBadLine {
    int line;
    ModelBad kind;
};

struct ModelLines {
    std::vector<ModelEntry> entries;
    std::vector<ModelBadLine> bad;
};

// White space as the C locale's isspace: space, \t, \n, \v, \f, \r.
inline bool modelWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline std::string modelStrip(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && modelWhite(text[begin])) ++begin;
    while (end > begin && modelWhite(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

inline ModelLines modelSettingsLines(std::string_view text, std::size_t maxLine) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text = text.substr(3);
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
        } else {
            current += c;
            open = true;
        }
    }
    if (open) lines.push_back(current);

    ModelLines out;
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string& raw = lines[i];
        if (raw.size() > maxLine) {
            out.bad.push_back({number, ModelBad::TooLong});
            continue;
        }
        if (raw.find('\0') != std::string::npos) {
            out.bad.push_back({number, ModelBad::NulByte});
            continue;
        }
        const std::string line = modelStrip(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']', 1);
            if (close == std::string::npos) {
                out.bad.push_back({number, ModelBad::UnclosedSection});
            } else {
                // libinih keeps a section name of at most 49 bytes.
                section = line.substr(1, std::min<std::size_t>(close - 1, 49));
            }
            continue;
        }
        std::size_t split = std::string::npos;
        for (std::size_t k = 0; k < line.size() && split == std::string::npos; ++k) {
            if (line[k] == '=' || line[k] == ':') split = k;
        }
        if (split == std::string::npos) {
            out.bad.push_back({number, ModelBad::NoEquals});
            continue;
        }
        out.entries.push_back(
            {number, section, modelStrip(line.substr(0, split)), modelStrip(line.substr(split + 1))});
    }
    return out;
}

}  // namespace lumvar::fuzz
