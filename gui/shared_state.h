// The state the windows and the workers of one Program share.
//
// Flags are atomics; texts and lists are published whole (see Published), so a
// worker replacing `resultPage` while the GUI thread reads it is safe.
// Texts are GBK.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "gui/published.h"
#include "core/site/search_rules.h"
#include "core/text/text_ops.h"

namespace lumvar {

struct SharedState {
    Published<std::string> searchBaseUrl;
    std::atomic<bool> searchFinished{false};
    std::atomic<bool> keywordBoxCleared{false};
    Published<std::string> buildDate;
    // The last listed search page (its bytes shared, not copied; its rows
    // left out, the list holds them): the result list's row i is its chunk
    // i. Empty (no chunks) when no list is shown.
    Published<SearchPage> resultPage;
    Published<std::string> detailUrl;
    // Bumped by every accepted search; a search whose number is no longer the
    // newest stops changing the shared list and status.
    std::atomic<std::uint64_t> searchGeneration{0};
};

}  // namespace lumvar
