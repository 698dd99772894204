// The program as a user feels it, measured on the real main window (run it
// offscreen or under Xvfb):
//
//  1. process CPU time while a search waits on a slow loopback server, with
//     the indicator and the worker running; and, for comparison, while a
//     worker waits the old way, polling the millisecond clock and the event
//     queue without sleeping;
//  2. a 10,000-row result list: from the reply's last byte leaving the server
//     to the final status painted on screen, how often the list repainted
//     between its page arriving and its rows being painted, and the longest the GUI thread went without
//     serving its events (a 1 ms heartbeat) and the most CPU time it used between two beats; the same for a
//     result whose name is 5 MB;
//  3. resident memory after that search, and the peak while each search ran
//     beside the size just before it;
//  4. start to window shown: a fresh process of the window program, from its
//     start to the main window's first paint;
//  5. the largest detail page: a link window on a page of 2.2 million links,
//     each its own download (about 62 MiB, just under the page cap): its memory while listing and
//     once listed, beside the page's size, and for copy-all, select-all +
//     copy and save, the longest the GUI thread went without its events and
//     the time until the confirmation showed.
//
//   lumvar_gui_bench [--wait-ms 10000] [--busy-ms 10000] [--rows 10000] [--startup-runs 5]
//                    [--long-field-bytes 5000000] [--link-page-links 2200000]
//
// The servers run in a child process, so only the program's own work is
// counted. No figure is asserted; the run fails only when the program
// misbehaves (wrong rows, no final status).
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/pumping.h"
#include "gui/qt_text.h"
#include "gui/window_ops.h"
#include "bench/gui/forked_server.h"
#include "bench/scrape/site_pages.h"
#include "gui/link_window.h"
#include <QMessageBox>
#include "gui/search_actions.h"
#include "gui/status_texts.h"
#include "core/text/gbk_literals.h"
#include "tests/hostile/heartbeat.h"
#include "tests/support/proc_status.h"
#include "core/text/text_ops.h"

extern char** environ;

