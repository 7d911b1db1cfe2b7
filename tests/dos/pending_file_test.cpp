// Pending files: what each way of taking a name does to a file that has it, every host call of
// one failed in turn (with files that have no name and without), and the temporaries a process
// that no longer runs left behind, taken away by the next pending file in their directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "dos/dos_fixture.h"
#include "support/fault_walk.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using dos::ExistingFile;

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

void write(dos::Dos& dos, std::string_view path, ExistingFile existing, std::string_view bytes) {
    std::unique_ptr<dos::PendingFile> pending = dos.openPendingFile(path, existing);
    pending->file().write(bytes);
    pending->commit();
}

TEST_F(DosFixture, EachWayOfTakingANameTreatsTheFileThereItsOwnWay) {
    struct Case {
        const char* name;
        ExistingFile existing;
        const char* there;  // "file", "link", "read-only", "directory" or "" for nothing
        int failure;        // 0: written
        bool keepsOldMode;  // the 0751 of the file there
    };
    const Case cases[] = {
        {"a new name", ExistingFile::Refuse, "", 0, false},
        {"a file there, refused", ExistingFile::Refuse, "file", 58, false},
        {"a file there, replaced", ExistingFile::Replace, "file", 0, false},
        {"a directory there, replaced", ExistingFile::Replace, "directory", 58, false},
        {"a file there, rewritten", ExistingFile::Rewrite, "file", 0, true},
        {"a link there, rewritten", ExistingFile::Rewrite, "link", 0, true},
        {"a read-only file, rewritten", ExistingFile::Rewrite, "read-only", 75, false},
        {"a new name, rewritten", ExistingFile::Rewrite, "", 0, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(tree.root() / "D");
        fs::path real = tree.file("D/REAL.TXT", "old"), file = tree.root() / "D/A.TXT";
        fs::permissions(real, static_cast<fs::perms>(0751));
        std::string there = test.there;
        if (there == "file" || there == "read-only") fs::copy_file(real, file);
        if (there == "read-only") fs::permissions(file, fs::perms::owner_read);
        if (there == "link") fs::create_symlink("REAL.TXT", file);
        if (there == "directory") fs::create_directory(file);
        int failure = failureOf([&] { write(dos(), "D\\A.TXT", test.existing, "new"); });
        EXPECT_EQ(failure, test.failure);
        fs::path written = there == "link" ? real : file;
        if (test.failure == 0) {
            EXPECT_EQ(hostBytes(written), "new");
            EXPECT_EQ(modeOf(written) == 0751, test.keepsOldMode);
        }
        EXPECT_EQ(fs::is_symlink(file), there == "link");
        std::set<std::string> names{"REAL.TXT"};
        if (!there.empty() || test.failure == 0) names.insert("A.TXT");
        EXPECT_EQ(namesIn(tree.root() / "D"), names);
    }
}

// Host calls that fail as FaultHostCalls says, on a host whose files all have a name.
class WithoutUnnamedFiles final : public dos::HostCalls {
  public:
    FaultHostCalls faults;

  protected:
    dos::HostFault fault(dos::HostCall call) override {
        if (call == dos::HostCall::OpenUnnamed) return {EOPNOTSUPP};
        return faults.decide(call);
    }
};

TEST(PendingFileFaultWalk, EveryHostCallFailedLeavesOldOrNewBytesAndNoOtherName) {
    const ExistingFile ways[] = {ExistingFile::Refuse, ExistingFile::Replace,
                                 ExistingFile::Rewrite};
    for (bool unnamed : {true, false}) {
        for (ExistingFile existing : ways) {
            SCOPED_TRACE(std::string(unnamed ? "" : "without unnamed files, ") + "way " +
                         std::to_string(static_cast<int>(existing)));
            std::optional<std::string> old;
            if (existing != ExistingFile::Refuse) old = "old bytes";
            // One write over a fresh tree, its calls failed as `arm` says; what went wrong.
            auto writeOnce = [&](const std::function<void(FaultHostCalls&)>& arm,
                                 std::vector<dos::HostCall>* made) {
                TempTree tree;
                tree.directory("D");
                if (old) tree.file("D/A.TXT", *old);
                FaultHostCalls plain;
                WithoutUnnamedFiles named;
                FaultHostCalls& faults = unnamed ? plain : named.faults;
                dos::HostCalls& host = unnamed ? static_cast<dos::HostCalls&>(plain) : named;
                dos::Dos dos(dos::defaultDriveConfig(tree.root()), {}, host);
                arm(faults);
                bool failed =
                    failureOf([&] { write(dos, "C:\\D\\A.TXT", existing, "new bytes"); }) != 0;
                if (made) *made = faults.calls;
                faults.heal();
                std::string problems;
                std::optional<std::string> now;
                if (fs::exists(tree.root() / "D/A.TXT")) now = hostBytes(tree.root() / "D/A.TXT");
                if (now != old && now != "new bytes") problems += "neither old nor new; ";
                if (!failed && now != "new bytes") problems += "a failure not reported; ";
                std::set<std::string> names;
                if (now) names.insert("A.TXT");
                if (namesIn(tree.root() / "D") != names) problems += "another name left; ";
                return problems;
            };
            std::vector<dos::HostCall> made;
            ASSERT_EQ(writeOnce([](FaultHostCalls& faults) { faults.failCall(-1, 0); }, &made), "");
            for (const InjectedFault& fault : faultsOver(made)) {
                SCOPED_TRACE(fault.text());
                EXPECT_EQ(writeOnce(
                              [&](FaultHostCalls& faults) {
                                  faults.failCall(static_cast<int>(fault.index), fault.error);
                              },
                              nullptr),
                          "");
            }
        }
    }
}

// A rename over a file can take seconds (ext4 writes the new file out inside it), and a kill
// then leaves the temporary's name: the writing is started before the file is named.
TEST(PendingFileReplacing, StartsWritingTheNewBytesOutBeforeTheyHaveAName) {
    for (bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "a file there" : "a new name");
        TempTree tree;
        tree.directory("D");
        if (fileThere) tree.file("D/A.TXT", "old bytes");
        FaultHostCalls host;
        dos::Dos dos(dos::defaultDriveConfig(tree.root()), {}, host);
        host.failCall(-1, 0);
        write(dos, "C:\\D\\A.TXT", ExistingFile::Replace, "new bytes");
        auto sync = std::find(host.calls.begin(), host.calls.end(), dos::HostCall::Sync);
        auto link = std::find(host.calls.begin(), host.calls.end(), dos::HostCall::Link);
        ASSERT_NE(link, host.calls.end());
        // A new file costs no write-out of its own.
        EXPECT_EQ(sync < link, fileThere);
        EXPECT_EQ(hostBytes(tree.root() / "D/A.TXT"), "new bytes");
    }
}

