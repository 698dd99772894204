// The window program from start to end: create the main window, wire its
// actions, start the start-up workers, run the event loop, end the process.
#pragma once

#include <functional>

#include "app/main_window.h"
#include "app/startup.h"

namespace lumvar {

struct ProgramParts {
    // Connects the main window's events to the actions (search and links).
    std::function<void(MainWindow&)> wireActions;
    StartupAddresses addresses;
    // Runs once the main window is shown; tests use it to drive the program.
    std::function<void(MainWindow&)> afterShow;
};

// Never returns: once the last window is gone the process ends at once with
// the loop's status, without waiting for workers or running destructors under
// them. If the main window cannot be created, says so and ends with status 1.
[[noreturn]] void runWindowProgram(int argc, char** argv, const ProgramParts& parts);

}  // namespace lumvar
