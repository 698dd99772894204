// Waiting without freezing: pauses that keep serving the calling thread's
// events.
//
// All three act on the calling thread only. None consumes a request to quit the
// application: that stays with the main loop. Without a QCoreApplication they
// simply sleep.
#pragma once

namespace lumvar::gui {

// Dispatches the events waiting for the calling thread, then returns.
void processPendingEvents();

// Waits `interval` units (0 or omitted: milliseconds, 1: seconds, 2: minutes,
// 3: hours) while dispatching the calling thread's events; an interval of 0 or
// less returns at once. Always true.
bool waitPumping(int interval = 0, int unit = 0);

// Waits `delayMs` milliseconds while dispatching the calling thread's events,
// dispatching what is pending at least twice; 0 or less returns at once. It
// sleeps between events instead of polling the clock.
void delayPumping(int delayMs);

}  // namespace lumvar::gui
