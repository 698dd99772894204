// The keyword search: the main window's button, keyword box and result list.
//
// A press captures what the search needs on the GUI thread (the keyword and
// the search base) and starts a worker with those values; the worker runs the
// flow, reads no widget and hands its outcome back; the GUI thread applies it
// in applySearchResult, the one place that drops a search a newer press has
// overtaken. So the newest search's rows and status are what remain, and the
// rows of two searches never mix. A request that fails (no reply, an HTTP
// error) ends in a red status that says so; the rows of an earlier search
// stay, and the status says they are from before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "gui/main_window.h"
#include "core/net/request.h"
#include "core/net/session.h"
#include "core/site/request_outcome.h"
#include "core/site/empty_search.h"
#include "core/site/search_rules.h"
#include "core/site/site_scraper.h"
#include "gui/shared_state.h"

namespace lumvar::gui {

class Program;

// What a press hands its search: the keyword (GBK) and the search base as
// they were at the press, and the number of the search.
struct SearchRequest {
    std::string keyword;
    std::string base;
    std::uint64_t generation = 0;
    // The site chosen at the press; null: the built-in site at `base`.
    std::shared_ptr<const site::SiteScraper> site = nullptr;
};

// What a search hands back.
struct SearchResult {
    std::uint64_t generation = 0;
    site::RequestOutcome request;
    // The scraped page, null after a failure. Its entries are not cut into
    // rows: the list cuts the ones it shows.
    std::shared_ptr<const site::SearchPage> page;
    // The site searched and the address that answered.
    SiteInUse site{};
    // Why a search on a site definition listed nothing (kind Listed otherwise).
    site::EmptySearchReason empty{};
};

// The search itself, on its inputs alone. Any thread.
[[nodiscard]] SearchResult performSearch(const SearchRequest& request, net::Session& session);

// The two steps in which a search's outcome reaches the window.
enum class SearchStep {
    // The list, the finished flag and, where no count follows, the final
    // status.
    Outcome,
    // The count in red, after the final-status delay.
    Count,
};

// Applies one step of `result` to the main window unless a newer search has
// been started since; true when it applied. `replaced` (when given) receives
// the page the list gave up, for the caller to release. GUI thread.
bool applySearchResult(Program& program, const MainWindowControls& main, const SearchResult& result,
                       SearchStep step, std::shared_ptr<const site::SearchPage>* replaced = nullptr);

// Clears the finished flag; on an empty keyword shows its message and
// returns, otherwise puts the keyword in front of the history (when one is
// kept) and starts runSearch on the keyword and the search base as
// they are now and returns at once.
void startSearch(Program& program, const MainWindowControls& main);

// Empties the keyword box on the first press after start only.
void clearKeywordBoxOnce(Program& program, const MainWindowControls& main);

// The worker of one search: starts the indicator, performs the search and
// applies its outcome; on a listed page the count follows after the
// final-status delay.
void runSearch(Program& program, const std::stop_token& stop, const MainWindowControls& main,
               const SearchRequest& request);

// Stores the selected row's detail address (read from the listed page) in
// `detailUrl` and calls `openLinkWindow`; nothing without rows or without a
// selected row.
void openSelectedResult(Program& program, const MainWindowControls& main,
                        const std::function<void()>& openLinkWindow);

// Forgets the keyword history, in the box and (on a worker) in its file.
void clearKeywordHistory(Program& program, MainWindow& window);

// Connects the main window's events to the actions above.
void connectSearchActions(Program& program, MainWindow& window, std::function<void()> openLinkWindow);

}  // namespace lumvar::gui
