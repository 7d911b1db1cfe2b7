// COPY at the interpreter: the overwrite question, a copy that fails leaving the destination as
// it was, patterns, the fast paths, the progress line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <optional>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/failure.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/fault_host_calls.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex {
namespace {

using testing::hostBytes;

using dos::HostCall;

// Host calls that fail as FaultHostCalls does, and run an action before a chosen kind of call.
class HookedHostCalls final : public dos::HostCalls {
  public:
    testing::FaultHostCalls faults;
    std::function<void(HostCall)> before;

  protected:
    dos::HostFault fault(HostCall call) override {
        // The hook runs before the fault is decided, so a fault it sets up can already hit the
        // call that set it off. The tests that refuse a rename from within the hook rely on this
        // order.
        if (before) before(call);
        return faults.decide(call);
    }
};

class CopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_ = std::make_unique<Machine>(script, dos::defaultDriveConfig(tree.root()),
                                             standInPrograms(), host);
        // Sixty rows: the loops that read the screen up to row 60 depend on this mode.
        machine().video().setMode(pc::VideoMode::Grid80x60);
        machine().dos().setCurrentDrive(dos::DriveC);
        tree.file("SRC/A.TXT", "new a");
        tree.file("SRC/B.TXT", "new b");
        tree.file("DST/A.TXT", "old a");
        tree.file("DST/B.TXT", "old b");
    }

    Machine& machine() { return *machine_; }
    // Clears the screen first, so what a test finds there belongs to this command, and returns the
    // interpreter's exit status. Keys have to be queued in the script before the call.
    int run(std::string_view line) {
        machine().video().clear();
        machine().video().setCursor(1, 1);
        return commandInterpreterMain(machine(), "/C " + std::string(line));
    }
    std::string content(std::string_view relative) { return hostBytes(tree.root() / relative); }
    // Searches row by row, so a text that wraps onto the next row is not found.
    bool shows(std::string_view text) {
        for (int row = 1; row <= machine().video().rows(); ++row)
            if (testing::trimmedRow(machine().video(), row).find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string screen() { return testing::screenDump(machine().video()); }
    // Every name left in DST, sorted: a temporary file must never stay behind.
    std::string namesInDestination() {
        std::string names;
        // Each name is followed by a blank, the last one too, which is why the expected texts end
        // in a blank.
        for (const std::string& name : testing::namesIn(tree.root() / "DST")) names += name + " ";
        return names;
    }

    // These three are declared before the machine and so destroyed after it; the machine is built
    // on them and must not outlive them.
    testing::TempTree tree;
    ScriptFrontend script;
    HookedHostCalls host;

  private:
    std::unique_ptr<Machine> machine_;
};

TEST_F(CopyTest, TheOverwriteQuestionTakesYesNoAndAll) {
    struct Case {
        const char* line;
        const char* keys;
        const char* a;
        const char* b;
        const char* count;
        int questions;
    };
    // In the fourth case "x" and "?" are no answers and are passed over, "Y" accepts the first
    // file, the Enter after it is passed over at the second question, and "n" declines. "All" asks
    // once and /Y not at all.
    const Case cases[] = {
        {"COPY SRC\\*.* DST", "yn", "new a", "old b", "        1 file(s) copied", 2},
        {"COPY SRC\\*.* DST", "NN", "old a", "old b", "        0 file(s) copied", 2},
        {"COPY SRC\\*.* DST", "a", "new a", "new b", "        2 file(s) copied", 1},
        {"COPY SRC\\*.* DST", "x?Y\rn", "new a", "old b", "        1 file(s) copied", 2},
        {"COPY /Y SRC\\*.* DST", "", "new a", "new b", "        2 file(s) copied", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.line) + " answered " + test.keys);
        // Both files are set back, since the case before may have replaced them.
        tree.file("DST/A.TXT", "old a");
        tree.file("DST/B.TXT", "old b");
        script.type(test.keys);
        run(test.line);
        EXPECT_EQ(content("DST/A.TXT"), test.a);
        EXPECT_EQ(content("DST/B.TXT"), test.b);
        EXPECT_TRUE(shows(test.count)) << screen();
        // A question takes one row, so counting the rows that hold it tells how often the command
        // asked.
        int questions = 0;
        for (int row = 1; row <= 60; ++row)
            questions += testing::trimmedRow(machine().video(), row).find("(Yes/No/All)?") !=
                         std::string::npos;
        EXPECT_EQ(questions, test.questions) << screen();
        EXPECT_EQ(namesInDestination(), "A.TXT B.TXT ");
    }
    tree.file("DST/A.TXT", "old a");
    script.type("y");
    run("COPY SRC\\A.TXT DST");
    // The typed "y" is shown as a capital after the question.
    EXPECT_TRUE(shows("Overwrite C:\\DST\\A.TXT (Yes/No/All)? Y")) << screen();
}

