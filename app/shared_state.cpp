#include "app/shared_state.h"

namespace lumvar {

SharedState& sharedState() {
    // Never destroyed: workers may still read it while the process exits.
    static auto* state = new SharedState;
    return *state;
}

}  // namespace lumvar
