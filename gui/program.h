// The window program: its shared state, its delays, its transport and every
// worker it runs, owned by one Program object; and runWindowProgram, which
// creates the main window and runs the event loop until the program ends.
//
// Workers are std::jthreads owned by the Program. A worker is handed a stop
// token: once a stop is requested (the Program is going away) its pauses end
// early and its loops stop at their next step. The window program itself
// never destroys its Program: the process ends with the main window.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "gui/keyword_history.h"
#include "gui/main_window.h"
#include "gui/shared_state.h"
#include "gui/startup.h"
#include "gui/timings.h"
#include "core/handoff/handoff_settings.h"
#include "core/net/request.h"
#include "core/net/session.h"
#include "core/settings/settings.h"

namespace lumvar::gui {

struct ProgramParts;

class Program {
public:
    // `transport` serves the search and detail pages, `fileTransport` the
    // maker's small settings and version files; both belong to the session.
    explicit Program(Timings timings = {}, net::Transport transport = {},
                     net::Transport fileTransport = net::smallFileTransport());
    // The program of a window program's parts: their timings, transports and
    // hand-off settings; its search base is the built-in one until the
    // maker's settings file replaces it.
    explicit Program(const ProgramParts& parts);
    // Requests a stop of every worker and waits for them all (serving the GUI
    // thread's events meanwhile when called there, so workers waiting for it
    // can finish).
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    SharedState state;
    const Timings timings;
    // The program's cookie jar and transports; every request goes through it.
    net::Session session;
    // Where the link window hands links on. Set before any window opens;
    // read on the GUI thread, which hands each worker a copy.
    handoff::HandoffSettings handoff;
    // The keywords searched before; null when none are kept (history = off,
    // or a Program not made from a window program's parts).
    std::shared_ptr<KeywordHistory> keywordHistory;

    using Work = std::function<void(std::stop_token)>;
    // Runs `work` on a new worker thread; a failure to start is ignored (the
    // job is not done, as when its thread had ended at once).
    void startWorker(Work work);

    // Waits until no worker runs, at most `timeout`; true when none does.
    // On the GUI thread it serves events meanwhile: workers hand their window
    // changes to that thread and wait for them.
    bool waitForIdle(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    [[nodiscard]] int runningWorkers() const;

private:
    struct Worker {
        std::shared_ptr<std::atomic<bool>> ended;
        std::jthread thread;
    };
    void joinEnded();

    mutable std::mutex m_mutex;
    std::list<Worker> m_workers;
    bool m_stopping = false;
};

// Sleeps `duration`, or less when a stop is requested; false when stopped.
bool pauseUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds duration);

struct ProgramParts {
    // Connects the main window's events to the actions (search and links).
    std::function<void(Program&, MainWindow&)> wireActions;
    settings::StartupAddresses addresses;
    Timings timings;
    net::Transport transport;
    net::Transport fileTransport = net::smallFileTransport();
    handoff::HandoffSettings handoff;
    // The windows' texts: Chinese or English (resolved, see ui_text.h).
    settings::Language language = settings::Language::Chinese;
    // The keyword history's file; empty: no history is kept.
    std::string historyFile;
    // Runs once the main window is shown; tests use it to drive the program.
    std::function<void(Program&, MainWindow&)> afterShow;
};

// What runWindowProgram does before its loop: puts the parts' language in
// force (useLanguage), creates the main window, wires
// its actions, shows it and starts the start-up workers on `program`, which
// must have been made from the same parts (Program(parts)). GUI thread;
// throws what the main window's constructor throws. Tests run a whole window
// program this way inside their own loop.
MainWindow* startMainWindow(Program& program, const ProgramParts& parts);

// Never returns: once the last window is gone the process ends at once with
// the loop's status, without waiting for workers or running destructors under
// them. If the main window cannot be created, says so and ends with status 1.
[[noreturn]] void runWindowProgram(int argc, char** argv, const ProgramParts& parts);

}  // namespace lumvar::gui
