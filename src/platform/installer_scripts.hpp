#pragma once

#include <string_view>

namespace platform {

// Lists the family's programs from the three uninstall keys as one JSON array of
// {key, name, version, location, icon}; the Linux stand-in knows it by this exact text.
inline constexpr std::string_view kInstalledProgramsScript =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8;$r=@();"
    "foreach($p in 'HKLM:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*',"
    "'HKLM:\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*',"
    "'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*'){"
    "Get-ItemProperty $p -ErrorAction SilentlyContinue|"
    "Where-Object{([string]$_.Publisher+' '+[string]$_.PSChildName) -match 'تولوی|tolvi'}|"
    "ForEach-Object{$v=[string]$_.TolviVersion;if(-not $v){$v=[string]$_.DisplayVersion};"
    "$r+=[pscustomobject][ordered]@{key=[string]$_.PSChildName;name=[string]$_.DisplayName;version=$v;"
    "location=[string]$_.InstallLocation;icon=[string]$_.DisplayIcon}}};"
    "ConvertTo-Json -InputObject @($r) -Compress";

}  // namespace platform
