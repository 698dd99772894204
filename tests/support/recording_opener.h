// A fake xdg-open put first on PATH for one test: it records how it was
// called, one line per call: the argument count, "|", the first argument.
// Beside it a fake xdg-mime that names a handler for the schemes given (every
// scheme when "*" is among them) and none for the rest.
#pragma once

#include <string>
#include <vector>

namespace lumvar::testing {

class RecordingOpener {
public:
    explicit RecordingOpener(const std::vector<std::string>& handledSchemes = {"*"});
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // Every call so far, once at least `calls` have been recorded (or after
    // `timeoutMs`, whatever is there then).
    [[nodiscard]] std::string recorded(int calls, int timeoutMs = 10000) const;

private:
    std::string m_dir;
    std::string m_log;
    std::string m_oldPath;
};

}  // namespace lumvar::testing
