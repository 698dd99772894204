// The window program: the main window with its search actions and link window.
#include "app/program.h"
#include "links/link_window.h"
#include "search/search_actions.h"

int main(int argc, char** argv) {
    lumvar::ProgramParts parts;
    parts.addresses = lumvar::builtInStartupAddresses();
    parts.wireActions = [](lumvar::Program& program, lumvar::MainWindow& window) {
        const QPointer<QLabel> statusLabel = window.statusLabel();
        lumvar::connectSearchActions(program, window, [&program, statusLabel] {
            lumvar::openLinkWindow(program, statusLabel);
        });
    };
    lumvar::runWindowProgram(argc, argv, parts);
}
