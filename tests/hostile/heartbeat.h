// Measures how long the GUI thread goes without serving its events: a timer
// on the GUI thread ticks every few milliseconds (5 unless told) and keeps the
// longest gap between two ticks. Anything that blocks the thread (a worker's
// change applied slowly, a wait on a worker) shows as a long gap. The window
// tests hold it to a bound; the GUI benchmark reports it.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace lumvar::testing {

class Heartbeat {
public:
    explicit Heartbeat(int intervalMs = 5) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed());
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }

    // The longest gap so far (the one still open included), in milliseconds.
    [[nodiscard]] double longestGapMs() const {
        return static_cast<double>(std::max(m_longestNs, m_clock.nsecsElapsed())) / 1e6;
    }

    // The bound the window rows hold the GUI thread to. Sanitizer builds run
    // several times slower and may raise it (LUMVAR_HEARTBEAT_LIMIT_MS).
    [[nodiscard]] static qint64 limitMs() {
        const char* raised = std::getenv("LUMVAR_HEARTBEAT_LIMIT_MS");
        return raised != nullptr ? std::atoll(raised) : 100;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestNs = 0;
};

}  // namespace lumvar::testing
