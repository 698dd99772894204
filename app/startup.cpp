/*
 * Starts two workers once the main window exists: one fetches the search address into the shared
 * state, the other compares version dates and may close the window. Neither reports back to the
 * caller; they act through sharedState and the ops calls.
 */
#include "app/startup.h"

#include "app/pumping.h"
#include "app/shared_state.h"
#include "app/startup_rules.h"
#include "app/window_ops.h"
#include "net/plain_fetch.h"
#include "text/gbk_literals.h"

namespace lumvar {

void loadRemoteSettings(const std::string& settingsUrl, const std::string& defaultSearchBase) {
    const Bytes reply = fetchUrlBytes(settingsUrl);
    sharedState().searchBaseUrl.set(searchBaseFromSettings(reply, defaultSearchBase));
}

void checkForUpdate(const MainWindowControls& main, const std::string& versionUrl,
                    const std::string& homePage) {
    const Bytes reply = fetchUrlBytes(versionUrl);
    waitPumping(5000);
    // An empty reply is not 8 bytes long, so the check ends here without a word to the user.
    if (!isOtherVersion(reply, sharedState().buildDate.get())) return;

    ops::setDisabled(main.window, true);
    ops::showMessage(gbk::kUpdatePromptText, gbk::kUpdatePromptTitle);
    ops::openAddress(homePage);
    waitPumping(1500);
    ops::requestClose(main.window);
}

void initMainWindow(MainWindow& window, const StartupAddresses& addresses) {
    SharedState& state = sharedState();
    state.searchFinished = 0;
    state.keywordBoxCleared = 0;
    // Set before the workers start, because checkForUpdate reads this date.
    state.buildDate.set(std::string(kBuildDate));

    // Both workers may outlive this call, so they capture copies of the addresses.
    ops::startWorker([url = addresses.settingsUrl, base = addresses.defaultSearchBase] {
        loadRemoteSettings(url, base);
    });
    ops::startWorker([main = window.controls(), addresses] {
        checkForUpdate(main, addresses.versionUrl, addresses.homePage);
    });
}

}  // namespace lumvar
