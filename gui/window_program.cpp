/*
 * Turns the run-time settings into the parts the window program is started with. The values are
 * worked out at once, while the wiring of actions is stored as a callback that needs a Program and
 * a MainWindow to act on.
 */
#include "gui/window_program.h"

#include <cstdlib>

#include "core/settings/startup_rules.h"
#include "gui/link_window.h"
#include "gui/search_actions.h"
#include "gui/site_choice.h"

namespace lumvar::gui {

ProgramParts windowProgramParts(const settings::Settings& settings) {
    ProgramParts parts;
    parts.addresses = settings::startupAddresses(settings);
    parts.transport = settings::pageTransport(settings);
    parts.fileTransport = settings::fileTransport(settings);
    parts.handoff = settings::handoffSettingsOf(settings);
    parts.language =
        settings::resolvedLanguage(settings.language, [](const char* name) { return std::getenv(name); });
    if (settings.keywordHistory == settings::KeywordHistoryMode::On) {
        parts.historyFile = keywordHistoryPath([](const char* name) { return std::getenv(name); });
    }
    // The site choice is copied into the callback, so it does not depend on `settings` still being
    // alive when the window is wired. `program` is held by reference and must outlive the
    // connected actions.
    parts.wireActions = [site = settings.site](Program& program, MainWindow& window) {
        const QPointer<QLabel> statusLabel = window.statusLabel();
        connectSearchActions(program, window,
                             [&program, statusLabel] { openLinkWindow(program, statusLabel); });
        connectSiteChoice(program, window, site,
                          site::siteFolders([](const char* name) { return std::getenv(name); }));
    };
    return parts;
}

}  // namespace lumvar::gui
