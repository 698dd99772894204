#include "app/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace lumvar {
namespace {

// One hand-over: the job and whether it is done, guarded by the queue's mutex.
struct Handover final : GuiCompletion {
    std::function<void()> job;
    bool done = false;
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

class GuiQueue {
public:
    static GuiQueue& instance() {
        // Never destroyed: workers may still hand over jobs while the process exits.
        static auto* queue = new GuiQueue;
        return *queue;
    }

    void enqueue(std::shared_ptr<Handover> handover) {
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(handover));
            post = !m_drainPosted;
            m_drainPosted = true;
        }
        m_jobArrived.notify_one();
        // The posted call carries no data of its own; drain() takes the jobs
        // from the queue under our mutex. One posted call at a time is enough.
        if (post) QMetaObject::invokeMethod(receiver(), [this] { drain(); }, Qt::QueuedConnection);
    }

    void waitUntilDone(const Handover& handover) {
        std::unique_lock lock(m_mutex);
        m_doneSignal.wait(lock, [&] { return handover.done; });
    }

    std::mutex& mutex() { return m_mutex; }
    std::condition_variable& doneSignal() { return m_doneSignal; }

private:
    QObject* receiver() {
        std::call_once(m_receiverOnce, [this] {
            m_receiver = new QObject;
            m_receiver->moveToThread(QCoreApplication::instance()->thread());
        });
        return m_receiver;
    }

    // A worker that hands over one change after another (a search listing
    // its rows) waits for each before it sends the next. Going back to the
    // event loop between them would repaint the window once per change, so
    // after a job the GUI thread waits a moment for the next one, and only
    // returns to the loop (to paint and take input) when none follows or the
    // round has lasted kRoundBudget. Every change is still applied before its
    // worker goes on; repaints are merely coalesced.
    void drain() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point roundEnd = Clock::now() + kRoundBudget;
        {
            std::lock_guard lock(m_mutex);
            m_drainPosted = false;
        }
        bool ranOne = false;
        bool postNextRound = false;
        for (;;) {
            std::shared_ptr<Handover> next;
            {
                std::unique_lock lock(m_mutex);
                if (m_jobs.empty()) {
                    if (!ranOne) return;
                    const Clock::time_point lingerEnd = std::min(Clock::now() + kLinger, roundEnd);
                    if (!m_jobArrived.wait_until(lock, lingerEnd, [this] { return !m_jobs.empty(); })) {
                        return;
                    }
                } else if (ranOne && Clock::now() >= roundEnd) {
                    // Leave the rest to the next round, after the loop has run.
                    postNextRound = !m_drainPosted;
                    m_drainPosted = true;
                    break;
                }
                next = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            next->job();
            ranOne = true;
        }
        if (postNextRound) {
            QMetaObject::invokeMethod(receiver(), [this] { drain(); }, Qt::QueuedConnection);
        }
    }

    static constexpr std::chrono::microseconds kLinger{2000};
    static constexpr std::chrono::milliseconds kRoundBudget{16};

    std::mutex m_mutex;
    std::condition_variable m_doneSignal;
    std::condition_variable m_jobArrived;
    std::deque<std::shared_ptr<Handover>> m_jobs;
    bool m_drainPosted = false;
    std::once_flag m_receiverOnce;
    QObject* m_receiver = nullptr;
};

std::shared_ptr<Handover> makeHandover() {
    auto handover = std::make_shared<Handover>();
    handover->mutex = &GuiQueue::instance().mutex();
    handover->doneSignal = &GuiQueue::instance().doneSignal();
    return handover;
}

}  // namespace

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

}  // namespace lumvar
