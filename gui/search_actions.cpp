#include "gui/search_actions.h"

#include "gui/final_status.h"
#include "gui/indicator.h"
#include "gui/program.h"
#include "gui/status_texts.h"
#include "gui/window_ops.h"
#include "core/site/search_flow.h"
#include "core/text/codepage.h"
#include "core/site/site_visits.h"
#include "core/text/gbk_literals.h"
#include "gui/ui_text.h"

namespace lumvar::gui {
namespace {

// The page of an outcome that lists rows; null for one that lists none.
const site::SearchPage* listedPage(const SearchResult& result) {
    if (result.request.failed() || !result.page || !site::resultsFound(*result.page)) return nullptr;
    return result.page.get();
}

// Puts the keyword in front of the history, shows the new list in the box
// and saves it on a worker.
void rememberKeyword(Program& program, const MainWindowControls& main, std::string_view keyword) {
    const std::shared_ptr<KeywordHistory> history = program.keywordHistory;
    if (!history) return;
    const std::vector<std::string> keywords = history->record(text::gbkToUtf8(keyword));
    if (auto* window = qobject_cast<MainWindow*>(main.window.data())) window->setKeywordHistory(keywords);
    program.startWorker([history](const std::stop_token&) { (void)history->save(); });
}

}  // namespace

void clearKeywordHistory(Program& program, MainWindow& window) {
    const std::shared_ptr<KeywordHistory> history = program.keywordHistory;
    if (!history) return;
    history->clear();
    window.setKeywordHistory({});
    program.startWorker([history](const std::stop_token&) { (void)history->save(); });
}

namespace {

// A search on a site definition: its first address that answers, its
// request and markers; a page that lists nothing is explained.
SearchResult performSiteSearch(const SearchRequest& request, net::Session& session) {
    site::SiteVisits visits(session, *request.site);
    site::SearchReply reply = visits.search(request.keyword);
    SearchResult result{
        request.generation, std::move(reply.request), nullptr, {request.site, visits.answered()}};
    if (result.request.failed()) {
        result.empty = site::explainEmptySearch(*request.site, result.request, {});
        return result;
    }
    // Scraped from a view: the body stays to be explained when nothing is listed.
    site::SearchPage page = request.site->scrapeSearchPage(std::string_view(reply.body));
    if (!site::resultsFound(page) && !result.request.pageCut) {
        result.empty = site::explainEmptySearch(*request.site, result.request, reply.body);
    }
    result.page = std::make_shared<const site::SearchPage>(std::move(page));
    return result;
}

}  // namespace

SearchResult performSearch(const SearchRequest& request, net::Session& session) {
    if (request.site) return performSiteSearch(request, session);
    // The list cuts each entry it shows from its chunk, so the scrape keeps
    // no row per entry: a long list costs little beyond the page itself.
    site::SearchOutcome outcome =
        site::fetchSearch(session, site::searchAddress(request.base, request.keyword), site::EntryRows::Left);
    SearchResult result{request.generation, std::move(outcome.request), nullptr, {nullptr, request.base}};
    if (!result.request.failed())
        result.page = std::make_shared<const site::SearchPage>(std::move(outcome.page));
    return result;
}

bool applySearchResult(Program& program, const MainWindowControls& main, const SearchResult& result,
                       SearchStep step, std::shared_ptr<const site::SearchPage>* replaced) {
    SharedState& state = program.state;
    if (state.searchGeneration.load() != result.generation) return false;
    const site::SearchPage* listed = listedPage(result);
    const auto setPage = [&](std::shared_ptr<const site::SearchPage> page) {
        if (!main.resultList) return;
        std::shared_ptr<const site::SearchPage> old = main.resultList->results().setPage(std::move(page));
        if (replaced != nullptr) *replaced = std::move(old);
    };

    if (step == SearchStep::Count) {
        if (listed != nullptr) {
            // Every chunk but the last is an entry (a listed page has one chunk at least).
            std::string count =
                countStatusText(static_cast<int>(listed->chunks.size() - 1), result.request.pageCut);
            // The window shows the count of the rows its filter leaves, if any.
            if (auto* window = qobject_cast<MainWindow*>(main.window.data())) {
                window->showCountStatus(std::move(count));
            } else {
                showFinalStatus(main.statusLabel, count);
            }
        }
        return true;
    }
    // The flag and the final status in one step: no indicator write can land
    // after it.
    state.searchFinished = true;
    if (result.request.failed()) {
        // The list is left as it was; the status says whether it is from before.
        const bool earlierRows = main.resultList && main.resultList->results().listedCount() > 0;
        showFinalStatus(main.statusLabel, failureStatusText(result.request, earlierRows),
                        failureTooltipText(result.request));
    } else if (listed == nullptr) {
        // A page that names the result column but has no result region also
        // ends the old list; one without the column keeps it.
        if (result.page && result.page->found) setPage(nullptr);
        showFinalStatus(main.statusLabel, emptySearchStatusText(result.empty, result.request.pageCut));
    } else {
        // The whole list at once; the count follows in the Count step.
        if (main.resultList) main.resultList->results().setScraper(result.site.scraper);
        state.listedSite.set(result.site);
        setPage(result.page);
    }
    return true;
}

void startSearch(Program& program, const MainWindowControls& main) {
    SharedState& state = program.state;
    state.searchFinished = false;
    std::string keyword = ops::text(main.keywordBox);
    if (text::compareText(keyword, {}) == 0) {
        ops::showMessage(translated(text::gbk::kEmptyKeywordText), translated(text::gbk::kEmptyKeywordTitle));
        return;
    }
    // The status line is the indicator's now, until the new count.
    if (auto* window = qobject_cast<MainWindow*>(main.window.data())) window->forgetCountStatus();
    rememberKeyword(program, main, keyword);
    SearchRequest request{std::move(keyword), state.searchBaseUrl.get(), ++state.searchGeneration,
                          state.site.get()};
    program.startWorker([&program, main, request = std::move(request)](const std::stop_token& stop) {
        runSearch(program, stop, main, request);
    });
}

void clearKeywordBoxOnce(Program& program, const MainWindowControls& main) {
    SharedState& state = program.state;
    if (!state.keywordBoxCleared.load()) ops::setText(main.keywordBox, {});
    state.keywordBoxCleared = true;
}

void runSearch(Program& program, const std::stop_token& stop, const MainWindowControls& main,
               const SearchRequest& request) {
    program.startWorker([&program, statusLabel = main.statusLabel](const std::stop_token& stop) {
        animateSearchStatus(program, stop, statusLabel);
    });

    const SearchResult result = performSearch(request, program.session);
    if (stop.stop_requested()) return;
    bool applied = false;
    std::shared_ptr<const site::SearchPage> replaced;
    ops::batch([&] { applied = applySearchResult(program, main, result, SearchStep::Outcome, &replaced); });
    // The page the list gave up is released here, off the GUI thread.
    replaced.reset();
    if (!applied || listedPage(result) == nullptr) return;

    if (!pauseUnlessStopped(stop, program.timings.finalStatusDelay)) return;
    ops::batch([&] { (void)applySearchResult(program, main, result, SearchStep::Count); });
}

void openSelectedResult(Program& program, const MainWindowControls& main,
                        const std::function<void()>& openLinkWindow) {
    if (!main.resultList || main.resultList->rowCount() == 0) return;
    const int row = main.resultList->selectedRow();
    if (row < 0) return;
    program.state.detailUrl.set(std::string(main.resultList->results().detailAddress(row)));
    program.state.detailSite.set(program.state.listedSite.get());
    openLinkWindow();
}

void connectSearchActions(Program& program, MainWindow& window, std::function<void()> openLinkWindow) {
    const MainWindowControls main = window.controls();
    QObject::connect(&window, &MainWindow::searchRequested, &window,
                     [&program, main] { startSearch(program, main); });
    QObject::connect(&window, &MainWindow::clearHistoryRequested, &window,
                     [&program, &window] { clearKeywordHistory(program, window); });
    QObject::connect(&window, &MainWindow::keywordBoxPressed, &window,
                     [&program, main] { clearKeywordBoxOnce(program, main); });
    QObject::connect(
        &window, &MainWindow::resultDoubleClicked, &window,
        [&program, main, open = std::move(openLinkWindow)] { openSelectedResult(program, main, open); });
}

}  // namespace lumvar::gui
