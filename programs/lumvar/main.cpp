// The window program: the main window with its search actions and link window.
#include "programs/lumvar/command_line.h"
#include "gui/window_program.h"

int main(int argc, char** argv) {
    // Before the window program: --help and --version need no display.
    const lumvar::settings::Settings settings = lumvar::settingsFromWindowCommandLine(argc, argv);
    lumvar::gui::runWindowProgram(argc, argv, lumvar::gui::windowProgramParts(settings));
}
