/*
 * Starts a program with posix_spawn and collects what it prints. The constructor builds the
 * argument and environment arrays, ties the child's output to pipes and keeps only their read
 * ends; the reading methods drain those, and wait() collects the exit status. runToEnd() drains
 * before it waits, because a child blocked on a full pipe would never exit. A child nobody waited
 * for is killed and reaped by the destructor.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

extern char** environ;

namespace lumvar::testing {
namespace {

// The result owns only the pointer array: its entries point into environ, `options.environment`
// and a static buffer, so `options` must stay alive and unchanged until the spawn.
std::vector<char*> environmentFor(const ChildOptions& options) {
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        // "http_proxy=x" gives "http_proxy"; an entry without '=' counts as a name in full.
        const std::string_view name = text.substr(0, text.find('='));
        if (options.withoutProxies && (name.ends_with("_proxy") || name.ends_with("_PROXY"))) continue;
        if (options.withoutUserSettings && (name.starts_with("LUMVAR_") || name == "XDG_CONFIG_HOME")) {
            continue;
        }
        env.push_back(*entry);
    }
    static char noUserSettings[] = "XDG_CONFIG_HOME=/nonexistent/lumvar-test";
    if (options.withoutUserSettings) env.push_back(noUserSettings);
    for (const std::string& entry : options.environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    return env;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> args, const ChildOptions& options) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    // Close-on-exec keeps the original descriptors out of the child; the copies dup2 makes on 1
    // and 2 stay open there.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.stdoutFile != nullptr) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdoutFile, O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> env = environmentFor(options);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or reads would never see end of file. With `stdoutFile`
    // set this leaves the output pipe without a writer, so reading it ends at once.
    close(out[1]);
    close(err[1]);
    m_out = out[0];
    m_err = err[0];
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
    if (m_err >= 0) close(m_err);
}

std::string ChildProcess::readLine() {
    std::string line;
    // One byte at a time, so nothing after the line feed is consumed and a later readLine() or
    // readBoth() continues right there.
    char c = 0;
    while (read(m_out, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void ChildProcess::readBoth(std::string& out, std::string& err) {
    pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
    std::string* texts[2] = {&out, &err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                // poll() skips negative descriptors, so a finished stream no longer wakes the
                // loop; a read error counts as the end too.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

void ChildProcess::signal(int number) const { kill(m_pid, number); }

int ChildProcess::wait() {
    int status = 0;
    const bool reaped = m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid;
    // Once reaped, the pid may be reused, so the destructor must not signal it.
    m_pid = -1;
    return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildOutcome runToEnd(std::vector<std::string> args, const ChildOptions& options) {
    ChildProcess child(std::move(args), options);
    ChildOutcome outcome;
    if (!child.started()) return outcome;
    child.readBoth(outcome.out, outcome.err);
    outcome.status = child.wait();
    return outcome;
}

}  // namespace lumvar::testing
