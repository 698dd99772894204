// The link window's hand-off, copies and saves, end to end: real widgets
// offscreen, a loopback site, a real aria2c on loopback or fake desktop
// handlers on PATH.
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "gui/qt_text.h"
#include "core/handoff/real_address.h"
#include "tests/gui/link_window_fixture.h"
#include "tests/support/aria2_process.h"
#include "tests/support/export_readers.h"
#include "tests/support/recording_opener.h"
#include "core/text/codepage.h"
#include "core/text/gbk_literals.h"
#include "programs/demo_site/demo_site.h"

namespace lumvar::gui {
namespace {

using testing::block;
using testing::RecordingOpener;

// Wrappers around loopback addresses: thunder around an http address with a
// GBK name (电影), flashget and qqdl around ASCII ones.
const std::string kThunder = "thunder://QUFodHRwOi8vMTI3LjAuMC4xL7Xn07AubWt2Wlo=";
// Held in GBK bytes, as the clipboard and tooltip checks compare in GBK. Comparisons with aria2 or
// with a saved file convert it first, through asAria2Knows() or gbkToUtf8().
const std::string kThunderReal = "http://127.0.0.1/\xB5\xE7\xD3\xB0.mkv";
const std::string kFlashget = "flashget://W0ZMQVNIR0VUXWZ0cDovLzEyNy4wLjAuMS9iLnJtdmJbRkxBU0hHRVRd&x=1";
const std::string kQqdl = "qqdl://aHR0cDovLzEyNy4wLjAuMS9j";
const std::string kThunderFile = "thunder://QUFmaWxlOi8vL2V0Yy9wYXNzd2RaWg==";  // file:///etc/passwd
const std::string kMagnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
const std::string kEd2k = "ed2k://|file|a.mkv|1|ABC|/";

// Rows: 0 thunder, 1 flashget, 2 qqdl, 3 separator, 4 magnet, 5 ed2k,
// 6 http, 7 thunder around file:, 8 separator.
const std::string kPage =
    block({{kThunder, "T"}, {kFlashget, "F"}, {kQqdl, "Q"}}) +
    block({{kMagnet, "M"}, {kEd2k, "E"}, {"http://127.0.0.1/h.mp4", "H"}, {kThunderFile, "X"}});
// Three links in the first block and four in the second. The separators in rows 3 and 8 are rows
// but not links, so the list has 9 rows while the count text says 7.
constexpr int kPageLinks = 7;

// The form in which aria2 reports an address it was given: non-ASCII bytes
// percent-encoded, a magnet by its info hash alone.
std::string asAria2Knows(const std::string& gbkAddress) {
    // Converted before any encoding, because the percent escapes have to spell UTF-8 bytes: the
    // GBK pair B5 E7 becomes E7 94 B5, hence %E7%94%B5 in the result.
    const std::string utf8 = text::gbkToUtf8(gbkAddress);
    if (utf8.starts_with("magnet:")) {
        // The 9 skips "urn:btih:" itself, so `hash` points at the first of the 40 hex digits. The
        // magnet must hold that marker with 40 digits after it; whatever follows them, such as a
        // name or trackers, is dropped.
        const std::size_t hash = utf8.find("urn:btih:") + 9;
        std::string infoHash = utf8.substr(hash, 40);
        // The lambda takes unsigned char because std::tolower is undefined for negative values
        // other than EOF, and a plain char may be negative.
        std::transform(infoHash.begin(), infoHash.end(), infoHash.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return "magnet:?xt=urn:btih:" + infoHash;
    }
    std::string out;
    for (const char c : utf8) {
        // Where char is signed, a byte such as 0xE7 would be negative, pass the ASCII test below
        // and never be encoded.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            // ASCII goes through untouched, '%' included, so an escape already in the address is
            // not encoded twice.
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // High four bits first, then the low four: 0xE7 gives kHex[14] and kHex[7], written as
            // %E7.
            out += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return out;
}

// The message box a worker shows, its text, and a press on one of its buttons.
struct ShownMessage {
    // In GBK, like the text::gbk constants it is compared with; empty when no box appeared.
    std::string text;
    // The captions in GBK, in the order in which the box returns its buttons.
    std::vector<std::string> buttons;
};
// Waits for a box, notes its text and captions, presses the button captioned `button` and returns
// once no box is visible, so that the next call does not pick up the same one. A caption that
// matches no button means OK, which is why callers pass "" just to close the box.
ShownMessage pressOnNextMessage(std::string_view button) {
    QMessageBox* box = testing::waitForMessageBox();
    // An empty result makes the caller's check of the text fail, where going on would dereference
    // null.
    if (box == nullptr) return {};
    // Copied out before the press, since the box need not outlive it.
    ShownMessage shown{gbkFromQt(box->text()), {}};
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* each : box->buttons()) {
        shown.buttons.push_back(gbkFromQt(each->text()));
        if (gbkFromQt(each->text()) == button) chosen = each;
    }
    // Needs a box with an OK button: the press below uses the pointer without another check.
    if (chosen == nullptr) chosen = box->button(QMessageBox::Ok);
    // Through the box's window, as the window system hands a press over: a
    // box that a modal window blocks never sees it.
    (void)QTest::qWaitForWindowExposed(box, lumvar::testing::kWindowWaitMs);
    // The press goes to the window, so the button's centre has to be given in the box's
    // coordinates and not in the button's own.
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, chosen->mapTo(box, chosen->rect().center()));
    (void)testing::waitFor([] { return testing::visibleMessageBoxCount() == 0; });
    return shown;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The status line's note on the target, and the setting that chose it.
std::string targetNote(std::string_view target, std::string_view route = {}) {
    // With "aria2" and "handoff" the note reads kTargetHead, aria2, kRouteHead, handoff,
    // kRouteTail, kTargetTail. With an empty route the three middle pieces of the setting are left
    // out.
    std::string note = text::concatText(text::gbk::kTargetHead, target);
    if (!route.empty()) note += text::concatText(text::gbk::kRouteHead, route, text::gbk::kRouteTail);
    return note + std::string(text::gbk::kTargetTail);
}
// The whole status text after the command took a link. Tests compare it for equality, so for this
// mode nothing may follow the target note. The setting is plain "handoff" because the tests using
// it set no route for a scheme.
const std::string kHandedToCommand =
    text::concatText(text::gbk::kHandedOnText, targetNote(text::gbk::kCommandTargetName, "handoff"));

// Adds to the window fixture what a hand-off test needs: an aria2 to talk to, the settings that
// point the program at it, a user's double click, and the status line and clipboard as GBK text.
// No aria2 runs until a test asks for one.
class LinkHandOffTest : public testing::LinkWindowTest {
protected:
    // A real aria2c on loopback, started by the tests that talk to it.
    testing::Aria2Process& startAria2() {
        // A second call would replace the first process, so the returned reference holds only
        // until then or until the fixture is destroyed.
        aria2 = std::make_unique<testing::Aria2Process>();
        return *aria2;
    }
    // Call startAria2() first, as the address comes from `aria2`. The secret is a parameter of its
    // own so that a test can configure a wrong one. It may also be called with the window open:
    // the settings have to count for the next hand-off.
    void useAria2(const std::string& secret) {
        program.handoff.mode = handoff::HandoffMode::Aria2;
        program.handoff.aria2Rpc = aria2->rpcAddress();
        program.handoff.aria2Secret = secret;
    }
    void doubleClick(int r) {
        LinkList* list = window->linkList();
        // visualRect() answers in viewport coordinates, so the presses below go to the viewport
        // and not to the list widget. Column 1 is the title's cell.
        const QPoint centre = list->visualRect(list->model()->index(r, 1)).center();
        // The single click comes first and selects the row, as it does under a user's hand.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    // Both readers turn Qt's text into GBK, so that results compare directly with the text::gbk
    // constants and with the links above.
    std::string status() const { return testing::gbkTextOf(window->linkStatusLabel()); }
    std::string clipboard() const { return gbkFromQt(QGuiApplication::clipboard()->text()); }

    // Null until startAria2(). It is destroyed after TearDown() has waited for the program to go
    // idle, so no hand-off should still be talking to it by then.
    std::unique_ptr<testing::Aria2Process> aria2;
};

TEST_F(LinkHandOffTest, ADoubleClickedWrapperReachesAria2AsItsRealAddress) {
    useAria2(startAria2().secret());
    open(kPage);
    ASSERT_TRUE(waitForCount(kPageLinks));
    doubleClick(0);
    // The status line shows the hand-off under way, then names aria2's
    // download in green.
    EXPECT_EQ(status(), text::gbk::kHandingOffText);
    // The download's outcome reaches the status line from background work; only after this wait
    // may the final text, the colour and aria2's list be checked.
    ASSERT_TRUE(program.waitForIdle());
    // Only the beginning is compared, because aria2 picks the gid and it differs from run to run.
    EXPECT_TRUE(status().starts_with(
        text::concatText(text::gbk::kHandedOnText, targetNote("aria2", "handoff"), "  gid ")))
        << status();
    EXPECT_EQ(testing::colourOf(window->linkStatusLabel()), kHandedOnColour);
    // Exactly one entry: a second hand-off started by the single click that precedes the double
    // click would show up here too.
    EXPECT_EQ(aria2->knownUris(), std::vector<std::string>{asAria2Knows(kThunderReal)});
    EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
}

// Link by link, as a user would go down the list: every link aria2 can fetch
// arrives by its real address, and nothing else.
TEST_F(LinkHandOffTest, AWholePageHandedLinkByLinkReachesAria2ExceptWhatItCannotTake) {
    useAria2(startAria2().secret());
    open(kPage);
    ASSERT_TRUE(waitForCount(kPageLinks));
    std::vector<std::string> messages;
    // rowCount() includes the separators in rows 3 and 8. Opening those must neither show a box
    // nor add an address, which the two lists compared at the end would reveal.
    for (int r = 0; r < window->linkList()->rowCount(); ++r) {
        select(r);
        window->openSelectedLink();
        const std::string link = window->linkList()->cellText(r, 2);
        // These two rows are the ones that lead to a box. It is pressed away here, before the next
        // row is opened, and "" stands for the OK button.
        if (link == kEd2k || link == kThunderFile) messages.push_back(pressOnNextMessage("").text);
        // Waiting after each row keeps one hand-off in flight at a time. Without it a later row
        // could be turned away as busy, since the window runs at most four at once.
        ASSERT_TRUE(program.waitForIdle());
    }
    // In row order: ed2k in row 5 gives the first message, the wrapper around file: in row 7 the
    // second.
    ASSERT_EQ(messages.size(), 2U);
    // aria2 cannot fetch ed2k: said, with the link still there to copy.
    EXPECT_TRUE(messages[0].starts_with(text::gbk::kNotHandedOnText)) << messages[0];
    EXPECT_TRUE(contains(messages[0], "ed2k")) << messages[0];
    // A wrapper around file: is what the allowlist refuses: today's message.
    EXPECT_EQ(messages[1], text::gbk::kRefusedLinkText);

    // Five of the seven links. The three wrappers appear by the addresses inside them; the ed2k
    // link and the wrapper around file: must be missing.
    std::vector<std::string> expected = {asAria2Knows(kThunderReal), "ftp://127.0.0.1/b.rmvb",
                                         "http://127.0.0.1/c", asAria2Knows(kMagnet),
                                         "http://127.0.0.1/h.mp4"};
    // The comparison depends on order, so the expected list is sorted to match: ftp first, then
    // http with %E7, /c and /h.mp4, and the magnet last.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(aria2->knownUris(), expected);
}

// The expected list is worked out from the rows shown, with realAddressOf() on each link. What the
// test proves is that each row's link gets from the page through the window into aria2, and that
// each wrapper there can be decoded.
TEST_F(LinkHandOffTest, TheDemoSitesDetailPageReachesAria2LinkByLink) {
    demo::DemoSite demoSite(demo::DemoSiteOptions{}, 0, 0);
    useAria2(startAria2().secret());
    // A film with every kind of block: thunder, magnet, ed2k, ftp and the
    // wrapped loopback mirrors.
    openOn(demoSite.detailUrl(50));
    // The number of links is not fixed here, so the wait is for a count text of whatever number,
    // not for waitForCount().
    ASSERT_TRUE(testing::waitFor([&] { return status().starts_with(text::gbk::kCountTextHead); }));
    ASSERT_TRUE(program.waitForIdle());

    std::vector<std::string> expected;
    int ed2kRefused = 0;
    int wrappers = 0;
    for (int r = 0; r < window->linkList()->rowCount(); ++r) {
        const std::string link = window->linkList()->cellText(r, 2);
        // A separator row has no link in its cell.
        if (link.empty()) continue;
        select(r);
        window->openSelectedLink();
        const handoff::RealAddress real = handoff::realAddressOf(link);
        if (handoff::isWrapperLink(link)) {
            // An ASSERT, because a wrapper that was not decoded would put a wrong address into
            // `expected` and only blur the final comparison.
            ASSERT_EQ(real.kind, handoff::RealAddress::Kind::Decoded) << link;
            ++wrappers;
        }
        // Decided on the address after unwrapping, so a wrapper around an ed2k link would count as
        // refused just like a plain one.
        if (real.address.starts_with("ed2k://")) {
            EXPECT_TRUE(pressOnNextMessage("").text.starts_with(text::gbk::kNotHandedOnText));
            ++ed2kRefused;
        } else {
            expected.push_back(asAria2Knows(real.address));
        }
        ASSERT_TRUE(program.waitForIdle());
    }
    // The two counts guard against a page that lost some of its blocks: with fewer rows the loop
    // would still agree with itself.
    EXPECT_EQ(ed2kRefused, 1);
    EXPECT_EQ(wrappers, 4);  // the thunder block's film and the three mirrors
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(aria2->knownUris(), expected);
}

// Two ways for aria2 to fail: it answers but rejects the secret, then it does not answer at all.
// Each failure has to reach the user with a button that copies the link.
TEST_F(LinkHandOffTest, AWrongSecretOrAStoppedAria2SaysSoAndOffersTheRealAddress) {
    // The prefix makes the secret differ from the real one, whatever that is, while the process
    // runs and can still answer.
    useAria2("not-" + startAria2().secret());
    open(kPage);
    ASSERT_TRUE(waitForCount(kPageLinks));
    // A known old value, so that the later clipboard check proves that the button did the copying.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));

    doubleClick(0);
    ShownMessage shown = pressOnNextMessage(text::gbk::kCopyRealAddressCaption);
    EXPECT_TRUE(shown.text.starts_with(text::gbk::kHandOffFailedText)) << shown.text;
    EXPECT_TRUE(contains(shown.text, "Unauthorized")) << shown.text;
    // The configured value is "not-" plus the real secret, so this catches a message that quotes
    // either of them.
    EXPECT_FALSE(contains(shown.text, aria2->secret()));
    // Row 0 is a wrapper, so the address inside it is copied and not the thunder link.
    EXPECT_EQ(clipboard(), kThunderReal);
    EXPECT_TRUE(aria2->knownUris().empty());

    aria2->stop();
    // The right secret this time: the stopped process is then the one reason left for the failure.
    useAria2(aria2->secret());
    // The magnet is no wrapper and has no other real address, so its box offers to copy the link
    // itself, under a different caption.
    select(4);
    window->openSelectedLink();
    shown = pressOnNextMessage(text::gbk::kCopyLinkCaption);
    EXPECT_TRUE(contains(shown.text, "aria2 not reachable")) << shown.text;
    EXPECT_EQ(clipboard(), kMagnet);
    // The status line tells the failure too, in red.
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_TRUE(status().starts_with(text::gbk::kHandOffFailedText)) << status();
    EXPECT_TRUE(contains(status(), "aria2 not reachable")) << status();
    EXPECT_EQ(testing::colourOf(window->linkStatusLabel()), kHandOffFailedColour);
}

TEST_F(LinkHandOffTest, WithoutAHandlerTheUserIsToldAndCanCopyTheLinkOrItsRealAddress) {
    // Only ftp has a handler. The magnet has none, and the thunder link has none either as a
    // wrapper or as the http address inside it.
    RecordingOpener opener({"ftp"});
    open(kPage);
    ASSERT_TRUE(waitForCount(kPageLinks));
    struct Case {
        int row;
        std::string_view button;
        std::string copied;
    } cases[] = {
        {4, text::gbk::kCopyLinkCaption, kMagnet},
        {0, text::gbk::kCopyRealAddressCaption, kThunderReal},  // neither thunder nor http is handled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Reset for each case, so that a copy left by the previous one cannot pass for this one's.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        select(c.row);
        window->openSelectedLink();
        const ShownMessage shown = pressOnNextMessage(c.button);
        EXPECT_TRUE(shown.text.starts_with(text::gbk::kNoHandlerText)) << shown.text;
        EXPECT_TRUE(contains(shown.text, text::gbk::kCopyInsteadText));
        // The copy button and OK, nothing else.
        EXPECT_EQ(shown.buttons.size(), 2U);
        // This also checks the caption: had the box lacked that button, pressOnNextMessage() would
        // have pressed OK and left "old" in place.
        EXPECT_EQ(clipboard(), c.copied);
        ASSERT_TRUE(program.waitForIdle());
    }
    // The flashget link's real address is ftp, which is handled: it goes.
    select(1);
    // No box is expected here, so none is waited for. The record must show the ftp address from
    // inside the wrapper, not the flashget link.
    window->openSelectedLink();
    EXPECT_EQ(opener.recorded(1), "1|ftp://127.0.0.1/b.rmvb\n");
}

// Linux refuses an argument of 128 KiB or more: the opener never starts.
TEST_F(LinkHandOffTest, ALinkTooLongToStartAnOpenerIsReportedAsFailed) {
    RecordingOpener opener;
    // 17 characters of address and 131072 of filler make 131089 bytes, just past the 131072 that
    // Linux allows for a single argument.
    const std::string huge = "http://127.0.0.1/" + std::string(128 * 1024, 'a');
    open(block({{huge, "H"}}));
    ASSERT_TRUE(waitForCount(1));
    select(0);
    window->openSelectedLink();
    const ShownMessage shown = pressOnNextMessage(text::gbk::kCopyLinkCaption);
    // Failure output is cut to 200 bytes, so that a message quoting the link does not flood the
    // log.
    EXPECT_TRUE(shown.text.starts_with(text::gbk::kHandOffFailedText)) << shown.text.substr(0, 200);
    EXPECT_TRUE(contains(shown.text, "Argument list too long")) << shown.text.substr(0, 200);
    // The link is copied in full, however long it is: the limit concerns starting a program, not
    // the clipboard.
    EXPECT_EQ(clipboard(), huge);
    EXPECT_EQ(opener.recorded(1, 200), "");
}

TEST_F(LinkHandOffTest, AWrapperCellShowsItsRealAddressAsItsTooltip) {
    open(kPage);
    ASSERT_TRUE(waitForCount(kPageLinks));
    const QAbstractItemModel* model = window->linkList()->model();
    // A cell without a tooltip gives an invalid QVariant, whose toString() is empty, so "" below
    // means that no tooltip is set.
    auto tip = [&](int r, int column) {
        return gbkFromQt(model->index(r, column).data(Qt::ToolTipRole).toString());
    };
    EXPECT_EQ(tip(0, 2), kThunderReal);
    EXPECT_EQ(tip(2, 2), "http://127.0.0.1/c");
    EXPECT_EQ(tip(0, 1), "");  // the title's cell
    EXPECT_EQ(tip(4, 2), "");  // not a wrapper
    // The three columns stay as they are.
    EXPECT_EQ(model->columnCount(), 3);
    // The cell keeps the wrapper as the page gave it; only the tooltip carries the decoded
    // address.
    EXPECT_EQ(window->linkList()->cellText(0, 2), kThunder);
}

TEST_F(LinkHandOffTest, ARightPressCopiesEverySelectedLinkOnALineOfItsOwn) {
    // The third block starts after the separator in row 8, so its link is row 9. The link holds a
    // CR and an LF, which would put a second address on a line of its own if copied as they are.
    open(kPage + block({{"http://127.0.0.1/a\r\nfile:///etc/passwd", "Z"}}));
    ASSERT_TRUE(waitForCount(kPageLinks + 1));
    LinkList* list = window->linkList();
    auto centre = [&](int r) { return list->visualRect(list->model()->index(r, 1)).center(); };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(0));
    // Control adds a row to the selection, where a plain click would replace it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(4));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(3));  // a separator
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(9));
    // A separator can be selected like any row. It stays in the selection but yields no line when
    // copied.
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{0, 3, 4, 9}));

