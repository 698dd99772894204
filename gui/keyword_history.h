// The keywords searched before, most recent first, kept in a file of the
// user's state folder so the keyword box can offer them again.
//
// The file holds one keyword a line, UTF-8, most recent first, at most
// kMaxKeywords lines; it is replaced whole (file_replace.h), so a crash never
// leaves half a history. A keyword is kept once (searching it again moves it
// to the front); line breaks in a keyword become spaces, and a keyword that
// is empty after trimming is not kept. Only the window program keeps a
// history; `history = off` in the settings leaves the file unread and
// unwritten. No Qt; thread-safe: the GUI thread records, a worker saves.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::gui {

class KeywordHistory {
public:
    static constexpr std::size_t kMaxKeywords = 100;

    // The history of the file `path`, empty until load.
    explicit KeywordHistory(std::string path);

    [[nodiscard]] const std::string& path() const { return m_path; }

    // Reads the file (a missing or unreadable file: no keywords) and gives
    // its keywords.
    std::vector<std::string> load();
    // Puts `keyword` (UTF-8) in front and gives the new list.
    std::vector<std::string> record(std::string_view keyword);
    void clear();
    [[nodiscard]] std::vector<std::string> keywords() const;
    // Writes the keywords as they are now; "" when written, else why not.
    // Blocks on the disk: workers only. Saves run one at a time, each
    // writing the list as it is when its turn comes, so the newest list is
    // the one that stays.
    std::string save();

private:
    std::string m_path;
    mutable std::mutex m_mutex;  // guards m_keywords
    std::vector<std::string> m_keywords;
    std::mutex m_saveMutex;  // one save at a time
};

// The history file: $XDG_STATE_HOME/lumvar/history, or
// $HOME/.local/state/lumvar/history when XDG_STATE_HOME is unset, empty or
// not absolute; "" when neither gives an absolute folder.
[[nodiscard]] std::string keywordHistoryPath(const std::function<const char*(const char*)>& environment);

}  // namespace lumvar::gui
