/*
 * Gives tests what they need to drive the command-line program from outside: a child process run
 * to its end, a handler that answers it over HTTP, page markup and temporary files. A page from
 * detailPage can serve as the body for replyWith, and linesOf cuts captured output into lines to
 * compare.
 */
#include "tests/programs/lumvar-cli/cli_test_support.h"

#include <stdexcept>

#include <unistd.h>

#include <cstdlib>

namespace lumvar::testing {

ChildOutcome runCli(std::vector<std::string> args, std::vector<std::string> environment,
                    const char* stdoutFile) {
    args.insert(args.begin(), LUMVAR_CLI_EXE);
    ChildOptions options;
    options.stdoutFile = stdoutFile;
    options.environment = std::move(environment);
    return runToEnd(std::move(args), options);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line feed ends a line and does not start another, so "a\n\nb\n" gives "a", an empty line
    // and "b", and empty text gives no lines at all.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

test::RawServer::Handler replyWith(std::string body, std::string status) {
    // The handler keeps its own copies of both strings, so it can outlive this call and answer
    // more than one connection. Content-Length counts bytes, which is what a GBK body needs.
    return [body, status](test::RawConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
}

std::string detailPage(const std::vector<std::pair<std::string, std::string>>& links) {
    std::string html = "<html><ul class=\"downurl\">";
    for (const auto& [link, title] : links) {
        html += "<li><a href=\"" + link + "\" title=\"" + title + "\" target=\"_blank\">x</a></li>";
    }
    return html + "</ul><script>echoDown('x')</script></html>";
}

TempFile::TempFile(const std::string& content) {
    char pattern[] = "/tmp/lumvar-cli-test-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("no temporary file");
    m_path = pattern;
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + m_path);
}

TempFile::~TempFile() { ::unlink(m_path.c_str()); }

}  // namespace lumvar::testing
