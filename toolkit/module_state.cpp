#include "toolkit/module_state.h"

#include <vector>

namespace {

// Built on first use, so that registrations from other files' static
// initialisers find it whatever order those run in.
std::vector<StateReset>& registeredResets() {
    static std::vector<StateReset> resets;
    return resets;
}

}  // namespace

int registerStateReset(StateReset reset) {
    if (reset != nullptr) registeredResets().push_back(reset);
    return 1;
}

void resetModuleState() {
    for (StateReset reset : registeredResets()) reset();
}
