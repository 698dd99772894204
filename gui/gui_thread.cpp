#include "gui/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lumvar::gui {
namespace {

using Clock = std::chrono::steady_clock;

// How long a worker that expects its job to be done within microseconds looks
// again (yielding) before it sleeps: waking a sleeping thread on an idle core
// costs more than applying one change.
constexpr std::chrono::microseconds kSpin{100};

// One hand-over: the job and whether it is done. `done` is set under the
// queue's mutex, so a waiter that checked it there cannot miss the signal;
// it is atomic so that a waiter may also look without the lock.
struct Handover final : GuiCompletion {
    std::function<void()> job;
    std::atomic<bool> done{false};
    std::mutex* mutex = nullptr;
    std::condition_variable* doneSignal = nullptr;

    void complete() override {
        {
            std::lock_guard lock(*mutex);
            done = true;
        }
        doneSignal->notify_all();
    }
};

// Receives the posted drain calls on the GUI thread. The call is made by name,
// so the event that carries it is made, read and freed inside Qt alone: no
// object of ours crosses threads through Qt's queue, whose locks
// ThreadSanitizer cannot see, and drain() touches nothing before it takes
// the queue's mutex.
class DrainReceiver final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void drain();
};

class GuiQueue {
public:
    static GuiQueue& instance() {
        // Never destroyed: workers may still hand over jobs while the process exits.
        static auto* queue = new GuiQueue;
        return *queue;
    }

    void enqueue(std::shared_ptr<Handover> handover) {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(handover));
        postDrainLocked();
    }

    void waitUntilDone(const Handover& handover) {
        const Clock::time_point spinEnd = Clock::now() + kSpin;
        while (Clock::now() < spinEnd) {
            if (handover.done.load(std::memory_order_acquire)) return;
            std::this_thread::yield();
        }
        std::unique_lock lock(m_mutex);
        m_doneSignal.wait(lock, [&] { return handover.done.load(); });
    }

    std::mutex& mutex() { return m_mutex; }
    std::condition_variable& doneSignal() { return m_doneSignal; }

    // Runs the jobs queued so far, and those that arrive meanwhile, for up
    // to kRoundBudget; then the loop runs (paints, takes input) before the
    // rest. A worker that hands over one change after another (a search
    // listing its rows) sends them in batches, so the round does not wait
    // for the next one: waiting held the GUI thread off its loop while the
    // worker built the batch. Every change is still applied before its
    // worker goes on; a repaint follows a batch, not each row.
    void drain() {
        const Clock::time_point roundEnd = Clock::now() + kRoundBudget;
        {
            std::lock_guard lock(m_mutex);
            m_drainPosted = false;
        }
        bool ranOne = false;
        while (std::shared_ptr<Handover> next = takeNext(ranOne, roundEnd)) {
            next->job();
            ranOne = true;
        }
    }

    // The receiver of the posted drain calls. Made by the GUI thread as the
    // application starts (see below), so the object the GUI thread later
    // dispatches to was written by that thread itself: made by the first
    // worker instead, its only ordering with the GUI thread's reads would be
    // Qt's event queue, which ThreadSanitizer cannot see.
    QObject* receiver() {
        std::call_once(m_receiverOnce, [this] {
            m_receiver = new DrainReceiver;
            m_receiver->moveToThread(QCoreApplication::instance()->thread());
        });
        return m_receiver;
    }

private:
    // The posted call carries no data of its own: drain() takes the jobs from
    // the queue under our mutex, and one posted call at a time is enough. It
    // is posted under our mutex, so whoever takes the lock next comes after
    // the post also for ThreadSanitizer, which cannot see Qt's own locks. Qt
    // calls none of our code while it holds its lock, so the order is safe.
    void postDrainLocked() {
        if (m_drainPosted) return;
        m_drainPosted = true;
        QMetaObject::invokeMethod(receiver(), "drain", Qt::QueuedConnection);
    }

    // The next job of this round, or null when none is queued or the round
    // is over (`ranOne`: the rest is left to a drain call posted for after
    // the loop has run).
    std::shared_ptr<Handover> takeNext(bool ranOne, Clock::time_point roundEnd) {
        std::lock_guard lock(m_mutex);
        if (m_jobs.empty()) return nullptr;
        if (ranOne && Clock::now() >= roundEnd) {
            postDrainLocked();
            return nullptr;
        }
        std::shared_ptr<Handover> next = std::move(m_jobs.front());
        m_jobs.pop_front();
        return next;
    }

    // A third of a frame: the round and the repaint after it (about 10 ms for
    // the main window offscreen) together fit one.
    static constexpr std::chrono::milliseconds kRoundBudget{5};

    std::mutex m_mutex;
    std::condition_variable m_doneSignal;
    std::deque<std::shared_ptr<Handover>> m_jobs;
    bool m_drainPosted = false;
    std::once_flag m_receiverOnce;
    QObject* m_receiver = nullptr;
};

void DrainReceiver::drain() { GuiQueue::instance().drain(); }

void makeReceiverOnGuiThread() { GuiQueue::instance().receiver(); }

std::shared_ptr<Handover> makeHandover() {
    auto handover = std::make_shared<Handover>();
    handover->mutex = &GuiQueue::instance().mutex();
    handover->doneSignal = &GuiQueue::instance().doneSignal();
    return handover;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(makeReceiverOnGuiThread)

bool isGuiThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void runOnGui(const std::function<void()>& job) {
    if (isGuiThread() || QCoreApplication::instance() == nullptr) {
        job();
        return;
    }
    auto handover = makeHandover();
    Handover* raw = handover.get();
    handover->job = [raw, &job] {
        job();
        raw->complete();
    };
    GuiQueue::instance().enqueue(handover);
    GuiQueue::instance().waitUntilDone(*handover);
}

void postToGui(std::function<void()> job) {
    if (QCoreApplication::instance() == nullptr) {
        job();
        return;
    }
    auto handover = makeHandover();
    handover->job = std::move(job);
    GuiQueue::instance().enqueue(std::move(handover));
}

void runOnGuiUntilComplete(const std::function<void(std::shared_ptr<GuiCompletion>)>& start) {
    auto handover = makeHandover();
    if (isGuiThread() || QCoreApplication::instance() == nullptr) {
        start(handover);
        return;
    }
    std::weak_ptr<Handover> weak = handover;
    handover->job = [weak, &start] {
        if (auto self = weak.lock()) start(self);
    };
    GuiQueue::instance().enqueue(handover);
    GuiQueue::instance().waitUntilDone(*handover);
}

}  // namespace lumvar::gui

#include "gui_thread.moc"
