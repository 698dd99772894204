// lumvar-cli's two streams: messages on stderr and checked writes to stdout.
//
// A message is one line, "lumvar-cli: " and the text. Outside text a message
// quotes (an address, a link) is shown as an excerpt: UTF-8, escaped as a
// tab-separated field (cli_output.h), at most kQuoteLimit bytes of it, so a
// page or a settings file of megabytes can neither flood the terminal nor
// reach it as control bytes.
//
// Standard output is written through StdoutWriter, which checks every write
// and the final flush and close: output that did not arrive whole (a full
// disk, a closed pipe) is a failure with its reason on stderr, never a
// success.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumvar::cli {

inline constexpr std::size_t kQuoteLimit = 200;

void printError(std::string_view text);

// `gbk` as a message quotes it: any "user:password@" dropped
// (net::maskedAddress), UTF-8, escaped, cut to kQuoteLimit bytes of the
// original with "..." after a cut.
[[nodiscard]] std::string quoted(std::string_view gbk);

class StdoutWriter {
public:
    // Writes `text` and flushes it, so a line reaches a reader at once; false
    // once any write has failed.
    bool write(std::string_view text);
    // Flushes and closes stdout; false, with the reason on stderr, when this
    // or any write before it failed. Call once, at the end.
    [[nodiscard]] bool close();

private:
    void check(bool done);
    bool m_ok = true;
    int m_error = 0;
};

// Writes `out` whole, flushes and closes stdout (StdoutWriter).
[[nodiscard]] bool writeAll(std::string_view out);

}  // namespace lumvar::cli
