/*
 * Runs the status label's colour animation on a worker and checks when it starts, repeats and
 * ends, along with the random numbers behind its colours. The searchFinished flag ends it
 * normally, and destroying the Program ends it through the stop token. The flag is set before
 * startWorker because the worker may read it at once. Each window is declared before its program,
 * so it outlives the workers that write to its label.
 */
#include "gui/indicator.h"

#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <memory>

#include <QElapsedTimer>

#include "gui/main_window.h"
#include "gui/program.h"
#include "tests/support/gui_test_helpers.h"
#include "core/text/gbk_literals.h"

namespace lumvar::gui {
namespace {

// Puts a colour into one number so that a set can count distinct ones. Red is lowest: 1, 2, 3
// gives 0x030201.
std::uint32_t packed(const Colour& colour) {
    return colour.red | (colour.green << 8U) | (colour.blue << 16U);
}

TEST(Indicator, FlashesTheWaitingTextInChangingColoursUntilTheFlagIsSet) {
    MainWindow window;
    window.show();
    Program program(testing::fastTimings());
    program.state.searchFinished = false;
    QPointer<QLabel> label = window.statusLabel();
    program.startWorker([&](const std::stop_token& stop) { animateSearchStatus(program, stop, label); });
    std::set<std::uint32_t> colours;
    EXPECT_TRUE(testing::waitFor([&] {
        // Colours count just while the waiting text shows, so the label's initial colour isn't
        // taken for one of the animation's.
        if (testing::gbkTextOf(window.statusLabel()) == text::gbk::kSearchingText) {
            colours.insert(packed(testing::colourOf(window.statusLabel())));
        }
        return colours.size() >= 4;
    }));

    program.state.searchFinished = true;
    EXPECT_TRUE(program.waitForIdle(std::chrono::seconds(10)));
    EXPECT_EQ(testing::gbkTextOf(window.statusLabel()), text::gbk::kSearchingText);
}

TEST(Indicator, WritesNothingWhenTheFlagIsAlreadySet) {
    MainWindow window;
    Program program(testing::fastTimings());
    program.state.searchFinished = true;
    window.statusLabel()->setText(QStringLiteral("kept"));
    program.startWorker([&, label = QPointer<QLabel>(window.statusLabel())](const std::stop_token& stop) {
        animateSearchStatus(program, stop, label);
    });
    EXPECT_TRUE(program.waitForIdle());
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("kept"));
}

TEST(Indicator, AStopEndsItAtOnce) {
    MainWindow window;
    auto program = std::make_unique<Program>();  // the real 200 ms pause
    program->state.searchFinished = false;
    program->startWorker([&, label = QPointer<QLabel>(window.statusLabel())](const std::stop_token& stop) {
        animateSearchStatus(*program, stop, label);
    });
    // Waits until the animation has written its text, so that the stop arrives while it is
    // running.
    ASSERT_TRUE(testing::waitFor(
        [&] { return testing::gbkTextOf(window.statusLabel()) == text::gbk::kSearchingText; }));
    QElapsedTimer clock;
    clock.start();
    program.reset();                    // requests the stop and waits for the worker
    EXPECT_LT(clock.elapsed(), 20000);  // not the 200 s of its 1000 steps
}

// Generators made back to back must not share a seed. Three draws from 256 values agree by chance
// once in 2^24 runs.
TEST(Indicator, RunsSeededAtOnceDrawDifferentColours) {
    std::mt19937 first = seededGenerator();
    std::mt19937 second = seededGenerator();
    std::vector<int> a, b;
    for (int i = 0; i < 3; ++i) {
        a.push_back(randomInRange(first, 0, 255));
        b.push_back(randomInRange(second, 0, 255));
    }
    EXPECT_NE(a, b);
}

TEST(Indicator, RandomInRangeReachesBothEnds) {
    std::mt19937 generator = seededGenerator();
    bool low = false, high = false;
    // Ends early once both bounds have appeared; 20000 draws make missing one of 256 values
    // practically impossible.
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
}  // namespace lumvar::gui
