/*
 * Runs the search status animation on a thread of its own while the test thread keeps the window's
 * event loop turning. The two sides meet in the shared searchFinished flag, which ends the
 * animation, and in the status label it writes to. The flag outlives each test, so it has to be
 * set before the thread starts.
 */
#include "search/indicator.h"

#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "app/main_window.h"
#include "app/shared_state.h"
#include "tests/support/gui_test_helpers.h"
#include "text/gbk_literals.h"

namespace lumvar {
namespace {

TEST(Indicator, FlashesTheWaitingTextInChangingColoursUntilTheFlagIsSet) {
    MainWindow window;
    window.show();
    sharedState().searchFinished = 0;
    QPointer<QLabel> label = window.statusLabel();
    std::atomic<bool> ended{false};
    std::thread indicator([&] {
        animateSearchStatus(label);
        ended = true;
    });
    std::set<int> colours;
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(200);
        // EXPECT and not ASSERT while the thread runs: an early return would destroy a joinable
        // std::thread, which ends the process.
        EXPECT_EQ(testing::gbkTextOf(window.statusLabel()), gbk::kSearchingText);
        colours.insert(testing::rgbOf(window.statusLabel()));
    }
    // Colours are random and may repeat, so six samples need only four different values.
    EXPECT_GE(colours.size(), 4u);

    sharedState().searchFinished = 1;
    EXPECT_TRUE(testing::waitFor([&] { return ended.load(); }, 1000));
    indicator.join();
}

TEST(Indicator, WritesNothingWhenTheFlagIsAlreadySet) {
    MainWindow window;
    sharedState().searchFinished = 1;
    window.statusLabel()->setText(QStringLiteral("kept"));
    std::thread indicator([label = QPointer<QLabel>(window.statusLabel())] { animateSearchStatus(label); });
    indicator.join();
    // Lets any label update still queued by the finished thread arrive before the text is checked.
    QTest::qWait(10);
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("kept"));
}

TEST(Indicator, RunsSeededAtOnceDrawDifferentColours) {
    std::mt19937 first = seededGenerator();
    std::mt19937 second = seededGenerator();
    std::vector<int> a, b;
    for (int i = 0; i < 3; ++i) {
        a.push_back(randomInRange(first, 0, 255));
        b.push_back(randomInRange(second, 0, 255));
    }
    // Three draws of 256 values each allow about 16.7 million sequences, so equal ones point to
    // equal seeds.
    EXPECT_NE(a, b);
}

TEST(Indicator, RandomInRangeReachesBothEnds) {
    std::mt19937 generator = seededGenerator();
    bool low = false, high = false;
    for (int i = 0; i < 20000 && !(low && high); ++i) {
        const int value = randomInRange(generator, 0, 255);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 255);
        low = low || value == 0;
        high = high || value == 255;
    }
    EXPECT_TRUE(low && high);
}

}  // namespace
}  // namespace lumvar
