#include "platform/linux/windows_stand_ins.hpp"

#include "platform/linux/app_windows_stand_in.hpp"
#include "platform/linux/cmd_start_stand_in.hpp"
#include "platform/linux/gpu_counters_stand_in.hpp"
#include "platform/linux/installer_stand_ins.hpp"
#include "platform/linux/reg_stand_in.hpp"
#include "platform/linux/services_stand_in.hpp"
#include "platform/linux/startup_stand_in.hpp"
#include "platform/windows_scripts.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// PowerShell is one program that runs several scripts; each script has a stand-in of its own
// and is found by its whole argument list, as our code builds it.
RunResult powershell_stand_in(const std::vector<std::string>& args) {
    using Script = std::pair<std::span<const std::string_view>, RunResult (*)()>;
    static constexpr auto kScripts = std::to_array<Script>({
        {kServicesScript, run_services_script},
        {kStartupScript, run_startup_script},
        {kAppWindowsScript, run_app_windows_script},
        {kInstalledProgramsScript, run_installed_programs_script},
        {kGpuCountersScript, run_gpu_counters_script},
    });
    for (const auto& [script, run] : kScripts) {
        if (std::ranges::equal(args, script)) {
            return run();
        }
    }
    return RunResult{1, "",
                     "The term is not recognized as the name of a cmdlet, function, script file, or operable "
                     "program.\n",
                     false};
}

// A stand-in that starts nothing takes no options.
template <RunResult (*Answer)(const std::vector<std::string>&)>
RunResult without_options(const std::vector<std::string>& args, const RunOptions&) {
    return Answer(args);
}

}  // namespace

StandIn windows_stand_in(std::string_view name) {
    static constexpr auto kStandIns = std::to_array<std::pair<std::string_view, StandIn>>({
        {"cmd", cmd_stand_in},
        {"msiexec", without_options<msiexec_stand_in>},
        {kPowerShell, without_options<powershell_stand_in>},
        {"reg", without_options<reg_stand_in>},
    });
    for (const auto& [known, stand_in] : kStandIns) {
        if (known == name) {
            return stand_in;
        }
    }
    return nullptr;
}

}  // namespace platform
