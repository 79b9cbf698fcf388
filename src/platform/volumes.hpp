#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
    std::string mount;  // octal escapes undone; raw bytes
    std::string root;
    std::string fs;
    std::string source;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

struct VolumeSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};

// Rotational flag of the disk behind a volume; -1 when sysfs does not tell.
enum class DiskKind : int { hdd = 1, ssd = 0, unknown = -1 };

struct Volume {
    std::string name;  // label, raw bytes
    std::string mount;
    std::string fs;
    DiskKind kind = DiskKind::unknown;
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    bool removable = false;
};

using SpaceReader = std::function<std::optional<VolumeSpace>(const std::string& mount)>;

std::optional<MountEntry> parse_mountinfo_line(std::string_view line);
// True for file systems kept on a local block device; network and pseudo file systems are not,
// so a dead server can never hang a refresh.
bool is_local_file_system(std::string_view fs);

// statvfs of <root><mount>: total bytes and the bytes available to unprivileged users.
std::optional<VolumeSpace> read_volume_space(const std::string& root, const std::string& mount);

// The local volumes of <root>/proc/self/mountinfo with a total above 0, one per device.
std::vector<Volume> list_volumes(const std::string& root, const SpaceReader& space);

}  // namespace platform
