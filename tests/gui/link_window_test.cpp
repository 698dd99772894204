// The link window, end to end: real widgets offscreen against a loopback site.
#include "gui/link_window.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/program.h"
#include "gui/qt_text.h"
#include "gui/status_texts.h"
#include "tests/gui/link_window_fixture.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/recording_opener.h"
#include "tests/support/window_fit.h"
#include "core/site/detail_rules.h"
#include "core/site/link_flow.h"
#include "core/text/text_ops.h"
#include "core/text/gbk_literals.h"

namespace lumvar::gui {
namespace {

using testing::block;
using testing::LinkWindowTest;
using testing::RecordingOpener;

// The title is raw GBK, split after \xDA because a hex escape takes in all the hex digits that
// follow it: unsplit, the 1 would become part of the escape.
const std::string kTitle1 =
    "\xB5\xDA"
    "1\xBC\xAF";  // 第1集
// The window lists this page as seven rows, counted from 0: links at 0 to 2, a separator at 3,
// links at 4 and 5, a separator at 6. The tests below select by these indexes, so a link added
// here shifts them. It is built from kTitle1 and has to stay below it.
const std::string kTwoBlocks = "<html><body>" +
                               block({{"thunder://QUFhYmM=", kTitle1},
                                      {"ed2k://|file|b.mkv|1|B|/", "B title"},
                                      {"magnet:?xt=urn:btih:c", "C"}}) +
                               block({{"ftp://h/d.mp4", "D"}, {"file:///etc/passwd", "E"}}) +
                               "</body></html>";

TEST_F(LinkWindowTest, LayoutAndInitialState) {
    open("");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumvar V1.0"));
    EXPECT_EQ(window->frameGeometry().size(), QSize(880, 587));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The designed positions hold for the designed client area.
    window->setFixedSize(880, 587);
    // The hint label has no accessor. With exactly two labels in the window it is the one that is
    // not the status label, whichever order findChildren returns them in.
    const auto hints = window->findChildren<QLabel*>();
    ASSERT_EQ(hints.size(), 2);
    QLabel* hint = hints[0] == window->linkStatusLabel() ? hints[1] : hints[0];
    EXPECT_EQ(gbkFromQt(hint->text()), text::gbk::kLinkHintCaption);
    // The save button takes its room from the hint; the rest stays as designed.
    EXPECT_EQ(hint->geometry(), QRect(16, 16, 624, 24));
    // The top row keeps 8 pixels between controls: the hint ends at 16 + 624 = 640, the save
    // button runs from 648 to 728, and the copy-all button starts at 736.
    EXPECT_EQ(window->saveButton()->geometry(), QRect(648, 16, 80, 24));
    EXPECT_EQ(gbkFromQt(window->saveButton()->text()), text::gbk::kSaveCaption);
    EXPECT_EQ(window->copyAllButton()->geometry(), QRect(736, 16, 112, 24));
    EXPECT_EQ(gbkFromQt(window->copyAllButton()->text()), text::gbk::kCopyAllCaption);
    EXPECT_EQ(window->linkStatusLabel()->geometry(), QRect(152, 48, 549, 24));
    EXPECT_EQ(window->linkList()->geometry(), QRect(8, 80, 856, 464));
    EXPECT_EQ(window->linkList()->model()->columnCount(), 3);
    EXPECT_EQ(window->linkList()->columnWidth(1), 300);
    EXPECT_EQ(window->linkList()->columnWidth(2), 500);
    EXPECT_EQ(gbkFromQt(window->linkList()->model()->headerData(2, Qt::Horizontal).toString()),
              text::gbk::kLinkHeading);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    ASSERT_TRUE(waitForCount(0));
    EXPECT_EQ(testing::clippedControls(*window), std::vector<std::string>{});
}

TEST_F(LinkWindowTest, AtFourteenPointsEveryTextIsWholeInAWindowGrownToFit) {
    // The larger font has to be in force before open() builds the window, because the sizes are
    // checked against texts in that font.
    const testing::ScopedAppFont font(14);
    open(kTwoBlocks);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));
    ASSERT_TRUE(waitForCount(5));
    EXPECT_EQ(testing::clippedControls(*window), std::vector<std::string>{});
    // Wider for the hint line, still of a fixed size, and no smaller
    // anywhere than designed.
    EXPECT_GT(window->frameGeometry().width(), 880);
    EXPECT_GE(window->frameGeometry().height(), 587);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

TEST_F(LinkWindowTest, EnterHandsTheSelectedLinkOnAndCtrlCCopiesIt) {
    RecordingOpener opener;
    open(kTwoBlocks);
    // Keyboard focus needs an active window, not just a visible one, so this waits for activation
    // before setFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, lumvar::testing::kWindowWaitMs));
    ASSERT_TRUE(waitForCount(5));
    LinkList* list = window->linkList();
    list->setFocus();
    select(4);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opener.recorded(1), "1|ftp://h/d.mp4\n");

