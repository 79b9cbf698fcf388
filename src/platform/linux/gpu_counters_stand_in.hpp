#pragma once

#include "platform/spawn.hpp"

namespace platform {

// What the GPU counters script prints, from the DRM cards and their clients. Engine figures
// are measured since the previous run.
RunResult run_gpu_counters_script();

}  // namespace platform
