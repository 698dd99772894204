// Reading exported link files back with the programs that consume them: a
// reader run to its end (jq, python3, aria2c), and aria2c's dry run of an
// input or Metalink file, on loopback only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/handoff/program_run.h"

namespace lumvar::testing {

// Runs a reader to its end; its standard output (a failure is the test's).
inline std::string readerOutput(const std::vector<std::string>& argv) {
    handoff::ProgramOptions options;
    options.captureOutput = true;
    options.timeout = std::chrono::seconds(60);
    const handoff::ProgramRun run = handoff::runProgram(argv, options);
    EXPECT_TRUE(run.succeeded()) << handoff::describeFailure(argv.front(), run) << "\n" << run.output;
    return run.output;
}

// aria2c on loopback only, checking what it would fetch and where (`outDir`):
// `option` names the file, e.g. "--input-file=PATH" or "--metalink-file=PATH".
inline std::string aria2DryRun(const std::string& option, const std::string& outDir) {
    return readerOutput({"aria2c", "--no-conf=true", option, "--dry-run=true", "--dir=" + outDir,
                         "--interface=127.0.0.1", "--async-dns-server=127.0.0.1", "--disable-ipv6=true",
                         "--no-proxy=127.0.0.1", "--enable-dht=false", "--enable-dht6=false",
                         "--bt-enable-lpd=false", "--enable-peer-exchange=false", "--bt-stop-timeout=1",
                         "--max-tries=1", "--console-log-level=warn", "--summary-interval=0"});
}

// Whether aria2c's results list `path` as checked. A result line reads
// "gid|OK  |speed|path"; the speed column says "n/a" when the check ended
// before aria2 measured one (a busy machine), so it is not compared.
inline bool aria2CheckedOk(const std::string& results, const std::string& path) {
    const std::size_t at = results.find("|" + path + "\n");
    if (at == std::string::npos) return false;
    const std::size_t lineEnd = results.rfind('\n', at);
    const std::size_t lineStart = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    return results.substr(lineStart, at - lineStart).find("|OK  |") != std::string::npos;
}

}  // namespace lumvar::testing