// "All" stands for the lines after it only while they run as one series (a button's copies);
// at the prompt each COPY asks again.
TEST_F(CopyTest, AllHoldsForTheRestOfASeriesAndForItsOwnCommandOutsideOne) {
    for (bool series : {false, true}) {
        SCOPED_TRACE(series ? "in a series" : "alone");
        tree.file("DST/A.TXT", "old a");
        tree.file("DST/B.TXT", "old b");
        std::optional<dos::Process::Series> press;
        // The series lasts as long as this object, so it ends with the loop's body, before the
        // single COPY below.
        if (series) press.emplace(machine());
        // In the series one "a" serves both commands. Alone it serves just the first, and the "n"
        // is there for the second one's question.
        script.type(series ? "a" : "an");
        run("COPY SRC\\A.TXT DST");
        run("COPY SRC\\B.TXT DST");
        EXPECT_EQ(content("DST/A.TXT"), "new a");
        EXPECT_EQ(content("DST/B.TXT"), series ? "new b" : "old b");
        // run() clears the screen, so this sees the second COPY alone: it shows a declined
        // question only outside a series.
        EXPECT_EQ(shows("(Yes/No/All)? N"), !series) << screen();
    }
    tree.file("DST/A.TXT", "old a");
    script.type("n");  // the series is over: asked again
    run("COPY SRC\\A.TXT DST");
    EXPECT_EQ(content("DST/A.TXT"), "old a");
}

