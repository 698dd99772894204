/*
 * Checks the main window on its own, with no search behind it: geometry and captions, the result
 * list's columns and selection, the keys, and the signals sent for mouse and keyboard. Each test
 * builds its own windows and drives them through QTest; those that depend on focus wait until the
 * window is active, since an exposed window need not have the keyboard yet. Captions are compared
 * as GBK bytes after gbkFromQt has converted Qt's text.
 */
#include "app/main_window.h"

#include <QHeaderView>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "app/qt_text.h"
#include "tests/support/gui_test_helpers.h"
#include "text/gbk_literals.h"

namespace lumvar {
namespace {

TEST(MainWindowLayout, ControlsSitWhereTheyBelongWithTheirTexts) {
    auto* window = new MainWindow;
    window->show();
    // The frame belongs to the window system, so its size can be read only after the window is
    // really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumvar V1.0"));
    EXPECT_EQ(window->frameGeometry().size(), QSize(920, 658));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    EXPECT_EQ(window->keywordBox()->geometry(), QRect(83, 17, 560, 28));
    // Masked to the horizontal part, so the vertical alignment is left open here, unlike the
    // status label's below.
    EXPECT_EQ(window->keywordBox()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(window->searchButton()->geometry(), QRect(649, 16, 95, 30));
    EXPECT_EQ(gbkFromQt(window->searchButton()->text()), gbk::kSearchButtonCaption);
    EXPECT_EQ(window->statusLabel()->geometry(), QRect(179, 59, 549, 24));
    EXPECT_EQ(window->statusLabel()->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(window->statusLabel()->font().bold());
    EXPECT_EQ(window->statusLabel()->font().pixelSize(), 14);
    EXPECT_EQ(window->resultList()->geometry(), QRect(21, 91, 867, 397));

    // Initial state: everything empty.
    EXPECT_TRUE(window->keywordBox()->text().isEmpty());
    EXPECT_TRUE(window->statusLabel()->text().isEmpty());
    EXPECT_EQ(window->resultList()->rowCount(), 0);

    // The help lines, by their texts.
    std::vector<std::string> labels;
    // Comparing whole vectors fixes the number and order of the labels as well as their texts; the
    // status label is skipped because it is empty at the start.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label != window->statusLabel()) labels.push_back(gbkFromQt(label->text()));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{std::string(gbk::kHelpTitleCaption),
                                                std::string(gbk::kHelpLineCaption),
                                                std::string(gbk::kVersionCaption)}));
    delete window;
}

TEST(MainWindowLayout, ResultListHasFiveFixedColumnsAndRowSelection) {
    MainWindow window;
    ListControl* list = window.resultList();
    // The widths add up to 50 + 200 + 200 + 200 + 212 = 862, five pixels less than the list's own
    // width of 867.
    const std::vector<std::pair<std::string_view, int>> expected = {
        {gbk::kNumberHeading, 50},    {gbk::kNameHeading, 200},
        {gbk::kTypeHeading, 200},     {gbk::kResourceHeading, 200},
        {gbk::kUpdateTimeHeading, 212}};
    ASSERT_EQ(list->model()->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        const auto& [heading, width] = expected[static_cast<std::size_t>(column)];
        EXPECT_EQ(gbkFromQt(list->model()->headerData(column, Qt::Horizontal).toString()), heading);
        EXPECT_EQ(list->columnWidth(column), width);
    }
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(MainWindowKeys, EscapeClosesTheWindowFromAnyControl) {
    for (int control = 0; control < 3; ++control) {
        SCOPED_TRACE(control);
        // Escape must destroy the window, not just hide it, so it lives on the heap and the
        // QPointer turning null is the proof. Each round needs a new window for that reason.
        QPointer<MainWindow> window = new MainWindow;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* focus = control == 0   ? static_cast<QWidget*>(window->keywordBox())
                         : control == 1 ? static_cast<QWidget*>(window->searchButton())
                                        : static_cast<QWidget*>(window->resultList());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        // The deletion may come from the event loop after the key press returns, hence a wait of
        // up to 2000 ms instead of an immediate check.
        EXPECT_TRUE(testing::waitFor([&] { return window.isNull(); }, 2000));
        // Deletes null when the test passed, which does nothing; after a failed wait it frees the
        // window before the next round.
        delete window.data();
    }
}

TEST(MainWindowKeys, TabMovesFocusFromTheKeywordBoxToTheButton) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.keywordBox()->setFocus();
    QTest::keyClick(window.keywordBox(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.searchButton());
}

TEST(MainWindowEvents, ReportsPressesClicksAndEnter) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int pressed = 0;
    int searches = 0;
    QObject::connect(&window, &MainWindow::keywordBoxPressed, &window, [&] { ++pressed; });
    QObject::connect(&window, &MainWindow::searchRequested, &window, [&] { ++searches; });

    QTest::mouseClick(window.keywordBox(), Qt::LeftButton);
    QTest::mouseClick(window.keywordBox(), Qt::RightButton);
    // Two clicks but one report: the right button, which opens a context menu in a line edit, must
    // not count as a press.
    EXPECT_EQ(pressed, 1);

    QTest::mouseClick(window.searchButton(), Qt::LeftButton);
    window.keywordBox()->setFocus();
    QTest::keyClick(window.keywordBox(), Qt::Key_Return);
    // One search from the button and one from Enter in the keyword box.
    EXPECT_EQ(searches, 2);
}

}  // namespace
}  // namespace lumvar
