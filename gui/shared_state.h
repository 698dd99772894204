// The state the windows and the workers of one Program share.
//
// Flags are atomics; texts are published whole (see Published), so a worker
// replacing `searchBaseUrl` while the GUI thread reads it is safe. The listed
// search page is no shared state: the result list's model holds it, on the
// GUI thread. Texts are GBK.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "gui/published.h"
#include "core/text/text_ops.h"

namespace lumvar {

struct SharedState {
    Published<std::string> searchBaseUrl;
    std::atomic<bool> searchFinished{false};
    std::atomic<bool> keywordBoxCleared{false};
    Published<std::string> buildDate;
    Published<std::string> detailUrl;
    // Bumped by every accepted search; the outcome of a search whose number
    // is no longer the newest is dropped (applySearchResult).
    std::atomic<std::uint64_t> searchGeneration{0};
};

}  // namespace lumvar
