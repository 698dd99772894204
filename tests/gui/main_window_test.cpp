/*
 * Checks the main window as a user meets it: where its controls sit, how they follow a resize or a
 * larger font, and what keys and clicks do. The tests build their own windows and drive them with
 * simulated input, with no search behind them; where results are needed, they are scraped from a
 * made-up page and put straight into the list. The window reports actions through signals, which
 * the tests count. Control positions are read after the window has been exposed, and the key tests
 * wait until it is active, since keyboard focus needs that.
 */
#include "gui/main_window.h"

#include <QHeaderView>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/qt_text.h"
#include "tests/core/site/search_page_fixtures.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/window_fit.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar::gui {
namespace {

// Finds a label the window has no accessor for by its GBK caption. Gives the first match, or null
// when no label has that text.
QLabel* labelWithText(const MainWindow& window, std::string_view gbkText) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (gbkFromQt(label->text()) == gbkText) return label;
    }
    return nullptr;
}

TEST(MainWindowLayout, ControlsSitWhereTheyBelongWithTheirTexts) {
    auto* window = new MainWindow;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumvar V1.0"));
    EXPECT_EQ(window->frameGeometry().size(), QSize(920, 658));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    // The designed positions hold for the designed client area; a frame
    // takes its room from the result list alone.
    window->resize(920, 658);
    QLabel* helpTitle = labelWithText(*window, text::gbk::kHelpTitleCaption);
    QLabel* helpLine = labelWithText(*window, text::gbk::kHelpLineCaption);
    QLabel* version = labelWithText(*window, text::gbk::kVersionCaption);
    // Checked before use, since a changed caption makes the lookup give null.
    ASSERT_TRUE(helpTitle && helpLine && version);
    const struct {
        const char* name;
        QWidget* control;
        QRect designed;
    } rows[] = {
        {"keywordBox", window->keywordBox(), {83, 17, 560, 28}},
        {"searchButton", window->searchButton(), {649, 16, 95, 30}},
        {"statusLabel", window->statusLabel(), {179, 59, 549, 24}},
        {"resultList", window->resultList(), {21, 91, 867, 397}},
        {"helpLine", helpLine, {17, 520, 607, 24}},
        {"version", version, {17, 583, 431, 24}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.control->geometry(), row.designed);
    }
    // The help title is as wide as its text needs, colon included: its
    // designed 56 pixels cut the colon off.
    EXPECT_EQ(helpTitle->geometry().topLeft(), QPoint(17, 495));
    EXPECT_EQ(helpTitle->height(), 24);
    // A lower bound and not a fixed width, because the width of the text depends on the font in
    // use.
    EXPECT_GE(helpTitle->width(), helpTitle->fontMetrics().horizontalAdvance(helpTitle->text()));
    EXPECT_EQ(testing::clippedControls(*window), std::vector<std::string>{});

    // Masked, because the alignment may carry a vertical flag as well.
    EXPECT_EQ(window->keywordBox()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(gbkFromQt(window->searchButton()->text()), text::gbk::kSearchButtonCaption);
    EXPECT_EQ(window->statusLabel()->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(window->statusLabel()->font().bold());
    EXPECT_EQ(window->statusLabel()->font().pixelSize(), 14);
    EXPECT_EQ(helpLine->font().pixelSize(), 14);

    // Initial state: everything empty.
    EXPECT_TRUE(window->keywordBox()->text().isEmpty());
    EXPECT_TRUE(window->statusLabel()->text().isEmpty());
    EXPECT_EQ(window->resultList()->rowCount(), 0);
    // The status label and the three found by caption make four, so an extra label fails here.
    EXPECT_EQ(window->findChildren<QLabel*>().size(), 4);
    delete window;
}

TEST(MainWindowLayout, TheListFollowsAResizeAndTheWindowKeepsAUsableMinimum) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, lumvar::testing::kWindowWaitMs));
    QLabel* version = labelWithText(window, text::gbk::kVersionCaption);
    window.resize(920, 658);
    // The window grows by 1200 - 920 = 280 and 800 - 658 = 142 pixels. The list takes both, the
    // version line moves down by 142, from 583 to 725, and the keyword box stays put.
    window.resize(1200, 800);
    EXPECT_EQ(window.resultList()->geometry(), QRect(21, 91, 867 + 280, 397 + 142));
    EXPECT_EQ(version->geometry().topLeft(), QPoint(17, 583 + 142));
    EXPECT_EQ(window.keywordBox()->geometry(), QRect(83, 17, 560, 28));

    // Far below the minimum, so Qt holds the window at minimumSize(); at that size the list must
    // still be usable and no text cut.
    window.resize(100, 100);
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_GE(window.resultList()->width(), 320);
    EXPECT_GE(window.resultList()->height(), 160);
    EXPECT_EQ(testing::clippedControls(window), std::vector<std::string>{});
}

