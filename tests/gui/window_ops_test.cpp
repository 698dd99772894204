#include "gui/window_ops.h"

#include "gui/program.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/gui_thread.h"
#include "gui/main_window.h"
#include "tests/support/gui_test_helpers.h"

namespace lumvar::gui {
namespace {

// Runs `work` on a plain thread, as the program's workers do, while this
// (the GUI) thread keeps serving events until it ends.
void runAsWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    ASSERT_TRUE(testing::waitFor([&] { return done.load(); }, 10000));
    worker.join();
}

TEST(WindowOps, AWorkerSeesEachChangeAppliedBeforeItGoesOn) {
    MainWindow window;
    window.show();
    const MainWindowControls main = window.controls();
    std::vector<std::string> seen;
    runAsWorker([&] {
        EXPECT_FALSE(isGuiThread());
        ops::setText(main.keywordBox, "abc");
        seen.push_back(ops::text(main.keywordBox));
        ops::setText(main.keywordBox, "abcd");
        seen.push_back(ops::text(main.keywordBox));
        ops::setText(main.statusLabel, "status");
        ops::setTextColour(main.statusLabel, kRed);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", "abcd"}));
    EXPECT_EQ(testing::gbkTextOf(window.statusLabel()), "status");
    EXPECT_EQ(testing::colourOf(window.statusLabel()), kRed);
}

// The GUI thread takes a worker's changes one after another without a round
// through the event loop between them; it must still get back to the loop
// (timers, input, paint) while a worker keeps handing changes over.
TEST(WindowOps, AStreamOfChangesStillLetsTheEventLoopRun) {
    MainWindow window;
    window.show();
    const MainWindowControls main = window.controls();
    std::atomic<bool> stop{false};
    std::atomic<int> appended{0};
    // A timer on the GUI thread ends the stream once it is flowing: it can
    // only fire while the worker's changes keep coming if the loop still runs.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, &window, [&] {
        if (appended.load() >= 2) stop = true;
    });
    stopper.start(10);
    int changes = 0;
    runAsWorker([&] {
        while (!stop.load() && changes < 1'000'000) {
            ++changes;
            ops::setText(main.keywordBox, std::to_string(changes));
            appended.store(changes);
        }
    });
    stopper.stop();
    ASSERT_TRUE(stop.load());
    ASSERT_GT(changes, 1);
    EXPECT_EQ(ops::text(main.keywordBox), std::to_string(changes));
}

TEST(WindowOps, GbkTextsCrossTheWidgetBoundaryBothWays) {
    MainWindow window;
    const std::string chinese = "\xD6\xD0\xCE\xC4";  // 中文
    ops::setText(window.controls().keywordBox, chinese);
    EXPECT_EQ(window.keywordBox()->text(), QString::fromUtf8("中文"));
    // A character GBK cannot hold comes back as "?".
    window.keywordBox()->setText(
        QString::fromUtf8("a\xF0\x9F\x98\x80"
                          "b"));
    EXPECT_EQ(ops::text(window.controls().keywordBox), "a?b");
}

TEST(WindowOps, ChangesAimedAtAClosedWindowAreDropped) {
    auto* window = new MainWindow;
    window->show();
    const MainWindowControls main = window->controls();
    window->close();  // deletes it, its controls with it
    ASSERT_TRUE(testing::waitFor([&] { return main.window.isNull(); }));
    std::string text = "unset";
    runAsWorker([&] {
        ops::setText(main.statusLabel, "late");
        ops::setText(main.keywordBox, "late");
        text = ops::text(main.keywordBox);
        ops::setDisabled(main.window, true);
    });
    EXPECT_EQ(text, "");
}

TEST(WindowOps, WorkerChangesLandWhileAModalWindowIsOpen) {
    MainWindow window;
    window.show();
    const MainWindowControls main = window.controls();
    std::atomic<bool> workerDone{false};
    auto* dialog = new QWidget(nullptr, Qt::Window);
    QPointer<QWidget> dialogGuard = dialog;
    std::thread worker([&] {
        ops::setText(main.statusLabel, "during modal");
        ops::setText(main.keywordBox, "typed");
        workerDone = true;
        ops::requestClose(dialogGuard);
    });
    ops::openWindow(dialog, true);  // returns once the worker closed it
    worker.join();
    EXPECT_TRUE(workerDone.load());
    EXPECT_TRUE(dialogGuard.isNull());
    EXPECT_EQ(testing::gbkTextOf(window.statusLabel()), "during modal");
    EXPECT_EQ(window.keywordBox()->text(), QStringLiteral("typed"));
}

TEST(WindowOps, AWorkersMessageBoxBlocksOnlyThatWorker) {
    MainWindow window;
    window.show();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ops::showMessage("text", "title");
        returned = true;
    });
    QMessageBox* box = testing::waitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("title"));
    // The GUI thread goes on serving the main window meanwhile.
    EXPECT_TRUE(window.isEnabled());
    window.keywordBox()->setFocus();
    QTest::keyClicks(window.keywordBox(), QStringLiteral("typed"));
    EXPECT_EQ(window.keywordBox()->text(), QStringLiteral("typed"));
    QTest::qWait(50);
    EXPECT_FALSE(returned.load());

    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(testing::waitFor([&] { return returned.load(); }));
    worker.join();
}

TEST(WindowOps, AMessageBoxOnTheGuiThreadReturnsWhenDismissed) {
    testing::MessageSeen seen;
    testing::dismissNextMessageBox(&seen);
    ops::showMessage("hello", "greeting");
    EXPECT_EQ(seen.text, "hello");
    EXPECT_EQ(seen.title, "greeting");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttonCount, 1);
}

TEST(WindowOps, SetDisabledTakesInputAwayFromTheWindow) {
    MainWindow window;
    window.show();
    runAsWorker([main = window.controls()] { ops::setDisabled(main.window, true); });
    EXPECT_FALSE(window.isEnabled());
    QTest::keyClicks(window.keywordBox(), QStringLiteral("x"));
    EXPECT_TRUE(window.keywordBox()->text().isEmpty());
}

TEST(WindowOps, RequestCloseReturnsBeforeTheWindowCloses) {
    QPointer<MainWindow> window = new MainWindow;
    window->show();
    ops::requestClose(QPointer<QWidget>(window.data()));
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(testing::waitFor([&] { return window.isNull(); }));
}

TEST(WindowOps, AProgramsWorkerRunsOnAnotherThread) {
    std::atomic<bool> onGui{true};
    std::atomic<bool> ran{false};
    Program program;
    program.startWorker([&](const std::stop_token&) {
        onGui = isGuiThread();
        ran = true;
    });
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(onGui.load());
}

}  // namespace
}  // namespace lumvar::gui
