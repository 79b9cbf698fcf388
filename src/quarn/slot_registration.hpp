#pragma once

#include "framework/state_registry.hpp"

namespace quarn {

// Registers both download slots, empty: the update slot first, then the catalogue slot.
void register_download_slots(framework::StateRegistry& states);

}  // namespace quarn
