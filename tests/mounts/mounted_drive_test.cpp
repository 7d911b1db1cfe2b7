// Writers on real file systems that are not the test machine's usual one: a FAT file system
// through FUSE (no permission bits), a full tmpfs and a read-only one. Each needs a mount,
// which only root can make here: where it cannot be made, the test says why and is skipped.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/failure.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// A file system mounted on a directory of `place`, unmounted when it goes.
class Mount {
  public:
    explicit Mount(const TempTree& place) : point_(place.root() / "mnt") {
        fs::create_directory(point_);
    }
    ~Mount() {
        if (mounted_) ::umount2(point_.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    // A tmpfs of `bytes`; the reason it could not be made, or empty.
    std::string tmpfs(std::size_t bytes) {
        std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", point_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("mount -t tmpfs: ") + std::strerror(errno);
        mounted_ = true;
        return {};
    }
    std::string readOnly() {
        if (::mount(nullptr, point_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return std::string("remount,ro: ") + std::strerror(errno);
        return {};
    }
    // A FAT16 image of 16 MB made by mkfs.fat, mounted through fusefat.
    std::string fuseFat(const fs::path& image) {
        if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse to open";
        std::string make = "truncate -s 16M '" + image.string() + "' && mkfs.fat -F 16 '" +
                           image.string() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return "mkfs.fat could not make an image";
        std::string mount =
            "fusefat -o rw+ '" + image.string() + "' '" + point_.string() + "' >/dev/null 2>&1";
        if (std::system(mount.c_str()) != 0) return "fusefat could not mount the image";
        mounted_ = true;
        return {};
    }

    const fs::path& point() const { return point_; }

  private:
    fs::path point_;
    bool mounted_ = false;
};

// C: the test's tree, D: the mount.
class MountedDrive {
  public:
    explicit MountedDrive(const fs::path& mounted) {
        dos::DriveConfig config = dos::defaultDriveConfig(tree.root());
        config[3] = dos::DriveMapping{dos::DriveMapping::Kind::Fixed, mounted};
        machine = std::make_unique<Machine>(script, config, standInPrograms());
        machine->dos().setCurrentDrive(dos::DriveC);
    }
    // The rows the line leaves on the screen.
    std::string run(const std::string& line) {
        machine->video().clear();
        machine->video().setCursor(1, 1);
        commandInterpreterMain(*machine, "/C " + line);
        return screenDump(machine->video());
    }

    TempTree tree;
    ScriptFrontend script;
    std::unique_ptr<Machine> machine;
};

bool noTemporaryIn(const fs::path& directory) {
    for (const std::string& name : namesIn(directory))
        if (name.rfind(".~qv", 0) == 0) return false;
    return true;
}

// FAT keeps no permission bits (fchmod gives ENOSYS through FUSE): every writer still writes.
TEST(MountedDrive, AFileSystemWithoutPermissionBitsTakesEveryWriter) {
    TempTree place;
    Mount mount(place);
    if (std::string why = mount.fuseFat(place.root() / "fat.img"); !why.empty())
        GTEST_SKIP() << "no FUSE FAT mount: " << why;
    MountedDrive drive(mount.point());
    drive.tree.file("SRC/A.TXT", "alpha");
    drive.tree.file("SRC/B.TXT", "beta");
    ::chmod((drive.tree.root() / "SRC" / "A.TXT").c_str(), 0640);
    std::string shown = drive.run("COPY C:\\SRC\\*.* D:\\");
    EXPECT_NE(shown.find("2 file(s) copied"), std::string::npos) << shown;
    EXPECT_EQ(hostBytes(mount.point() / "A.TXT"), "alpha");
    shown = drive.run("COPY /Y C:\\SRC\\B.TXT D:\\A.TXT");
    EXPECT_NE(shown.find("1 file(s) copied"), std::string::npos) << shown;
    EXPECT_EQ(hostBytes(mount.point() / "A.TXT"), "beta");
    // The archive is made on C: (this FUSE file system refuses a write over bytes written
    // before, which making an archive needs) and unpacked onto the mount.
    drive.run("PKZIP C:\\PACK.ZIP C:\\SRC\\*.*");
    drive.run("MD D:\\OUT");
    shown = drive.run("PKUNZIP -o C:\\PACK.ZIP D:\\OUT");
    EXPECT_EQ(hostBytes(mount.point() / "OUT" / "B.TXT"), "beta") << shown;
    EXPECT_EQ(hostBytes(mount.point() / "OUT" / "A.TXT"), "alpha") << shown;
    // EDIT's save rewrites the file in place of the old one.
    drive.machine->dos().replaceFile("D:\\A.TXT", "saved");
    EXPECT_EQ(hostBytes(mount.point() / "A.TXT"), "saved");
    EXPECT_TRUE(noTemporaryIn(mount.point()));
}

TEST(MountedDrive, AFullDiskFailsTheCopyAndLeavesNothingHalfWritten) {
    TempTree place;
    Mount mount(place);
    if (std::string why = mount.tmpfs(256 * 1024); !why.empty())
        GTEST_SKIP() << "no tmpfs mount: " << why;
    MountedDrive drive(mount.point());
    // Bytes that do not pack: a megabyte however it is written.
    std::string noise(1024 * 1024, '\0');
    std::uint32_t state = 1;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    drive.tree.file("BIG.BIN", noise);
    std::ofstream(mount.point() / "BIG.BIN") << "old";
    drive.run("PKZIP C:\\BIG.ZIP C:\\BIG.BIN");
    for (const char* line : {"COPY C:\\BIG.BIN D:\\NEW.BIN", "COPY /Y C:\\BIG.BIN D:\\BIG.BIN",
                             "PKZIP D:\\BIG.ZIP C:\\BIG.BIN", "PKUNZIP -o C:\\BIG.ZIP D:\\"}) {
        SCOPED_TRACE(line);
        std::string shown = drive.run(line);
        EXPECT_EQ(shown.find("file(s) copied") == std::string::npos ||
                      shown.find("0 file(s) copied") != std::string::npos,
                  true)
            << shown;
        EXPECT_EQ(namesIn(mount.point()), std::set<std::string>{"BIG.BIN"}) << shown;
        EXPECT_EQ(hostBytes(mount.point() / "BIG.BIN"), "old");
    }
    // EDIT's save of a file too big for the disk keeps the old file.
    EXPECT_THROW(drive.machine->dos().replaceFile("D:\\BIG.BIN", std::string(1024 * 1024, 'y')),
                 Failure);
    EXPECT_EQ(hostBytes(mount.point() / "BIG.BIN"), "old");
    EXPECT_EQ(namesIn(mount.point()), std::set<std::string>{"BIG.BIN"});
}

TEST(MountedDrive, AReadOnlyDiskRefusesEveryWriterAndKeepsItsFiles) {
    TempTree place;
    Mount mount(place);
    if (std::string why = mount.tmpfs(1024 * 1024); !why.empty())
        GTEST_SKIP() << "no tmpfs mount: " << why;
    std::ofstream(mount.point() / "OLD.TXT") << "old";
    fs::create_directory(mount.point() / "DIR");
    if (std::string why = mount.readOnly(); !why.empty()) GTEST_SKIP() << why;
    MountedDrive drive(mount.point());
    drive.tree.file("A.TXT", "alpha");
    drive.tree.file("OLD.TXT", "new");
    drive.run("PKZIP C:\\A.ZIP C:\\A.TXT C:\\OLD.TXT");
    EXPECT_THROW(drive.machine->dos().replaceFile("D:\\OLD.TXT", "saved"), Failure);
    for (const char* line :
         {"COPY C:\\A.TXT D:\\", "COPY /Y C:\\A.TXT D:\\OLD.TXT", "DEL D:\\OLD.TXT",
          "REN D:\\OLD.TXT NEW.TXT", "MD D:\\NEW", "RD D:\\DIR", "PKZIP D:\\NEW.ZIP C:\\A.TXT",
          "DELTREE /Y D:\\DIR", "PKUNZIP -o C:\\A.ZIP D:\\", "ATTRIB +R D:\\OLD.TXT"}) {
        SCOPED_TRACE(line);
        drive.script.type("y");
        std::string shown = drive.run(line);
        EXPECT_EQ(namesIn(mount.point()), (std::set<std::string>{"DIR", "OLD.TXT"})) << shown;
        EXPECT_EQ(hostBytes(mount.point() / "OLD.TXT"), "old");
    }
}

}  // namespace
}  // namespace quorvex::testing
