/*
 * Copies the hand-off fields one by one from the run-time settings into a default-built
 * HandoffSettings, changing nothing else.
 */
#include "links/handoff_settings.h"

namespace lumvar {

HandoffSettings handoffSettingsOf(const Settings& settings) {
    HandoffSettings handoff;
    handoff.mode = settings.handoff;
    handoff.aria2Rpc = settings.aria2Rpc;
    handoff.aria2Secret = settings.aria2Secret;
    handoff.command = settings.handoffCommand;
    return handoff;
}

}  // namespace lumvar
