#pragma once

#include <atomic>
#include <exception>
#include <expected>
#include <mutex>
#include <utility>

namespace base {

// The lock was broken by an exception that left a locked section.
struct Poisoned {};

// A value behind one blocking lock. An exception that leaves a locked
// section may have left the value half changed, so the lock is then broken
// for good and every later lock() answers Poisoned.
template <class T>
class Guarded {
public:
    class Locked {
    public:
        Locked(Locked&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              lock_(std::move(other.lock_)),
              exceptions_(other.exceptions_) {}
        Locked& operator=(Locked&&) = delete;
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

        ~Locked() {
            if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_) {
                owner_->poisoned_.store(true, std::memory_order_release);
            }
        }

        T* operator->() const { return &owner_->value_; }
        T& operator*() const { return owner_->value_; }

    private:
        friend class Guarded;
        Locked(Guarded& owner, std::unique_lock<std::mutex> lock)
            : owner_(&owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}

        Guarded* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    template <class... Args>
    explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}

    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    [[nodiscard]] std::expected<Locked, Poisoned> lock() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (is_poisoned()) {
            return std::unexpected(Poisoned{});
        }
        return Locked(*this, std::move(lock));
    }

    bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

    void poison_for_test() { poisoned_.store(true, std::memory_order_release); }

private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_;
};

}  // namespace base
