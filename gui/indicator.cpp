/*
 * Recolours a status label step by step from a worker thread while a search runs. Each step picks
 * a colour on the worker, then hands the flag check and both label writes over as one batch, and
 * pauses before the next. The loop ends on the search's finished flag, a stop request or the step
 * limit.
 */
#include "gui/indicator.h"

#include <atomic>
#include <chrono>

#include "gui/program.h"
#include "gui/window_ops.h"
#include "core/text/gbk_literals.h"
#include "gui/ui_text.h"

namespace lumvar::gui {

std::mt19937 seededGenerator() {
    static std::atomic<std::uint32_t> seedings{0};
    const auto ticks = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now().time_since_epoch())
                                                      .count());
    // Two calls in the same millisecond seed with {ticks, 0} and {ticks, 1}, for instance.
    std::seed_seq seed{ticks, seedings.fetch_add(1, std::memory_order_relaxed)};
    return std::mt19937(seed);
}

int randomInRange(std::mt19937& generator, int low, int high) {
    // Both ends are included: 0 to 255 gives a span of 256, so a draw of 511 yields 255. `high`
    // must not be below `low`; one below would make the span zero and the modulo undefined.
    const auto span = static_cast<std::uint32_t>(high - low + 1);
    return low + static_cast<int>(generator() % span);
}

void animateSearchStatus(const Program& program, const std::stop_token& stop,
                         const QPointer<QLabel>& statusLabel) {
    std::mt19937 generator = seededGenerator();
    const std::string searching = translated(text::gbk::kSearchingText);
    const SharedState& state = program.state;
    for (int step = 1; step <= kIndicatorSteps; ++step) {
        if (state.searchFinished.load()) return;
        // Colours are drawn on this thread, red, green, blue in that order.
        const int red = randomInRange(generator, 0, 255);
        const int green = randomInRange(generator, 0, 255);
        const int blue = randomInRange(generator, 0, 255);
        bool wrote = false;
        ops::batch([&] {
            // The search may finish between the check above and this batch's turn, so the flag is
            // read again right before the writes.
            if (state.searchFinished.load()) return;
            ops::setText(statusLabel, searching);
            ops::setTextColour(statusLabel,
                               Colour{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                      static_cast<std::uint8_t>(blue)});
            wrote = true;
        });
        if (!wrote) return;
        if (!pauseUnlessStopped(stop, program.timings.indicatorPause)) return;
    }
}

}  // namespace lumvar::gui
