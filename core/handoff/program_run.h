// Running a program without a shell and reading how it ended.
//
// argv[0] is looked up on PATH (posix_spawnp); every element reaches the
// program as one argument, whatever bytes it holds. The child's standard input
// is /dev/null; its standard output is either captured (up to a cap) or sent to
// our standard error, so a handler's chatter never mixes with a caller's
// output. The program gets our environment without Lumvar's secret variables
// (LUMVAR_ARIA2_SECRET, LUMVAR_PROXY) and with SIGPIPE at its default. Callable from any thread; blocks until
// the program ends or the timeout passes.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace lumvar::handoff {

struct ProgramOptions {
    bool captureOutput = false;
    std::size_t maxOutputBytes = 64 * 1024;
    std::chrono::milliseconds timeout{15'000};
    // On timeout: true ends the program (SIGKILL); false leaves it running and
    // reaps it in the background (a handler that stays up is not a failure).
    bool killOnTimeout = true;
};

struct ProgramRun {
    enum class Outcome {
        Exited,      // exitStatus holds the status
        Signalled,   // ended by signal number exitStatus
        NotStarted,  // could not start at all; error says why
        TimedOut,    // still running when the timeout passed
        Lost,        // started, but its end could not be waited for; error says why
    };
    Outcome outcome = Outcome::NotStarted;
    int exitStatus = -1;
    std::string output;  // captured standard output
    std::string error;   // strerror of a failed start or a lost wait

    [[nodiscard]] bool succeeded() const { return outcome == Outcome::Exited && exitStatus == 0; }
};

[[nodiscard]] ProgramRun runProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// One line for a message: "<program> exited with status 4", "could not start
// <program>: Argument list too long", ...; empty when the run succeeded.
[[nodiscard]] std::string describeFailure(const std::string& program, const ProgramRun& run);

}  // namespace lumvar::handoff
