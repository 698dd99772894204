// A window program whose workers are still busy, one of them blocked in a
// message box on the GUI thread's side, when the main window is closed. It
// must end at once with status 0.
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "gui/program.h"
#include "gui/pumping.h"
#include "gui/window_ops.h"

int main(int argc, char** argv) {
    lumvar::gui::ProgramParts parts;
    parts.addresses = {"http://127.0.0.1:1/tulvex/dizhi.html", "http://127.0.0.1:1/soft/tulvex/version.html",
                       "http://127.0.0.1:1", "http://127.0.0.1:1/search.asp?keyword="};
    parts.afterShow = [](lumvar::gui::Program& program, lumvar::gui::MainWindow& window) {
        const lumvar::gui::MainWindowControls main = window.controls();
        // One worker changes the window without pause, one waits in a message
        // box, one sleeps in a long wait.
        program.startWorker([main](const std::stop_token&) {
            for (int i = 0;; ++i) lumvar::gui::ops::setText(main.statusLabel, std::to_string(i));
        });
        program.startWorker(
            [](const std::stop_token&) { lumvar::gui::ops::showMessage("blocking", "probe"); });
        program.startWorker([](const std::stop_token&) { lumvar::gui::waitPumping(60, 1); });
        QTimer::singleShot(300, &window, [main] { lumvar::gui::ops::requestClose(main.window); });
    };
    lumvar::gui::runWindowProgram(argc, argv, parts);
}
