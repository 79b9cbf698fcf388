#include "quarn/slot_registration.hpp"

#include "framework/command_row.hpp"
#include "quarn/download_slot.hpp"
#include "quarn/job_folder.hpp"

namespace quarn {
namespace {

// On the slot's own worker, so the folders are gone before any command of the slot runs.
template <class Slot>
void remove_ended_jobs_of(std::string_view folder) {
    framework::serial_worker<Slot>().spawn([folder] { remove_ended_jobs(download_folder(folder)); });
}

}  // namespace

void register_download_slots(framework::StateRegistry& states) {
    states.manage(std::make_shared<UpdateSlot>());
    states.manage(std::make_shared<QuarnSlot>());
    remove_ended_jobs_of<UpdateSlot>(kUpdateFolder);
    remove_ended_jobs_of<QuarnSlot>(kQuarnFolder);
}

}  // namespace quarn
