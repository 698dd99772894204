// A fake xdg-open put first on PATH for one test: it records how it was
// called, one line per call: the argument count, "|", the first argument.
#pragma once

#include <string>

namespace lumvar::testing {

class RecordingOpener {
public:
    RecordingOpener();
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

// An address on 127.0.0.1 whose port nothing listens on.
[[nodiscard]] std::string refusedUrl(const std::string& path);

}  // namespace lumvar::testing
