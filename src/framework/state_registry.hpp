#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace framework {

// Application-wide state objects, one per type, lent to the commands that name them.
class StateRegistry {
public:
    // Registers the object under its type. A type registered before keeps its
    // first object; the answer tells whether this one was taken.
    template <class T>
    bool manage(std::shared_ptr<T> state) {
        return insert(std::type_index(typeid(T)), std::move(state));
    }

    // The object registered under the type, or null.
    template <class T>
    std::shared_ptr<T> get() const {
        return std::static_pointer_cast<T>(find(std::type_index(typeid(T))));
    }

private:
    bool insert(std::type_index type, std::shared_ptr<void> state);
    std::shared_ptr<void> find(std::type_index type) const;

    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace framework