// Each failure leaves the old destination as it was, removes the new file and says so.
TEST_F(CopyTest, AFailingCopyLeavesTheOldDestinationIntact) {
    struct Case {
        const char* name;
        std::function<void(HookedHostCalls&)> arm;
        const char* message;
    };
    const std::filesystem::path source = tree.root() / "SRC" / "A.TXT";
    // The bytes go by clone first, then by the kernel's range copy, then by blocks of read and
    // write. A case that aims at a later way first has the earlier ones refused with an error that
    // means "not offered here", EOPNOTSUPP or EXDEV. Messages that begin with " - " leave the
    // reason before it unchecked.
    const Case cases[] = {
        {"a destination directory without write permission",
         [](HookedHostCalls& h) { h.faults.failCallOf(HostCall::Open, 0, EACCES); },
         "Access denied - C:\\DST\\A.TXT not copied"},
        {"a full file system",
         [](HookedHostCalls& h) {
             h.faults.failEvery(HostCall::Clone, EOPNOTSUPP);
             h.faults.failCallOf(HostCall::CopyRange, 0, ENOSPC);
         },
         " - C:\\DST\\A.TXT not copied"},
        {"a full file system on the block path",
         [](HookedHostCalls& h) {
             h.faults.failEvery(HostCall::Clone, EOPNOTSUPP);
             h.faults.failEvery(HostCall::CopyRange, EXDEV);
             h.faults.failCallOf(HostCall::Write, 0, ENOSPC);
         },
         " - C:\\DST\\A.TXT not copied"},
        {"a read error",
         [](HookedHostCalls& h) {
             h.faults.failEvery(HostCall::Clone, EOPNOTSUPP);
             h.faults.failCallOf(HostCall::CopyRange, 0, EIO);
         },
         "General failure on drive C - C:\\DST\\A.TXT not copied"},
        {"the new file failing to close",
         [](HookedHostCalls& h) { h.faults.failCallOf(HostCall::Close, 0, EIO); },
         " - C:\\DST\\A.TXT not copied"},
        {"the rename into place refused",
         [](HookedHostCalls& h) { h.faults.failEvery(HostCall::Rename, EACCES); },
         " - C:\\DST\\A.TXT not copied"},
        {"the source removed mid-copy",
         [source](HookedHostCalls& h) {
             // Waits for the first call that moves bytes, when the source is already open, and
             // removes it then. The hook clears itself, so this happens once.
             h.before = [source, &h](HostCall call) {
                 if (call != HostCall::Clone && call != HostCall::CopyRange) return;
                 std::filesystem::remove(source);
                 h.before = nullptr;
             };
         },
         "File removed while it was copied - C:\\SRC\\A.TXT (not copied)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Both files are written again, since the last case removes the source and each case must
        // begin with an old destination.
        tree.file("SRC/A.TXT", "new a");
        tree.file("DST/A.TXT", "old a");
        test.arm(host);
        // The destination exists, so the overwrite question comes before any of the faults can
        // show.
        script.type("y");
        run("COPY SRC\\A.TXT DST");
        host.faults.heal();
        host.before = nullptr;
        EXPECT_TRUE(shows(test.message)) << screen();
        EXPECT_TRUE(shows("        0 file(s) copied")) << screen();
        EXPECT_EQ(content("DST/A.TXT"), "old a");
        // The directory must hold the two old names and nothing else, so a temporary file left
        // behind by the failed copy would show here.
        EXPECT_EQ(namesInDestination(), "A.TXT B.TXT ") << namesInDestination();
    }
}

// A copy to a new name shows there only once it is whole: each failure leaves no name behind,
// a file that appears under that name meanwhile is never replaced, and a host that cannot make
// a file without a name gets a temporary one that goes again.
TEST_F(CopyTest, ANewCopyShowsOnlyWhenWhole) {
    struct Case {
        const char* name;
        std::function<void(HookedHostCalls&)> arm;
        const char* message;
        const char* left;  // what NEW\A.TXT holds afterwards; null: no name is left in NEW
    };
    const std::filesystem::path fresh = tree.root() / "NEW";
    const Case cases[] = {
        {"the new file refused",
         [](HookedHostCalls& h) { h.faults.failEvery(HostCall::OpenUnnamed, EACCES); },
         "Access denied - C:\\NEW\\A.TXT not copied", nullptr},
        {"a full file system",
         [](HookedHostCalls& h) {
             h.faults.failEvery(HostCall::Clone, EOPNOTSUPP);
             h.faults.failCallOf(HostCall::CopyRange, 0, ENOSPC);
         },
         " - C:\\NEW\\A.TXT not copied", nullptr},
        {"the name refused", [](HookedHostCalls& h) { h.faults.failEvery(HostCall::Link, EACCES); },
         " - C:\\NEW\\A.TXT not copied", nullptr},
        {"the named file failing to close",
         [](HookedHostCalls& h) {
             // Sets the close to fail only when the name is about to be given, so earlier closes
             // pass and the failure comes once the file is visible. The name then has to be taken
             // away again.
             h.before = [&h](HostCall call) {
                 if (call != HostCall::Link) return;
                 h.faults.failCallOf(HostCall::Close, 0, EIO);
                 h.before = nullptr;
             };
         },
         " - C:\\NEW\\A.TXT not copied", nullptr},
        {"another file of that name made meanwhile",
         [fresh](HookedHostCalls& h) {
             // The other file appears just before the new one gets its name, after any earlier
             // look at the directory. The link must fail on the taken name and leave "other" as it
             // is.
             h.before = [fresh, &h](HostCall call) {
                 if (call != HostCall::Link) return;
                 std::ofstream(fresh / "A.TXT") << "other";
                 h.before = nullptr;
             };
         },
         " - C:\\NEW\\A.TXT not copied", "other"},
        {"a host without files that have no name",
         [](HookedHostCalls& h) { h.faults.failEvery(HostCall::OpenUnnamed, EOPNOTSUPP); },
         "        1 file(s) copied", "new a"},
        {"without files that have no name, another file of that name made meanwhile",
         [fresh](HookedHostCalls& h) {
             h.faults.failEvery(HostCall::OpenUnnamed, EOPNOTSUPP);
             // Without unnamed files the name is given by a rename. A plain rename would replace
             // the other file, so "other" surviving shows that it refuses a taken name.
             h.before = [fresh, &h](HostCall call) {
                 if (call != HostCall::Rename) return;
                 std::ofstream(fresh / "A.TXT") << "other";
                 h.before = nullptr;
             };
         },
         " - C:\\NEW\\A.TXT not copied", "other"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The directory is made afresh, so no destination exists and the command asks nothing; no
        // key is queued for it.
        std::filesystem::remove_all(fresh);
        tree.directory("NEW");
        test.arm(host);
        run("COPY SRC\\A.TXT NEW");
        host.faults.heal();
        host.before = nullptr;
        EXPECT_TRUE(shows(test.message)) << screen();
        std::string names;
        // Reads the host's directory itself, so a temporary file counts as well, whatever DOS
        // would show.
        for (const auto& entry : std::filesystem::directory_iterator(fresh))
            names += entry.path().filename().string() + " ";
        EXPECT_EQ(names, test.left ? "A.TXT " : "");
        if (test.left) {
            EXPECT_EQ(content("NEW/A.TXT"), test.left);
        }
    }
}

// A copy keeps the source's permission bits, less the umask and never set-user-ID, whichever
// way the new file is made; a read-only copy whose name is refused still leaves nothing.
TEST_F(CopyTest, ACopyKeepsTheSourcesPermissionBits) {
    struct Case {
        const char* name;
        mode_t source;
        bool destinationThere;
        std::function<void(HookedHostCalls&)> arm;
        mode_t copied;  // 0: no copy is left, nor a temporary
    };
    const std::filesystem::path fresh = tree.root() / "NEW";
    auto noUnnamedFiles = [](HookedHostCalls& h) {
        h.faults.failEvery(HostCall::OpenUnnamed, EOPNOTSUPP);
    };
    // With the umask of 022 set below, 0775 loses the group's write bit and becomes 0755, and
    // 04755 loses set-user-ID and becomes 0755. Over an existing file the source's bits win, not
    // those of the file replaced.
    const Case cases[] = {
        {"a script", 0755, false, nullptr, 0755},
        {"a script, without files that have no name", 0755, false, noUnnamedFiles, 0755},
        {"a script over a plain file", 0755, true, nullptr, 0755},
        {"a plain file over a script", 0644, true, nullptr, 0644},
        {"a read-only file", 0444, false, nullptr, 0444},
        {"group-writable, under the umask", 0775, false, nullptr, 0755},
        {"set-user-ID", 04755, false, nullptr, 0755},
        {"a read-only file whose temporary name is refused its own", 0444, false,
         [](HookedHostCalls& h) {
             h.faults.failEvery(HostCall::OpenUnnamed, EOPNOTSUPP);
             // The fault is set from within the hook on the first rename and hits that same call.
             // The temporary file is already read-only by then and must still be removed.
             h.before = [&h](HostCall call) {
                 if (call != HostCall::Rename) return;
                 h.faults.failCallOf(HostCall::Rename, 0, EACCES);
                 h.before = nullptr;
             };
         },
         0},
    };
    // The umask belongs to the whole process, so a known one is set for the expected modes and the
    // old one put back after the loop.
    mode_t mask = umask(022);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(fresh);
        tree.directory("NEW");
        if (test.destinationThere) {
            tree.file("NEW/A.TXT", "old");
            // The old file gets a mode other than the source's, 0755 against 0644 or the reverse,
            // so a copy that kept the destination's bits would be noticed.
            chmod((fresh / "A.TXT").c_str(), test.source == 0644 ? 0755 : 0644);
        }
        ASSERT_EQ(chmod((tree.root() / "SRC/A.TXT").c_str(), test.source), 0);
        if (test.arm) test.arm(host);
        // /Y is given because some cases have a file there already, and no answer is queued.
        run("COPY /Y SRC\\A.TXT NEW");
        host.faults.heal();
        host.before = nullptr;
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(fresh))
            names += entry.path().filename().string() + " ";
        if (test.copied == 0) {
            EXPECT_EQ(names, "") << screen();
            continue;
        }
        EXPECT_EQ(names, "A.TXT ") << screen();
        struct stat status {};
        ASSERT_EQ(stat((fresh / "A.TXT").c_str(), &status), 0);
        // The mask takes in the set-user-ID, set-group-ID and sticky bits beside the nine
        // permission bits, so a set-user-ID carried over would fail here.
        EXPECT_EQ(status.st_mode & 07777, test.copied) << screen();
        EXPECT_EQ(content("NEW/A.TXT"), "new a");
    }
    umask(mask);
    // Makes the source writable again, because the cases change its mode and one of them leaves it
    // read-only.
    chmod((tree.root() / "SRC/A.TXT").c_str(), 0644);
}

