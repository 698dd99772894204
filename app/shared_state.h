// The state the windows and the workers share for the life of the process.
//
// Flags are atomics; texts and lists are published whole (see Published), so a
// worker replacing `resultChunks` while the GUI thread reads it is safe.
// Texts are GBK bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/published.h"
#include "app/startup_rules.h"
#include "text/text_ops.h"

namespace lumvar {

struct SharedState {
    Published<std::string> searchBaseUrl;
    std::atomic<int> searchFinished{0};
    std::atomic<int> keywordBoxCleared{0};
    Published<std::string> buildDate;
    Published<TextList> resultRegions;
    Published<TextList> resultChunks;
    Published<std::string> detailUrl;
    // Bumped by every accepted search; a search whose number is no longer the
    // newest stops changing the shared list and status.
    std::atomic<std::uint64_t> searchGeneration{0};
};

// The process's one instance; it lives until the process ends.
SharedState& sharedState();

}  // namespace lumvar
