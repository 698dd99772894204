/*
 * Writes two shell scripts into a directory of this process's own and puts that directory first on
 * PATH, so programs started afterwards run them in place of the real tools. The opener script
 * appends to a log, which recorded() polls; the destructor puts the earlier PATH back but leaves
 * the directory.
 */
#include "tests/support/recording_opener.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "tests/support/loopback_server.h"

namespace lumvar::testing {

RecordingOpener::RecordingOpener(const std::vector<std::string>& handledSchemes)
    : m_dir(::testing::TempDir() + "lumvar_opener_" + std::to_string(::getpid())),
      m_log(m_dir + "/calls.log"),
      m_oldPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    std::filesystem::create_directories(m_dir);
    // The directory outlives the object, so a log left by an earlier opener in the same process
    // would count towards this one's calls.
    std::filesystem::remove(m_log);
    const std::string script = m_dir + "/xdg-open";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << m_log << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // `xdg-mime query default x-scheme-handler/<scheme>`: a desktop file's
    // name when something handles the scheme, nothing otherwise.
    const std::string query = m_dir + "/xdg-mime";
    {
        std::ofstream out(query);
        out << "#!/bin/sh\ncase \"$3\" in\n";
        for (const std::string& scheme : handledSchemes) {
            out << "  x-scheme-handler/" << scheme << ") echo fake-opener.desktop ;;\n";
        }
        out << "esac\n";
    }
    std::filesystem::permissions(query, std::filesystem::perms::owner_all);
    setenv("PATH", (m_dir + ":" + m_oldPath).c_str(), 1);
}

RecordingOpener::~RecordingOpener() { setenv("PATH", m_oldPath.c_str(), 1); }

std::string RecordingOpener::recorded(int calls, int timeoutMs) const {
    auto read = [this] {
        std::ifstream in(m_log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string log;
    // The opener is a process of its own; its line lands some time after the
    // call that started it.
    (void)QTest::qWaitFor(
        [&] {
            log = read();
            // Counting line ends leaves out a line still being written.
            return std::count(log.begin(), log.end(), '\n') >= calls;
        },
        timeoutMs);
    return log;
}

}  // namespace lumvar::testing