TEST_F(CopyTest, APatternCopiesEveryOrdinaryMatchWithItsDate) {
    tree.file("SRC/C.DAT", "c");
    // Ends in .TXT and would fit the pattern, but a leading dot makes it hidden, and a pattern
    // takes only ordinary files.
    tree.file("SRC/.hidden.txt", "h");
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    std::filesystem::last_write_time(tree.root() / "SRC" / "B.TXT", old);
    tree.directory("NEW");
    run("COPY SRC\\*.TXT NEW");
    EXPECT_TRUE(shows("C:\\SRC\\A.TXT")) << screen();
    EXPECT_TRUE(shows("        2 file(s) copied")) << screen();
    EXPECT_EQ(content("NEW/A.TXT"), "new a");
    EXPECT_EQ(content("NEW/B.TXT"), "new b");
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "NEW" / "C.DAT"));
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "NEW" / ".hidden.txt"));
    auto kept = std::filesystem::last_write_time(tree.root() / "NEW" / "B.TXT");
    // Compared in whole seconds, so a difference of less than a second in the kept time is
    // allowed.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(kept - old).count(), 0);

    run("COPY SRC\\*.TXT C:");  // a drive alone: its current directory, the root
    EXPECT_EQ(content("A.TXT"), "new a");
    run("COPY SRC\\A.TXT SRC");
    EXPECT_TRUE(shows("File cannot be copied onto itself")) << screen();
    EXPECT_EQ(content("SRC/A.TXT"), "new a");
    run("COPY SRC\\*.XYZ DST");
    EXPECT_TRUE(shows("File not found - SRC\\*.XYZ")) << screen();
}

