/*
 * Starts a child program, optionally collects its standard output, and turns the way it ended into
 * a ProgramRun that describeFailure can put into words. One deadline, set once the child is
 * started, is used first for reading the output and then for waiting, so time spent on the first
 * is taken from the second. Small owner classes release the pipe ends and the spawn objects on
 * every return path.
 */
#include "core/handoff/program_run.h"

#include <cerrno>
#include <system_error>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumvar::handoff {
namespace {

using Clock = std::chrono::steady_clock;

// Owns a descriptor; closes it once.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        // Forgetting the number keeps the destructor from closing it again after an early reset;
        // by then another thread may have been given the same number.
        m_fd = -1;
    }

private:
    int m_fd;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
};

int millisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A negative timeout would make poll wait without end, so a passed deadline becomes 0, which
    // only looks at what is ready. Fractions are cut: 0.9 ms left also gives 0.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads until end of file, the cap (the rest is drained and dropped) or the deadline.
void readOutput(int fd, std::string& output, std::size_t cap, Clock::time_point deadline) {
    char buffer[4096];
    while (true) {
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, millisLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        // The inner min keeps the unsigned subtraction from wrapping. With a cap of 10 and 8 bytes
        // held, a read of 4096 adds 2; later reads add nothing but still empty the pipe, so the
        // child does not block on a full one.
        const std::size_t room = cap - std::min(cap, output.size());
        output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    }
}

enum class Wait { Ended, TimedOut, Lost };

// Waits for `pid` until the deadline; `status` is set when it ended, errno
// says why when the wait was lost (e.g. SIGCHLD ignored: no child to wait for).
Wait waitUntil(pid_t pid, int& status, Clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        // WNOHANG gives 0 while the child runs. The child is asked about before the clock, so one
        // that ended while its output used up the time still counts as Ended.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return Wait::Ended;
        if (done < 0 && errno != EINTR) return Wait::Lost;
        if (Clock::now() >= deadline) return Wait::TimedOut;
        std::this_thread::sleep_for(pause);
        // Sleeps of 1, 2, 4, 8, 16, 32 and then 50 ms: a short program is noticed quickly, a long
        // one costs few wake-ups.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

// Lumvar's own variables that may hold a secret; no program we start needs
// them, and a handler or a browser would hand them on to everything it runs.
bool isSecretVariable(std::string_view entry) {
    // The "=" is part of the match, so a variable whose name merely begins this way is kept.
    return entry.starts_with("LUMVAR_ARIA2_SECRET=") || entry.starts_with("LUMVAR_PROXY=");
}

// The entries point into the live environment and are not copied, so it must not change before the
// spawn has used them.
std::vector<char*> childEnvironment() {
    std::vector<char*> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!isSecretVariable(*entry)) entries.push_back(*entry);
    }
    entries.push_back(nullptr);
    return entries;
}

class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&m_attributes);
        // A caller that ignores SIGPIPE (lumvar-cli does) must not pass that on.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        // Without this flag the signal set above would have no effect.
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes{};
};

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
    ProgramRun run;
    if (argv.empty() || argv.front().empty()) {
        run.error = "no program given";
        return run;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from `argv`, which outlives the spawn call. The cast is there because
    // the POSIX signature takes non-const pointers.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // Close-on-exec everywhere, so a program started by another thread at the
    // same time does not inherit our pipe and hold its end open.
    int pipeFds[2] = {-1, -1};
    if (options.captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.error = std::generic_category().message(errno);
        return run;
    }
    Fd readEnd(pipeFds[0]);
    Fd writeEnd(pipeFds[1]);

    SpawnActions actions;
    // A child that reads its input meets end of file at once instead of taking the caller's.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.captureOutput) {
        // The duplicate does not inherit close-on-exec, so the child keeps its standard output
        // while the original pipe ends close at exec.
        posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
    } else {
        // Output nobody collects goes to standard error, so it cannot mix with what the caller
        // prints on standard output.
        posix_spawn_file_actions_adddup2(actions.get(), STDERR_FILENO, STDOUT_FILENO);
    }

    SpawnAttributes attributes;
    std::vector<char*> environment = childEnvironment();
    pid_t pid = -1;
    // The error comes back as the return value, not through errno.
    const int failed =
        ::posix_spawnp(&pid, args.front(), actions.get(), attributes.get(), args.data(), environment.data());
    if (failed != 0) {
        run.error = std::generic_category().message(failed);
        return run;
    }
    // While the parent holds a write end, the pipe never reaches end of file, and readOutput would
    // wait out the whole deadline.
    writeEnd.reset();

    const Clock::time_point deadline = Clock::now() + options.timeout;
    if (options.captureOutput) readOutput(readEnd.get(), run.output, options.maxOutputBytes, deadline);
    readEnd.reset();

    int status = 0;
    const Wait wait = waitUntil(pid, status, deadline);
    if (wait == Wait::Lost) {
        // Its exit status is unknown: never reported as a success.
        run.outcome = ProgramRun::Outcome::Lost;
        // errno is still that of the waitpid in waitUntil; a call placed in between could
        // overwrite it.
        run.error = std::generic_category().message(errno);
        return run;
    }
    if (wait == Wait::TimedOut) {
        run.outcome = ProgramRun::Outcome::TimedOut;
        if (options.killOnTimeout) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        } else {
            // The child runs on, and this thread collects it when it ends so that no zombie stays
            // behind. `pid` is captured by value because this function returns first.
            std::thread([pid] {
                int ignored = 0;
                while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {}
            }).detach();
        }
        return run;
    }
    if (WIFEXITED(status)) {
        run.outcome = ProgramRun::Outcome::Exited;
        run.exitStatus = WEXITSTATUS(status);
    } else {
        run.outcome = ProgramRun::Outcome::Signalled;
        // exitStatus carries the signal number here, 9 for SIGKILL, so it means something only
        // together with the outcome.
        run.exitStatus = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }
    return run;
}

std::string describeFailure(const std::string& program, const ProgramRun& run) {
    switch (run.outcome) {
        case ProgramRun::Outcome::Exited:
            // Status 0 gives an empty text, meaning there is no failure to describe.
            return run.exitStatus == 0 ? std::string()
                                       : program + " exited with status " + std::to_string(run.exitStatus);
        case ProgramRun::Outcome::Signalled:
            return program + " was ended by signal " + std::to_string(run.exitStatus);
        case ProgramRun::Outcome::NotStarted: return "could not start " + program + ": " + run.error;
        case ProgramRun::Outcome::TimedOut: return program + " did not finish in time";
        case ProgramRun::Outcome::Lost: return "lost track of " + program + ": " + run.error;
    }
    return {};
}

}  // namespace lumvar::handoff
