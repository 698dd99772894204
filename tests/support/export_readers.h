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
    ProgramOptions options;
    options.captureOutput = true;
    options.timeout = std::chrono::seconds(60);
    const ProgramRun run = runProgram(argv, options);
    EXPECT_TRUE(run.succeeded()) << describeFailure(argv.front(), run) << "\n" << run.output;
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

}  // namespace lumvar::testing
