#include "quarn/slot_registration.hpp"

#include "quarn/download_slot.hpp"

namespace quarn {

void register_download_slots(framework::StateRegistry& states) {
    states.manage(std::make_shared<UpdateSlot>());
    states.manage(std::make_shared<QuarnSlot>());
}

}  // namespace quarn
