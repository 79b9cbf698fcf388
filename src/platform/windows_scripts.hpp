#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The PowerShell runs that our code starts, each as its whole argument list: the switches, then
// the script's exact text last. The callers and the Linux stand-in use the same constant, so a
// switch added on one side is added on the other.

inline constexpr std::string_view kPowerShell = "powershell";

inline constexpr std::array<std::string_view, 3> kServicesScript{
    "-NoProfile", "-Command",
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-Service | Select-Object "
    "Name,DisplayName,@{n='Status';e={$_.Status.ToString()}},@{n='StartType';e={$_.StartType.ToString()}} "
    "| ConvertTo-Json -Compress"};

inline constexpr std::array<std::string_view, 3> kStartupScript{
    "-NoProfile", "-Command",
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-CimInstance Win32_StartupCommand | "
    "Select-Object Name,Command,Location,User | ConvertTo-Json -Compress"};

inline constexpr std::array<std::string_view, 4> kAppWindowsScript{
    "-NoProfile", "-NonInteractive", "-Command",
    "Get-Process | Where-Object { $_.MainWindowHandle -ne 0 } | Select-Object -ExpandProperty Id | "
    "ConvertTo-Json -Compress"};

inline constexpr std::array<std::string_view, 4> kGpuCountersScript{
    "-NoProfile", "-NonInteractive", "-Command",
    "$ErrorActionPreference='SilentlyContinue';"
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8;"
    "$e=@(Get-CimInstance Win32_PerfFormattedData_GPUPerformanceCounters_GPUEngine | "
    "Select-Object Name,UtilizationPercentage);"
    "$m=@(Get-CimInstance Win32_PerfFormattedData_GPUPerformanceCounters_GPUAdapterMemory | "
    "Select-Object Name,DedicatedUsage,SharedUsage);"
    "$v=@(Get-CimInstance Win32_VideoController | Select-Object Name,DriverVersion,"
    "@{n='DriverDate';e={if($_.DriverDate){$_.DriverDate.ToString('yyyy-MM-dd')}}},AdapterRAM,PNPDeviceID);"
    "[pscustomobject]@{e=$e;m=$m;v=$v} | ConvertTo-Json -Depth 4 -Compress"};

// Lists the family's programs from the three uninstall keys as one JSON array of
// {key, name, version, location, icon}.
inline constexpr std::array<std::string_view, 6> kInstalledProgramsScript{
    "-NoProfile",
    "-NonInteractive",
    "-ExecutionPolicy",
    "Bypass",
    "-Command",
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8;$r=@();"
    "foreach($p in 'HKLM:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*',"
    "'HKLM:\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*',"
    "'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*'){"
    "Get-ItemProperty $p -ErrorAction SilentlyContinue|"
    "Where-Object{([string]$_.Publisher+' '+[string]$_.PSChildName) -match 'تولوی|tolvi'}|"
    "ForEach-Object{$v=[string]$_.TolviVersion;if(-not $v){$v=[string]$_.DisplayVersion};"
    "$r+=[pscustomobject][ordered]@{key=[string]$_.PSChildName;name=[string]$_.DisplayName;version=$v;"
    "location=[string]$_.InstallLocation;icon=[string]$_.DisplayIcon}}};"
    "ConvertTo-Json -InputObject @($r) -Compress"};

// The argument list of one of the runs above, as a program is started with it.
inline std::vector<std::string> script_arguments(std::span<const std::string_view> script) {
    return std::vector<std::string>(script.begin(), script.end());
}

}  // namespace platform
