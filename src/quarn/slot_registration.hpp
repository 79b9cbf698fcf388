#pragma once

#include "framework/state_registry.hpp"

namespace quarn {

// Registers both download slots, empty: the update slot first, then the catalogue slot. Each
// slot's worker then first removes the job folders of its download folder whose installers
// have ended (quarn::remove_ended_jobs).
void register_download_slots(framework::StateRegistry& states);

}  // namespace quarn
