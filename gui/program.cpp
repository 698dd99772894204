#include "gui/program.h"

#include <QApplication>

#include <string_view>
#include <QMessageBox>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "gui/gui_thread.h"
#include "gui/pumping.h"
#include "gui/ui_text.h"

namespace lumvar::gui {

namespace {

// Without a display Qt would abort with a toolkit message; say it plainly.
// Qt's own -platform and -display options name one as well.
bool hasDisplay(int argc, char** argv) {
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM")) return true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!arg.starts_with('-')) continue;
        arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
        arg = arg.substr(0, arg.find('='));
        if (arg == "platform" || arg == "display") return true;
    }
    return false;
}

}  // namespace

Program::Program(Timings timings, net::Transport transport, net::Transport fileTransport)
    : timings(timings), session(std::move(transport), std::move(fileTransport)) {}

Program::Program(const ProgramParts& parts) : Program(parts.timings, parts.transport, parts.fileTransport) {
    handoff = parts.handoff;
    if (!parts.historyFile.empty()) {
        keywordHistory = std::make_shared<KeywordHistory>(parts.historyFile);
        // A few kilobytes at most, read once before the window shows.
        (void)keywordHistory->load();
    }
    // A search pressed before the maker's settings file arrives (it may take
    // up to the file timeout) goes to the built-in address, as one after an
    // empty reply does: never to the keyword alone as a host.
    state.searchBaseUrl.set(parts.addresses.defaultSearchBase);
}

Program::~Program() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (Worker& worker : m_workers) worker.thread.request_stop();
    }
    (void)waitForIdle(std::chrono::hours(1));
    std::list<Worker> ended;
    {
        std::lock_guard lock(m_mutex);
        ended.swap(m_workers);
    }
    // The threads are joined here, outside the lock: all have ended.
}

void Program::startWorker(Work work) {
    joinEnded();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
        std::jthread thread([work = std::move(work), ended](const std::stop_token& stop) {
            work(stop);
            ended->store(true);
        });
        std::lock_guard lock(m_mutex);
        // A worker started by another while the Program goes away is told to
        // stop at once, like the rest.
        if (m_stopping) thread.request_stop();
        m_workers.push_back({ended, std::move(thread)});
    } catch (const std::system_error&) {
        // No thread: the job is dropped, as the window program always did.
    }
}

void Program::joinEnded() {
    std::list<Worker> ended;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            auto next = std::next(it);
            if (it->ended->load()) ended.splice(ended.end(), m_workers, it);
            it = next;
        }
    }
    // Joined outside the lock; each has already left its work.
}

int Program::runningWorkers() const {
    std::lock_guard lock(m_mutex);
    int running = 0;
    for (const Worker& worker : m_workers) running += worker.ended->load() ? 0 : 1;
    return running;
}

bool Program::waitForIdle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const bool onGui = isGuiThread();
    while (runningWorkers() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (onGui) {
            delayPumping(1);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    joinEnded();
    return true;
}

bool pauseUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds duration) {
    if (duration <= std::chrono::milliseconds::zero()) return !stop.stop_requested();
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    (void)woken.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

MainWindow* startMainWindow(Program& program, const ProgramParts& parts) {
    if (!useLanguage(parts.language)) {
        std::fputs("lumvar: the English texts could not be loaded; the Chinese ones are shown\n", stderr);
    }
    auto* window = new MainWindow;
    if (parts.wireActions) parts.wireActions(program, *window);
    if (program.keywordHistory) window->setKeywordHistory(program.keywordHistory->keywords());
    window->show();
    initMainWindow(program, *window, parts.addresses);
    return window;
}

void runWindowProgram(int argc, char** argv, const ProgramParts& parts) {
    if (!hasDisplay(argc, argv)) {
        std::fputs(
            "lumvar: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
            "unset); lumvar-cli does the same search in a terminal.\n",
            stderr);
        std::_Exit(EXIT_FAILURE);
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);

    // Never destroyed: its workers may still run when the process ends.
    auto* program = new Program(parts);

    MainWindow* window = nullptr;
    try {
        window = startMainWindow(*program, parts);
    } catch (const std::exception&) {
        QMessageBox::critical(nullptr, QStringLiteral("Lumvar V1.0"),
                              QStringLiteral("The main window could not be created."));
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    // The main window's end is the program's end, even while a message box of
    // a worker or another window is still open.
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    if (parts.afterShow) parts.afterShow(*program, *window);

    const int status = QApplication::exec();
    // Workers are never joined: the process ends here, whatever they are
    // doing, without tearing Qt or the shared state down under them.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace lumvar::gui
