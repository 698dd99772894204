#include "app/program.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace lumvar {

namespace {

// Without a display Qt would abort with a toolkit message; say it plainly.
bool hasDisplay() {
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

}  // namespace

void runWindowProgram(int argc, char** argv, const ProgramParts& parts) {
    if (!hasDisplay()) {
        std::fputs("lumvar: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                   "unset); lumvar-cli does the same search in a terminal.\n",
                   stderr);
        std::_Exit(EXIT_FAILURE);
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow* window = nullptr;
    try {
        window = new MainWindow;
    } catch (const std::exception&) {
        QMessageBox::critical(nullptr, QStringLiteral("Lumvar V1.0"),
                              QStringLiteral("The main window could not be created."));
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    // The main window's end is the program's end, even while a message box of
    // a worker or another window is still open.
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    if (parts.wireActions) parts.wireActions(*window);
    window->show();
    initMainWindow(*window, parts.addresses);
    if (parts.afterShow) parts.afterShow(*window);

    const int status = QApplication::exec();
    // Workers are never joined: the process ends here, whatever they are
    // doing, without tearing Qt or the shared state down under them.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace lumvar
