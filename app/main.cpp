// The window program: the main window with its search actions and link window.
#include "app/command_line.h"
#include "app/program.h"
#include "links/handoff_settings.h"
#include "links/link_window.h"
#include "search/search_actions.h"

int main(int argc, char** argv) {
    // Before the window program: --help and --version need no display.
    const lumvar::Settings settings = lumvar::settingsFromWindowCommandLine(argc, argv);
    lumvar::ProgramParts parts;
    parts.addresses = lumvar::startupAddresses(settings);
    parts.transport = lumvar::pageTransport(settings);
    parts.fileTransport = lumvar::fileTransport(settings);
    parts.handoff = lumvar::handoffSettingsOf(settings);
    parts.wireActions = [](lumvar::Program& program, lumvar::MainWindow& window) {
        const QPointer<QLabel> statusLabel = window.statusLabel();
        lumvar::connectSearchActions(program, window, [&program, statusLabel] {
            lumvar::openLinkWindow(program, statusLabel);
        });
    };
    lumvar::runWindowProgram(argc, argv, parts);
}