// An entry that cannot be copied is named and passed over; the rest are copied and counted.
TEST_F(CopyTest, APatternCopyGoesOnPastAnEntryItCannotCopy) {
    tree.file("SRC/LOCKED.TXT", "locked");
    ::chmod((tree.root() / "SRC" / "LOCKED.TXT").c_str(), 0);
    // A FIFO has a name that matches but cannot be copied, and an attempt to read it could wait
    // for ever.
    ASSERT_EQ(::mkfifo((tree.root() / "SRC" / "PIPE.TXT").c_str(), 0644), 0);
    tree.file("SRC/Z.TXT", "z");
    tree.directory("NEW");
    // Root reads a mode-000 file all the same: the host's refusal then comes from the seam, at
    // the first open once the file is named on the screen.
    if (::geteuid() == 0) {
        host.before = [&](HostCall call) {
            // The file's name is shown before it is opened, so waiting for it on the screen aims
            // the fault at this file and not at the ones before it.
            if (call != HostCall::Open || !shows("C:\\SRC\\LOCKED.TXT")) return;
            host.faults.failCallOf(HostCall::Open, 0, EACCES);
            host.before = nullptr;
        };
    }
    EXPECT_EQ(run("COPY SRC\\*.* NEW"), 1);  // not every file was copied
    EXPECT_TRUE(shows("Access denied - C:\\NEW\\LOCKED.TXT not copied")) << screen();
    EXPECT_TRUE(shows("Access denied - C:\\NEW\\PIPE.TXT not copied")) << screen();
    // Z.TXT comes after both failures in the listing, so seeing it shows that the command went on.
    EXPECT_TRUE(shows("C:\\SRC\\Z.TXT")) << screen();
    EXPECT_TRUE(shows("        3 file(s) copied")) << screen();
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.root() / "NEW"))
        names += entry.path().filename().string() + " ";
    // The host gives directory entries in no fixed order, so just the total length is compared;
    // the contents read below check the three names.
    EXPECT_EQ(names.size(), std::string("A.TXT B.TXT Z.TXT ").size()) << names;
    EXPECT_EQ(content("NEW/A.TXT"), "new a");
    EXPECT_EQ(content("NEW/B.TXT"), "new b");
    EXPECT_EQ(content("NEW/Z.TXT"), "z");
}

// The exit status tells whether every file named was copied.
TEST_F(CopyTest, TheExitStatusIsOneUnlessEveryFileWasCopied) {
    tree.directory("NEW");
    EXPECT_EQ(run("COPY SRC\\*.* NEW"), 0) << screen();
    EXPECT_EQ(run("COPY SRC\\NOPE.TXT NEW"), 1) << screen();
    script.type("n");
    // A file the user chose to keep counts as not copied, although nothing failed.
    EXPECT_EQ(run("COPY SRC\\A.TXT DST"), 1) << screen();  // the overwrite declined
    EXPECT_EQ(run("COPY SRC\\A.TXT SRC"), 1) << screen();  // onto itself
}

// A full disk would refuse every file after the first: the copy stops there.
TEST_F(CopyTest, AFullDiskStopsAPatternCopy) {
    tree.directory("NEW");
    // ENOSPC is a real failure and not a way that is not offered, so the copy must not try the
    // next way: the range copy is not set to fail here and would succeed.
    host.faults.failEvery(HostCall::Clone, ENOSPC);
    run("COPY SRC\\*.* NEW");
    EXPECT_TRUE(shows(" - C:\\NEW\\A.TXT not copied")) << screen();
    EXPECT_FALSE(shows("C:\\SRC\\B.TXT")) << screen();
    EXPECT_TRUE(shows("        0 file(s) copied")) << screen();
    EXPECT_TRUE(std::filesystem::is_empty(tree.root() / "NEW"));
}

