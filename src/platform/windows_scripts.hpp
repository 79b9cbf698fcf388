#pragma once

#include <string_view>

namespace platform {

// The PowerShell one-liners that the system monitor runs. They are kept in one place because
// the Linux stand-ins recognise a script only by its exact text.

inline constexpr std::string_view kServicesScript =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-Service | Select-Object "
    "Name,DisplayName,@{n='Status';e={$_.Status.ToString()}},@{n='StartType';e={$_.StartType.ToString()}} "
    "| ConvertTo-Json -Compress";

inline constexpr std::string_view kStartupScript =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-CimInstance Win32_StartupCommand | "
    "Select-Object Name,Command,Location,User | ConvertTo-Json -Compress";

inline constexpr std::string_view kAppWindowsScript =
    "Get-Process | Where-Object { $_.MainWindowHandle -ne 0 } | Select-Object -ExpandProperty Id | "
    "ConvertTo-Json -Compress";

inline constexpr std::string_view kGpuCountersScript =
    "$ErrorActionPreference='SilentlyContinue';"
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8;"
    "$e=@(Get-CimInstance Win32_PerfFormattedData_GPUPerformanceCounters_GPUEngine | "
    "Select-Object Name,UtilizationPercentage);"
    "$m=@(Get-CimInstance Win32_PerfFormattedData_GPUPerformanceCounters_GPUAdapterMemory | "
    "Select-Object Name,DedicatedUsage,SharedUsage);"
    "$v=@(Get-CimInstance Win32_VideoController | Select-Object Name,DriverVersion,"
    "@{n='DriverDate';e={if($_.DriverDate){$_.DriverDate.ToString('yyyy-MM-dd')}}},AdapterRAM,PNPDeviceID);"
    "[pscustomobject]@{e=$e;m=$m;v=$v} | ConvertTo-Json -Depth 4 -Compress";

}  // namespace platform
