#include "platform/windows_stand_ins.hpp"

#include "platform/installer_scripts.hpp"
#include "platform/linux/app_windows_stand_in.hpp"
#include "platform/linux/cmd_start_stand_in.hpp"
#include "platform/linux/explorer_stand_in.hpp"
#include "platform/linux/gpu_counters_stand_in.hpp"
#include "platform/linux/installer_stand_ins.hpp"
#include "platform/linux/priority_stand_in.hpp"
#include "platform/linux/services_stand_in.hpp"
#include "platform/linux/startup_stand_in.hpp"
#include "platform/linux/taskkill_stand_in.hpp"
#include "platform/spawn.hpp"
#include "platform/windows_scripts.hpp"

namespace platform {
namespace {

// PowerShell is one program that runs several scripts; each script has a stand-in of its own
// and is found by its switches and its exact text.
RunResult powershell_stand_in(const std::vector<std::string>& args) {
    const auto is = [&](std::initializer_list<std::string_view> switches, std::string_view script) {
        if (args.size() != switches.size() + 1 || args.back() != script) {
            return false;
        }
        return std::equal(switches.begin(), switches.end(), args.begin());
    };
    if (is({"-NoProfile", "-Command"}, kServicesScript)) {
        return run_services_script();
    }
    if (is({"-NoProfile", "-Command"}, kStartupScript)) {
        return run_startup_script();
    }
    if (is({"-NoProfile", "-NonInteractive", "-Command"}, kAppWindowsScript)) {
        return run_app_windows_script();
    }
    if (is({"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command"}, kInstalledProgramsScript)) {
        return run_installed_programs_script();
    }
    if (is({"-NoProfile", "-NonInteractive", "-Command"}, kGpuCountersScript)) {
        return run_gpu_counters_script();
    }
    if (args.size() == 4 && is({"-NoProfile", "-NonInteractive", "-Command"}, args.back())) {
        if (const auto request = parse_priority_script(args.back())) {
            return run_priority_script(*request);
        }
    }
    return RunResult{1, "",
                     "The term is not recognized as the name of a cmdlet, function, script file, or operable "
                     "program.\n",
                     false};
}

}  // namespace

void register_windows_stand_ins() {
    register_stand_in("taskkill.exe", taskkill_stand_in);
    register_stand_in("cmd", cmd_stand_in);
    register_stand_in("explorer.exe", explorer_stand_in);
    register_stand_in("powershell", powershell_stand_in);
    register_stand_in("msiexec", msiexec_stand_in);
}

}  // namespace platform
