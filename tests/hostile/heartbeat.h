// Measures how long the GUI thread goes without serving its events: a timer
// on the GUI thread ticks every few milliseconds (5 unless told) and keeps the
// longest gap between two ticks. Anything that blocks the thread (a worker's
// change applied slowly, a wait on a worker) shows as a long gap. On a busy
// machine a gap also holds time the thread waited for a core, so the thread's
// own CPU time between two ticks is kept too: the longest of those is the work
// that held the loop up. The held time is the gap less the time the thread
// waited for a core (the kernel's schedstat), so work and blocking count and a
// loaded machine does not: the window tests hold that to a bound; the GUI
// benchmark reports the gap and the CPU time.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace lumvar::testing {

class Heartbeat {
public:
    explicit Heartbeat(int intervalMs = 5) {
        m_lastWaitNs = runQueueWaitNs();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 cpuNs = threadCpuNs();
            const qint64 waitNs = runQueueWaitNs();
            m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed());
            m_longestHeldNs = std::max(m_longestHeldNs, m_clock.nsecsElapsed() - (waitNs - m_lastWaitNs));
            m_lastWaitNs = waitNs;
            m_longestBusyNs = std::max(m_longestBusyNs, cpuNs - m_lastCpuNs);
            m_clock.restart();
            m_lastCpuNs = cpuNs;
        });
        m_clock.start();
        m_timer.start();
    }

    // The longest gap so far (the one still open included), in milliseconds.
    [[nodiscard]] double longestGapMs() const {
        return static_cast<double>(std::max(m_longestNs, m_clock.nsecsElapsed())) / 1e6;
    }

    // The longest gap less the time the GUI thread waited for a core in it (the
    // one still open not counted), in milliseconds: the GUI thread's own delay.
    [[nodiscard]] double longestHeldMs() const { return static_cast<double>(m_longestHeldNs) / 1e6; }

    // The most CPU time the GUI thread spent between two ticks, in
    // milliseconds.
    [[nodiscard]] double longestBusyMs() const { return static_cast<double>(m_longestBusyNs) / 1e6; }

    // The bound the window rows hold the GUI thread's held time to: half a
    // hostile server's shortest stall (a second and more), some 30 times the
    // 15 ms or so a row takes on an idle machine, so a busy machine passes and
    // a thread blocked on the network does not. Sanitizer builds run several
    // times slower and may raise it (LUMVAR_HEARTBEAT_LIMIT_MS).
    [[nodiscard]] static qint64 limitMs() {
        const char* raised = std::getenv("LUMVAR_HEARTBEAT_LIMIT_MS");
        return raised != nullptr ? std::atoll(raised) : 500;
    }

private:
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    // Nanoseconds this thread has waited on a run queue (the second field of
    // /proc/thread-self/schedstat); 0 where the kernel does not say, so the
    // held time is then the whole gap.
    static qint64 runQueueWaitNs() {
        const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        char text[96] = {};
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (got <= 0) return 0;
        char* rest = nullptr;
        (void)std::strtoll(text, &rest, 10);
        return rest != nullptr ? std::strtoll(rest, nullptr, 10) : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestNs = 0;
    qint64 m_lastCpuNs = threadCpuNs();
    qint64 m_longestBusyNs = 0;
    qint64 m_lastWaitNs = 0;
    qint64 m_longestHeldNs = 0;
};

}  // namespace lumvar::testing