TEST_F(CopyTest, AReadOnlyDestinationIsNeverReplaced) {
    // The mark is set through DOS, and even a "y" to the question does not get past it.
    machine().dos().setReadOnly("DST\\A.TXT", true);
    script.type("y");
    run("COPY SRC\\A.TXT DST");
    EXPECT_TRUE(shows("Access denied - C:\\DST\\A.TXT")) << screen();
    EXPECT_EQ(content("DST/A.TXT"), "old a");
}

// Every way the bytes can move gives the same file: a clone, the kernel's copy in short steps,
// and blocks when neither is offered.
TEST_F(CopyTest, EveryFastPathGivesTheSameBytes) {
    // The odd 17 bytes past 3 MiB make sure that the last step is a partial one.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, a prime, so a block written at an offset wrong by a
    // power of two does not line up and the comparison fails.
    for (std::size_t at = 0; at < big.size(); ++at) big[at] = static_cast<char>(at * 7919 % 251);
    tree.file("SRC/BIG.BIN", big);
    const std::function<void(HookedHostCalls&)> ways[] = {
        [](HookedHostCalls&) {},
        [](HookedHostCalls& h) {
            h.faults.failEvery(HostCall::Clone, EOPNOTSUPP);
            // At most 100,000 bytes move in one call, so the 3,145,745 bytes take 32 calls and
            // each has to go on where the last one stopped.
            h.faults.shortTransfers(100000);
        },
        [](HookedHostCalls& h) {
            h.faults.failEvery(HostCall::Clone, EXDEV);
            h.faults.failEvery(HostCall::CopyRange, EXDEV);
        },
    };
    int way = 0;
    for (const auto& arm : ways) {
        SCOPED_TRACE(way++);
        // Removed so that the next way starts without a destination and the command asks nothing.
        std::filesystem::remove(tree.root() / "DST" / "BIG.BIN");
        arm(host);
        run("COPY SRC\\BIG.BIN DST");
        host.faults.heal();
        // Compared as a truth value, so that a failure does not print megabytes of bytes.
        EXPECT_TRUE(content("DST/BIG.BIN") == big) << screen();
    }
}

TEST_F(CopyTest, ALongCopyShowsItsProgressAndBlanksItAtTheEnd) {
    tree.file("SRC/BIG.BIN", std::string(1 << 20, 'x'));
    std::string progressRow;
    host.faults.failEvery(HostCall::Clone, EOPNOTSUPP);
    // One MiB in steps of 64 KiB makes 16 range copies, and the hook runs before each of them.
    host.faults.shortTransfers(64 * 1024);
    host.before = [&](HostCall call) {
        if (call != HostCall::CopyRange) return;
        // Progress depends on the time gone by, and the script's clock is moved by hand, so each
        // step is made to seem long. The row must be read here, in the middle of the copy, because
        // it is blank again when the command ends.
        script.virtualClock().advance(200);
        for (int row = 1; row <= 60; ++row) {
            std::string text = testing::trimmedRow(machine().video(), row);
            if (text.find("% copied") != std::string::npos) progressRow = text;
        }
    };
    run("COPY SRC\\BIG.BIN DST");
    EXPECT_NE(progressRow.find("% copied, "), std::string::npos) << progressRow;
    EXPECT_NE(progressRow.find(" of 1,048,576 bytes"), std::string::npos) << progressRow;
    EXPECT_FALSE(shows("% copied")) << screen();
    EXPECT_TRUE(shows("        1 file(s) copied")) << screen();
}

