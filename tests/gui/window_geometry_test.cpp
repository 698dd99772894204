// Both windows' size, place and controls for the client area they get: the
// designed one, one under a window manager's frame, larger and smaller ones,
// and a screen too small for them (SmallScreen, run on a 1280 x 800 screen at
// 150 % font: see CMakeLists.txt).
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "gui/link_window.h"
#include "gui/main_window.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/window_fit.h"

namespace lumvar::gui {
namespace {

// The three help lines, top to bottom.
std::vector<QLabel*> helpLines(const MainWindow& window) {
    std::vector<QLabel*> lines;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label != window.statusLabel()) lines.push_back(label);
    }
    std::ranges::sort(lines, {}, [](const QLabel* label) { return label->y(); });
    return lines;
}

// These measure against the offscreen platform's screen, set by the test
// main; under X the window-manager tests measure the real thing.
bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// Offscreen windows have a frame of 2 pixels all round.
TEST(WindowGeometry, OnA1920By1080ScreenTheMainWindowOpensAt500And211) {
    if (!offscreen()) GTEST_SKIP() << "needs the offscreen platform's screen";
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, lumvar::testing::kWindowWaitMs));
    EXPECT_EQ(window.frameGeometry(), QRect(500, 211, 920, 658));
    LinkWindow links;
    links.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&links, lumvar::testing::kWindowWaitMs));
    EXPECT_EQ(links.frameGeometry(), QRect((1920 - 880) / 2, (1080 - 587) / 2, 880, 587));
}

// Every control keeps its designed place and size while it fits in the client
// area; the result list alone takes what is more and gives up what is less,
// the help lines keeping their distance from its bottom.
TEST(WindowGeometry, MainWindowControlsKeepTheirPlacesWhileTheyFit) {
    struct Case {
        const char* name;
        QSize client;
        QRect list;
        int helpTop;  // y of the first help line
    } cases[] = {
        {"designed", {920, 658}, {21, 91, 867, 397}, 495},
        {"under openbox's frame (1, 1, 20, 5)", {918, 633}, {21, 91, 867, 397}, 495},
        {"just holding the controls", {888, 607}, {21, 91, 867, 397}, 495},
        {"narrower and lower than the controls", {880, 600}, {21, 91, 859, 390}, 488},
        {"larger", {1200, 800}, {21, 91, 867 + 280, 397 + 142}, 495 + 142},
        {"wider only", {1000, 640}, {21, 91, 867 + 80, 397}, 495},
    };
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, lumvar::testing::kWindowWaitMs));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.resize(c.client);
        ASSERT_EQ(window.size(), c.client);
        EXPECT_EQ(window.resultList()->geometry(), c.list);
        EXPECT_EQ(window.keywordBox()->geometry(), QRect(83, 17, 560, 28));
        EXPECT_EQ(window.statusLabel()->geometry(), QRect(179, 59, 549, 24));
        const std::vector<QLabel*> lines = helpLines(window);
        ASSERT_EQ(lines.size(), 3U);
        EXPECT_EQ(lines[0]->y(), c.helpTop);
        EXPECT_EQ(lines[1]->y(), c.helpTop + 25);
        EXPECT_EQ(lines[2]->y(), c.helpTop + 88);
        EXPECT_EQ(testing::clippedControls(window), std::vector<std::string>{});
    }
    // The least the window goes down to still holds every control whole.
    window.resize(1, 1);
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_EQ(testing::clippedControls(window), std::vector<std::string>{});
}

TEST(WindowGeometry, LinkWindowControlsKeepTheirPlacesUnderAFrame) {
    LinkWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, lumvar::testing::kWindowWaitMs));
    for (const QSize client : {QSize(880, 587), QSize(878, 562)}) {
        SCOPED_TRACE(client.height());
        window.setFixedSize(client);
        EXPECT_EQ(window.linkList()->geometry(), QRect(8, 80, 856, 464));
        EXPECT_EQ(window.copyAllButton()->geometry(), QRect(736, 16, 112, 24));
        EXPECT_EQ(window.linkStatusLabel()->geometry(), QRect(152, 48, 549, 24));
    }
}

// A screen too small for the windows at a large font: each stays inside the
// screen's free area, centred, no smaller than its minimum, its texts whole.
TEST(SmallScreen, BothWindowsStayInsideTheScreenCentred) {
    if (!offscreen()) GTEST_SKIP() << "needs the offscreen platform's screen";
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect free = screen->availableGeometry();
    // 1280 x 800 pixels at 150 %: 853 x 533 of the windows' own.
    ASSERT_EQ(free.size(), QSize(853, 533));
    auto main = std::make_unique<MainWindow>();
    auto links = std::make_unique<LinkWindow>();
    for (QWidget* window : {static_cast<QWidget*>(main.get()), static_cast<QWidget*>(links.get())}) {
        SCOPED_TRACE(window->metaObject()->className());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(free.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_LE(std::abs(frame.center().x() - free.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - free.center().y()), 1);
        EXPECT_GE(window->width(), window->minimumSizeHint().width());
        EXPECT_GE(window->height(), window->minimumSizeHint().height());
        EXPECT_EQ(testing::clippedControls(*window), std::vector<std::string>{});
    }
    // At this font the main window would be larger than the screen.
    EXPECT_GT(main->sizeHint().height() + 4, free.height());
}

}  // namespace
}  // namespace lumvar::gui
