// A program run as a child process for a test, as a user or a script runs it:
// standard output and error on pipes (or standard output into a file), the
// exit status at its end. No Qt.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumvar::testing {

struct ChildOptions {
    // Standard output goes to this file instead of a pipe (e.g. "/dev/full").
    const char* stdoutFile = nullptr;
    // Leave out the *_proxy / *_PROXY variables, so loopback requests stay
    // direct.
    bool withoutProxies = true;
    // Leave out the user's settings (LUMVAR_* variables and the settings
    // file under XDG_CONFIG_HOME), so only what the test gives counts.
    bool withoutUserSettings = true;
    // Added to the environment, as "NAME=value".
    std::vector<std::string> environment;
};

class ChildProcess {
public:
    // `args[0]` is the program's path. started() says whether it runs.
    explicit ChildProcess(std::vector<std::string> args, const ChildOptions& options = {});
    // Kills a child still running and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] bool started() const { return m_pid > 0; }

    // The next line of standard output without its line feed; "" at its end.
    std::string readLine();

    // Both streams up to their ends, read together so a full pipe never
    // blocks the child.
    void readBoth(std::string& out, std::string& err);

    void signal(int number) const;

    // The exit status, or -1 when the program did not exit normally.
    int wait();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

struct ChildOutcome {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `args` to its end, both output streams captured.
ChildOutcome runToEnd(std::vector<std::string> args, const ChildOptions& options = {});

}  // namespace lumvar::testing
