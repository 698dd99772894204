// The window program as its run-time settings make it: the maker's addresses,
// the page and file transports (proxy and deadlines), and the actions of the
// main window and the link window. main() runs these parts; tests start the
// same parts inside their own loop (startMainWindow in app/program.h).
#pragma once

#include "gui/program.h"
#include "core/settings/settings.h"

namespace lumvar::gui {

[[nodiscard]] ProgramParts windowProgramParts(const settings::Settings& settings);

}  // namespace lumvar::gui
