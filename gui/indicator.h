// The search progress indicator: while `searchFinished` is false, the status
// label shows the waiting text in a new random colour every indicator pause
// of the program's timings (five times a second by default).
#pragma once

#include <QLabel>
#include <QPointer>

#include <random>
#include <stop_token>

namespace lumvar::gui {

class Program;

inline constexpr int kIndicatorSteps = 1000;

// Runs on its own worker until it sees `searchFinished` set, has made its
// 1000 colour changes, or is asked to stop. Each step's flag check and writes
// are one step on the GUI thread, so no write of it can land after a search's
// final status.
void animateSearchStatus(const Program& program, const std::stop_token& stop,
                         const QPointer<QLabel>& statusLabel);

// A generator seeded from the clock and a process-wide counter, so two runs
// seeded in the same millisecond still draw different sequences.
[[nodiscard]] std::mt19937 seededGenerator();

// low + (r mod (high - low + 1)) for a pseudo-random r >= 0.
[[nodiscard]] int randomInRange(std::mt19937& generator, int low, int high);

}  // namespace lumvar::gui
