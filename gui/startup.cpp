#include "gui/startup.h"

#include "gui/program.h"
#include "core/settings/startup_rules.h"
#include "gui/window_ops.h"
#include "core/net/request.h"
#include "core/text/gbk_literals.h"
#include "gui/ui_text.h"
#include "core/text/text_ops.h"

namespace lumvar::gui {

namespace {

// The reply's body as the plain fetch has always read it, whatever its
// status; the empty text (which stands for "use the built-in address" and "no
// new version") when no reply arrived.
std::string fetchedText(Program& program, const std::string& url) {
    net::Reply reply = program.session.fetchFile(url);
    return reply.arrived() ? std::move(reply.body) : std::string();
}

}  // namespace

void loadRemoteSettings(Program& program, const std::string& settingsUrl,
                        const std::string& defaultSearchBase) {
    program.state.searchBaseUrl.set(
        settings::searchBaseFromSettings(fetchedText(program, settingsUrl), defaultSearchBase));
}

void checkForUpdate(Program& program, const std::stop_token& stop, const MainWindowControls& main,
                    const std::string& versionUrl, const std::string& homePage) {
    const std::string reply = fetchedText(program, versionUrl);
    if (!pauseUnlessStopped(stop, program.timings.updateNoticeDelay)) return;
    if (!settings::isOtherVersion(reply, program.state.buildDate.get())) return;

    ops::setDisabled(main.window, true);
    // The prompt belongs to the window it disabled, so that window cannot be
    // raised over it. Closing the window instead ends the program: nothing
    // is opened then.
    if (!ops::showMessageOver(main.window, translated(text::gbk::kUpdatePromptText),
                              translated(text::gbk::kUpdatePromptTitle)))
        return;
    ops::openAddress(homePage);
    if (!pauseUnlessStopped(stop, program.timings.updateCloseDelay)) return;
    ops::requestClose(main.window);
}

void initMainWindow(Program& program, MainWindow& window, const settings::StartupAddresses& addresses) {
    SharedState& state = program.state;
    state.searchFinished = false;
    state.keywordBoxCleared = false;
    state.buildDate.set(std::string(settings::kBuildDate));

    program.startWorker([&program, url = addresses.settingsUrl, base = addresses.defaultSearchBase](
                            const std::stop_token&) { loadRemoteSettings(program, url, base); });
    program.startWorker([&program, main = window.controls(), addresses](const std::stop_token& stop) {
        checkForUpdate(program, stop, main, addresses.versionUrl, addresses.homePage);
    });
}

}  // namespace lumvar::gui
