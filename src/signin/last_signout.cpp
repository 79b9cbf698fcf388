#include "signin/last_signout.hpp"

namespace signin {

std::atomic<std::int64_t> last_signout_seen{0};

bool claim_signout(std::int64_t marker) {
    std::int64_t seen = last_signout_seen.load();
    while (marker > seen) {
        if (last_signout_seen.compare_exchange_weak(seen, marker)) {
            return true;
        }
    }
    return false;
}

}  // namespace signin
