#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace framework {

// How often a page whose web process died is loaded again: up to `reloads` times within
// `span`; past that the page is taken to keep killing its process and is not reloaded.
class ReloadBudget {
public:
    using Clock = std::chrono::steady_clock;

    ReloadBudget(std::size_t reloads, Clock::duration span) : reloads_(reloads), span_(span) {}

    // Records one ended web process and answers whether the page may be reloaded.
    bool take(Clock::time_point now) {
        while (!ends_.empty() && now - ends_.front() >= span_) {
            ends_.pop_front();
        }
        ends_.push_back(now);
        return ends_.size() <= reloads_;
    }

private:
    std::size_t reloads_;
    Clock::duration span_;
    std::deque<Clock::time_point> ends_;
};

}  // namespace framework
