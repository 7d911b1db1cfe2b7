// Output redirected onto a real full file system (a small tmpfs, where this test may mount one):
// the old file stays whole, a new one is not made, and the message names the drive written.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Mounts a 64 KB tmpfs as drive D of a machine, fills it and redirects DIR output there to see
// what a failed write leaves behind. The message is looked for on the machine's screen, the file
// contents on the host side. Where the mount is refused the test is skipped, and teardown unmounts
// only what was mounted.
constexpr int DriveD = 3;

class FullMountRedirectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        full_ = tree.directory("full");
        if (::mount("tmpfs", full_.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        // Set only once the mount has succeeded: TearDown runs after a skip too, and must then
        // unmount nothing.
        mounted_ = true;
        dos::DriveConfig drives = dos::defaultDriveConfig(tree.root() / "c");
        drives[DriveD] = dos::DriveMapping{dos::DriveMapping::Kind::Fixed, full_};
        machine_ = std::make_unique<Machine>(script, drives, standInPrograms());
        machine_->video().setMode(pc::VideoMode::Grid80x60);
        machine_->dos().setCurrentDrive(dos::DriveC);
    }
    void TearDown() override {
        // The machine goes before the mount its drive D lies on; after a skip the pointer is still
        // null and this does nothing.
        machine_.reset();
        if (mounted_) ::umount2(full_.c_str(), MNT_DETACH);
    }
    void run(std::string_view line) {
        machine_->video().clear();
        machine_->video().setCursor(1, 1);
        commandInterpreterMain(*machine_, "/C " + std::string(line));
    }
    std::string screen() { return screenDump(machine_->video()); }
    bool shows(std::string_view text) { return screen().find(text) != std::string::npos; }
    // Fills what is left of the mount.
    void fill() {
        // Flushing each block hands it to the file system, so a full disk fails the stream and the
        // next write ends the loop.
        std::ofstream filler(full_ / "FILLER", std::ios::binary);
        std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) filler.flush();
    }

    TempTree tree;
    ScriptFrontend script;
    std::filesystem::path full_;

  private:
    bool mounted_ = false;
    std::unique_ptr<Machine> machine_;
};

TEST_F(FullMountRedirectionTest, AFullDiskKeepsTheOldListAndNamesItsDrive) {
    for (int index = 0; index < 200; ++index)
        tree.file("c/a file with a long name " + std::to_string(index) + ".txt", "x");
    std::string old(8192, 'o');
    // Written before fill(), while there is still room: 8192 of the mount's 65536 bytes.
    tree.file("full/LIST.TXT", old);
    fill();
    run("DIR C:\\ > D:\\LIST.TXT");
    EXPECT_TRUE(shows("General failure on drive D")) << screen();
    EXPECT_TRUE(hostBytes(full_ / "LIST.TXT") == old);
    run("DIR C:\\ > D:\\NEW.TXT");
    EXPECT_TRUE(shows("General failure on drive D")) << screen();
    EXPECT_FALSE(std::filesystem::exists(full_ / "NEW.TXT"));
    // Appending must not leave part of the listing behind either: the file has to keep exactly its
    // 8192 old bytes.
    run("DIR C:\\ >> D:\\LIST.TXT");
    EXPECT_TRUE(shows("General failure on drive D")) << screen();
    EXPECT_TRUE(hostBytes(full_ / "LIST.TXT") == old);
}

}  // namespace
}  // namespace quorvex::testing
