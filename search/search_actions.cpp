/*
 * Runs a search from the main window: a worker posts the keyword, scrapes the reply and fills the
 * result list row by row, and a double-click on a row stores its detail address and opens the link
 * window. A generation counter in the shared state ties the workers together: each new search
 * raises it, and an older worker gives up at its next check. Each check shares one ops::batch step
 * with the change it guards, so a new search cannot slip in between the two.
 */
#include "search/search_actions.h"

#include "app/pumping.h"
#include "app/shared_state.h"
#include "app/window_ops.h"
#include "net/http_request.h"
#include "search/indicator.h"
#include "search/search_rules.h"
#include "text/codepage.h"
#include "text/gbk_literals.h"

namespace lumvar {
namespace {

// The wait between setting searchFinished and showing the count. Events are pumped meanwhile, so a
// new search can start during it and the generation is checked once more afterwards.
constexpr int kFinalStatusDelayMs = 500;

// True while `generation` is the newest search. Read on the GUI thread, inside
// the same step as the change it guards, since startSearch bumps it there.
bool isNewest(std::uint64_t generation) {
    return sharedState().searchGeneration.load() == generation;
}

void showFinalStatus(const MainWindowControls& main, std::string_view text) {
    ops::setText(main.statusLabel, text);
    ops::setTextColour(main.statusLabel, kRed);
}

}  // namespace

void startSearch(const MainWindowControls& main) {
    SharedState& state = sharedState();
    const std::string keyword = ops::text(main.keywordBox);
    if (compareText(keyword, {}) == 0) {
        ops::showMessage(gbk::kEmptyKeywordText, gbk::kEmptyKeywordTitle);
        return;
    }
    // Lowered before the worker starts, because the search before this one leaves it at 1.
    state.searchFinished = 0;
    // The worker captures its number by value while later searches raise the shared counter: with
    // 4 stored, this search is 5, and it is stale as soon as the counter reads 6.
    const std::uint64_t generation = ++state.searchGeneration;
    ops::startWorker([main, generation] { runSearch(main, generation); });
}

void clearKeywordBoxOnce(const MainWindowControls& main) {
    SharedState& state = sharedState();
    // Only the first press empties the box; later presses leave what the user typed.
    if (state.keywordBoxCleared.load() == 0) ops::setText(main.keywordBox, {});
    state.keywordBoxCleared = 1;
}

void runSearch(const MainWindowControls& main, std::uint64_t generation) {
    SharedState& state = sharedState();
    // A QPointer reads as null once the label is destroyed, which a raw pointer held by the other
    // worker would not.
    QPointer<QLabel> statusLabel = main.statusLabel;
    ops::startWorker([statusLabel] { animateSearchStatus(statusLabel); });

    const std::string keyword = urlEncode(ops::text(main.keywordBox), true, false);
    const std::string address = concatText(state.searchBaseUrl.get(), keyword);
    const Bytes reply = sendHttpRequest(address, net::Method::Post);
    const SearchPage page = scrapeSearchPage(bytesToText(reply));

    if (!page.found || page.regions.empty()) {
        // No results: the flag and the final status are one step, so no
        // indicator write can land after it. A page that names the result
        // column but has no result region also ends the old list.
        ops::batch([&] {
            if (!isNewest(generation)) return;
            if (page.found) {
                ops::clearRows(main.resultList);
                state.resultRegions.set({});
                state.resultChunks.set({});
            }
            state.searchFinished = 1;
            showFinalStatus(main, gbk::kNothingFoundText);
        });
        return;
    }

    // The batches write this by reference and the worker reads it right after each one, so
    // ops::batch must have run its step by the time it returns.
    bool newest = true;
    ops::batch([&] {
        newest = isNewest(generation);
        if (!newest) return;
        // The list is emptied before the chunks are replaced, so the rows on
        // screen always belong to the chunks a double-click reads.
        ops::clearRows(main.resultList);
        state.resultRegions.set(TextList(page.regions.begin(), page.regions.end()));
        state.resultChunks.set(TextList(page.chunks.begin(), page.chunks.end()));
    });
    if (!newest) return;

    for (const SearchRow& entry : page.rows) {
        pumpPendingInput();
        ops::batch([&] {
            // Checked again for each row: a search begun between two rows may already have emptied
            // the list, and a stale row must not be appended to it.
            newest = isNewest(generation);
            if (!newest) return;
            const int row = ops::appendRow(main.resultList);
            ops::setCellText(main.resultList, row, 0, numberToText(row + 1));
            ops::setCellText(main.resultList, row, 1, entry.name);
            ops::setCellText(main.resultList, row, 2, entry.type);
            ops::setCellText(main.resultList, row, 3, entry.resource);
            ops::setCellText(main.resultList, row, 4, entry.time);
        });
        if (!newest) return;
    }

    ops::batch([&] {
        newest = isNewest(generation);
        if (newest) state.searchFinished = 1;
    });
    if (!newest) return;
    delayPumping(kFinalStatusDelayMs);

    // The chunk after the last "</ol>" is no entry, hence the minus one: 11 chunks give a count of
    // 10.
    const int count = static_cast<int>(page.chunks.size()) - 1;
    const std::string status = concatText(gbk::kCountTextHead, numberToText(count), gbk::kCountTextTail);
    ops::batch([&] {
        if (isNewest(generation)) showFinalStatus(main, status);
    });
}

void openSelectedResult(const MainWindowControls& main,
                        const std::function<void()>& openLinkWindow) {
    if (ops::rowCount(main.resultList) == 0) return;
    const int row = ops::selectedRow(main.resultList);
    // Has to come before the cast below, which would turn a negative row into a huge index.
    if (row < 0) return;
    // The snapshot must stay in a local: detailAddressOf returns a view into one of its chunks,
    // and that view is copied into a string only at the end of the next step.
    const auto chunks = sharedState().resultChunks.snapshot();
    if (static_cast<std::size_t>(row) >= chunks->size()) return;
    sharedState().detailUrl.set(std::string(detailAddressOf((*chunks)[static_cast<std::size_t>(row)])));
    openLinkWindow();
}

void connectSearchActions(MainWindow& window, std::function<void()> openLinkWindow) {
    const MainWindowControls main = window.controls();
    QObject::connect(&window, &MainWindow::searchRequested, &window, [main] { startSearch(main); });
    QObject::connect(&window, &MainWindow::keywordBoxPressed, &window,
                     [main] { clearKeywordBoxOnce(main); });
    QObject::connect(&window, &MainWindow::resultDoubleClicked, &window,
                     [main, open = std::move(openLinkWindow)] { openSelectedResult(main, open); });
}

}  // namespace lumvar
