// The main window's site drop-down: the catalogue's sites by name, the one in
// use shown in its tooltip. Choosing one loads and prepares its definition
// and publishes it whole (SharedState::site) for the next search; a broken
// definition is told in the status line, naming its first diagnostic, and
// the previous site stays. GUI thread.
#pragma once

#include <string>

#include "core/site/site_catalogue.h"

namespace lumvar::gui {

class MainWindow;
class Program;

// Fills the drop-down from `folders` and chooses `initial` (an id or a file;
// empty: the built-in site), then follows the user's choices.
void connectSiteChoice(Program& program, MainWindow& window, const std::string& initial,
                       const site::SiteFolders& folders);

}  // namespace lumvar::gui
