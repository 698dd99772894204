// Measures how long the GUI thread goes without serving its events: a timer
// on the GUI thread ticks every few milliseconds (5 unless told) and keeps the
// longest gap between two ticks. Anything that blocks the thread (a worker's
// change applied slowly, a wait on a worker) shows as a long gap. On a busy
// machine a gap also holds time the thread waited for a core, so the thread's
// own CPU time between two ticks is kept too: the longest of those is the work
// that held the loop up. The window tests hold the gap to a bound; the GUI
// benchmark reports both.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdlib>

namespace lumvar::testing {

class Heartbeat {
public:
    explicit Heartbeat(int intervalMs = 5) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 cpuNs = threadCpuNs();
            m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed());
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

    // The most CPU time the GUI thread spent between two ticks, in
    // milliseconds.
    [[nodiscard]] double longestBusyMs() const { return static_cast<double>(m_longestBusyNs) / 1e6; }

    // The bound the window rows hold the GUI thread to. Sanitizer builds run
    // several times slower and may raise it (LUMVAR_HEARTBEAT_LIMIT_MS).
    [[nodiscard]] static qint64 limitMs() {
        const char* raised = std::getenv("LUMVAR_HEARTBEAT_LIMIT_MS");
        return raised != nullptr ? std::atoll(raised) : 100;
    }

private:
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestNs = 0;
    qint64 m_lastCpuNs = threadCpuNs();
    qint64 m_longestBusyNs = 0;
};

}  // namespace lumvar::testing