// Many files are copied several at once, yet told, asked about and stopped as one after
// another: names in the listing's order, a file that cannot be copied passed over in its
// place, a full disk stopping the copy with nothing after it kept, and a host without
// unnamed files leaving no temporary behind.
TEST_F(CopyTest, ManyFilesCopiedAtOnceAreToldInOrder) {
    constexpr int Count = 40;
    auto nameOf = [](int index) {
        std::string digits = std::to_string(index);
        // The number is padded to two digits so that the order of the names is the order of the
        // numbers; this holds for an index below 100.
        return "F" + std::string(2 - digits.size(), '0') + digits + ".TXT";
    };
    struct Case {
        const char* name;
        std::function<void()> arm;
        int copied;      // of the 40 and F07.TXT, which was there already and is replaced
        bool toldToEnd;  // every name shown
    };
    const Case cases[] = {
        {"every file", [] {}, Count, true},
        {"a FIFO among them",
         [&] {
             std::filesystem::remove(tree.root() / "MANY" / "F20.TXT");
             ASSERT_EQ(::mkfifo((tree.root() / "MANY" / "F20.TXT").c_str(), 0644), 0);
         },
         Count - 1, true},
        {"a full disk",
         [&] {
             host.faults.failEvery(HostCall::Clone, EOPNOTSUPP);
             host.faults.failEvery(HostCall::CopyRange, ENOSPC);
         },
         0, false},
        {"no unnamed files", [&] { host.faults.failEvery(HostCall::OpenUnnamed, EOPNOTSUPP); },
         Count, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(tree.root() / "MANY");
        std::filesystem::remove_all(tree.root() / "NEW");
        for (int index = 0; index < Count; ++index)
            tree.file("MANY/" + nameOf(index), "content " + std::to_string(index));
        // One name is there already, so a question has to come up among files that need none.
        tree.file("NEW/F07.TXT", "old");
        test.arm();
        // The one answer, meant for F07.TXT; no other name is in the way.
        script.type("y");
        EXPECT_EQ(run("COPY MANY\\*.* NEW"), test.copied == Count ? 0 : 1);
        host.faults.heal();
        std::string told = screen();
        EXPECT_NE(told.find(std::to_string(test.copied) + " file(s) copied"), std::string::npos)
            << told;
        // In the listing's order, the question where its file comes.
        std::size_t at = 0;
        // Each search starts where the last name was found, so a name out of order is not found
        // and the case fails. With a full disk only the first name is looked for.
        for (int index = 0; index < (test.toldToEnd ? Count : 1); ++index) {
            std::size_t found = told.find("C:\\MANY\\" + nameOf(index), at);
            ASSERT_NE(found, std::string::npos) << nameOf(index) << "\n" << told;
            at = found;
            if (index == 7 && test.toldToEnd) {
                // Moving on to the question makes F08.TXT come after it: files copied ahead must
                // not be told before the answer.
                at = told.find("Overwrite C:\\NEW\\F07.TXT", at);
                ASSERT_NE(at, std::string::npos) << told;
            }
        }
        if (!test.toldToEnd) {
            // The copy stopped at F00.TXT, so the next file is not even named, whatever was
            // already begun for it.
            EXPECT_EQ(told.find("C:\\MANY\\F01.TXT"), std::string::npos) << told;
        }
        std::set<std::string> names = testing::namesIn(tree.root() / "NEW");
        // On the full disk just the old F07.TXT remains, which makes one name. Otherwise the
        // replaced F07.TXT is among those copied, so names and copies agree: 40, or 39 with the
        // FIFO.
        EXPECT_EQ(names.size(), test.copied == 0 ? 1u : static_cast<std::size_t>(test.copied));
        for (const std::string& name : names) {
            // Temporary files begin with this prefix, and none may be left after any of the cases.
            EXPECT_EQ(name.rfind(".~qv", 0), std::string::npos) << name;
            // Where nothing was copied F07.TXT still holds "old", so it is not compared with its
            // source.
            if (name != "F07.TXT" || test.copied > 0) {
                EXPECT_EQ(content("NEW/" + name), content("MANY/" + name)) << name;
            }
        }
        // The directory's names known to DOS are what is there.
        EXPECT_EQ(machine().dos().listDirectory("NEW").size(), names.size() + 2);
    }
    run("COPY MANY\\*.* NEW\\ONE.TXT");
    // Several files can go only into a directory. NEW\ONE.TXT is not one, so the command refuses
    // before it makes anything.
    EXPECT_TRUE(shows("Cannot copy several files to one file")) << screen();
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "NEW" / "ONE.TXT"));
}

// Each command reads the umask as it is when it starts; the names a many-file copy told stay
// fresh for what another program changes after it.
TEST_F(CopyTest, AManyFileCopyTakesTheUmaskOfItsCommandAndLeavesItsNamesFresh) {
    constexpr int Count = 20;
    for (int index = 0; index < Count; ++index) {
        std::filesystem::path made = tree.file("MANY/F" + std::to_string(index) + ".TXT", "x");
        ASSERT_EQ(chmod(made.c_str(), 0666), 0);
    }
    tree.directory("ONE");
    tree.directory("TWO");
    mode_t mask = umask(022);
    run("COPY MANY\\*.* ONE");
    umask(077);
    run("COPY MANY\\*.* TWO");
    umask(mask);
    for (auto [directory, mode] : {std::pair{"ONE", 0644}, std::pair{"TWO", 0600}}) {
        SCOPED_TRACE(directory);
        std::set<std::string> names = testing::namesIn(tree.root() / directory);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(Count)) << screen();
        for (const std::string& name : names) {
            struct stat status {};
            ASSERT_EQ(stat((tree.root() / directory / name).c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, static_cast<mode_t>(mode)) << name;
        }
    }
    tree.file("TWO/LATE.TXT", "later");
    EXPECT_EQ(machine().dos().listDirectory("TWO").size(), Count + 3u);
}

