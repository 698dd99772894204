#include "gui/pumping.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <thread>

namespace lumvar::gui {
namespace {

// The calling thread's event dispatcher, created on first use for threads that
// Qt did not start (our workers are plain std::threads).
QAbstractEventDispatcher* threadDispatcher() {
    if (QCoreApplication::instance() == nullptr) return nullptr;
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) return dispatcher;
    QEventLoop ensureDispatcher;  // its constructor gives the thread a dispatcher
    return QAbstractEventDispatcher::instance();
}

// Blocks until an event for this thread arrives or the deadline passes, and
// dispatches what arrived. The dispatcher is driven directly rather than
// through a QEventLoop, whose exec() would end early on an application quit.
void waitForEventsUntil(const QDeadlineTimer& deadline) {
    auto* dispatcher = threadDispatcher();
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    if (dispatcher == nullptr) {
        std::this_thread::sleep_for(remaining);
        return;
    }
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    wakeUp.start(remaining);
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace

void processPendingEvents() {
    if (auto* dispatcher = threadDispatcher()) dispatcher->processEvents(QEventLoop::AllEvents);
}

bool waitPumping(int interval, int unit) {
    static constexpr std::int64_t kMsPerStep[] = {1, 1'000, 60'000, 3'600'000};
    const std::int64_t perStep = (unit >= 1 && unit <= 3) ? kMsPerStep[unit] : 1;
    const double totalMs = static_cast<double>(interval) * static_cast<double>(perStep);
    if (totalMs <= 0) return true;
    const QDeadlineTimer deadline(std::chrono::milliseconds(static_cast<std::int64_t>(totalMs)),
                                  Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        waitForEventsUntil(deadline);
    }
    return true;
}

void delayPumping(int delayMs) {
    if (delayMs <= 0) return;
    const QDeadlineTimer deadline(std::chrono::milliseconds(delayMs), Qt::PreciseTimer);
    processPendingEvents();
    processPendingEvents();
    while (!deadline.hasExpired()) {
        waitForEventsUntil(deadline);
        processPendingEvents();
    }
}

}  // namespace lumvar::gui
