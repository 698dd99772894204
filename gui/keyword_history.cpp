/*
 * Keeps the list of past keywords in memory and moves it to and from a text file. load fills the
 * list, record and clear change it, and save writes whatever it holds at that moment. Every
 * keyword from the file or the caller passes through cleanKeyword, so both sources obey the same
 * rules for blanks and line breaks.
 */
#include "gui/keyword_history.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/handoff/file_replace.h"

namespace lumvar::gui {
namespace {

// One line's worth of keyword: line breaks would split it into two entries.
std::string cleanKeyword(std::string_view keyword) {
    std::string text(keyword);
    // Replacing comes before trimming, so breaks at the ends vanish as well: "foo\r" from a file
    // with CRLF endings becomes "foo".
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

KeywordHistory::KeywordHistory(std::string path) : m_path(std::move(path)) {}

std::vector<std::string> KeywordHistory::load() {
    std::vector<std::string> keywords;
    std::ifstream file(m_path, std::ios::binary);
    std::string line;
    while (keywords.size() < kMaxKeywords && std::getline(file, line)) {
        std::string keyword = cleanKeyword(line);
        // The first of two equal lines wins, which is the more recent one. Skipped lines do not
        // count towards kMaxKeywords.
        if (keyword.empty() || std::find(keywords.begin(), keywords.end(), keyword) != keywords.end())
            continue;
        keywords.push_back(std::move(keyword));
    }
    // The file is read before the lock is taken, so other threads calling record or keywords do
    // not wait for the disk.
    const std::lock_guard lock(m_mutex);
    m_keywords = keywords;
    return keywords;
}

std::vector<std::string> KeywordHistory::record(std::string_view keyword) {
    std::string kept = cleanKeyword(keyword);
    const std::lock_guard lock(m_mutex);
    if (!kept.empty()) {
        // Erasing before inserting keeps each keyword unique: recording c in [a, b, c] gives [c,
        // a, b]. When the list overflows, the oldest entry drops off the end. A blank keyword
        // leaves the list unchanged.
        std::erase(m_keywords, kept);
        m_keywords.insert(m_keywords.begin(), std::move(kept));
        if (m_keywords.size() > kMaxKeywords) m_keywords.resize(kMaxKeywords);
    }
    return m_keywords;
}

void KeywordHistory::clear() {
    const std::lock_guard lock(m_mutex);
    m_keywords.clear();
}

std::vector<std::string> KeywordHistory::keywords() const {
    const std::lock_guard lock(m_mutex);
    return m_keywords;
}

std::string KeywordHistory::save() {
    // Lock order is m_saveMutex, then m_mutex inside keywords(), which releases it once the copy
    // is made. Holding m_mutex while calling keywords() would deadlock, and keeping it during the
    // write would stall record.
    const std::lock_guard saving(m_saveMutex);
    std::string text;
    for (const std::string& keyword : keywords()) text += keyword + '\n';
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    // Permissions are narrowed only on a folder created here; one that exists already keeps its
    // own.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        // The state folder is the user's alone (XDG base directories).
        std::filesystem::create_directories(folder, error);
        if (error) return "cannot create " + folder.string() + ": " + error.message();
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    return handoff::replaceFile(m_path, text);
}

std::string keywordHistoryPath(const std::function<const char*(const char*)>& environment) {
    const auto absolute = [&](const char* name) -> std::string {
        const char* value = environment(name);
        // A relative value counts as unset, so a relative XDG_STATE_HOME falls through to HOME.
        if (value == nullptr || value[0] != '/') return {};
        return value;
    };
    if (std::string state = absolute("XDG_STATE_HOME"); !state.empty()) return state + "/lumvar/history";
    if (std::string home = absolute("HOME"); !home.empty()) return home + "/.local/state/lumvar/history";
    return {};
}

}  // namespace lumvar::gui
