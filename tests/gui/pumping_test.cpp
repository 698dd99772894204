/*
 * Checks that the pumping waits last at least as long as asked while the calling thread's events
 * are still served. Timers and queued calls are set up before a wait, so their effects show only
 * if the wait dispatches events. Elapsed times are bounded below by the interval, and loosely
 * above where a prompt return is expected.
 */
#include "gui/pumping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

namespace lumvar::gui {
namespace {

std::int64_t threadCpuMs() {
    timespec now{};
    // This clock counts the calling thread alone, so both readings must be taken on the thread
    // being measured; time asleep adds nothing.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

TEST(Pumping, NonPositiveWaitsReturnAtOnce) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waitPumping());
    EXPECT_TRUE(waitPumping(0));
    EXPECT_TRUE(waitPumping(-5, 1));
    delayPumping(0);
    delayPumping(-1);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(Pumping, WaitsServeTheCallingThreadsEventsMeanwhile) {
    int fired = 0;
    QTimer::singleShot(20, [&] { ++fired; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waitPumping(150));
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(fired, 1);

    QTimer::singleShot(20, [&] { ++fired; });
    delayPumping(150);
    EXPECT_EQ(fired, 2);
}

TEST(Pumping, DelayOfOneDispatchesWhatIsPending) {
    int delivered = 0;
    // Queued, so the count stays 0 until events are dispatched; a direct call would raise it
    // before the wait and prove nothing.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++delivered; }, Qt::QueuedConnection);
    delayPumping(1);
    EXPECT_EQ(delivered, 1);
}

TEST(Pumping, SecondsUnitScalesTheInterval) {
    QElapsedTimer clock;
    clock.start();
    waitPumping(1, 1);
    EXPECT_GE(clock.elapsed(), 1000);
}

// The pause must sleep, not poll the clock: a worker waiting out a 400 ms
// delay uses next to no processor time.
TEST(Pumping, DelayOnAWorkerDoesNotSpin) {
    std::int64_t cpuMs = -1;
    std::int64_t wallMs = 0;
    std::thread worker([&] {
        QElapsedTimer clock;
        clock.start();
        const std::int64_t before = threadCpuMs();
        delayPumping(400);
        cpuMs = threadCpuMs() - before;
        wallMs = clock.elapsed();
    });
    worker.join();
    EXPECT_GE(wallMs, 400);
    EXPECT_LT(cpuMs, 100);
}

TEST(Pumping, ARequestToEndTheLoopWaitsForTheDelayAndReachesTheLoop) {
    QEventLoop mainLoop;
    qint64 delayed = 0;
    QTimer::singleShot(0, [&] {
        // Comes due well inside the 200 ms delay, so exit(7) is called while delayPumping still
        // runs within exec(), which must return 7 afterwards.
        QTimer::singleShot(10, [&] { mainLoop.exit(7); });
        QElapsedTimer clock;
        clock.start();
        delayPumping(200);
        delayed = clock.elapsed();
    });
    EXPECT_EQ(mainLoop.exec(), 7);
    EXPECT_GE(delayed, 200);
}

}  // namespace
}  // namespace lumvar::gui
