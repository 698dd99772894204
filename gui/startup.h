// What runs once the main window exists: the shared flags are reset and the
// two start-up workers are started, neither awaited.
#pragma once

#include <stop_token>
#include <string>

#include "gui/main_window.h"
#include "core/settings/startup_rules.h"

namespace lumvar::gui {

class Program;

// Reads the maker's settings file into `searchBaseUrl` (`defaultSearchBase`
// when the reply is empty or none arrived). Worker thread.
void loadRemoteSettings(Program& program, const std::string& settingsUrl,
                        const std::string& defaultSearchBase);

// Compares the published version date with the build's own; when another
// 8-byte date is published, disables the main window, tells the user, opens the
// maker's home page and closes the main window, which ends the program.
// Worker thread; a stop ends its pauses and skips what is left.
void checkForUpdate(Program& program, const std::stop_token& stop, const MainWindowControls& main,
                    const std::string& versionUrl, const std::string& homePage);

// GUI thread, once the main window has been created.
void initMainWindow(Program& program, MainWindow& window, const settings::StartupAddresses& addresses);

}  // namespace lumvar::gui