    testing::MessageSeen seen;
    // Set up before the press, so that the box is caught even if it opens while the press is being
    // handled.
    testing::dismissNextMessageBox(&seen);
    // Pressed on a row of the selection, the selection is copied.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, centre(4));
    EXPECT_TRUE(testing::waitFor([&] { return !seen.text.empty(); }));
    EXPECT_EQ(seen.text, text::gbk::kCopiedSelectedText);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{0, 3, 4, 9}));
    // In list order; a link's own line breaks cannot add lines.
    EXPECT_EQ(clipboard(), kThunder + "\n" + kMagnet + "\nhttp://127.0.0.1/a  file:///etc/passwd");
}

// Hand-offs through a command that waits for a gate file before it ends,
// failing for links holding "fail"; each run is logged.
class GatedHandOffTest : public LinkHandOffTest {
protected:
    void SetUp() override {
        LinkHandOffTest::SetUp();
        // The process id keeps test programs running side by side out of each other's directories.
        dir = ::testing::TempDir() + "lumvar_gated_" + std::to_string(::getpid());
        // A gate file left by an earlier run with the same id would let the commands end at once.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        program.handoff.mode = handoff::HandoffMode::Command;
        // sh takes `dir` as $0 and the link, put in place of %u, as $1. The script logs the link
        // before it waits, so the log counts runs started, not runs ended. A link holding "fast"
        // skips the gate, one holding "fail" ends with status 3, and "fast-fail" does both.
        program.handoff.command = {"sh", "-c",
                                   "echo \"$1\" >> \"$0/log\"; case \"$1\" in *fast*) ;; *) while [ ! -e "
                                   "\"$0/gate\" ]; do sleep 0.02; done ;; "
                                   "esac; case \"$1\" in *fail*) exit 3 ;; esac",
                                   dir, "%u"};
    }
    void TearDown() override {
        // Order matters: the base TearDown() waits for the program to go idle, which a command
        // still polling for the gate would hold up, for instance after a failed ASSERT. The
        // directory goes last, because without it the gate could no longer appear.
        openGate();
        LinkHandOffTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The script tests only that the file exists, so what is in it does not matter and opening the
    // gate twice changes nothing.
    void openGate() { std::ofstream(dir + "/gate").put('\n'); }
    // One line per run, so the newlines are counted. Before the first run there is no log, the
    // stream yields nothing and the result is 0.
    int runs() const {
        std::ifstream in(dir + "/log");
        return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    }
    std::string dir;
};

// Rows 0 to 4 wait for the gate and succeed, row 5 waits and fails, row 6 succeeds at once and row
// 7 fails at once. A single block, so no separator shifts these numbers.
const std::string kGatedPage = block({{"http://127.0.0.1/a", "A"},
                                      {"http://127.0.0.1/b", "B"},
                                      {"http://127.0.0.1/c", "C"},
                                      {"http://127.0.0.1/d", "D"},
                                      {"http://127.0.0.1/e", "E"},
                                      {"http://127.0.0.1/fail", "F"},
                                      {"http://127.0.0.1/fast", "G"},
                                      {"http://127.0.0.1/fast-fail", "H"}});

TEST_F(GatedHandOffTest, HoldingEnterStartsOneHandOff) {
    open(kGatedPage);
    // Key events go to the active window; on a bare X server (no window
    // manager to activate it) the offscreen pass carries this test.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, lumvar::testing::kWindowWaitMs))
        GTEST_SKIP() << "the window could not be made active here";
    ASSERT_TRUE(waitForCount(8));
    LinkList* list = window->linkList();
    // Keys sent to the window go on to the widget with the focus, which has to be the list.
    list->setFocus();
    select(0);
    // A key held down: one press, then the keyboard's repeats.
    QTest::simulateEvent(window->windowHandle(), true, Qt::Key_Return, {}, QString(), false);
    // The last argument marks the event as an automatic repeat; the press before the loop and the
    // release after it pass false.
    for (int i = 0; i < 12; ++i)
        QTest::simulateEvent(window->windowHandle(), true, Qt::Key_Return, {}, QString(), true);
    QTest::simulateEvent(window->windowHandle(), false, Qt::Key_Return, {}, QString(), false);
    // The gate is still closed, so what was started cannot have ended and the number in flight is
    // the number started.
    EXPECT_EQ(window->handOffsInFlight(), 1U);
    // Had a repeat counted as a press, the text would now be kHandOffSameLinkText, as the next
    // test shows for a second press on the same link.
    EXPECT_EQ(status(), text::gbk::kHandingOffText);  // the repeats were not even presses
    EXPECT_EQ(testing::colourOf(window->linkStatusLabel()), kHandOffPendingColour);
    openGate();
    ASSERT_TRUE(program.waitForIdle());
    // The log confirms it from the command's side: one run for thirteen key-down events.
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(window->handOffsInFlight(), 0U);
    EXPECT_EQ(status(), kHandedToCommand);
}

TEST_F(GatedHandOffTest, OneHandOffOfALinkAtATimeAndAtMostFourAtOnce) {
    open(kGatedPage);
    ASSERT_TRUE(waitForCount(8));
    struct Press {
        int row;
        std::string_view status;
    } presses[] = {
        {0, text::gbk::kHandingOffText},      {0, text::gbk::kHandOffSameLinkText},
        {1, text::gbk::kHandingOffText},      {2, text::gbk::kHandingOffText},
        {3, text::gbk::kHandingOffText},      {4, text::gbk::kHandOffBusyText},
        {1, text::gbk::kHandOffSameLinkText},
    };
    // Rows 0, 1, 2 and 3 start and fill the four places; the second press on row 0 is refused as
    // the same link, and row 4 as one too many. The last press, on row 1, meets both conditions
    // and must report the same link, so that check comes before the limit.
    for (const Press& p : presses) {
        SCOPED_TRACE(p.row);
        select(p.row);
        window->openSelectedLink();
        EXPECT_EQ(status(), p.status);
    }
    // Seven presses, four started.
    EXPECT_EQ(window->handOffsInFlight(), 4U);
    openGate();
    ASSERT_TRUE(program.waitForIdle());
    // Still four after everything has ended: a refused press is dropped, not queued for later.
    EXPECT_EQ(runs(), 4);
    // Ended, the links may go again.
    select(4);
    window->openSelectedLink();
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_EQ(runs(), 5);
    EXPECT_EQ(status(), kHandedToCommand);
}

// The status line gives the newest hand-off's outcome, in green or red: an
// older one that ends later never covers it.
TEST_F(GatedHandOffTest, TheStatusLineGivesTheNewestOutcome) {
    open(kGatedPage);
    ASSERT_TRUE(waitForCount(8));
    select(5);  // fails, once the gate opens
    window->openSelectedLink();
    EXPECT_EQ(status(), text::gbk::kHandingOffText);
    select(6);  // taken at once
    window->openSelectedLink();
    // Waits for the text and not for idle: row 5 is still held by the gate, which opens only
    // further down.
    ASSERT_TRUE(testing::waitFor([&] { return status() == kHandedToCommand; }));
    EXPECT_EQ(testing::colourOf(window->linkStatusLabel()), kHandedOnColour);

    openGate();
    // The older failure still gets its message box; only the status line keeps the newer outcome.
    EXPECT_TRUE(pressOnNextMessage("").text.starts_with(text::gbk::kHandOffFailedText));
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_EQ(status(), kHandedToCommand);  // the older failure came last

    // Row 7 does not depend on the gate. Being the newest hand-off, its failure may take over the
    // status line.
    select(7);  // a newer failure replaces the success
    window->openSelectedLink();
    EXPECT_TRUE(pressOnNextMessage("").text.starts_with(text::gbk::kHandOffFailedText));
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_TRUE(status().starts_with(text::gbk::kHandOffFailedText)) << status();
    // The 3 is the exit status the script gives for links holding "fail".
    EXPECT_TRUE(contains(status(), "status 3")) << status();
    EXPECT_EQ(testing::colourOf(window->linkStatusLabel()), kHandOffFailedColour);
}

// Needs no window and no hand-off: handOffStatusOf() is given results built by hand, and its text
// and colour are compared with the full expected value.
TEST(HandOffStatus, SaysWhatHappenedInItsColour) {
    const auto result = [](handoff::HandoffResult::Outcome outcome, handoff::HandoffMode mode,
                           std::string detail, bool unanswered = false, std::string real = {}) {
        handoff::HandoffResult r;
        r.outcome = outcome;
        r.mode = mode;
        r.detail = std::move(detail);
        r.unanswered = unanswered;
        if (!real.empty())
            r.real = handoff::RealAddress{std::move(real), handoff::RealAddress::Kind::Decoded};
        return r;
    };
    using O = handoff::HandoffResult::Outcome;
    // What the cases pin down: aria2's detail follows the note behind "gid", Transmission's
    // follows as it is, and "still running" from a system program is not shown. For refusals and
    // failures the detail stands before the target note.
    struct Case {
        const char* name;
        handoff::HandoffResult result;
        HandOffStatus status;
    } cases[] = {
        {"aria2 took it",
         result(O::HandedOn, handoff::HandoffMode::Aria2, "2089b05ecca3d829"),
         {text::concatText(text::gbk::kHandedOnText, targetNote("aria2"), "  gid 2089b05ecca3d829"),
          kHandedOnColour}},
        {"a program took it",
         result(O::HandedOn, handoff::HandoffMode::System, "still running"),
         {text::concatText(text::gbk::kHandedOnText, targetNote(text::gbk::kSystemTargetName)),
          kHandedOnColour}},
        {"Transmission took it",
         result(O::HandedOn, handoff::HandoffMode::Transmission, "0123abcd, already added"),
         {text::concatText(text::gbk::kHandedOnText, targetNote("Transmission"), "  0123abcd, already added"),
          kHandedOnColour}},
        {"no handler",
         result(O::NoHandler, handoff::HandoffMode::System, "magnet"),
         {text::concatText(text::gbk::kNoHandlerText, "(magnet)", targetNote(text::gbk::kSystemTargetName)),
          kHandOffFailedColour}},
        {"refused by the target",
         result(O::Refused, handoff::HandoffMode::Aria2, "aria2 does not handle ed2k:// links"),
         {text::concatText(text::gbk::kNotHandedOnText, "aria2 does not handle ed2k:// links",
                           targetNote("aria2")),
          kHandOffFailedColour}},
        {"refused by qBittorrent",
         result(O::Refused, handoff::HandoffMode::Qbittorrent, "qbittorrent: Fails."),
         {text::concatText(text::gbk::kNotHandedOnText, "qbittorrent: Fails.", targetNote("qBittorrent")),
          kHandOffFailedColour}},
        {"Transmission unreachable",
         result(O::Failed, handoff::HandoffMode::Transmission, "transmission not reachable at h"),
         {text::concatText(text::gbk::kHandOffFailedText, "transmission not reachable at h",
                           targetNote("Transmission")),
          kHandOffFailedColour}},
        {"a wrapper around file:",
         result(O::Refused, handoff::HandoffMode::Aria2, "x", false, "file:///etc/passwd"),
         {std::string(text::gbk::kRefusedLinkText), kHandOffFailedColour}},
        {"refused at once",
         result(O::Failed, handoff::HandoffMode::Aria2, "aria2 not reachable at h (connection refused)"),
         {text::concatText(text::gbk::kHandOffFailedText, "aria2 not reachable at h (connection refused)",
                           targetNote("aria2")),
          kHandOffFailedColour}},
        {"no answer in time",
         result(O::Failed, handoff::HandoffMode::Aria2, "aria2 not reachable at h (timed out)", true),
         {text::concatText(text::gbk::kHandOffMaybeTakenText, text::gbk::kHandOffFailedText,
                           "aria2 not reachable at h (timed out)", targetNote("aria2")),
          kHandOffFailedColour}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A result marked `unanswered` gets kHandOffMaybeTakenText in front of the usual failure
        // text: after a timeout the target may have taken the link all the same.
        EXPECT_EQ(handOffStatusOf(c.result), c.status);
    }
    // With the setting that chose the target.
    EXPECT_EQ(
        handOffStatusOf(result(O::HandedOn, handoff::HandoffMode::Qbittorrent, ""), "handoff-magnet").text,
        text::concatText(text::gbk::kHandedOnText, targetNote("qBittorrent", "handoff-magnet")));
    handoff::HandoffSettings settings;
    // One route, for magnets. The magnet is therefore decided by "handoff-magnet", while the http
    // address, with no route for its scheme, falls back to "handoff".
    settings.routes = {{"magnet", handoff::HandoffMode::Qbittorrent}};
    EXPECT_EQ(routeSettingOf(kMagnet, settings), "handoff-magnet");
    EXPECT_EQ(routeSettingOf("http://127.0.0.1/a.mkv", settings), "handoff");
}

// The box's copy button overwrites the clipboard: only a press of its own
// does; Enter and Esc close the box and leave the clipboard alone.
TEST_F(LinkHandOffTest, EnterAndEscCloseTheCopyOfferWithoutCopying) {
    // No handler for magnets, so opening row 4 leads to the box with the copy offer.
    RecordingOpener opener({"ftp"});
    open(kPage);
    ASSERT_TRUE(waitForCount(kPageLinks));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        select(4);
        window->openSelectedLink();
        QMessageBox* box = testing::waitForMessageBox();
        ASSERT_NE(box, nullptr);
        // Enter presses the default button. Were that the copy button, a user closing the box in
        // haste would lose what the clipboard held.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        QTest::keyClick(box, key);
        EXPECT_TRUE(testing::waitFor([] { return testing::visibleMessageBoxCount() == 0; }));
        ASSERT_TRUE(program.waitForIdle());
        EXPECT_EQ(clipboard(), "old");
    }
}

// Saves through the window's own button, with the file dialog replaced by a fixed choice, and
// reads the file back.
class SaveLinksTest : public LinkHandOffTest {
protected:
    // Returns the bytes written and leaves the text of the box in `message`. A window must be
    // open. The selection decides what is saved: the selected rows, or every link when none is
    // selected.
    std::string saveTo(const std::string& name, handoff::ExportFormat format = handoff::ExportFormat::List) {
        const std::string path = ::testing::TempDir() + name;
        // Without this, a save that wrote nothing could hand back the file of an earlier run.
        std::filesystem::remove(path);
        // Path and format are captured by value because the window keeps the chooser after this
        // method has returned.
        window->setSaveFileChooser([path, format = format](QWidget*) {
            return LinkWindow::SaveChoice{QString::fromStdString(path), format};
        });
        testing::MessageSeen seen;
        testing::dismissNextMessageBox(&seen);
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(testing::waitFor([&] { return !seen.text.empty(); }));
        // The file is read only once the program is idle, when the work behind the save has ended.
        EXPECT_TRUE(program.waitForIdle());
        message = seen.text;
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The box's text from the latest saveTo(), in GBK; the next call overwrites it.
    std::string message;
};

TEST_F(SaveLinksTest, WritesEveryLinkOrTheSelectedOnesAsADownloadersList) {
    open(kPage);
    ASSERT_TRUE(waitForCount(kPageLinks));
    // Nothing selected: every link, wrappers by their real addresses (UTF-8,
    // as downloaders read them); ed2k stays as it is, a wrapper around file:
    // is left out and counted.
    window->linkList()->clearSelection();
    // Seven links, six lines, in list order. The file is UTF-8, so the GBK address of the thunder
    // link is converted for the comparison.
    EXPECT_EQ(saveTo("lumvar_all.txt"), text::gbkToUtf8(kThunderReal) +
                                            "\nftp://127.0.0.1/b.rmvb\nhttp://127.0.0.1/c\n" + kMagnet +
                                            "\n" + kEd2k + "\nhttp://127.0.0.1/h.mp4\n");
    // Saved and skipped add up to the links listed: 6 + 1 = 7.
    EXPECT_EQ(message, text::concatText(text::gbk::kSavedHead, "6", text::gbk::kSavedTail, "\n",
                                        text::gbk::kSkippedHead, "1", text::gbk::kSkippedTail));

    select(4);
    // Adds row 1 to the selection, where select() would replace row 4. Row 4 was selected first,
    // yet row 1 comes first in the file: list order counts, not the order of selecting.
    window->linkList()->selectionModel()->select(window->linkList()->model()->index(1, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(saveTo("lumvar_selected.txt"), "ftp://127.0.0.1/b.rmvb\n" + kMagnet + "\n");
    // With nothing left out, the line about skipped links is missing altogether.
    EXPECT_EQ(message, text::concatText(text::gbk::kSavedHead, "2", text::gbk::kSavedTail));
}

// Each format of the save dialog, read back by what reads it: aria2c's dry
// run (input file and Metalink), jq (JSON), lines (the plain list). Folded
// rows are not saved twice.
TEST_F(SaveLinksTest, EachFormatReadsBackAsSaved) {
    // Both addresses must really answer, since aria2's dry run asks the server about each file.
    for (const char* path : {"/a.mkv", "/b.mkv"}) site.serve(path, "film");
    const std::string a = site.url("/a.mkv");
    const std::string b = site.url("/b.mkv");
    // A thunder wrapper is the Base64 of the address between "AA" and "ZZ". It is built here
    // because the loopback server's address is known only at run time.
    const std::string thunderB =
        "thunder://" + QByteArray::fromStdString("AA" + b + "ZZ").toBase64().toStdString();
    open(block({{a, "\xB5\xE7\xD3\xB0 A"}, {thunderB, "B"}, {a, "A again"}}) +
         block({{kMagnet, "M"}, {kEd2k, "E"}}));
    // Five links on the page, but the third repeats the first address and is folded into it, which
    // leaves four.
    ASSERT_TRUE(waitForCount(4));
    window->linkList()->clearSelection();
    const std::string film = "\xE7\x94\xB5\xE5\xBD\xB1 A";  // 电影 A, UTF-8
    const std::string savedFour = text::concatText(text::gbk::kSavedHead, "4", text::gbk::kSavedTail);

    EXPECT_EQ(saveTo("lumvar_list.txt"), a + "\n" + b + "\n" + kMagnet + "\n" + kEd2k + "\n");
    EXPECT_EQ(message, savedFour);

    // Given to aria2c as the download directory, so the paths it reports begin with it. A dry run
    // downloads nothing.
    const std::string outDir = ::testing::TempDir() + "lumvar_save_out";
    (void)saveTo("lumvar_links.aria2", handoff::ExportFormat::Aria2);
    // Three saved and one skipped make the four listed.
    EXPECT_EQ(message, text::concatText(text::gbk::kSavedHead, "3", text::gbk::kSavedTail, "\n",
                                        text::gbk::kSkippedHead, "1",
                                        text::gbk::kSkippedTail));  // ed2k is not aria2's
    // The http rows alone for the dry run: it cannot fetch a magnet's metadata.
    select(0);
    window->linkList()->selectionModel()->select(window->linkList()->model()->index(1, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    (void)saveTo("lumvar_http.aria2", handoff::ExportFormat::Aria2);
    EXPECT_EQ(message, text::concatText(text::gbk::kSavedHead, "2", text::gbk::kSavedTail));
    const std::string fetched =
        testing::aria2DryRun("--input-file=" + ::testing::TempDir() + "lumvar_http.aria2", outDir);
    // The file names come from the titles, with the extension of the address: title "B" and /b.mkv
    // give B.mkv. The first title is GBK on the page and must arrive as UTF-8.
    for (const std::string& name : {film + ".mkv", std::string("B.mkv")}) {
        EXPECT_TRUE(testing::aria2CheckedOk(fetched, outDir + "/" + name)) << name << fetched;
    }
    EXPECT_EQ(fetched.find("|ERR |"), std::string::npos) << fetched;
    // Back to no selection, so that the two saves below take all four links again.
    window->linkList()->clearSelection();

    (void)saveTo("lumvar_links.json", handoff::ExportFormat::Json);
    EXPECT_EQ(message, savedFour);
    // The first line is the count, then number and address of each link. The numbers go 1, 2, 5, 6
    // because the repeated link and the separator between the blocks take up 3 and 4.
    EXPECT_EQ(
        testing::readerOutput({"jq", "-r", "(.count|tostring), (.links[] | \"\\(.number) \\(.address)\")",
                               ::testing::TempDir() + "lumvar_links.json"}),
        "4\n1 " + a + "\n2 " + b + "\n5 " + kMagnet + "\n6 " + kEd2k + "\n");

    (void)saveTo("lumvar_links.meta4", handoff::ExportFormat::Metalink);
    const std::string fromMetalink =
        testing::aria2DryRun("--metalink-file=" + ::testing::TempDir() + "lumvar_links.meta4", outDir);
    for (const std::string& name : {film + ".mkv", std::string("B.mkv")}) {
        // Looks for the path at the end of a result line, which shows that aria2 read the name
        // from the Metalink file.
        EXPECT_NE(fromMetalink.find("|" + outDir + "/" + name + "\n"), std::string::npos)
            << name << fromMetalink;
    }
}

TEST_F(SaveLinksTest, ACancelledChoiceWritesNothingAndAFailedWriteSaysSo) {
    open(kPage);
    ASSERT_TRUE(waitForCount(kPageLinks));
    // An empty SaveChoice is what a cancelled dialog amounts to: no file and no message.
    window->setSaveFileChooser([](QWidget*) { return LinkWindow::SaveChoice{}; });
    window->saveLinks();
    EXPECT_TRUE(program.waitForIdle());
    EXPECT_EQ(testing::visibleMessageBoxCount(), 0);

    // The directory does not exist, so the file cannot be created whatever rights the tests run
    // with.
    window->setSaveFileChooser([](QWidget*) {
        return LinkWindow::SaveChoice{QStringLiteral("/nonexistent-dir/links.txt"),
                                      handoff::ExportFormat::List};
    });
    testing::MessageSeen seen;
    testing::dismissNextMessageBox(&seen);
    window->saveLinks();
    EXPECT_TRUE(testing::waitFor([&] { return !seen.text.empty(); }));
    EXPECT_TRUE(seen.text.starts_with(text::gbk::kSaveFailedText)) << seen.text;
}

// The link window runs modally in the program; the message a worker shows
// over it must still take the user's press.
TEST_F(LinkHandOffTest, TheMessageOverTheModalLinkWindowTakesThePress) {
    RecordingOpener opener({"ftp"});
    // Not through open(), which would show the window without modality before ops::openWindow()
    // gets to it.
    site.serve("/movie/1", kPage);
    program.state.detailUrl.set("/movie/1");
    window = startLinkWindow(program, mainStatus);
    bool copied = false;
    // Queued before the modal call below, which holds this function until the window closes; the
    // steps run from the event loop inside it. Capturing by reference works because the locals are
    // still alive then.
    QTimer::singleShot(0, [&] {
        if (waitForCount(kPageLinks)) {
            QGuiApplication::clipboard()->setText(QStringLiteral("old"));
            select(4);
            window->openSelectedLink();
            (void)pressOnNextMessage(text::gbk::kCopyLinkCaption);
            // Kept for a check after the window has closed. It stays false if the list never
            // fills, so that failure is caught as well.
            copied = clipboard() == kMagnet;
        }
        // Outside the if, so that the window closes even when the list did not fill; otherwise the
        // modal call would not return.
        window->close();
    });
    ops::openWindow(window, true);
    EXPECT_TRUE(copied);
}

}  // namespace
}  // namespace lumvar::gui
