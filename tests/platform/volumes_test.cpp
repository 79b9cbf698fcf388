#include "platform/volumes.hpp"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <map>

namespace {

TEST(ParseMountinfoLine, FieldsAndEscapes) {
    const auto entry = platform::parse_mountinfo_line(
        "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 shared:2 - ext3 /dev/root rw");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->major, 98u);
    EXPECT_EQ(entry->minor, 0u);
    EXPECT_EQ(entry->root, "/mnt1");
    EXPECT_EQ(entry->mount, "/mnt/my disk");
    EXPECT_EQ(entry->fs, "ext3");
    EXPECT_EQ(entry->source, "/dev/root");
    for (const std::string line :
         {"", "36 35 98 / /mnt rw - ext3 /dev/root rw", "36 35 98:0 / /mnt rw ext3 /dev/root"}) {
        EXPECT_FALSE(platform::parse_mountinfo_line(line)) << line;
    }
}

TEST(IsLocalFileSystem, NetworkAndPseudoFileSystemsAreNot) {
    for (const char* fs : {"ext4", "btrfs", "xfs", "vfat", "fuseblk", "ntfs3"}) {
        EXPECT_TRUE(platform::is_local_file_system(fs)) << fs;
    }
    for (const char* fs : {"nfs", "nfs4", "cifs", "smb3", "9p", "ceph", "fuse.sshfs", "tmpfs", "proc", "overlay"}) {
        EXPECT_FALSE(platform::is_local_file_system(fs)) << fs;
    }
}

TEST(ListVolumes, LocalVolumesOncePerDevice) {
    const std::map<std::string, platform::VolumeSpace> spaces = {{"/", {1000, 400}},
                                                                 {"/etc/hosts", {1000, 400}},
                                                                 {"/media/usb stick", {64, 32}},
                                                                 {"/data", {50, 10}},
                                                                 {"/srv/share", {10, 5}}};
    const auto volumes = platform::list_volumes(TL_SOURCE_DIR "/tests/fixtures/proc-basic",
                                                [&](const std::string& mount) -> std::optional<platform::VolumeSpace> {
                                                    const auto found = spaces.find(mount);
                                                    if (found == spaces.end()) {
                                                        return std::nullopt;
                                                    }
                                                    return found->second;
                                                });
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].mount, "/");
    EXPECT_EQ(volumes[0].name, "root disk");
    EXPECT_EQ(volumes[0].fs, "ext4");
    EXPECT_EQ(volumes[0].kind, platform::DiskKind::hdd);
    EXPECT_FALSE(volumes[0].removable);
    EXPECT_EQ(volumes[0].total, 1000u);
    EXPECT_EQ(volumes[0].free, 400u);
    EXPECT_EQ(volumes[1].mount, "/media/usb stick");
    EXPECT_EQ(volumes[1].name, "");
    EXPECT_EQ(volumes[1].kind, platform::DiskKind::ssd);
    EXPECT_TRUE(volumes[1].removable);
    EXPECT_EQ(volumes[2].mount, "/data");
    EXPECT_EQ(volumes[2].kind, platform::DiskKind::unknown);
}

TEST(ReadVolumeSpace, RealRootHasASizeAndWhatUsersCanWrite) {
    const auto space = platform::read_volume_space("/", "/");
    ASSERT_TRUE(space);
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->free, space->total);
    // Free leaves out the blocks kept for root (5 % of an ext4 disk by default), as df does.
    struct statvfs figures {};
    ASSERT_EQ(::statvfs("/", &figures), 0);
    const double available = static_cast<double>(figures.f_bavail) * static_cast<double>(figures.f_frsize);
    EXPECT_NEAR(static_cast<double>(space->free), available, 64.0 * 1024 * 1024 + available / 1000);
    EXPECT_FALSE(platform::read_volume_space("/", "/no/such/mount/point"));
}

}  // namespace
