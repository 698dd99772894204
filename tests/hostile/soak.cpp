// Many searches and link windows in one process: resident memory after a
// warm-up and at the end, and, in an AddressSanitizer build, a leak check
// while the process still runs (the window programs end with _Exit, which
// skips LeakSanitizer's own check at exit).
//
//   lumvar_soak [--searches N] [--link-windows N] [--batch N] [--max-growth-kib N]
//
// Searches run one after another against the real main window, each to its
// final count; link windows open `batch` at a time and are closed once they
// show their count. Prints the figures; exits 1 on a leak, a search or window
// that never finished, or resident growth past --max-growth-kib (0: no bound).
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/program.h"
#include "gui/link_window.h"
#include "gui/search_actions.h"
#include "gui/status_texts.h"
#include "tests/core/site/search_page_fixtures.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/loopback_server.h"
#include "tests/support/proc_status.h"
#include "core/text/gbk_literals.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define LUMVAR_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define LUMVAR_LEAK_CHECK 1
#endif
#endif

namespace lumvar {
namespace {

long residentKiB() { return test::procStatusKiB("VmRSS"); }

std::string countText(int count) { return gui::countStatusText(count); }

std::string detailPage(int blocks, int linksPerBlock) {
    std::string html = "<html><body>";
    for (int b = 0; b < blocks; ++b) {
        html += "<ul class=\"downurl\">";
        for (int l = 0; l < linksPerBlock; ++l) {
            const std::string n = std::to_string(b) + "-" + std::to_string(l);
            html += "<li><a href=\"thunder://link" + n + "\" title=\"\xB5\xDA" + n +
                    "\xBC\xAF\" target=\"_blank\">x</a></li>";
        }
        html += "</ul><script>echoDown('x')</script>";
    }
    return html + "</body></html>";
}

struct Options {
    int searches = 200;
    int linkWindows = 200;
    int batch = 20;
    long maxGrowthKiB = 0;
    // The program's delays in milliseconds, all alike; below 0 the real ones.
    int delayMs = -1;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const long value = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--searches") == 0) options.searches = static_cast<int>(value);
        if (std::strcmp(argv[i], "--link-windows") == 0) options.linkWindows = static_cast<int>(value);
        if (std::strcmp(argv[i], "--batch") == 0) options.batch = std::max(1, static_cast<int>(value));
        if (std::strcmp(argv[i], "--max-growth-kib") == 0) options.maxGrowthKiB = value;
        if (std::strcmp(argv[i], "--delay-ms") == 0) options.delayMs = static_cast<int>(value);
    }
    return options;
}

int run(const Options& options) {
    constexpr int kEntries = 20;
    std::vector<testing::Entry> entries;
    for (int i = 0; i < kEntries; ++i) {
        entries.push_back({"Name" + std::to_string(i), "\xB5\xE7\xD3\xB0", "HD", "2016-06-01",
                           "/movie/" + std::to_string(i)});
    }
    testing::LoopbackServer site;
    site.serve("/search.asp", testing::resultsPage(entries));
    site.serve("/movie/1", detailPage(2, 5));
    // The program's real delays unless told otherwise: the full soak runs the
    // windows as a user gets them.
    gui::Timings timings;
    if (options.delayMs >= 0) {
        const std::chrono::milliseconds delay(options.delayMs);
        timings = gui::Timings{delay, delay, delay, delay, delay};
    }
    gui::Program program(timings);
    program.state.searchBaseUrl.set(site.url("/search.asp?keyword="));
    program.state.keywordBoxCleared = true;

    auto* window = new gui::MainWindow;
    gui::connectSearchActions(program, *window, [] {});
    window->show();
    QElapsedTimer clock;
    clock.start();

    const int warmSearches = std::min(20, options.searches);
    long afterWarmSearches = 0;
    for (int i = 0; i < options.searches; ++i) {
        window->keywordBox()->setText(QStringLiteral("ab"));
        QTest::mouseClick(window->searchButton(), Qt::LeftButton);
        const bool done = testing::waitFor(
            [&] {
                return program.state.searchFinished.load() &&
                       testing::gbkTextOf(window->statusLabel()) == countText(kEntries);
            },
            10000);
        if (!done || window->resultList()->rowCount() != kEntries) {
            std::fprintf(stderr, "lumvar_soak: search %d did not finish with %d rows\n", i, kEntries);
            return 1;
        }
        window->statusLabel()->clear();
        if (i + 1 == warmSearches) afterWarmSearches = residentKiB();
    }
    const long afterSearches = residentKiB();
    const double searchSeconds = clock.elapsed() / 1000.0;

    QPointer<QLabel> mainStatus = window->statusLabel();
    const std::string expected = countText(10);
    constexpr int kWarmBatches = 2;
    long afterWarmWindows = 0;
    int batches = 0;
    int opened = 0;
    clock.restart();
    while (opened < options.linkWindows) {
        std::vector<QPointer<gui::LinkWindow>> batch;
        for (int k = 0; k < options.batch && opened < options.linkWindows; ++k, ++opened) {
            const int before = site.requestCount();
            program.state.detailUrl.set(site.url("/movie/1"));
            gui::LinkWindow* linkWindow = gui::startLinkWindow(program, mainStatus);
            linkWindow->show();
            batch.emplace_back(linkWindow);
            // The worker has read the address once its request arrived.
            if (!testing::waitFor([&] { return site.requestCount() > before; }, 5000)) {
                std::fprintf(stderr, "lumvar_soak: link window %d sent no request\n", opened);
                return 1;
            }
        }
        for (QPointer<gui::LinkWindow>& linkWindow : batch) {
            const bool done = testing::waitFor(
                [&] { return linkWindow && testing::gbkTextOf(linkWindow->linkStatusLabel()) == expected; },
                10000);
            if (!done) {
                std::fprintf(stderr, "lumvar_soak: a link window never showed its count\n");
                return 1;
            }
            linkWindow->close();  // deletes it
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The first batches grow the allocator's per-thread arenas and the
        // thread stack cache to what this many threads at once need.
        if (++batches == kWarmBatches) afterWarmWindows = residentKiB();
        std::printf("  after %d link windows: resident %ld KiB, %lld top-level widgets\n", opened,
                    residentKiB(), static_cast<long long>(QApplication::topLevelWidgets().size()));
    }
    // Let the indicators and workers of the last round end.
    if (!program.waitForIdle()) {
        std::fprintf(stderr, "lumvar_soak: workers still running\n");
        return 1;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const long afterWindows = residentKiB();
    if (afterWarmWindows == 0) afterWarmWindows = afterWindows;
    const double windowSeconds = clock.elapsed() / 1000.0;

    std::printf("searches: %d in %.1f s; resident after %d: %ld KiB, after all: %ld KiB (%+ld KiB)\n",
                options.searches, searchSeconds, warmSearches, afterWarmSearches, afterSearches,
                afterSearches - afterWarmSearches);
    std::printf(
        "link windows: %d in %.1f s, %d at a time; resident after two batches: %ld KiB, "
        "after all: %ld KiB (%+ld KiB)\n",
        options.linkWindows, windowSeconds, options.batch, afterWarmWindows, afterWindows,
        afterWindows - afterWarmWindows);
    std::fflush(stdout);

    int status = 0;
    if (options.maxGrowthKiB > 0 && (afterSearches - afterWarmSearches > options.maxGrowthKiB ||
                                     afterWindows - afterWarmWindows > options.maxGrowthKiB)) {
        std::fprintf(stderr, "lumvar_soak: resident memory grew past %ld KiB\n", options.maxGrowthKiB);
        status = 1;
    }
#ifdef LUMVAR_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check() != 0) {
        std::fprintf(stderr, "lumvar_soak: LeakSanitizer found leaks\n");
        status = 1;
    } else {
        std::printf("LeakSanitizer: no leaks\n");
    }
#endif
    delete window;
    return status;
}

}  // namespace
}  // namespace lumvar

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int status = lumvar::run(lumvar::parse(argc, argv));
    std::fflush(nullptr);
    // Every worker has ended with its Program; leave without tearing Qt down.
    std::_Exit(status);
}
