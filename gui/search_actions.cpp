#include "gui/search_actions.h"

#include "gui/program.h"
#include "gui/row_batch.h"
#include "gui/window_ops.h"
#include "gui/final_status.h"
#include "gui/indicator.h"
#include "core/site/search_flow.h"
#include "gui/status_texts.h"
#include "core/text/gbk_literals.h"
#include "gui/ui_text.h"

namespace lumvar {
namespace {

// True while `generation` is the newest search. Read on the GUI thread, inside
// the same step as the change it guards, since startSearch bumps it there.
bool isNewest(const Program& program, std::uint64_t generation) {
    return program.state.searchGeneration.load() == generation;
}

// Ends a search without a list of its own: the flag and the final status are
// one step, so no indicator write can land after it.
void endWithoutList(Program& program, const MainWindowControls& main, std::uint64_t generation,
                    const std::function<std::string()>& status,
                    const std::function<void()>& alsoChange = {}) {
    ops::batch([&] {
        if (!isNewest(program, generation)) return;
        if (alsoChange) alsoChange();
        program.state.searchFinished = true;
        showFinalStatus(main.statusLabel, status());
    });
}

// The cells of result `index` (0-based) as the list shows them: the number
// is its own text, the fields stay views into the page's bytes.
ListViewRow resultRow(int index, const SearchRow& entry) {
    return {numberToText(index + 1), entry.name, entry.type, entry.resource, entry.time};
}

}  // namespace

void startSearch(Program& program, const MainWindowControls& main) {
    SharedState& state = program.state;
    const std::string keyword = ops::text(main.keywordBox);
    if (compareText(keyword, {}) == 0) {
        ops::showMessage(translated(gbk::kEmptyKeywordText), translated(gbk::kEmptyKeywordTitle));
        return;
    }
    state.searchFinished = false;
    const std::uint64_t generation = ++state.searchGeneration;
    program.startWorker([&program, main, generation](const std::stop_token& stop) {
        runSearch(program, stop, main, generation);
    });
}

void clearKeywordBoxOnce(Program& program, const MainWindowControls& main) {
    SharedState& state = program.state;
    if (!state.keywordBoxCleared.load()) ops::setText(main.keywordBox, {});
    state.keywordBoxCleared = true;
}

void runSearch(Program& program, const std::stop_token& stop, const MainWindowControls& main,
               std::uint64_t generation) {
    SharedState& state = program.state;
    program.startWorker([&program, statusLabel = main.statusLabel](const std::stop_token& stop) {
        animateSearchStatus(program, stop, statusLabel);
    });

    const std::string address = searchAddress(state.searchBaseUrl.get(), ops::text(main.keywordBox));
    SearchOutcome outcome = fetchSearch(address, program.transport);
    SearchPage& page = outcome.page;

    if (outcome.request.failed()) {
        // The list is left as it was; the status says whether it is from before.
        endWithoutList(program, main, generation, [&] {
            return failureStatusText(outcome.request, ops::rowCount(main.resultList) > 0);
        });
        return;
    }
    // What a search replaces is released here, after its GUI step.
    ListContents oldRows;
    std::shared_ptr<const SearchPage> oldPage;
    if (!resultsFound(page)) {
        // A page that names the result column but has no result region also
        // ends the old list.
        endWithoutList(
            program, main, generation, [] { return translated(gbk::kNothingFoundText); },
            [&] {
                if (!page.found) return;
                oldRows = ops::takeRows(main.resultList);
                oldPage = state.resultPage.exchange({});
            });
        return;
    }

    // Published without its rows, which only the listing below reads: the
    // published page takes the regions and chunks over and shares the bytes
    // (nothing page-sized is copied), and the GUI step only swaps it in.
    SearchPage published;
    published.found = page.found;
    published.regions = std::move(page.regions);
    published.chunks = std::move(page.chunks);
    published.bytes = page.bytes;
    bool newest = true;
    ops::batch([&] {
        newest = isNewest(program, generation);
        if (!newest) return;
        // The list is emptied before the chunks are replaced, so the rows on
        // screen always belong to the chunks a double-click reads.
        oldRows = ops::takeRows(main.resultList);
        oldPage = state.resultPage.exchange(std::move(published));
    });
    if (!newest) return;

    // Rows go over in batches that fit a frame; each batch is one step that
    // first checks this search is still the newest.
    // The list keeps the page's bytes alive instead of copying the cells, so
    // a batch costs the GUI thread little beyond one insertion and the
    // repaint after it: larger batches mean fewer repaints.
    const std::shared_ptr<const void> owner = page.bytes;
    BasicRowBatch<ListCell, 2048> batch;
    const auto handOver = [&] {
        ops::batch([&] {
            newest = isNewest(program, generation);
            if (newest) (void)ops::appendViewRows(main.resultList, owner, batch.rows());
        });
        batch.clear();
        return newest;
    };
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        if (stop.stop_requested()) return;
        if (batch.add(resultRow(static_cast<int>(i), page.rows[i])) && !handOver()) return;
    }
    if (!batch.empty() && !handOver()) return;

    ops::batch([&] {
        newest = isNewest(program, generation);
        if (newest) state.searchFinished = true;
    });
    if (!newest) return;
    showFinalStatusAfterDelay(program, stop, main.statusLabel,
                              countStatusText(static_cast<int>(page.rows.size())),
                              [&] { return isNewest(program, generation); });
}

void openSelectedResult(Program& program, const MainWindowControls& main,
                        const std::function<void()>& openLinkWindow) {
    if (ops::rowCount(main.resultList) == 0) return;
    const int row = ops::selectedRow(main.resultList);
    if (row < 0) return;
    const auto page = program.state.resultPage.snapshot();
    if (static_cast<std::size_t>(row) >= page->chunks.size()) return;
    program.state.detailUrl.set(std::string(detailAddressOf(page->chunks[static_cast<std::size_t>(row)])));
    openLinkWindow();
}

void connectSearchActions(Program& program, MainWindow& window, std::function<void()> openLinkWindow) {
    const MainWindowControls main = window.controls();
    QObject::connect(&window, &MainWindow::searchRequested, &window,
                     [&program, main] { startSearch(program, main); });
    QObject::connect(&window, &MainWindow::keywordBoxPressed, &window,
                     [&program, main] { clearKeywordBoxOnce(program, main); });
    QObject::connect(&window, &MainWindow::resultDoubleClicked, &window,
                     [&program, main, open = std::move(openLinkWindow)] {
                         openSelectedResult(program, main, open);
                     });
}

}  // namespace lumvar