namespace lumvar::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Options {
    int waitMs = 10'000;
    int busyMs = 10'000;
    int rows = 10'000;
    int startupRuns = 5;
    int longFieldBytes = 5'000'000;
    int linkPageLinks = 2'200'000;
};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the GUI thread's loop until `done` holds, looking every `everyMs`.
bool runLoopUntil(const std::function<bool()>& done, milliseconds timeout, int everyMs = 20) {
    const Clock::time_point end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end) return false;
        QEventLoop loop;
        QTimer::singleShot(everyMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the GUI thread's loop for `duration`, with no other wake-up of its own.
void runLoopFor(milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string statusText(const gui::MainWindow& window) { return gui::gbkFromQt(window.statusLabel()->text()); }

std::string countText(std::size_t count) { return gui::countStatusText(static_cast<int>(count)); }

// --- 1. waiting ------------------------------------------------------------

struct CpuFigure {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    std::string byThread;  // where the CPU time went
    [[nodiscard]] double percentOfCore() const { return 100.0 * cpuSeconds / wallSeconds; }
};

// CPU seconds of each thread of the process now, by thread id.
std::map<int, double> threadCpuSeconds() {
    std::map<int, double> seconds;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        double user = 0;
        double system = 0;
        for (int index = 3; fields >> field; ++index) {
            if (index == 14) user = std::strtod(field.c_str(), nullptr);
            if (index == 15) {
                system = std::strtod(field.c_str(), nullptr);
                break;
            }
        }
        seconds[std::stoi(entry.path().filename().string())] = (user + system) / tick;
    }
    return seconds;
}

// "GUI thread 0.030 s, 12345 0.010 s, ...": each thread's share between two readings.
std::string threadShares(const std::map<int, double>& before, const std::map<int, double>& after) {
    std::string out;
    char buffer[64];
    for (const auto& [thread, seconds] : after) {
        const auto earlier = before.find(thread);
        const double used = seconds - (earlier == before.end() ? 0.0 : earlier->second);
        if (used <= 0) continue;
        std::snprintf(buffer, sizeof buffer, "%s%s %.3f s", out.empty() ? "" : ", ",
                      thread == ::getpid() ? "GUI thread" : ("thread " + std::to_string(thread)).c_str(),
                      used);
        out += buffer;
    }
    return out.empty() ? "no thread used a clock tick" : out;
}

CpuFigure measureSearchWait(gui::Program& program, gui::MainWindow& window, ForkedServer& server,
                            const Options& options) {
    program.state.searchBaseUrl.set(server.url("/slow?keyword="));
    window.keywordBox()->setText(QStringLiteral("wait"));
    const auto threadsBefore = threadCpuSeconds();
    const double cpuStart = processCpuSeconds();
    const Clock::time_point start = Clock::now();
    window.searchButton()->click();
    runLoopFor(milliseconds(options.waitMs));
    CpuFigure figure{secondsBetween(start, Clock::now()), processCpuSeconds() - cpuStart,
                     threadShares(threadsBefore, threadCpuSeconds())};
    // The reply comes a little after the measured span; let the search end.
    if (!runLoopUntil([&] { return statusText(window) == text::gbk::kNothingFoundText; },
                      milliseconds(30'000))) {
        std::fprintf(stderr, "the waiting search never showed its final status\n");
        std::exit(EXIT_FAILURE);
    }
    (void)server.nextSent(milliseconds(1000));
    return figure;
}

// The old delay: read the millisecond clock and serve the event queue twice
// per turn, without ever sleeping.
void busyPollDelay(int delayMs) {
    const Clock::time_point deadline = Clock::now() + milliseconds(delayMs);
    for (;;) {
        gui::processPendingEvents();
        gui::processPendingEvents();
        if (Clock::now() > deadline) return;
        gui::processPendingEvents();
        gui::processPendingEvents();
    }
}

// The old indicator on a worker: a colour change, then the busy 200 ms delay.
CpuFigure measureBusyPoll(gui::MainWindow& window, const Options& options) {
    const QPointer<QLabel> label = window.statusLabel();
    std::atomic<bool> finished{false};
    CpuFigure figure;
    std::thread worker([&] {
        const double cpuStart = processCpuSeconds();
        const Clock::time_point start = Clock::now();
        for (int step = 0; Clock::now() - start < milliseconds(options.busyMs); ++step) {
            gui::ops::batch([&] {
                gui::ops::setText(label, text::gbk::kSearchingText);
                gui::ops::setTextColour(label,
                                        gui::Colour{static_cast<std::uint8_t>(step * 40 % 256), 0, 255});
            });
            busyPollDelay(200);
        }
        figure = CpuFigure{secondsBetween(start, Clock::now()), processCpuSeconds() - cpuStart, {}};
        finished = true;
    });
    (void)runLoopUntil([&] { return finished.load(); }, milliseconds(options.busyMs + 30'000));
    worker.join();
    return figure;
}

// --- 3. memory (also read around each search of 2) -----------------------

// A "VmRSS"-style line of /proc/self/status in MiB; -1 when missing.
double statusMiB(std::string_view key) {
    const long kib = test::procStatusKiB(key);
    return kib < 0 ? -1 : static_cast<double>(kib) / 1024.0;
}

// Starts the peak resident size (VmHWM) over from the present size, so that
// a peak belongs to what ran since; false where the kernel cannot.
bool resetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// --- 2. a long result list ---------------------------------------------------

struct ListingFigure {
    std::size_t rows = 0;
    double replyToCleared = 0;     // reply sent -> the old list gone (request end, scrape)
    double replyToLastRow = 0;     // -> every row in the model (the same reset)
    double replyToFinal = 0;       // -> final status painted
    double replyToFirstPaint = 0;  // -> first repaint of the list showing rows
    int listPaints = 0;            // repaints of the list while rows arrived
    double longestGuiGapMs = 0;    // the GUI thread's longest time without its events
    double longestGuiBusyMs = 0;   // its most CPU time between two heartbeats
    double restingMiB = -1;        // VmRSS just before the search
    double peakMiB = -1;           // VmHWM from the search's start to its final status
};

// Notes the times of the list's and the status label's changes on screen.
class ListingWatch : public QObject {
public:
    ListingWatch(gui::MainWindow& window, std::string finalText)
        : m_window(window), m_finalText(std::move(finalText)) {
        QAbstractItemModel* model = window.resultList()->model();
        // The list takes a search's page whole, in one reset: the old rows go
        // and every new row is there at once.
        connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
            if (!m_cleared) m_cleared = Clock::now();
            const int rows = model->rowCount();
            if (rows > 0) {
                m_lastRow = Clock::now();
                m_rowsInserted = rows;
            }
        });
        window.resultList()->viewport()->installEventFilter(this);
        window.statusLabel()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        if (watched == m_window.statusLabel()) {
            if (!m_finalPainted && statusText(m_window) == m_finalText) m_finalPainted = Clock::now();
        } else if (m_rowsInserted > 0 && !m_lastRowPainted) {
            if (!m_firstListPaint) m_firstListPaint = Clock::now();
            ++m_listPaints;
            if (m_rowsInserted == static_cast<int>(m_expectedRows)) m_lastRowPainted = true;
        }
        return false;
    }

    void expectRows(std::size_t rows) { m_expectedRows = rows; }
    [[nodiscard]] bool finalPainted() const { return m_finalPainted.has_value(); }

    ListingFigure figure(Clock::time_point replySent) const {
        ListingFigure f;
        f.rows = static_cast<std::size_t>(m_rowsInserted);
        const auto since = [&](const std::optional<Clock::time_point>& at) {
            return at ? secondsBetween(replySent, *at) : -1.0;
        };
        f.replyToCleared = since(m_cleared);
        f.replyToLastRow = m_rowsInserted > 0 ? secondsBetween(replySent, m_lastRow) : -1.0;
        f.replyToFinal = since(m_finalPainted);
        f.replyToFirstPaint = since(m_firstListPaint);
        f.listPaints = m_listPaints;
        return f;
    }

private:
    gui::MainWindow& m_window;
    std::string m_finalText;
    std::size_t m_expectedRows = 0;
    std::optional<Clock::time_point> m_cleared;
    std::optional<Clock::time_point> m_finalPainted;
    std::optional<Clock::time_point> m_firstListPaint;
    Clock::time_point m_lastRow;
    int m_rowsInserted = 0;
    int m_listPaints = 0;
    bool m_lastRowPainted = false;
};

bool rowsMatch(const gui::MainWindow& window, const GeneratedSearchPage& page) {
    const gui::ResultList* list = window.resultList();
    if (list->rowCount() != static_cast<int>(page.rows.size())) return false;
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        const int r = static_cast<int>(i);
        const ExpectedRow& want = page.rows[i];
        if (list->cellText(r, 0) != std::to_string(i + 1) || list->cellText(r, 1) != want.name ||
            list->cellText(r, 2) != want.type || list->cellText(r, 3) != want.resource ||
            list->cellText(r, 4) != want.time) {
            std::fprintf(stderr, "row %zu differs\n", i + 1);
            return false;
        }
    }
    return true;
}

ListingFigure measureListing(gui::Program& program, gui::MainWindow& window, ForkedServer& server,
                             const std::string& path, const GeneratedSearchPage& page) {
    ListingWatch watch(window, countText(page.rows.size()));
    watch.expectRows(page.rows.size());
    program.state.searchBaseUrl.set(server.url(path + "?keyword="));
    window.keywordBox()->setText(QStringLiteral("rows"));
    const double restingMiB = statusMiB("VmRSS");
    const bool peakReset = resetPeakRss();
    const testing::Heartbeat heartbeat(1);  // ticks every millisecond
    window.searchButton()->click();
    if (!runLoopUntil([&] { return watch.finalPainted(); }, milliseconds(300'000), 5)) {
        std::fprintf(stderr, "the long search never showed its final status\n");
        std::exit(EXIT_FAILURE);
    }
    const double longestGap = heartbeat.longestGapMs();
    const double longestBusy = heartbeat.longestBusyMs();
    const double peakMiB = peakReset ? statusMiB("VmHWM") : -1;
    const std::optional<SentReply> sent = server.nextSent(milliseconds(1000));
    if (!sent || sent->path != path || !rowsMatch(window, page)) {
        std::fprintf(stderr, "the search of %s listed the wrong rows\n", path.c_str());
        std::exit(EXIT_FAILURE);
    }
    ListingFigure figure = watch.figure(sent->sentAt);
    figure.longestGuiGapMs = longestGap;
    figure.longestGuiBusyMs = longestBusy;
    figure.restingMiB = restingMiB;
    figure.peakMiB = peakMiB;
    return figure;
}

// One result whose name is `bytes` long: the page of one generated row with
// that row's name replaced.
GeneratedSearchPage longFieldPage(int bytes) {
    GeneratedSearchPage page = generateSearchPage(0, 1);
    page.rows.resize(1);
    const std::string longName(static_cast<std::size_t>(std::max(bytes, 1)), 'N');
    const std::size_t at = page.html.find(page.rows[0].name);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the generated page does not hold its first name\n");
        std::exit(EXIT_FAILURE);
    }
    page.html.replace(at, page.rows[0].name.size(), longName);
    page.rows[0].name = longName;
    return page;
}

// --- 4. start-up -------------------------------------------------------------

// In the child: the window program as main.cpp builds it, its start-up workers
// aimed at a closed port; prints the monotonic time once the main window's
// first paint is done, and ends.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After this event the paint is done and flushed.
            QTimer::singleShot(0, [] {
                const auto now = Clock::now().time_since_epoch();
                std::printf("%lld\n", static_cast<long long>(
                                          std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                std::_Exit(EXIT_SUCCESS);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

[[noreturn]] void runStartupChild(int argc, char** argv) {
    gui::ProgramParts parts;
    parts.addresses = settings::StartupAddresses{
        "http://127.0.0.1:1/tulvex/dizhi.html", "http://127.0.0.1:1/soft/tulvex/version.html",
        "http://127.0.0.1:1/", "http://127.0.0.1:1/search.asp?keyword="};
    parts.wireActions = [](gui::Program& program, gui::MainWindow& window) {
        const QPointer<QLabel> statusLabel = window.statusLabel();
        gui::connectSearchActions(program, window,
                                  [&program, statusLabel] { gui::openLinkWindow(program, statusLabel); });
    };
    parts.afterShow = [](gui::Program&, gui::MainWindow& window) {
        window.installEventFilter(new FirstPaint);
    };
    gui::runWindowProgram(argc, argv, parts);
}

struct StartupFigure {
    double wallSeconds = -1;  // spawn -> first paint done
    double cpuSeconds = -1;   // the child's user and system time, to its end
};

// A fresh process from its spawn to its main window's first paint.
StartupFigure measureStartup(const char* self) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char childFlag[] = "--startup-child";
    char* childArgv[] = {const_cast<char*>(self), childFlag, nullptr};
    pid_t child = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&child, self, &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return {};
    }
    std::string printed;
    char buffer[64];
    ssize_t got = 0;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0)
        printed.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (printed.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const Clock::time_point shown{std::chrono::nanoseconds(std::strtoll(printed.c_str(), nullptr, 10))};
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return StartupFigure{secondsBetween(start, shown), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// --- 5. the largest detail page ----------------------------------------------

// A detail page of `links` links in blocks of 100, each title one byte and
// each link its own download (the list folds repeated ones): a letter and
// the link's number in base 62, about 29 bytes of page a link, the densest
// the markup allows. Beyond the page cap (64 MiB) the page would be cut and
// its count never shown: 2.2 million links are the most that fit.
std::string largeLinkPage(int links) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string page;
    page.reserve(static_cast<std::size_t>(links) * 30 + 64);
    page += "<html><body>";
    for (int i = 0; i < links; ++i) {
        if (i % 100 == 0) page += "<ul class=\"downurl\">";
        const char c = static_cast<char>('a' + i % 26);
        page += "href=\"";
        page += c;
        for (int n = i; n > 0; n /= 62) page += kDigits[n % 62];
        page += "\" title=\"";
        page += c;
        page += "\" target";
        if (i % 100 == 99 || i + 1 == links) page += "<script>echoDown</script>";
    }
    return page + "</body></html>";
}

// Presses OK on the message box once one shows; true when one did.
bool dismissMessage(milliseconds timeout) {
    QMessageBox* shown = nullptr;
    const bool seen = runLoopUntil(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box != nullptr && box->isVisible()) shown = box;
            }
            return shown != nullptr;
        },
        timeout, 1);
    if (shown != nullptr) shown->button(QMessageBox::Ok)->click();
    return seen;
}

struct StepFigure {
    double seconds = -1;         // action -> confirmation shown
    double longestGuiGapMs = 0;  // the GUI thread's longest time without its events
    double peakBeyondMiB = -1;   // VmHWM during the step beyond VmRSS before it
};

StepFigure measureStep(const std::function<void()>& action) {
    const double before = statusMiB("VmRSS");
    const bool peakReset = resetPeakRss();
    const testing::Heartbeat heartbeat(1);
    const Clock::time_point start = Clock::now();
    action();
    if (!dismissMessage(milliseconds(300'000))) {
        std::fprintf(stderr, "a step on the large link page showed no message\n");
        std::exit(EXIT_FAILURE);
    }
    StepFigure figure{secondsBetween(start, Clock::now()), heartbeat.longestGapMs(),
                      peakReset ? statusMiB("VmHWM") - before : -1};
    return figure;
}

void measureLargeLinkPage(gui::Program& program, ForkedServer& server, std::size_t pageBytes, int links) {
    const double restingMiB = statusMiB("VmRSS");
    const bool peakReset = resetPeakRss();
    const testing::Heartbeat heartbeat(1);
    const Clock::time_point start = Clock::now();
    QPointer<gui::LinkWindow> window = gui::startLinkWindow(program, server.url("/links"), nullptr);
    window->show();
    // The one GUI step that shows the rows: the model's reset and the views'
    // answer to it.
    Clock::time_point resetStart;
    double resetMs = -1;
    QObject::connect(window->linkList()->model(), &QAbstractItemModel::modelAboutToBeReset,
                     [&] { resetStart = Clock::now(); });
    QObject::connect(window->linkList()->model(), &QAbstractItemModel::modelReset,
                     [&] { resetMs = 1000 * secondsBetween(resetStart, Clock::now()); });
    // The steps that show more rows: the longest.
    double longestStepMs = 0;
    QObject::connect(window->linkList()->model(), &QAbstractItemModel::rowsAboutToBeInserted,
                     [&] { resetStart = Clock::now(); });
    QObject::connect(window->linkList()->model(), &QAbstractItemModel::rowsInserted, [&] {
        longestStepMs = std::max(longestStepMs, 1000 * secondsBetween(resetStart, Clock::now()));
    });
    const std::string count = countText(static_cast<std::size_t>(links));
    if (!runLoopUntil([&] { return window && gui::gbkFromQt(window->linkStatusLabel()->text()) == count; },
                      milliseconds(600'000), 5)) {
        std::fprintf(stderr, "the large link page never showed its count\n");
        std::exit(EXIT_FAILURE);
    }
    const double listed = secondsBetween(start, Clock::now());
    const double gap = heartbeat.longestGapMs();
    const double peakMiB = peakReset ? statusMiB("VmHWM") : -1;
    runLoopFor(milliseconds(200));
    const double listedMiB = statusMiB("VmRSS");
    const double pageMiB = static_cast<double>(pageBytes) / (1024.0 * 1024.0);
    std::printf(
        "large link page, %d links in %.1f MiB: listed (count shown) in %.2f s; longest GUI thread gap "
        "%.1f ms (target <= 16 ms); the rows' first step %.1f ms, the longest further step %.1f ms; memory "
        "beyond the resting %.1f MiB: "
        "peak %+.1f MiB = %.2f N, listed %+.1f MiB = %.2f N (goal <= 2 N)\n",
        links, pageMiB, listed, gap, resetMs, longestStepMs, restingMiB, peakMiB - restingMiB,
        (peakMiB - restingMiB) / pageMiB, listedMiB - restingMiB, (listedMiB - restingMiB) / pageMiB);
    std::fflush(stdout);

    const auto report = [&](const char* name, const StepFigure& figure) {
        std::printf(
            "  %s: confirmation after %.2f s; longest GUI thread gap %.1f ms (target <= 16 ms); peak "
            "%+.1f MiB beyond the listed window = %.2f N\n",
            name, figure.seconds, figure.longestGuiGapMs, figure.peakBeyondMiB,
            figure.peakBeyondMiB / pageMiB);
        std::fflush(stdout);
    };
    report("copy all", measureStep([&] { window->copyAllLinks(); }));
    QGuiApplication::clipboard()->clear();
    {
        const testing::Heartbeat heartbeat(1);
        const Clock::time_point start = Clock::now();
        window->linkList()->selectAll();
        runLoopFor(milliseconds(100));
        std::printf("  select all (Qt's own step): %.1f ms; longest GUI thread gap %.1f ms\n",
                    1000 * secondsBetween(start, Clock::now()) - 100, heartbeat.longestGapMs());
    }
    report("copy of every row selected", measureStep([&] { window->copySelectedLink(); }));
    QGuiApplication::clipboard()->clear();
    const std::string path = std::filesystem::temp_directory_path() / "lumvar_bench_links.txt";
    window->setSaveFileChooser([&](QWidget*) {
        return gui::LinkWindow::SaveChoice{QString::fromStdString(path), handoff::ExportFormat::List};
    });
    report("save (all selected)", measureStep([&] { window->saveLinks(); }));
    std::filesystem::remove(path);
    window->close();
    (void)program.waitForIdle();
    // A closed window is deleted when control returns to the event loop,
    // which the benchmark's nested loops never do on their own.
    (void)runLoopUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        },
        milliseconds(10'000), 5);
    runLoopFor(milliseconds(200));
    std::printf("  after the window closed (%s): resident %+.1f MiB beyond the resting size\n",
                window ? "its object not yet deleted" : "deleted", statusMiB("VmRSS") - restingMiB);
    std::fflush(stdout);
}

// --- the run -----------------------------------------------------------------

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--wait-ms")
            options.waitMs = value;
        else if (name == "--busy-ms")
            options.busyMs = value;
        else if (name == "--rows")
            options.rows = value;
        else if (name == "--startup-runs")
            options.startupRuns = value;
        else if (name == "--long-field-bytes")
            options.longFieldBytes = value;
        else if (name == "--link-page-links")
            options.linkPageLinks = value;
        else {
            std::fprintf(stderr,
                         "usage: lumvar_gui_bench [--wait-ms N] [--busy-ms N] [--rows N] "
                         "[--startup-runs N] [--long-field-bytes N] [--link-page-links N]\n");
            std::exit(2);
        }
    }
    return options;
}

int run(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const GeneratedSearchPage page = generateSearchPage(0, options.rows);
    const GeneratedSearchPage longField = longFieldPage(options.longFieldBytes);
    std::size_t linkPageBytes = 0;
    // Forked before any thread exists.
    ForkedServer server([&] {
        std::string linkPage = largeLinkPage(options.linkPageLinks);
        linkPageBytes = linkPage.size();
        return std::vector<ServedRoute>{
            {"/slow", "<html><body>nothing</body></html>", milliseconds(options.waitMs + 500)},
            {"/rows", page.html, milliseconds(0)},
            {"/long-field", longField.html, milliseconds(0)},
            {"/links", std::move(linkPage), milliseconds(0)},
        };
    }());
    if (!server.running()) {
        std::fprintf(stderr, "cannot start the loopback server\n");
        return EXIT_FAILURE;
    }

    std::vector<StartupFigure> startups;
    for (int i = 0; i < options.startupRuns; ++i) {
        // Apart, as a user starts it: back to back, each start would still
        // share the machine (and the X server) with the end of the one before.
        if (i > 0) std::this_thread::sleep_for(milliseconds(500));
        startups.push_back(measureStartup(argv[0]));
    }

    QApplication app(argc, argv);
    std::printf("platform %s\n", QGuiApplication::platformName().toUtf8().constData());
    // Never destroyed, like the window program's: the process ends with _Exit.
    auto* program = new gui::Program;
    auto* window = new gui::MainWindow;
    gui::connectSearchActions(*program, *window, [] {});
    program->state.searchFinished = true;
    window->show();
    if (!runLoopUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); },
                      milliseconds(10'000))) {
        std::fprintf(stderr, "the main window was never shown\n");
        return EXIT_FAILURE;
    }

    const CpuFigure waiting = measureSearchWait(*program, *window, server, options);
    std::printf(
        "search waiting %.2f s on a slow server: process CPU %.3f s = %.2f%% of one core "
        "(target <= 1%%); by thread (clock ticks): %s\n",
        waiting.wallSeconds, waiting.cpuSeconds, waiting.percentOfCore(), waiting.byThread.c_str());
    std::fflush(stdout);

    const CpuFigure busy = measureBusyPoll(*window, options);
    std::printf(
        "old busy-poll delay for %.2f s: process CPU %.3f s = %.1f%% of one core "
        "(%.0f times the search's wait)\n",
        busy.wallSeconds, busy.cpuSeconds, busy.percentOfCore(),
        busy.percentOfCore() / std::max(waiting.percentOfCore(), 1e-3));
    std::fflush(stdout);

    // The long name first: the peak of each search is read against the size
    // just before it, which a long list still on screen would hide.
    const auto printMemory = [](const ListingFigure& figure, std::size_t pageBytes) {
        const double beyond = figure.peakMiB - figure.restingMiB;
        std::printf(
            "  memory: resident %.1f MiB before the search, peak %.1f MiB during it: %+.1f MiB "
            "for a %.1f MB page = %.2f N (goal 1.2 N at most)\n",
            figure.restingMiB, figure.peakMiB, beyond, static_cast<double>(pageBytes) / 1e6,
            beyond * 1024 * 1024 / static_cast<double>(pageBytes));
    };
    const ListingFigure longListing = measureListing(*program, *window, server, "/long-field", longField);
    std::printf(
        "one result with a %d-byte name: reply sent -> final status painted %.3f s; "
        "longest GUI thread gap %.1f ms (target <= 16 ms), its most CPU between two beats %.1f ms\n",
        options.longFieldBytes, longListing.replyToFinal, longListing.longestGuiGapMs,
        longListing.longestGuiBusyMs);
    printMemory(longListing, longField.html.size());
    const ListingFigure listing = measureListing(*program, *window, server, "/rows", page);
    std::printf(
        "%zu-row list (%zu-byte reply): reply sent -> list emptied %.3f s, -> first rows "
        "painted %.3f s, -> last row %.3f s, -> final status painted %.3f s "
        "(target <= 1.5 s; includes the 0.5 s pause before the count); %d list repaints "
        "while rows arrived; longest GUI thread gap %.1f ms (target <= 16 ms), its most CPU "
        "between two beats %.1f ms\n",
        listing.rows, page.html.size(), listing.replyToCleared, listing.replyToFirstPaint,
        listing.replyToLastRow, listing.replyToFinal, listing.listPaints, listing.longestGuiGapMs,
        listing.longestGuiBusyMs);
    printMemory(listing, page.html.size());
    std::printf(
        "resident memory after the search: VmRSS %.1f MiB (target <= 80 MB; peaks: per search above)\n",
        statusMiB("VmRSS"));
    std::fflush(stdout);
    // Without the long result list: its rows would sit in the resting size.
    (void)window->resultList()->results().setPage(nullptr);
    measureLargeLinkPage(*program, server, linkPageBytes, options.linkPageLinks);

    if (!startups.empty()) {
        std::vector<double> walls;
        std::vector<double> cpus;
        for (const StartupFigure& figure : startups) {
            walls.push_back(figure.wallSeconds);
            cpus.push_back(figure.cpuSeconds);
        }
        std::sort(walls.begin(), walls.end());
        std::sort(cpus.begin(), cpus.end());
        std::printf(
            "start to window shown, %zu fresh processes: first %.3f s, best %.3f s, "
            "median %.3f s, worst %.3f s (target <= 0.3 s); CPU time of a start, "
            "median %.3f s\n",
            startups.size(), startups.front().wallSeconds, walls.front(), walls[walls.size() / 2],
            walls.back(), cpus[cpus.size() / 2]);
        if (walls.front() < 0) {
            std::fprintf(stderr, "a start-up run failed\n");
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace lumvar::bench

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--startup-child") {
        lumvar::bench::runStartupChild(argc, argv);
    }
    const int status = lumvar::bench::run(argc, argv);
    // Like the program: workers are never joined, so end without tearing down under them.
    std::fflush(nullptr);
    std::_Exit(status);
}
