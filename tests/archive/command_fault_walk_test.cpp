// Each host call of a realistic flow failed in turn, with each errno that call can give: the
// flow ends (never a crash or a hang), never claims a success it did not have, leaves each
// file whole or not there under its final name, and the machine goes on.
#include <gtest/gtest.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/dos/host_calls.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/fault_host_calls.h"
#include "support/fault_walk.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// 5003 bytes with an ending unlike the rest, so a copy cut short, even by only those last three
// bytes, compares unequal.
const std::string Content = std::string(5000, 'q') + "end";

// The names in a directory, to see that nothing half-written was left beside the results.
// An archive's entries and their bytes; none when libzip cannot read it whole.
std::optional<std::map<std::string, std::string>> archiveEntries(const fs::path& path) {
    int error = 0;
    // The consistency check makes libzip refuse an archive whose headers disagree, so a damaged
    // one comes back as nullopt and not as a list of entries.
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) return std::nullopt;
    std::map<std::string, std::string> entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(zip, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat);
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
        // A single read must give the full size from the entry's record; an error or a short count
        // makes the whole archive unreadable. An empty entry passes with 0 of 0 bytes.
        bool whole = file && zip_fread(file, bytes.data(), bytes.size()) ==
                                 static_cast<zip_int64_t>(bytes.size());
        if (file) zip_fclose(file);
        if (!whole) {
            zip_discard(zip);
            return std::nullopt;
        }
        entries[stat.name] = bytes;
    }
    // Discarding frees the handle without writing anything, so looking at an archive can't change
    // the file under test.
    zip_discard(zip);
    return entries;
}

// Every name below the root with its size, for failure messages.
std::string listing(const fs::path& root) {
    std::string text;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        text += fs::relative(entry.path(), root).string();
        if (entry.is_regular_file()) text += " " + std::to_string(entry.file_size());
        // Archives are opened as well, so a failure message tells a damaged archive from a sound
        // one with the wrong entries.
        if (entry.path().extension() == ".ZIP") {
            auto entries = archiveEntries(entry.path());
            text += entries ? " holding" : " unreadable";
            if (entries)
                for (const auto& [name, bytes] : *entries)
                    text += " " + name + " (" + std::to_string(bytes.size()) + ")";
        }
        text += "\n";
    }
    return text;
}

// libzip reads the buffers only in zip_close and is told not to free them. The loop therefore
// binds to the caller's map by reference, and that map must live until this function returns.
void makeArchive(const fs::path& path, const std::map<std::string, std::string>& entries) {
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    for (const auto& [name, bytes] : entries)
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
    zip_close(zip);
}

// One run of a line over a fresh tree, on host calls that fail where the walk says.
struct FlowRun {
    // The order of the members matters: the machine works on the script, the host calls and the
    // tree, so it is declared last and destroyed first.
    TempTree tree;
    ScriptFrontend script;
    FaultHostCalls host;
    std::unique_ptr<Machine> machine;

    explicit FlowRun(const std::function<void(TempTree&)>& prepare) {
        // The files are laid out before the machine exists, so preparing them is no part of the
        // flow being failed.
        prepare(tree);
        machine = std::make_unique<Machine>(script, dos::defaultDriveConfig(tree.root()),
                                            standInPrograms(), host);
        machine->video().setMode(pc::VideoMode::Grid80x60);
        machine->dos().setCurrentDrive(dos::DriveC);
    }
    void line(std::string_view text) {
        // The screen is wiped before each line, so shows() can't find a message left by an earlier
        // one.
        machine->video().clear();
        machine->video().setCursor(1, 1);
        commandInterpreterMain(*machine, "/C " + std::string(text));
    }
    bool shows(std::string_view text) {
        return screenDump(machine->video()).find(text) != std::string::npos;
    }
};

// One row of the walk's table. The two predicates judge the host's files and not the screen, so
// what a command says can be held against what it did. An empty success text means that no message
// is checked.
struct Flow {
    const char* name;
    std::function<void(TempTree&)> prepare;
    std::string line;
    std::string success;  // what the screen says when the flow did all it was asked
    // Whether the host tree holds the whole result; otherwise it must hold the whole start.
    std::function<bool(const fs::path&)> done;
    // Must hold whenever done does not; a tree that satisfies neither is a half-finished result
    // and fails the walk.
    std::function<bool(const fs::path&)> untouched;
};

