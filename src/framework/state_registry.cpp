/*
 * Files type-erased objects under one mutex for manage and get; null is refused at insert, so a
 * null from find means an unregistered type.
 */
#include "framework/state_registry.hpp"

namespace framework {

bool StateRegistry::insert(std::type_index type, std::shared_ptr<void> state) {
    if (!state) {
        return false;
    }
    std::lock_guard lock(mutex_);
    return states_.try_emplace(type, std::move(state)).second;
}

std::shared_ptr<void> StateRegistry::find(std::type_index type) const {
    std::lock_guard lock(mutex_);
    const auto it = states_.find(type);
    return it == states_.end() ? nullptr : it->second;
}

}  // namespace framework
