#pragma once

#include <memory>
#include <string>
#include <utility>

#include "framework/app.hpp"
#include "framework/command_args.hpp"
#include "framework/resolver.hpp"

namespace quarn {

// Answers the call from the slot's queue with body(slot), once its arguments have been read.
// The slot's commands then touch its file in the order the page sent them, off the window's thread.
template <class Slot, class Body>
void answer_in_slot_order(framework::CommandArgs& args, framework::CommandCall& call, std::shared_ptr<Slot> slot,
                          Body body) {
    if (!args.ok()) {
        return;
    }
    Slot& queue_owner = *slot;
    queue_owner.queue.post(call.app->tasks(), [name = call.name, resolver = std::move(call.resolver),
                                               slot = std::move(slot), body = std::move(body)]() mutable {
        framework::answer_guarded(name, resolver, [&] { resolver.answer(body(*slot)); });
    });
}

}  // namespace quarn