    select(2);
    testing::MessageSeen seen;
    // Set up before the key press, so that the message box which follows the copy is read and
    // closed without a user.
    testing::dismissNextMessageBox(&seen);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(testing::waitFor([&] { return !seen.text.empty(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("magnet:?xt=urn:btih:c"));
    EXPECT_EQ(seen.text, text::gbk::kCopiedOneText);
}

TEST_F(LinkWindowTest, TheListAndTheButtonHaveAccessibleNames) {
    open("");
    EXPECT_EQ(gbkFromQt(window->linkList()->accessibleName()), text::gbk::kLinkListName);
    EXPECT_EQ(gbkFromQt(window->copyAllButton()->accessibleName()), text::gbk::kCopyAllCaption);
}

TEST_F(LinkWindowTest, ListsBlocksWithSeparatorRowsAndCollectsEveryLine) {
    open(kTwoBlocks);
    ASSERT_TRUE(waitForCount(5));
    EXPECT_EQ(testing::colourOf(window->linkStatusLabel()), kRed);
    EXPECT_EQ(site.lastTarget(), "/movie/1");
    ASSERT_EQ(window->linkList()->rowCount(), 7);
    EXPECT_EQ(row(0), (std::vector<std::string>{"1", kTitle1, "thunder://QUFhYmM="}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"3", "C", "magnet:?xt=urn:btih:c"}));
    // A separator shows three empty cells but still uses up a number: this one is the fourth row,
    // so the next link is numbered 5.
    EXPECT_EQ(row(3), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(row(4), (std::vector<std::string>{"5", "D", "ftp://h/d.mp4"}));
    EXPECT_EQ(row(6), (std::vector<std::string>{"", "", ""}));
    // The list's rows are the numbered rows of the page's blocks.
    EXPECT_EQ(listedRows(), site::numberedLinkRows(site::scrapeDetailPage(kTwoBlocks)));
    // Each link becomes title, two spaces, link and CR LF. A separator adds two more line ends, so
    // two blank lines stand after C and after E.
    EXPECT_EQ(
        site::copyAllText(listedRows()),
        kTitle1 +
            "  thunder://QUFhYmM=\r\nB title  ed2k://|file|b.mkv|1|B|/\r\n"
            "C  magnet:?xt=urn:btih:c\r\n\r\n\r\nD  ftp://h/d.mp4\r\nE  file:///etc/passwd\r\n\r\n\r\n");
    // The main window's status is left alone after a finished search.
    EXPECT_EQ(mainStatus->text(), QStringLiteral("main status"));
}

TEST_F(LinkWindowTest, MarkupVariants) {
    // count is the number of links and rows the number of list rows with separators, so a block of
    // one link gives 1 and 2. A block without links still leaves its separator, 0 and 1, and a
    // title with no link to pair with adds no row.
    struct Case {
        const char* name;
        std::string page;
        int count;
        int rows;
    } cases[] = {
        {"upper-case block start", block({{"http://a", "A"}}, "<UL CLASS=\"DOWNURL\""), 1, 2},
        {"titles with outer spaces", block({{" http://a ", "  A b  "}}), 1, 2},
        {"block without a title", "<ul class=\"downurl\"><li>none</li></ul><script>echoDown()</script>", 0,
         1},
        {"more titles than links",
         "<ul class=\"downurl\"><a href=\"http://a\" title=\"A\" target=\"_\"><i title=\"B\" target=\"_\">"
         "</ul><script>echoDown()</script>",
         1, 2},
        {"empty page", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.page);
        ASSERT_TRUE(waitForCount(c.count));
        EXPECT_EQ(window->linkList()->rowCount(), c.rows);
        delete window.data();
    }
}

TEST_F(LinkWindowTest, TrimmedTitleKeepsInnerSpaces) {
    open(block({{" http://a ", "  A b  "}}));
    ASSERT_TRUE(waitForCount(1));
    EXPECT_EQ(row(0), (std::vector<std::string>{"1", "A b", "http://a"}));
}

// A page that could not be had is a failure told in red, not a count of
// zero; no message box.
TEST_F(LinkWindowTest, AFailedFetchSaysSoInRedAndNoMessage) {
    struct Case {
        const char* name;
        int status;  // 0: a refused connection
        std::string text;
    } cases[] = {
        {"refused", 0, std::string(text::gbk::kSiteUnreachableText)},
        {"not found", 404, text::concatText(text::gbk::kHttpErrorHead, "404", text::gbk::kHttpErrorTail)},
        {"server error", 500, text::concatText(text::gbk::kHttpErrorHead, "500", text::gbk::kHttpErrorTail)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Status 0 means no reply at all, so the window is pointed at an address that refuses the
        // connection; the other cases get a real answer with an error status.
        if (c.status == 0) {
            openOn(testing::refusedUrl("/movie/1"));
        } else {
            // The error reply still carries the five links of kTwoBlocks, so the empty list below
            // shows that the status decides and the body is not listed.
            open(kTwoBlocks, 0, c.status);
        }
        ASSERT_TRUE(
            testing::waitFor([&] { return testing::gbkTextOf(window->linkStatusLabel()) == c.text; }));
        EXPECT_EQ(testing::colourOf(window->linkStatusLabel()), kRed);
        EXPECT_EQ(window->linkList()->rowCount(), 0);
        EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
        // The worker has to finish before its window goes and the next case starts, or its late
        // steps would run into that case.
        ASSERT_TRUE(program.waitForIdle());
        delete window.data();
    }
}

TEST_F(LinkWindowTest, DoubleClickHandsOnlyDownloadLinksToTheSystem) {
    RecordingOpener opener;
    open(kTwoBlocks);
    ASSERT_TRUE(waitForCount(5));

    select(1);
    window->openSelectedLink();
    EXPECT_EQ(opener.recorded(1), "1|ed2k://|file|b.mkv|1|B|/\n");

    // A file: link is refused with a message.
    testing::MessageSeen seen;
    testing::dismissNextMessageBox(&seen);
    select(5);
    window->openSelectedLink();
    // No wait is needed: the call comes back after the box has been closed, so what it said is
    // already recorded.
    EXPECT_EQ(seen.text, text::gbk::kRefusedLinkText);
    EXPECT_EQ(seen.title, text::gbk::kFriendlyTitle);

    // A separator row or no selection hands nothing on and says nothing.
    select(3);
    window->openSelectedLink();
    window->linkList()->clearSelection();
    window->openSelectedLink();
    EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
    // A last, good link marks the end: nothing came between the two.
    select(4);
    window->openSelectedLink();
    // Exactly two records in this order show that the refused file link, the separator and the
    // empty selection all left no trace.
    EXPECT_EQ(opener.recorded(2), "1|ed2k://|file|b.mkv|1|B|/\n1|ftp://h/d.mp4\n");
}

TEST_F(LinkWindowTest, RealDoubleClickOnARowOpensItsLink) {
    RecordingOpener opener;
    open(kTwoBlocks);
    ASSERT_TRUE(waitForCount(5));
    LinkList* list = window->linkList();
    // visualRect() answers in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the list itself.
    const QPoint centre = list->visualRect(list->model()->index(4, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(opener.recorded(1), "1|ftp://h/d.mp4\n");
}

// A right press copies the row under the pointer, selecting it first, or the
// selection it is part of; a press below the last row copies nothing and
// says nothing.
TEST_F(LinkWindowTest, RightPressCopiesThePressedRowOrTheSelectionItBelongsTo) {
    open(kTwoBlocks);
    ASSERT_TRUE(waitForCount(5));
    LinkList* list = window->linkList();
    const auto centre = [&](int r) { return list->visualRect(list->model()->index(r, 1)).center(); };
    // Each case builds a selection, presses one row and checks the clipboard and the selection
    // left behind. With row 0 selected, a press on row 2 moves the selection there and copies that
    // magnet link. With rows 0 and 4 selected, a press on 4 keeps both and copies two links joined
    // by a single LF, without the titles that copy-all adds.
    struct Case {
        const char* name;
        std::vector<int> selected;
        int pressed;  // -1: below the last row
        std::string clipboard;
        std::string_view message;  // empty: none
        std::vector<int> selectedAfter;
    } cases[] = {
        {"another row than the selected one",
         {0},
         2,
         "magnet:?xt=urn:btih:c",
         text::gbk::kCopiedOneText,
         {2}},
        {"a row without a selection", {}, 4, "ftp://h/d.mp4", text::gbk::kCopiedOneText, {4}},
        {"a row of a selection of several",
         {0, 4},
         4,
         "thunder://QUFhYmM=\nftp://h/d.mp4",
         text::gbk::kCopiedSelectedText,
         {0, 4}},
        {"below the last row", {1}, -1, "old", {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->clearSelection();
        for (const int r : c.selected) {
            // Ctrl adds each row to those already picked; a plain click would leave just the last
            // one selected.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(r));
        }
        // A known text, so that a press which copies nothing can be told from one that does, and
        // no case passes on what the case before it left.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        const QPoint at =
            c.pressed >= 0 ? centre(c.pressed) : QPoint(centre(0).x(), list->viewport()->height() - 2);
        const auto press = [&] { QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at); };
        // With no box expected there is nothing to wait for, so the program settles before the
        // boxes are counted. Otherwise messageAfter() presses and gives back the text of the box
        // that came up.
        if (c.message.empty()) {
            press();
            ASSERT_TRUE(program.waitForIdle());
            EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
        } else {
            EXPECT_EQ(messageAfter(press), c.message);
        }
        EXPECT_EQ(gbkFromQt(QGuiApplication::clipboard()->text()), c.clipboard);
        EXPECT_EQ(list->selectedRows(), c.selectedAfter);
    }
}

// With no link to copy the clipboard keeps what it held and the window says
// there is nothing to copy, never that it copied.
TEST_F(LinkWindowTest, NothingToCopyLeavesTheClipboardAloneAndSaysSo) {
    open(kTwoBlocks);
    ASSERT_TRUE(waitForCount(5));
    struct Case {
        const char* name;
        std::vector<int> selected;
    } cases[] = {
        {"no selection", {}},
        {"a separator row", {3}},
        {"two separator rows", {3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->linkList()->clearSelection();
        for (const int r : c.selected) {
            // Select without clearing adds to the selection, so both rows of the last case stay
            // selected; Rows widens the index in column 0 to the whole row.
            window->linkList()->selectionModel()->select(
                window->linkList()->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        EXPECT_EQ(messageAfter([&] { window->copySelectedLink(); }), text::gbk::kNothingToCopyText);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("old"));
    }
}

TEST_F(LinkWindowTest, CopyAllWithoutALinkLeavesTheClipboardAlone) {
    // Three ways to have no links: the page failed, the page lists none, or it has not arrived
    // yet. The answer is the same message each time and the clipboard keeps its text.
    struct Case {
        const char* name;
        std::string page;
        int status;
        bool waitForTheList;
    } cases[] = {
        {"a failed page", kTwoBlocks, 404, true},
        {"a page without links", "<ul class=\"downurl\"></ul><script>echoDown()</script>", 200, true},
        {"before the list is filled", kTwoBlocks, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument holds the reply back, so in the last case the list is still unfilled
        // when copyAllLinks() runs; the other cases are answered at once.
        open(c.page, c.waitForTheList ? 0 : 500, c.status);
        if (c.waitForTheList) {
            // Any status text will do as the sign that loading has ended, since a failed page
            // shows an error in place of a count.
            ASSERT_TRUE(testing::waitFor([&] { return !window->linkStatusLabel()->text().isEmpty(); }));
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        EXPECT_EQ(messageAfter([&] { window->copyAllLinks(); }), text::gbk::kNothingToCopyText);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("old"));
        // In the delayed case the worker can still be fetching here, so the window is deleted
        // after it has finished.
        ASSERT_TRUE(program.waitForIdle());
        delete window.data();
    }
}

TEST_F(LinkWindowTest, ActionsOnAnEmptyListDoNothing) {
    open("");
    ASSERT_TRUE(waitForCount(0));
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    // On a list with no rows these two return without a word, unlike copySelectedLink() on a
    // filled list with nothing selected and copyAllLinks() on a page without links, which say
    // there is nothing to copy.
    window->copySelectedLink();
    window->openSelectedLink();
    EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("old"));
}

TEST_F(LinkWindowTest, CopyAllPutsEveryLineOnTheClipboardAsUnicode) {
    open(kTwoBlocks);
    ASSERT_TRUE(waitForCount(5));
    testing::MessageSeen seen;
    testing::dismissNextMessageBox(&seen);
    QTest::mouseClick(window->copyAllButton(), Qt::LeftButton);
    EXPECT_TRUE(testing::waitFor([&] { return !seen.text.empty(); }));
    EXPECT_EQ(seen.text, text::gbk::kCopiedAllText);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QString::fromUtf8("第1集  thunder://QUFhYmM=")));
    EXPECT_EQ(gbkFromQt(copied), site::copyAllText(listedRows()));
}

// One download listed twice (a wrapper and its address, the same address
// again, one magnet in hex and in base32) shows once: the first row keeps
// its number and title, the others' titles are its tooltip, and a block left
// empty loses its separator. Copy-all still copies every row of the page, and
// a right press copies the row under it.
TEST_F(LinkWindowTest, FoldsDuplicatesButCopyAllKeepsEveryRow) {
    const std::string a = "http://127.0.0.1/a.mkv";
    const std::string thunderA = "thunder://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wlo=";
    const std::string magnetHex = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
    // The added dn parameter does not keep this link from being folded into magnetHex, so the
    // whole link text cannot be what is compared.
    const std::string magnet32 = "magnet:?xt=urn:btih:AERUKZ4JVPG66AJDIVTYTK6N54ASGRLH&dn=m";
    // Counted with separators the page has nine rows: links 1 to 3, separator 4, links 5 and 6,
    // separator 7, link 8, separator 9. Rows 2 and 5 fold into 1 and row 6 into 3, which empties
    // the second block, so one separator goes too. Three links and two separators are left, five
    // rows in all.
    const std::string page = block({{a, "A"}, {thunderA, "A thunder"}, {magnetHex, "M"}}) +
                             block({{a, "A again"}, {magnet32, "M 32"}}) +
                             block({{"http://127.0.0.1/b.mkv", "B"}});
    open(page);
    ASSERT_TRUE(waitForCount(3));
    LinkList* list = window->linkList();
    ASSERT_EQ(list->rowCount(), 5);
    const std::vector<std::vector<std::string>> shown = {{"1", "A", a},
                                                         {"3", "M", magnetHex},
                                                         {"", "", ""},
                                                         {"8", "B", "http://127.0.0.1/b.mkv"},
                                                         {"", "", ""}};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(row(r), shown[static_cast<std::size_t>(r)]) << r;
    const auto toolTip = [&](int r, int column) {
        return gbkFromQt(list->model()->data(list->model()->index(r, column), Qt::ToolTipRole).toString());
    };
    // Folded titles follow the heading in page order, one to a line. The tip is found on the title
    // cell here and on the number cell below; row 3 folded nothing, so it has none.
    EXPECT_EQ(toolTip(0, 1), text::concatText(text::gbk::kFoldedTitlesHead, "\nA thunder\nA again"));
    EXPECT_EQ(toolTip(1, 0), text::concatText(text::gbk::kFoldedTitlesHead, "\nM 32"));
    EXPECT_EQ(toolTip(3, 1), "");

    EXPECT_EQ(messageAfter([&] { window->copyAllLinks(); }), text::gbk::kCopiedAllText);
    EXPECT_EQ(listedRows().size(), 9U);
    EXPECT_EQ(gbkFromQt(QGuiApplication::clipboard()->text()), site::copyAllText(listedRows()));
    EXPECT_EQ(gbkFromQt(QGuiApplication::clipboard()->text()),
              site::copyAllText(site::numberedLinkRows(site::scrapeDetailPage(page))));

    // Row 3 on screen is the page's row 8. Taken as an index into the unfolded rows, 3 would hit
    // the first separator, so the link copied here shows that the pressed row is mapped back to
    // the right one.
    const QPoint onB = list->visualRect(list->model()->index(3, 2)).center();
    EXPECT_EQ(messageAfter([&] { QTest::mousePress(list->viewport(), Qt::RightButton, {}, onB); }),
              text::gbk::kCopiedOneText);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1/b.mkv"));
}

// Control bytes inside a title or a link become spaces in the copied text, so
// a page cannot add lines of its own; the lines between links stay.
TEST_F(LinkWindowTest, EveryCopyTurnsControlBytesInsideTitlesAndLinksIntoSpaces) {
    // CR and LF turn into one space each, so two spaces part the address from what follows it. The
    // title's last control byte becomes a space too, which together with the two-space divider
    // gives the three spaces before http in the expected text.
    open(block({{"http://a\r\nfile:///etc/passwd", "T\x1b]0;x\x07"}, {"http://b", "B"}}));
    ASSERT_TRUE(waitForCount(2));
    EXPECT_EQ(messageAfter([&] { window->copyAllLinks(); }), text::gbk::kCopiedAllText);
    EXPECT_EQ(gbkFromQt(QGuiApplication::clipboard()->text()),
              "T ]0;x   http://a  file:///etc/passwd\r\nB  http://b\r\n\r\n\r\n");
    // One link copied alone follows the same rule as several.
    select(0);
    EXPECT_EQ(messageAfter([&] { window->copySelectedLink(); }), text::gbk::kCopiedOneText);
    EXPECT_EQ(gbkFromQt(QGuiApplication::clipboard()->text()), "http://a  file:///etc/passwd");
}

TEST_F(LinkWindowTest, ClosingBeforeTheWorkerEndsDropsItsChanges) {
    open(kTwoBlocks, 300);
    // Once the request has reached the site the worker is waiting for the delayed reply, so the
    // close falls in the middle of the fetch.
    ASSERT_TRUE(testing::waitFor([&] { return site.requestCount() == 1; }));
    window->close();  // deletes it while the worker waits for the page
    EXPECT_TRUE(testing::waitFor([&] { return window.isNull(); }));
    // The worker's remaining steps run against the closed window: nothing
    // crashes and nothing shows up anywhere.
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
}

TEST_F(LinkWindowTest, EscapeClosesIt) {
    open("");
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, lumvar::testing::kWindowWaitMs));
    window->linkList()->setFocus();
    QTest::keyClick(window->linkList(), Qt::Key_Escape);
    // The guarded pointer turns null when the window is destroyed, which shows that Escape deletes
    // the window and does not merely hide it.
    EXPECT_TRUE(testing::waitFor([&] { return window.isNull(); }, 2000));
}

TEST_F(LinkWindowTest, FlashesTheMainStatusWhileASearchIsStillRunning) {
    // Cleared before open(), so that the window finds a search still running; with the flag set
    // the main status stays as it was.
    program.state.searchFinished = false;
    open("");
    EXPECT_TRUE(
        testing::waitFor([&] { return testing::gbkTextOf(mainStatus) == text::gbk::kSearchingText; }));
    // Set back once the text has been seen, so that the test ends with no search marked as
    // running.
    program.state.searchFinished = true;
}

}  // namespace
}  // namespace lumvar::gui