std::vector<Flow> flows() {
    auto oneFile = [](TempTree& tree) {
        tree.file("A.TXT", Content);
        tree.directory("SUB");
        tree.directory("EMPTY");
    };
    // Compares the whole set of names, so a leftover beside the results fails just as a missing
    // file does. The set is captured by value because the predicate outlives this call.
    auto only = [](std::set<std::string> names) {
        return [names](const fs::path& root) { return namesIn(root) == names; };
    };
    // The names oneFile creates; the two have to change together.
    std::set<std::string> start = {"A.TXT", "SUB", "EMPTY"};
    return {
        {"COPY to a new name", oneFile, "COPY A.TXT B.TXT", "1 file(s) copied",
         [](const fs::path& root) {
             // The source is compared too, since a copy must leave it as it was.
             return hostFile(root / "B.TXT") == Content && hostFile(root / "A.TXT") == Content;
         },
         only(start)},
        {"COPY into a directory", oneFile, "COPY A.TXT SUB", "1 file(s) copied",
         [](const fs::path& root) { return hostFile(root / "SUB" / "A.TXT") == Content; },
         [](const fs::path& root) { return fs::is_empty(root / "SUB"); }},
        {"COPY over a file",
         [&](TempTree& tree) {
             oneFile(tree);
             tree.file("B.TXT", "old");
         },
         "COPY /Y A.TXT B.TXT", "1 file(s) copied",
         [](const fs::path& root) { return hostFile(root / "B.TXT") == Content; },
         [](const fs::path& root) {
             // A failed overwrite has to leave the old text whole: an emptied or partly written
             // B.TXT is neither done nor untouched.
             return hostFile(root / "B.TXT") == "old" &&
                    namesIn(root) == std::set<std::string>{"A.TXT", "B.TXT", "SUB", "EMPTY"};
         }},
        {"ATTRIB", oneFile, "Z:\\ATTRIB +R A.TXT", "",
         [](const fs::path& root) {
             // On the host, read-only shows as the owner's write permission being gone.
             return (fs::status(root / "A.TXT").permissions() & fs::perms::owner_write) ==
                    fs::perms::none;
         },
         [](const fs::path& root) {
             return (fs::status(root / "A.TXT").permissions() & fs::perms::owner_write) !=
                        fs::perms::none &&
                    hostFile(root / "A.TXT") == Content;
         }},
        {"DEL", oneFile, "DEL A.TXT", "",
         [](const fs::path& root) { return !fs::exists(root / "A.TXT"); }, only(start)},
        {"REN", oneFile, "REN A.TXT C.TXT", "",
         [](const fs::path& root) {
             // Both halves are needed: with A.TXT and C.TXT both present the rename is not done,
             // and the extra name keeps it from counting as untouched.
             return hostFile(root / "C.TXT") == Content && !fs::exists(root / "A.TXT");
         },
         only(start)},
        {"MD", oneFile, "MD NEW", "",
         [](const fs::path& root) { return fs::is_directory(root / "NEW"); }, only(start)},
        {"RD", oneFile, "RD EMPTY", "",
         [](const fs::path& root) { return !fs::exists(root / "EMPTY"); }, only(start)},
        {"PKZIP a new archive", oneFile, "Z:\\PKZIP OUT.ZIP A.TXT", "",
         [](const fs::path& root) {
             // An unreadable archive gives nullopt, which equals no map, so one comparison checks
             // both soundness and contents.
             return archiveEntries(root / "OUT.ZIP") ==
                    std::map<std::string, std::string>{{"A.TXT", Content}};
         },
         only(start)},
        {"PKZIP updating an archive",
         [&](TempTree& tree) {
             oneFile(tree);
             makeArchive(tree.root() / "OLD.ZIP", {{"OLD.TXT", "old"}});
         },
         "Z:\\PKZIP OLD.ZIP A.TXT", "",
         [](const fs::path& root) {
             // The entry that was there before must survive the update beside the new one.
             return archiveEntries(root / "OLD.ZIP") ==
                    std::map<std::string, std::string>{{"OLD.TXT", "old"}, {"A.TXT", Content}};
         },
         [](const fs::path& root) {
             return archiveEntries(root / "OLD.ZIP") ==
                        std::map<std::string, std::string>{{"OLD.TXT", "old"}} &&
                    namesIn(root) == std::set<std::string>{"A.TXT", "SUB", "EMPTY", "OLD.ZIP"};
         }},
        {"PKUNZIP",
         [&](TempTree& tree) {
             oneFile(tree);
             makeArchive(tree.root() / "IN.ZIP", {{"X.TXT", Content}, {"Y.TXT", "y"}});
         },
         "Z:\\PKUNZIP -o IN.ZIP C:\\SUB", "",
         [](const fs::path& root) {
             return hostFile(root / "SUB" / "X.TXT") == Content &&
                    hostFile(root / "SUB" / "Y.TXT") == "y";
         },
         [](const fs::path& root) {
             // Each file unpacked is whole; none is half there.
             for (const std::string& name : namesIn(root / "SUB"))
                 if (name != "X.TXT" && name != "Y.TXT") return false;
             // Extraction may stop between files, so this start condition is looser than the
             // others: X.TXT whole with Y.TXT absent passes, while X.TXT holding only part of
             // Content fails.
             auto x = hostFile(root / "SUB" / "X.TXT");
             auto y = hostFile(root / "SUB" / "Y.TXT");
             return (!x || x == Content) && (!y || y == "y");
         }},
    };
}