TEST(MainWindowLayout, AtFourteenPointsEveryTextIsWhole) {
    // Set before the window is built, so that its layout is worked out with the larger font.
    const testing::ScopedAppFont font(14);
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, lumvar::testing::kWindowWaitMs));
    // The window grows only where a text needs it: the help line by a few
    // pixels (and its margin), the height by what the taller rows need, so
    // the result list keeps its designed height.
    EXPECT_LE(window.frameGeometry().width(), 920 + 30);
    EXPECT_LE(window.frameGeometry().height(), 658 + 20);
    EXPECT_EQ(window.resultList()->height(), 397);
    EXPECT_EQ(window.statusLabel()->font().pixelSize(), 22);
    // The longest status text the window shows.
    window.statusLabel()->setText(
        qtFromGbk(text::concatText(text::gbk::kCountTextHead, "10000", text::gbk::kCountTextTail)));
    EXPECT_EQ(testing::clippedControls(window), std::vector<std::string>{});
}

TEST(MainWindowLayout, ResultListHasFiveFixedColumnsAndRowSelection) {
    MainWindow window;
    ResultList* list = window.resultList();
    // The widths add up to 50 + 3 * 200 + 212 = 862, 5 pixels less than the list's designed width
    // of 867, which leaves hardly any room to widen a column.
    const std::vector<std::pair<std::string_view, int>> expected = {{text::gbk::kNumberHeading, 50},
                                                                    {text::gbk::kNameHeading, 200},
                                                                    {text::gbk::kTypeHeading, 200},
                                                                    {text::gbk::kResourceHeading, 200},
                                                                    {text::gbk::kUpdateTimeHeading, 212}};
    ASSERT_EQ(list->model()->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        const auto& [heading, width] = expected[static_cast<std::size_t>(column)];
        EXPECT_EQ(gbkFromQt(list->model()->headerData(column, Qt::Horizontal).toString()), heading);
        EXPECT_EQ(list->columnWidth(column), width);
    }
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    // One row at a time, unlike the link window's list, where several can be selected.
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(MainWindowKeys, EscapeClosesTheWindowFromAnyControl) {
    // Closing destroys the window, so each of the three controls gets a fresh one.
    for (int control = 0; control < 3; ++control) {
        SCOPED_TRACE(control);
        QPointer<MainWindow> window = new MainWindow;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, lumvar::testing::kWindowWaitMs));
        // The casts give the three branches a common type, which the conditional operator cannot
        // find by itself among different widget classes.
        QWidget* focus = control == 0   ? static_cast<QWidget*>(window->keywordBox())
                         : control == 1 ? static_cast<QWidget*>(window->searchButton())
                                        : static_cast<QWidget*>(window->resultList());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_TRUE(testing::waitFor([&] { return window.isNull(); }, 2000));
        // After a successful close the guarded pointer is null and this does nothing; if Escape
        // failed, it removes the window left over.
        delete window.data();
    }
}

TEST(MainWindowKeys, TabMovesFocusFromTheKeywordBoxToTheButton) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, lumvar::testing::kWindowWaitMs));
    window.keywordBox()->setFocus();
    QTest::keyClick(window.keywordBox(), Qt::Key_Tab);
    // focusWidget() is null while no window of the program is active, hence the wait above.
    EXPECT_EQ(QApplication::focusWidget(), window.searchButton());
}

TEST(MainWindowEvents, ReportsPressesClicksAndEnter) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, lumvar::testing::kWindowWaitMs));
    int pressed = 0;
    int searches = 0;
    QObject::connect(&window, &MainWindow::keywordBoxPressed, &window, [&] { ++pressed; });
    QObject::connect(&window, &MainWindow::searchRequested, &window, [&] { ++searches; });

    QTest::mouseClick(window.keywordBox(), Qt::LeftButton);
    QTest::mouseClick(window.keywordBox(), Qt::RightButton);
    // The left press counts and the right one does not.
    EXPECT_EQ(pressed, 1);

    QTest::mouseClick(window.searchButton(), Qt::LeftButton);
    window.keywordBox()->setFocus();
    QTest::keyClick(window.keywordBox(), Qt::Key_Return);
    // One from the button and one from Enter in the box: both end in the same signal.
    EXPECT_EQ(searches, 2);
}

TEST(MainWindowKeys, EnterOnTheResultListOpensTheSelectedResult) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, lumvar::testing::kWindowWaitMs));
    ResultList* list = window.resultList();
    (void)list->results().setPage(std::make_shared<const site::SearchPage>(site::scrapeSearchPage(
        testing::resultsPage({{"A", "K", "R", "T", "/a"}, {"B", "K", "R", "T", "/b"}}))));
    list->selectRow(1);
    int opened = 0;
    QObject::connect(&window, &MainWindow::resultDoubleClicked, &window, [&] { ++opened; });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    // The keypad's Enter is a key code of its own in Qt, so it is tested apart from Return.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, 2);
    // Enter must leave the selection alone, so that a listener finds the opened row still
    // selected.
    EXPECT_EQ(list->selectedRow(), 1);
}

TEST(MainWindowAccessibility, TheControlsHaveNames) {
    MainWindow window;
    // The button is named by its caption; the box and the list have none to go by and carry names
    // of their own.
    const std::pair<QWidget*, std::string_view> named[] = {
        {window.keywordBox(), text::gbk::kKeywordBoxName},
        {window.searchButton(), text::gbk::kSearchButtonCaption},
        {window.resultList(), text::gbk::kResultListName},
    };
    for (const auto& [control, name] : named) {
        SCOPED_TRACE(name);
        EXPECT_EQ(gbkFromQt(control->accessibleName()), name);
    }
}

}  // namespace
}  // namespace lumvar::gui
