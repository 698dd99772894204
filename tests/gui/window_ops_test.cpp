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

namespace lumvar {
namespace {

// A list of five columns, as the windows' lists are.
std::vector<ListColumn> listColumns() { return {{"A", 50}, {"B", 50}, {"C", 50}, {"D", 50}, {"E", 50}}; }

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
    ListControl listControl(listColumns());
    const QPointer<ListControl> list = &listControl;
    std::vector<std::string> seen;
    int firstRow = -2;
    int secondRow = -2;
    runAsWorker([&] {
        EXPECT_FALSE(isGuiThread());
        ops::setText(main.keywordBox, "abc");
        seen.push_back(ops::text(main.keywordBox));
        ops::setText(main.statusLabel, "status");
        ops::setTextColour(main.statusLabel, kRed);
        firstRow = ops::appendRow(list);
        secondRow = ops::appendRow(list);
        ops::setCellText(list, secondRow, 3, "cell");
        seen.push_back(ops::cellText(list, secondRow, 3));
        seen.push_back(ops::cellText(list, -1, 3));
        ops::selectRow(list, 1);
        seen.push_back(std::to_string(ops::selectedRow(list)));
        seen.push_back(std::to_string(ops::rowCount(list)));
        ops::clearRows(list);
        seen.push_back(std::to_string(ops::rowCount(list)));
        seen.push_back(std::to_string(ops::selectedRow(list)));
    });
    EXPECT_EQ(firstRow, 0);
    EXPECT_EQ(secondRow, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", "cell", "", "1", "2", "0", "-1"}));
    EXPECT_EQ(testing::gbkTextOf(window.statusLabel()), "status");
    EXPECT_EQ(testing::colourOf(window.statusLabel()), kRed);
}

// The GUI thread takes a worker's changes one after another without a round
// through the event loop between them; it must still get back to the loop
// (timers, input, paint) while a worker keeps handing changes over.
TEST(WindowOps, AStreamOfChangesStillLetsTheEventLoopRun) {
    MainWindow window;
    window.show();
    ListControl listControl(listColumns());
    const QPointer<ListControl> list = &listControl;
    std::atomic<bool> stop{false};
    std::atomic<int> appended{0};
    // A timer on the GUI thread ends the stream once it is flowing: it can
    // only fire while the worker's changes keep coming if the loop still runs.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, &window, [&] {
        if (appended.load() >= 2) stop = true;
    });
    stopper.start(10);
    std::vector<int> rows;
    runAsWorker([&] {
        while (!stop.load() && rows.size() < 1'000'000) {
            rows.push_back(ops::appendRow(list));
            appended.store(static_cast<int>(rows.size()));
        }
    });
    stopper.stop();
    ASSERT_TRUE(stop.load());
    ASSERT_GT(rows.size(), 1u);
    for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], static_cast<int>(i));
    EXPECT_EQ(listControl.rowCount(), static_cast<int>(rows.size()));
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
    auto* listControl = new ListControl(listColumns(), window);
    window->show();
    const MainWindowControls main = window->controls();
    const QPointer<ListControl> list = listControl;
    window->close();  // deletes it, the list with it
    ASSERT_TRUE(testing::waitFor([&] { return main.window.isNull(); }));
    int row = 0;
    std::string text = "unset";
    runAsWorker([&] {
        ops::setText(main.statusLabel, "late");
        row = ops::appendRow(list);
        text = ops::text(main.keywordBox);
        ops::setDisabled(main.window, true);
    });
    EXPECT_EQ(row, -1);
    EXPECT_EQ(text, "");
}

TEST(WindowOps, WorkerChangesLandWhileAModalWindowIsOpen) {
    MainWindow window;
    window.show();
    const MainWindowControls main = window.controls();
    ListControl listControl(listColumns());
    const QPointer<ListControl> list = &listControl;
    std::atomic<bool> workerDone{false};
    auto* dialog = new QWidget(nullptr, Qt::Window);
    QPointer<QWidget> dialogGuard = dialog;
    std::thread worker([&] {
        ops::setText(main.statusLabel, "during modal");
        ops::appendRow(list);
        workerDone = true;
        ops::requestClose(dialogGuard);
    });
    ops::openWindow(dialog, true);  // returns once the worker closed it
    worker.join();
    EXPECT_TRUE(workerDone.load());
    EXPECT_TRUE(dialogGuard.isNull());
    EXPECT_EQ(testing::gbkTextOf(window.statusLabel()), "during modal");
    EXPECT_EQ(listControl.rowCount(), 1);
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
}  // namespace lumvar
