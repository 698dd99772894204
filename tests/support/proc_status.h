// One memory figure of this process from /proc/self/status: "VmRSS" (resident
// now) or "VmHWM" (the peak so far), in KiB; -1 when the line is missing.
// Header-only, so the benchmarks can read the same figures without linking the
// test helpers.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace lumvar::test {

inline long procStatusKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.size() > field.size() && line.starts_with(field) && line[field.size()] == ':') {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

}  // namespace lumvar::test
