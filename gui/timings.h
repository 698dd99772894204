// The pauses the windows' workers make, as one set. The defaults are the
// program's own; tests hand in a set of a few milliseconds each, so they run
// every path without sleeping through the real delays.
#pragma once

#include <chrono>

namespace lumvar::gui {

struct Timings {
    // After a link page arrives, before its rows are listed.
    std::chrono::milliseconds pageSettle{1000};
    // Between the last row and the red count in either window.
    std::chrono::milliseconds finalStatusDelay{500};
    // After the version file arrives, before a new version is announced.
    std::chrono::milliseconds updateNoticeDelay{5000};
    // After the maker's home page is opened, before the main window closes.
    std::chrono::milliseconds updateCloseDelay{1500};
    // Between two colours of the progress indicator.
    std::chrono::milliseconds indicatorPause{200};
};

}  // namespace lumvar::gui