// One test for each flow, so that they run side by side.
class FaultWalk : public ::testing::TestWithParam<std::size_t> {};

// Works in two passes: a run without faults records the host calls of the flow, then every fault
// derived from that record gets a run of its own.
TEST_P(FaultWalk, EveryHostCallFailedWithEachErrno) {
    const Flow flow = flows()[GetParam()];
    std::vector<dos::HostCall> made;
    {
        FlowRun counting(flow.prepare);
        // Index -1 matches no call, so this run goes through undisturbed.
        counting.host.failCall(-1, 0);
        counting.line(flow.line);
        // Asserted and not just expected: if the flow fails without a fault, its list of calls is
        // no basis for the walk.
        ASSERT_TRUE(flow.done(counting.tree.root())) << screenDump(counting.machine->video());
        made = counting.host.calls;
    }
    for (const InjectedFault& fault : faultsOver(made)) {
        // A fresh tree and machine for each fault, so damage from one can't hide or cause a
        // failure in the next.
        FlowRun run(flow.prepare);
        run.host.failCall(static_cast<int>(fault.index), fault.error);
        SCOPED_TRACE(fault.text());
        EXPECT_NO_THROW(run.line(flow.line));
        fs::path root = run.tree.root();
        bool done = flow.done(root);
        EXPECT_TRUE(done || flow.untouched(root))
            << listing(root) << screenDump(run.machine->video());
        // Checked in one direction only: a success message requires the result, but a result
        // without the message is allowed, as when a call fails after the work is complete.
        if (!flow.success.empty() && run.shows(flow.success)) {
            EXPECT_TRUE(done) << "a success claimed\n" << screenDump(run.machine->video());
        }
        // And the machine goes on.
        run.host.heal();
        // Runs on the same machine, now without faults; the free space line shows that a whole
        // command still works after the failure.
        EXPECT_NO_THROW(run.line("DIR"));
        EXPECT_TRUE(run.shows("bytes free")) << screenDump(run.machine->video());
    }
    std::cout << flow.name << ": " << walkSummary(made) << "\n";
}

// The parameter is an index into flows(), so a new row there gets its own test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Flows, FaultWalk, ::testing::Range(std::size_t{0}, flows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& flowInfo) {
                             // GoogleTest accepts no spaces or punctuation in these names, so
                             // "COPY to a new name" becomes "COPYtoanewname". Names must stay
                             // distinct after that.
                             std::string name;
                             for (char character : std::string(flows()[flowInfo.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(character)))
                                     name.push_back(character);
                             return name;
                         });

// Stricter than the walk: an interrupted call or a short transfer is an ordinary result that the
// caller can carry on from, so only done is accepted and an untouched tree fails.
TEST(FaultWalkRetries, InterruptedCallsAndShortTransfersAreRetriedNotFailures) {
    for (const Flow& flow : flows()) {
        for (bool shortTransfers : {false, true}) {
            SCOPED_TRACE(std::string(flow.name) + (shortTransfers ? ", short" : ", EINTR"));
            // Each kind of disturbance starts from a fresh tree, since the first run has already
            // changed its own.
            FlowRun run(flow.prepare);
            if (shortTransfers) {
                run.host.shortTransfers(7);
            } else {
                run.host.interruptEach(true);
            }
            run.line(flow.line);
            EXPECT_TRUE(flow.done(run.tree.root())) << screenDump(run.machine->video());
        }
    }
}

}  // namespace
}  // namespace quorvex::testing
