// The search progress indicator: while `searchFinished` is 0, the status label
// shows the waiting text in a new random colour five times a second.
#pragma once

#include <QLabel>
#include <QPointer>

#include <random>

namespace lumvar {

inline constexpr int kIndicatorSteps = 1000;
inline constexpr int kIndicatorPauseMs = 200;

// Runs on its own thread until it sees `searchFinished` at 1 or has made its
// 1000 colour changes. Each step's flag check and writes are one step on the
// GUI thread, so no write of it can land after a search's final status.
void animateSearchStatus(const QPointer<QLabel>& statusLabel);

// A generator seeded from the clock and a process-wide counter, so two runs
// seeded in the same millisecond still draw different sequences.
[[nodiscard]] std::mt19937 seededGenerator();

// low + (r mod (high - low + 1)) for a pseudo-random r >= 0.
[[nodiscard]] int randomInRange(std::mt19937& generator, int low, int high);

}  // namespace lumvar
