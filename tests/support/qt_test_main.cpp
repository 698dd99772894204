// main() of the test programs that drive real widgets.
//
// Widgets run offscreen unless QT_QPA_PLATFORM says otherwise, so the tests
// need no display; listing the tests creates no QApplication at all. A plain
// "offscreen" gets a 1920 x 1080 screen (Qt's own is smaller than the
// windows); a platform given with its options is left as it is. ctest
// sets offscreen for the window tests, whatever the caller's desktop uses;
// LUMVAR_TEST_QPA_PLATFORM overrides that, for scripts/sanitize's pass on an
// X display of its own (xcb).
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (const char* chosen = std::getenv("LUMVAR_TEST_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", chosen, 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::strcmp(platform, "offscreen") == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" LUMVAR_TEST_SCREEN, 1);
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int status = RUN_ALL_TESTS();
    // Detached workers may still be running; end without tearing Qt down
    // under them.
    std::fflush(nullptr);
    std::_Exit(status);
}
