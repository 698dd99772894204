// Both windows under a real window manager: openbox on an Xvfb of the test's
// own (its display number taken with -displayfd). The outer frame has the
// designed size and sits at the centre of the screen, and the title bar
// offers what the windows ask for. The frame and the offered actions are read
// back from the X server with xprop and xwininfo, not from Qt.
//
// Has its own main(): the X server and the window manager must run before
// the QApplication starts. Without Xvfb, openbox or x11-utils every test is
// skipped.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/text/gbk_literals.h"
#include "gui/main_window.h"
#include "gui/window_ops.h"
#include "gui/shared_state.h"
#include "gui/link_window.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/recording_opener.h"

namespace lumvar::gui {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    return output;
}

// The X server and the window manager, for the whole test program.
struct Desktop {
    pid_t server = -1;
    pid_t manager = -1;
    std::string display;

    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        server = fork();
        if (server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen =
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);

        manager = fork();
        if (manager == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once it has announced what it supports on the root window
        // (Qt reads that list once, at start, to learn where frames are told).
        for (int i = 0; i < 100; ++i) {
            if (run("xprop -root _NET_SUPPORTED 2>/dev/null").find("_NET_FRAME_EXTENTS") !=
                std::string::npos) {
                return true;
            }
            usleep(100 * 1000);
        }
        return false;
    }

    void stop() {
        for (pid_t pid : {manager, server}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
};

bool g_desktopUp = false;

// A property of a window as xprop prints it, after the "=".
std::string property(WId window, const char* name) {
    const std::string line = run("xprop -id " + std::to_string(window) + " " + name);
    const auto eq = line.find(" = ");
    return eq == std::string::npos ? std::string() : line.substr(eq + 3);
}

// A number xwininfo prints after `label`.
std::optional<int> infoNumber(const std::string& info, const std::string& label) {
    const auto at = info.find(label);
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(info.c_str() + at + label.size());
}

// The outer frame as the X server has it: the client area's absolute
// position and size widened by the frame extents the window manager set.
std::optional<QRect> outerFrame(WId window) {
    const std::string info = run("xwininfo -id " + std::to_string(window));
    const std::string extents = property(window, "_NET_FRAME_EXTENTS");
    int left = 0, right = 0, top = 0, bottom = 0;
    if (std::sscanf(extents.c_str(), "%d, %d, %d, %d", &left, &right, &top, &bottom) != 4) {
        return std::nullopt;
    }
    const auto x = infoNumber(info, "Absolute upper-left X:");
    const auto y = infoNumber(info, "Absolute upper-left Y:");
    const auto width = infoNumber(info, "Width:");
    const auto height = infoNumber(info, "Height:");
    if (!x || !y || !width || !height) return std::nullopt;
    return QRect(*x - left, *y - top, *width + left + right, *height + top + bottom);
}

QRect centred(int width, int height) {
    return {(kScreenWidth - width) / 2, (kScreenHeight - height) / 2, width, height};
}

// _MOTIF_WM_HINTS: flags, functions, decorations.
constexpr unsigned kMwmFunctionMaximise = 1U << 4;
constexpr unsigned kMwmFunctionMinimise = 1U << 3;
constexpr unsigned kMwmDecorationMaximise = 1U << 6;
constexpr unsigned kMwmDecorationMinimise = 1U << 5;

struct MotifHints {
    unsigned functions = 0;
    unsigned decorations = 0;
};

std::optional<MotifHints> motifHints(WId window) {
    unsigned flags = 0;
    MotifHints hints;
    if (std::sscanf(property(window, "_MOTIF_WM_HINTS").c_str(), "%x, %x, %x", &flags, &hints.functions,
                    &hints.decorations) != 3) {
        return std::nullopt;
    }
    return hints;
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_desktopUp) GTEST_SKIP() << "no Xvfb, openbox or x11-utils";
    }

    // Shows `window` and waits until the window manager has framed it where
    // `expected` says, giving the frame as the X server has it at the end.
    static std::optional<QRect> showAndSettle(QWidget* window, const QRect& expected) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs)) return std::nullopt;
        std::optional<QRect> frame;
        testing::waitFor(
            [&] {
                frame = outerFrame(window->winId());
                return frame == expected;
            },
            // Ends as soon as the frame is right; a loaded machine can keep
            // the window manager's reply a few seconds.
            20000);
        return frame;
    }
};

TEST_F(WindowManagerTest, MainWindowIsFramedAtItsSizeInTheCentreWithoutMaximise) {
    auto* window = new MainWindow;
    EXPECT_EQ(showAndSettle(window, centred(920, 658)), centred(920, 658));

    const auto hints = motifHints(window->winId());
    ASSERT_TRUE(hints.has_value());
    EXPECT_EQ(hints->functions & kMwmFunctionMaximise, 0U);
    EXPECT_EQ(hints->decorations & kMwmDecorationMaximise, 0U);
    EXPECT_NE(hints->functions & kMwmFunctionMinimise, 0U);
    EXPECT_NE(hints->decorations & kMwmDecorationMinimise, 0U);
    const std::string actions = property(window->winId(), "_NET_WM_ALLOWED_ACTIONS");
    for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE",
                               "_NET_WM_ACTION_RESIZE"}) {
        EXPECT_NE(actions.find(action), std::string::npos) << action << " in " << actions;
    }
    delete window;
}

