// Every host call of an extraction and of an update failed in turn: no run leaves a file
// half written under its real name, a temporary file behind, or an archive damaged.
#include <algorithm>
#include <cerrno>
#include <memory>

#include "archive/archive_fixture.h"
#include "support/fault_host_calls.h"

namespace quorvex::testing {
namespace {

class ArchiveFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_ = std::make_unique<Machine>(script, dos::defaultDriveConfig(tree.root()),
                                             standInPrograms(), host);
        machine_->video().setMode(pc::VideoMode::Grid80x60);
        machine_->dos().setCurrentDrive(dos::DriveC);
    }
    void run(const std::string& line) {
        machine_->video().clear();
        machine_->video().setCursor(1, 1);
        commandInterpreterMain(*machine_, "/C " + line);
    }
    // The number of host calls a good run of the line makes.
    int callsOf(const std::string& line) {
        host.failCall(-1, 0);
        run(line);
        return static_cast<int>(host.calls.size());
    }

    std::string screenText() { return screenDump(machine_->video()); }

    TempTree tree;
    ScriptFrontend script;
    FaultHostCalls host;
    std::unique_ptr<Machine> machine_;
};

// A pending file's temporary is hidden: every name is looked at, hidden ones too.
bool holdsTemporaryFile(const std::filesystem::path& directory) {
    for (const auto& [name, size] : treeFiles(directory))
        if (name.find(".~qv") != std::string::npos) return true;
    return false;
}

TEST_F(ArchiveFaultTest, AnExtractionFailedAtEveryCall) {
    tree.file("SRC/a.txt", std::string(50000, 'a'));
    tree.file("SRC/sub/b.txt", "b");
    // Unpacked read-only, as its mode in the archive says: a temporary that took that mode
    // must still go.
    std::filesystem::permissions(tree.root() / "SRC/sub/b.txt",
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    ASSERT_EQ(hostRun(tree.root() / "SRC", "zip -qr ../SET.ZIP .").status, 0);
    const std::map<std::string, std::string> complete = {{"a.txt", std::string(50000, 'a')},
                                                         {"sub/b.txt", "b"}};
    tree.directory("OUT");
    int calls = callsOf("Z:\\PKUNZIP -d SET.ZIP C:\\OUT");
    ASSERT_GT(calls, 10);
    for (int error : {EIO, ENOSPC}) {
        for (int index = 0; index < calls; ++index) {
            std::filesystem::remove_all(tree.root() / "OUT");
            std::filesystem::create_directory(tree.root() / "OUT");
            host.failCall(index, error);
            run("Z:\\PKUNZIP -d SET.ZIP C:\\OUT");
            host.heal();
            std::string where = "call " + std::to_string(index) + " errno " + std::to_string(error);
            EXPECT_FALSE(holdsTemporaryFile(tree.root() / "OUT")) << where;
            for (const auto& [name, size] : treeFiles(tree.root() / "OUT")) {
                auto expected = complete.find(name);
                ASSERT_NE(expected, complete.end()) << where << ": " << name;
                EXPECT_EQ(hostBytes(tree.root() / "OUT" / name), expected->second) << where;
            }
        }
    }
}

TEST_F(ArchiveFaultTest, AnUpdateFailedAtEveryCallLeavesAWholeArchive) {
    tree.file("a.txt", "first");
    tree.file("b.txt", std::string(20000, 'b'));
    run("Z:\\PKZIP OLD a.txt");
    std::string before = hostBytes(tree.root() / "OLD.ZIP");
    int calls = callsOf("Z:\\PKZIP NEW a.txt b.txt");
    ASSERT_GT(calls, 5);
    for (int index = 0; index < calls; ++index) {
        tree.file("OLD.ZIP", before);
        host.failCall(index, EIO);
        run("Z:\\PKZIP OLD a.txt b.txt");
        host.heal();
        std::string where = "call " + std::to_string(index);
        EXPECT_FALSE(holdsTemporaryFile(tree.root())) << where;
        // Either as it was or wholly updated, and readable either way.
        HostRun tested = hostRun(tree.root(), "unzip -tq OLD.ZIP");
        EXPECT_EQ(tested.status, 0) << where << "\n" << tested.output;
    }
}

// The files PKZIP packs are read on several threads, each read through the host calls: a read
// failed anywhere, of a file packed or of the archive itself, is reported and the archive
// stays as it was.
TEST_F(ArchiveFaultTest, AReadFailedAnywhereInAPackedTreeLeavesTheArchiveAsItWas) {
    tree.file("a.txt", "first");
    run("Z:\\PKZIP OLD a.txt");
    const std::string before = hostBytes(tree.root() / "OLD.ZIP");
    for (int file = 0; file < 6; ++file)
        tree.file(
            "TREE/" + std::string(file % 2 ? "SUB/" : "") + "F" + std::to_string(file) + ".TXT",
            std::string(30000 + 7000 * file, static_cast<char>('a' + file)));
    const std::string line = "Z:\\PKZIP -r -p OLD TREE\\*.*";
    host.failCall(-1, 0);
    run(line);
    int reads =
        static_cast<int>(std::count(host.calls.begin(), host.calls.end(), dos::HostCall::Read));
    ASSERT_GT(reads, 6);
    ASSERT_NE(hostBytes(tree.root() / "OLD.ZIP"), before);
    for (int read = 0; read < reads; ++read) {
        std::string where = "read " + std::to_string(read) + " of " + std::to_string(reads);
        tree.file("OLD.ZIP", before);
        host.failCallOf(dos::HostCall::Read, read, EIO);
        run(line);
        host.heal();
        EXPECT_EQ(hostBytes(tree.root() / "OLD.ZIP"), before) << where;
        EXPECT_NE(screenText().find("PKZIP: "), std::string::npos) << where << screenText();
        EXPECT_FALSE(holdsTemporaryFile(tree.root())) << where;
    }
}

}  // namespace
}  // namespace quorvex::testing
