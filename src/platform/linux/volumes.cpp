/*
 * Builds a list of mounted local volumes with label, file system, disk kind, removable flag and
 * space. list_volumes drives the work: it parses mountinfo into MountEntry records, keeps one per
 * device number, then adds the space figures, the udev label and the sysfs traits. The device
 * number leads to the sysfs folder, while the mount source leads to the label. The /proc, /sys and
 * /dev paths are built below the given root, and nothing is cached between calls.
 */
#include "platform/volumes.hpp"

#include "base/lines.hpp"
#include "base/whole_number.hpp"
#include "platform/linux/text_fields.hpp"
#include "platform/linux/text_file.hpp"

#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <map>

namespace platform {
namespace {

// Names are matched exactly, and a file system absent from this list, such as tmpfs, nfs or
// overlay, never becomes a volume.
constexpr auto kLocalFileSystems = std::to_array<std::string_view>({
    "bcachefs", "btrfs", "exfat",  "ext2", "ext3",  "ext4",     "f2fs", "fuseblk", "hfs", "hfsplus", "iso9660",
    "jfs",      "msdos", "nilfs2", "ntfs", "ntfs3", "reiserfs", "udf",  "vfat",    "xfs", "zfs",
});

// The parser relies on this cutting the field off the front of text, so its calls must follow the
// field order of the line.
std::string_view next_field(std::string_view& text) {
    return linux_files::next_token(text, " ");
}

// mountinfo writes blank, tab, newline and backslash as three octal digits after a backslash.
std::string undo_octal_escapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound makes sure three characters follow the backslash. "\040" gives 0, 4, 0, so 4
        // << 3 = 32, a blank. A backslash without three octal digits is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const auto digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out.push_back(
                    static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// udev writes unsafe label bytes as \xNN in the by-label link names.
std::string undo_hex_escapes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            // For "My\x20Disk" the two digits 20 give 32, so the label becomes "My Disk". If they
            // don't parse, the backslash is kept as plain text.
            if (const auto value = base::whole_number<unsigned char>(text.substr(i + 2, 2), 16)) {
                out.push_back(static_cast<char>(*value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string base_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> real_path(const std::string& path) {
    // realpath needs a buffer of at least PATH_MAX bytes when the caller supplies one.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    return std::string(resolved);
}

// Device name (as under /dev) to its label, from udev's by-label links.
std::map<std::string, std::string> read_labels(const std::string& root) {
    std::map<std::string, std::string> labels;
    const std::string folder = root + "/dev/disk/by-label";
    for (const auto& name : linux_files::folder_entries(folder)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink((folder + "/" + name).c_str(), target, sizeof target);
        // readlink adds no terminating zero, so the text is built from the returned length. A
        // target "../../sda1" is stored under "sda1"; if two labels point to one device, emplace
        // keeps the first.
        if (n > 0) {
            labels.emplace(base_name(std::string_view(target, static_cast<std::size_t>(n))), undo_hex_escapes(name));
        }
    }
    return labels;
}

// The defaults are what a volume reports when sysfs has no answer for its device.
struct DiskTraits {
    DiskKind kind = DiskKind::unknown;
    bool removable = false;
};

DiskTraits read_disk_traits(const std::string& root, std::uint32_t major, std::uint32_t minor) {
    DiskTraits traits;
    // The entry, for example 8:1, is a link. It must be resolved first, because the parent folder
    // is the disk only in the real device path.
    auto node = real_path(root + "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    if (!node) {
        return traits;
    }
    // A partition's queue and removable flag belong to its disk, the parent folder.
    if (::access((*node + "/partition").c_str(), F_OK) == 0) {
        node = node->substr(0, node->rfind('/'));
    }
    const auto rotational = linux_files::read_integer(*node + "/queue/rotational");
    if (rotational) {
        traits.kind = *rotational != 0 ? DiskKind::hdd : DiskKind::ssd;
    }
    // USB disks often report 0 in "removable", so the bus in the device path counts as well.
    traits.removable = linux_files::read_integer(*node + "/removable").value_or(0) != 0 ||
                       node->find("/usb") != std::string::npos;
    return traits;
}

}  // namespace

// A line "36 35 8:1 / /home rw shared:1 - ext4 /dev/sda1 rw" gives major 8, minor 1, root "/",
// mount "/home", fs "ext4" and source "/dev/sda1". Nothing is returned if the device number, the
// lone "-", the mount or the file system is missing.
std::optional<MountEntry> parse_mountinfo_line(std::string_view line) {
    MountEntry entry;
    next_field(line);
    next_field(line);
    const auto device = next_field(line);
    const auto colon = device.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto major_text = device.substr(0, colon);
    const auto minor_text = device.substr(colon + 1);
    const auto major = base::whole_number<decltype(entry.major)>(major_text);
    const auto minor = base::whole_number<decltype(entry.minor)>(minor_text);
    if (!major || !minor) {
        return std::nullopt;
    }
    entry.major = *major;
    entry.minor = *minor;
    // Escapes are undone only after splitting; done earlier, a blank inside a path would split it
    // into two fields.
    entry.root = undo_octal_escapes(next_field(line));
    entry.mount = undo_octal_escapes(next_field(line));
    next_field(line);
    // Optional fields run up to a lone "-".
    for (;;) {
        const auto field = next_field(line);
        // An empty field means the line has ended without a "-"; without this exit the loop would
        // not stop.
        if (field.empty()) {
            return std::nullopt;
        }
        if (field == "-") {
            break;
        }
    }
    entry.fs = undo_octal_escapes(next_field(line));
    entry.source = undo_octal_escapes(next_field(line));
    if (entry.mount.empty() || entry.fs.empty()) {
        return std::nullopt;
    }
    return entry;
}

bool is_local_file_system(std::string_view fs) {
    return std::find(kLocalFileSystems.begin(), kLocalFileSystems.end(), fs) != kLocalFileSystems.end();
}

std::optional<VolumeSpace> read_volume_space(const std::string& root, const std::string& mount) {
    struct statvfs figures {};
    // With root "/" the mount is used alone, which avoids a path such as "//home".
    const std::string path = root == "/" ? mount : root + mount;
    if (::statvfs(path.c_str(), &figures) != 0) {
        return std::nullopt;
    }
    // Block counts are in units of f_frsize. The product is taken in 128 bits so it can't wrap,
    // then clamped to the largest 64-bit value.
    const auto size = static_cast<unsigned __int128>(figures.f_frsize);
    const auto clamp = [](unsigned __int128 bytes) {
        return bytes > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
    };
    // Free is what a user can write, as df shows it: the blocks kept for root are left out.
    return VolumeSpace{clamp(size * figures.f_blocks), clamp(size * figures.f_bavail)};
}

std::vector<Volume> list_volumes(const std::string& root, const SpaceReader& space) {
    std::vector<Volume> volumes;
    const auto text = linux_files::read_text(root + "/proc/self/mountinfo");
    if (!text) {
        return volumes;
    }
    // One line per device: a file system mounted at several places (bind mounts of single
    // files into a container, for one) is one volume. Its whole-tree mount is preferred.
    std::vector<MountEntry> chosen;
    base::for_each_line(*text, [&](std::string_view line) {
        const auto entry = parse_mountinfo_line(line);
        if (!entry || !is_local_file_system(entry->fs)) {
            return;
        }
        const auto same = std::find_if(chosen.begin(), chosen.end(), [&](const MountEntry& other) {
            return other.major == entry->major && other.minor == entry->minor;
        });
        if (same == chosen.end()) {
            // Replacing in place keeps the order of first appearance. If 8:1 comes first with root
            // "/etc/hosts" and then with "/", the second takes its slot; a later "/" mount changes
            // nothing.
            chosen.push_back(*entry);
        } else if (same->root != "/" && entry->root == "/") {
            *same = *entry;
        }
    });
    const auto labels = read_labels(root);
    for (const auto& entry : chosen) {
        // The reader gets the mount without the root prefix, so it has to add that itself if root
        // is not "/". No figures or a total of zero drops the volume.
        const auto figures = space(entry.mount);
        if (!figures || figures->total == 0) {
            continue;
        }
        Volume volume;
        // The source may itself be a link, as under /dev/mapper, while labels are keyed by the
        // final device name. If it can't be resolved, the last part of the source is looked up
        // instead.
        const auto device = real_path(root + entry.source);
        const auto label = labels.find(base_name(device ? *device : entry.source));
        if (label != labels.end()) {
            volume.name = label->second;
        }
        volume.mount = entry.mount;
        volume.fs = entry.fs;
        const auto traits = read_disk_traits(root, entry.major, entry.minor);
        volume.kind = traits.kind;
        volume.removable = traits.removable;
        volume.total = figures->total;
        volume.free = figures->free;
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

}  // namespace platform
