// The keyword search: the main window's button, keyword box and result list.
//
// startSearch, clearKeywordBoxOnce and openSelectedResult run on the GUI
// thread; runSearch on a worker of the Program. A press while a search runs
// starts a newer search: every change a search makes to the list and the
// status is applied only while it is still the newest one, so rows of two
// searches never interleave and the newest search's rows and status are what
// remain. A request that fails (no reply, an HTTP error) ends in a red status
// that says so; the rows of an earlier search stay, and the status says they
// are from before.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "gui/main_window.h"

namespace lumvar {

class Program;

// Empty keyword: the message box, nothing else (the shared flag is left as it
// was). Otherwise starts runSearch and returns at once.
void startSearch(Program& program, const MainWindowControls& main);

// Empties the keyword box on the first press after start only.
void clearKeywordBoxOnce(Program& program, const MainWindowControls& main);

// Posts the keyword to the search page and lists the results. `generation` is
// the number startSearch gave this search.
void runSearch(Program& program, const std::stop_token& stop, const MainWindowControls& main,
               std::uint64_t generation);

// Stores the selected row's detail address in `detailUrl` and calls
// `openLinkWindow`; nothing without rows or without a selected row.
void openSelectedResult(Program& program, const MainWindowControls& main,
                        const std::function<void()>& openLinkWindow);

// Connects the main window's events to the actions above.
void connectSearchActions(Program& program, MainWindow& window, std::function<void()> openLinkWindow);

}  // namespace lumvar