// A process that has ended, by its number.
pid_t endedProcess() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string machineTagOf(const fs::path& directory) {
    // This process's own temporaries show the tag: one is made and looked at.
    for (const std::string& name : namesIn(directory))
        if (name.starts_with(".~qv" + std::to_string(::getpid()) + "-"))
            return name.substr(name.find('-') + 1, 8);
    return "";
}

TEST_F(DosFixture, TheNextPendingFileTakesAwayTheTemporariesOfEndedProcesses) {
    tree.directory("D");
    // A temporary of this process, its tag read from its name.
    WithoutUnnamedFiles named;
    dos::Dos withNames(dos::defaultDriveConfig(tree.root()), {}, named);
    std::unique_ptr<dos::PendingFile> own =
        withNames.openPendingFile("C:\\D\\OWN.TXT", ExistingFile::Refuse);
    std::string tag = machineTagOf(tree.root() / "D");
    ASSERT_EQ(tag.size(), 8u);
    std::set<std::string> ownName = namesIn(tree.root() / "D");
    std::string ended = std::to_string(endedProcess());
    const std::set<std::string> kept = {
        ".~qv" + std::to_string(::getppid()) + "-" + tag + "-0.tmp",  // its process runs
        ".~qv" + ended + "-0badc0de-0.tmp",                           // another machine's
        ".~qv" + ended + "-" + tag + "-x.tmp",                        // not one of ours
        ".~qv" + ended + "-" + tag + "-0.TMP",
        "~qv" + ended + "-" + tag + "-0.tmp",
    };
    const std::string gone = ".~qv" + ended + "-" + tag + "-7.tmp";
    for (const std::string& name : kept) tree.file("D/" + name, "x");
    tree.file("D/" + gone, "half a file");
    std::set<std::string> before = namesIn(tree.root() / "D");
    write(dos(), "C:\\D\\NEW.TXT", ExistingFile::Refuse, "new");
    std::set<std::string> after = before;
    after.erase(gone);
    after.insert("NEW.TXT");
    EXPECT_EQ(namesIn(tree.root() / "D"), after);
    // Its own goes as it is dropped.
    own.reset();
    after.erase(*ownName.begin());
    EXPECT_EQ(namesIn(tree.root() / "D"), after);
}

// A temporary an ended process left goes also when its directory is next listed, made
// current, held for a command, or swept at start; one reached through a link out of the
// drive stays where it is.
TEST_F(DosFixture, TheTemporariesOfEndedProcessesGoWhenTheirDirectoryIsNextUsed) {
    tree.directory("D");
    WithoutUnnamedFiles named;
    dos::Dos withNames(dos::defaultDriveConfig(tree.root()), {}, named);
    std::unique_ptr<dos::PendingFile> own =
        withNames.openPendingFile("C:\\D\\OWN.TXT", ExistingFile::Refuse);
    std::string tag = machineTagOf(tree.root() / "D");
    ASSERT_EQ(tag.size(), 8u);
    own.reset();
    const std::string left = ".~qv" + std::to_string(endedProcess()) + "-" + tag + "-3.tmp";
    TempTree outside;
    fs::create_directory_symlink(outside.root(), tree.root() / "OUT");
    const std::pair<const char*, std::function<void()>> uses[] = {
        {"listed", [&] { dos().listDirectory("C:\\D"); }},
        {"made current", [&] { dos().changeDirectory("C:\\D"); }},
        {"held", [&] { dos().holdDirectory("C:\\D"); }},
        {"swept at start", [&] { dos().sweepLeftTemporaries("C:\\D"); }},
    };
    for (const auto& [what, use] : uses) {
        SCOPED_TRACE(what);
        tree.file("D/" + left, "half a file");
        std::ofstream(outside.root() / left) << "half a file";
        use();
        EXPECT_EQ(namesIn(tree.root() / "D"), std::set<std::string>{});
        dos().listDirectory("C:\\OUT");
        dos().sweepLeftTemporaries("C:\\OUT");
        EXPECT_EQ(namesIn(outside.root()), std::set<std::string>{left});
    }
}

}  // namespace
}  // namespace quorvex::testing