TEST_F(CopyTest, ControlCStopsALongCopyAndTakesTheNewFileAway) {
    tree.file("SRC/BIG.BIN", std::string(1 << 20, 'x'));
    tree.file("DST/BIG.BIN", "old big");
    host.faults.failEvery(HostCall::Clone, EOPNOTSUPP);
    // The 1 MiB file takes 16 steps this way, which leaves room for the key to arrive between two
    // of them.
    host.faults.shortTransfers(64 * 1024);
    int steps = 0;
    host.before = [&](HostCall call) {
        if (call != HostCall::CopyRange) return;
        ++steps;
        script.virtualClock().advance(50);
    };
    script.type("y");
    // The key is due at 300 and the hook moves the clock by 50 at each step, so it arrives well
    // before the 800 that all 16 steps would take.
    script.key(3, 300);  // Ctrl+C, while the bytes go
    machine().video().clear();
    machine().video().setCursor(1, 1);
    // Runs the interpreter as a program through the machine, where run() calls its main function
    // directly; the screen is therefore reset by hand just above.
    machine().exec("Z:\\COMMAND.COM", "/C COPY SRC\\BIG.BIN DST");
    EXPECT_TRUE(shows("^C")) << screen();
    // At least one step shows that the copy had begun, so the key stopped it on the way and not
    // before it started.
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 16);  // stopped before the last of the 64 KiB steps
    EXPECT_EQ(content("DST/BIG.BIN"), "old big");
    // The BIG.BIN listed is the old one, as the line above shows; the half-written file has gone.
    EXPECT_EQ(namesInDestination(), "A.TXT B.TXT BIG.BIN ");
}

// A file system that cannot hold permission bits refuses fchmod: the copy and the rewrite
// stand without them; any other failure of the change is a failed write.
TEST_F(CopyTest, PermissionBitsAreSkippedWhereTheFileSystemCannotHoldThem) {
    struct Case {
        int error;
        bool written;
    };
    for (const Case& test :
         {Case{EPERM, true}, Case{ENOSYS, true}, Case{EOPNOTSUPP, true}, Case{EIO, false}}) {
        SCOPED_TRACE(test.error);
        std::filesystem::remove_all(tree.root() / "OUT");
        tree.file("OUT/OLD.TXT", "old");
        host.faults.failEvery(HostCall::ChangeMode, test.error);
        EXPECT_EQ(run("COPY SRC\\A.TXT OUT\\NEW.TXT"), test.written ? 0 : 1) << screen();
        bool saved = true;
        try {
            machine().dos().replaceFile("OUT\\OLD.TXT", "saved");
        } catch (const Failure&) {
            saved = false;
        }
        host.faults.heal();
        EXPECT_EQ(content("OUT/NEW.TXT"), test.written ? "new a" : "");
        EXPECT_EQ(saved, test.written);
        EXPECT_EQ(content("OUT/OLD.TXT"), test.written ? "saved" : "old");
        EXPECT_EQ(testing::namesIn(tree.root() / "OUT").size(), test.written ? 2u : 1u);
    }
}

// A source whose host name holds a backslash names another directory when joined to the
// destination: the directory the other copies go to is held until they are done, and the
// file itself goes under its short name, beside the others.
TEST_F(CopyTest, ANameWithABackslashLeavesTheOtherCopiesWhole) {
    constexpr int Count = 40;
    for (int index = 1; index <= Count; ++index)
        tree.file("WORK/a" + std::to_string(index) + ".txt", "content " + std::to_string(index));
    tree.file("WORK/b\\slash.txt", "slash");
    std::filesystem::create_directory(tree.root() / "WORK" / "OUT");
    std::filesystem::create_directory(tree.root() / "WORK" / "OUT" / "b");
    run("CD WORK");
    EXPECT_EQ(run("COPY *.* OUT"), 0) << screen();
    EXPECT_FALSE(shows("denied")) << screen();
    EXPECT_TRUE(shows(std::to_string(Count + 1) + " file(s) copied")) << screen();
    for (int index = 1; index <= Count; ++index) {
        std::string name = "a" + std::to_string(index) + ".txt";
        EXPECT_EQ(content("WORK/OUT/" + name), content("WORK/" + name)) << name;
    }
    // Nothing went into OUT\b through the backslash.
    EXPECT_TRUE(testing::namesIn(tree.root() / "WORK" / "OUT" / "b").empty());
    EXPECT_EQ(testing::namesIn(tree.root() / "WORK" / "OUT").size(), Count + 2u);
}

}  // namespace
}  // namespace quorvex
