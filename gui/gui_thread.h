// Running work on the GUI thread from any thread.
//
// Workers never touch a widget themselves: they hand a job to the GUI thread
// and, for runOnGui, wait until it has run. Jobs run in the order they were
// handed over, also while the GUI thread sits in a modal loop (message box,
// modal window), since every Qt loop dispatches posted events. Called on the
// GUI thread itself, a job runs at once: a blocking hand-over to one's own
// thread would wait for ever.
//
// The hand-over is guarded by our own mutex and condition variable rather than
// Qt's blocking queued connection, so ThreadSanitizer sees the ordering between
// what a worker wrote before the job and what the job reads.
#pragma once

#include <functional>
#include <memory>

namespace lumvar::gui {

// True on the thread that owns the QApplication (always false without one).
[[nodiscard]] bool isGuiThread();

// Runs `job` on the GUI thread and returns once it has run.
void runOnGui(const std::function<void()>& job);

// Runs `job` on the GUI thread and returns at once.
void postToGui(std::function<void()> job);

// Signalled once by the GUI thread when a job that outlives its own call (a
// non-modal message box, say) is finished.
class GuiCompletion {
public:
    virtual ~GuiCompletion() = default;
    virtual void complete() = 0;
};

// Runs `start` on the GUI thread and waits until the completion it is given
// has been signalled (at once when called on the GUI thread: then `start` must
// finish its work before returning, e.g. in a modal loop).
void runOnGuiUntilComplete(const std::function<void(std::shared_ptr<GuiCompletion>)>& start);

}  // namespace lumvar::gui
