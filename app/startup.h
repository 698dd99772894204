// What runs once the main window exists: the shared flags are reset and the
// two start-up workers are started, neither awaited.
#pragma once

#include <string>

#include "app/main_window.h"

namespace lumvar {

// Reads the maker's settings file into `searchBaseUrl` (the built-in default
// when the reply is empty). Worker thread.
void loadRemoteSettings(const std::string& settingsUrl);

// Compares the published version date with the build's own; when another
// 8-byte date is published, disables the main window, tells the user, opens the
// maker's home page and closes the main window, which ends the program.
// Worker thread.
void checkForUpdate(const MainWindowControls& main, const std::string& versionUrl,
                    const std::string& homePage);

struct StartupAddresses {
    std::string settingsUrl;
    std::string versionUrl;
    std::string homePage;
};
// The addresses of the build settings.
[[nodiscard]] StartupAddresses builtInStartupAddresses();

// GUI thread, once the main window has been created.
void initMainWindow(MainWindow& window, const StartupAddresses& addresses);

}  // namespace lumvar
