// Helpers of the tests that run whole programs with run-time settings: a
// settings file of the test's own, and a server that drips a reply without
// end. Header-only, Qt-free.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/raw_server.h"

namespace lumvar::test {

// A settings file holding `text` under /tmp, removed with the object.
class TempConfig {
public:
    explicit TempConfig(const std::string& text) {
        const int fd = mkstemp(m_path);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            close(fd);
        }
    }
    ~TempConfig() { unlink(m_path); }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;
    [[nodiscard]] std::string path() const { return m_path; }

private:
    char m_path[40] = "/tmp/lumvar-test-conf-XXXXXX";
};

// Headers, then 20 bytes every 100 ms (for at most a minute), on any path:
// above the low-speed limit, so only the request's deadline can end it.
inline RawServer::Handler dripping() {
    return [](RawConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
        for (int i = 0; i < 600 && connection.pause(std::chrono::milliseconds(100)); ++i) {
            connection.send(std::string(20, 'x'));
        }
    };
}

}  // namespace lumvar::test