TEST_F(WindowManagerTest, LinkWindowIsFramedAtItsSizeInTheCentreAndOffersNoMaximise) {
    auto* window = new LinkWindow(nullptr);
    EXPECT_EQ(showAndSettle(window, centred(880, 587)), centred(880, 587));

    const std::string actions = property(window->winId(), "_NET_WM_ALLOWED_ACTIONS");
    for (const char* absent :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
        EXPECT_EQ(actions.find(absent), std::string::npos) << absent << " in " << actions;
    }
    for (const char* present : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"}) {
        EXPECT_NE(actions.find(present), std::string::npos) << present << " in " << actions;
    }
    delete window;
}

// The client windows bottom to top, as the window manager stacks them.
std::vector<WId> stacking() {
    std::string list = run("xprop -root _NET_CLIENT_LIST_STACKING");
    const auto hash = list.find('#');
    std::vector<WId> windows;
    if (hash == std::string::npos) return windows;
    std::istringstream in(list.substr(hash + 1));
    std::string item;
    while (std::getline(in, item, ',')) windows.push_back(static_cast<WId>(std::stoul(item, nullptr, 16)));
    return windows;
}

// Where `window` stands in the stacking, -1 when it is not there.
int stackIndex(const std::vector<WId>& windows, WId window) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i] == window) return static_cast<int>(i);
    }
    return -1;
}

// Under a frame the client area is smaller than the designed outer size, and
// the controls keep their designed places and sizes all the same.
TEST_F(WindowManagerTest, UnderAFrameEveryControlKeepsItsDesignedPlaceAndSize) {
    auto* main = new MainWindow;
    ASSERT_EQ(showAndSettle(main, centred(920, 658)), centred(920, 658));
    // Openbox's frame (1, 1, 20, 5) leaves 918 x 633; the layout follows the
    // last resize, which a loaded machine may bring late.
    ASSERT_TRUE(testing::waitFor([&] { return main->size() == QSize(918, 633); }, 20000))
        << main->width() << "x" << main->height();
    testing::waitFor([&] { return main->resultList()->geometry() == QRect(21, 91, 867, 397); }, 5000);
    EXPECT_EQ(main->resultList()->geometry(), QRect(21, 91, 867, 397));
    EXPECT_EQ(main->keywordBox()->geometry(), QRect(83, 17, 560, 28));
    int helpLines = 0;
    for (const QLabel* label : main->findChildren<QLabel*>()) {
        const int y = label->geometry().y();
        if (y == 495 || y == 520 || y == 583) ++helpLines;
    }
    EXPECT_EQ(helpLines, 3);
    delete main;

    auto* links = new LinkWindow(nullptr);
    ASSERT_EQ(showAndSettle(links, centred(880, 587)), centred(880, 587));
    // Its fixed-size frame is a little lower than the main window's.
    ASSERT_TRUE(testing::waitFor([&] { return links->height() < 587; }, 20000));
    testing::waitFor([&] { return links->linkList()->geometry() == QRect(8, 80, 856, 464); }, 5000);
    EXPECT_EQ(links->linkList()->geometry(), QRect(8, 80, 856, 464));
    EXPECT_EQ(links->copyAllButton()->geometry(), QRect(736, 16, 112, 24));
    delete links;
}

// The update prompt belongs to the window it disabled: raising that window
// (as a click on it does) keeps the prompt above it.
TEST_F(WindowManagerTest, TheUpdatePromptStaysAboveTheWindowItDisabled) {
    QPointer<MainWindow> window = new MainWindow;
    ASSERT_EQ(showAndSettle(window, centred(920, 658)), centred(920, 658));
    window->setEnabled(false);
    std::atomic<bool> answered{false};
    std::thread worker([&, main = window->controls().window] {
        answered = ops::showMessageOver(main, text::gbk::kUpdatePromptText, text::gbk::kUpdatePromptTitle);
    });
    QMessageBox* box = testing::waitForMessageBox(20000);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, lumvar::testing::kWindowWaitMs));
    const WId boxId = box->winId();
    const WId windowId = window->winId();
    ASSERT_TRUE(testing::waitFor([&] { return stackIndex(stacking(), boxId) >= 0; }, 20000));

    window->raise();
    window->activateWindow();
    // Nothing to wait for when it works: give the window manager time to
    // carry out the raise.
    QTest::qWait(2000);
    const std::vector<WId> order = stacking();
    ASSERT_GE(stackIndex(order, windowId), 0);
    EXPECT_GT(stackIndex(order, boxId), stackIndex(order, windowId));

    box->accept();
    worker.join();
    EXPECT_TRUE(answered);
    delete window.data();
}

}  // namespace
}  // namespace lumvar::gui

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    lumvar::gui::Desktop desktop;
    lumvar::gui::g_desktopUp = lumvar::gui::haveTool("Xvfb") && lumvar::gui::haveTool("openbox") &&
                               lumvar::gui::haveTool("xprop") && lumvar::gui::haveTool("xwininfo") &&
                               desktop.start();
    int status = 0;
    if (lumvar::gui::g_desktopUp) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        status = RUN_ALL_TESTS();
    } else {
        status = RUN_ALL_TESTS();
    }
    desktop.stop();
    std::fflush(nullptr);
    std::_Exit(status);
}
