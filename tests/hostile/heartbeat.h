// Measures how long the GUI thread goes without serving its events: a timer
// on the GUI thread ticks every 5 ms and keeps the longest gap between two
// ticks. Anything that blocks the thread (a worker's change applied slowly, a
// wait on a worker) shows as a long gap.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace lumvar::testing {

class Heartbeat {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }

    // The longest gap so far, in milliseconds.
    [[nodiscard]] qint64 longestGapMs() const { return std::max(m_longest, m_clock.elapsed()); }

    // The bound the window rows hold the GUI thread to. Sanitizer builds run
    // several times slower and may raise it (LUMVAR_HEARTBEAT_LIMIT_MS).
    [[nodiscard]] static qint64 limitMs() {
        const char* raised = std::getenv("LUMVAR_HEARTBEAT_LIMIT_MS");
        return raised != nullptr ? std::atoll(raised) : 100;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

}  // namespace lumvar::testing
