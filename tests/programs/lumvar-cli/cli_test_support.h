// Running lumvar-cli as a process and serving it pages, for the CLI tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/raw_server.h"

namespace lumvar::testing {

// Runs lumvar-cli with `args` to its end, both output streams captured, in
// an environment without proxies or the user's settings plus `environment`
// ("NAME=value"); with `stdoutFile`, its standard output goes to that file.
ChildOutcome runCli(std::vector<std::string> args, std::vector<std::string> environment = {},
                    const char* stdoutFile = nullptr);

// `text` split at its line feeds; a last line without one counts.
std::vector<std::string> linesOf(const std::string& text);

// Answers every request with a status line (`status`, e.g. "404 Not Found")
// and `body`.
test::RawServer::Handler replyWith(std::string body, std::string status = "200 OK");

// A detail page of one block with the given (link, title) pairs, bytes as
// given (GBK).
std::string detailPage(const std::vector<std::pair<std::string, std::string>>& links);

// A file holding `content` under /tmp, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& content);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace lumvar::testing
