// Each host call of a tree walk failed in turn, with each errno that call can give: DIR /S,
// DIR /S /B, CHKDSK and ATTRIB /S end (never a crash, a hang or an escaping failure), report
// only what the errno can mean, change nothing, leave no directory open, and the machine goes
// on to list the whole tree.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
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

// Descriptors open in this process.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Every name below the root, links not followed, with each file's bytes.
std::string treeText(const fs::path& root) {
    std::string text;
    for (auto entry = fs::recursive_directory_iterator(root);
         entry != fs::recursive_directory_iterator(); ++entry) {
        text += fs::relative(entry->path(), root).string();
        if (entry->is_symlink()) {
            text += " -> " + fs::read_symlink(entry->path()).string();
        } else if (entry->is_regular_file()) {
            text += " " + hostFile(entry->path()).value_or("?");
        }
        text += "\n";
    }
    return text;
}

// A screen without what changes from run to run: the volume's serial number (of the tree's
// path), the disk's space and the files' times.
std::string stableText(const std::string& screen) {
    static const std::regex volatileRow("Serial Number|bytes free|disk space|available|unit");
    static const std::regex time(R"(\d\d-\d\d-\d\d +\d+:\d\d[ap])");
    std::istringstream rows(screen);
    std::string text;
    for (std::string row; std::getline(rows, row);)
        if (!std::regex_search(row, volatileRow)) text += std::regex_replace(row, time, "") + "\n";
    return text;
}

// A line over a fresh small tree: directories two deep, a hidden one, a link to a directory
// outside the drive and a broken link.
struct WalkRun {
    TempTree tree;
    TempTree outside;
    ScriptFrontend script;
    FaultHostCalls host;
    std::unique_ptr<Machine> machine;

    WalkRun() {
        tree.file("TOP.TXT", "top");
        tree.file("DOCS/A.TXT", "a");
        tree.file("DOCS/B.DAT", "b");
        tree.file("DOCS/DEEP/C.TXT", "c");
        tree.file(".hidden/D.TXT", "d");
        tree.directory("EMPTY");
        outside.file("FAR.TXT", "far");
        fs::create_directory_symlink(outside.root(), tree.root() / "LINKED");
        fs::create_symlink(tree.root() / "missing", tree.root() / "BROKEN.TXT");
        machine = std::make_unique<Machine>(script, dos::defaultDriveConfig(tree.root()),
                                            standInPrograms(), host);
        machine->video().setMode(pc::VideoMode::Grid80x60);
        machine->dos().setCurrentDrive(dos::DriveC);
    }
    void line(std::string_view text) {
        machine->video().clear();
        machine->video().setCursor(1, 1);
        commandInterpreterMain(*machine, "/C " + std::string(text));
    }
    std::string screen() { return screenDump(machine->video()); }
    std::string stableScreen() { return stableText(screen()); }
};

const char* const Lines[] = {"DIR /S *.TXT", "DIR /S /B", "CHKDSK", "Z:\\ATTRIB *.TXT /S"};

class WalkFaultWalk : public ::testing::TestWithParam<const char*> {};

TEST_P(WalkFaultWalk, EveryHostCallFailedWithEachErrno) {
    const std::string line = GetParam();
    std::vector<dos::HostCall> made;
    std::string whole;  // the listing of a clean run
    {
        WalkRun clean;
        clean.host.failCall(-1, 0);
        clean.line(line);
        made = clean.host.calls;
        whole = clean.stableScreen();
        ASSERT_FALSE(reportedOn(whole).any) << whole;
    }
    for (const InjectedFault& fault : faultsOver(made)) {
        WalkRun run;
        SCOPED_TRACE(fault.text());
        std::string before = treeText(run.tree.root());
        int descriptors = openDescriptors();
        run.host.failCall(static_cast<int>(fault.index), fault.error);
        EXPECT_NO_THROW(run.line(line));
        std::string screen = run.screen();
        Reported reported = reportedOn(screen);
        EXPECT_TRUE(!reported.any || reported.fits(fault.error)) << screen;
        EXPECT_EQ(openDescriptors(), descriptors) << "a directory left open";
        EXPECT_EQ(treeText(run.tree.root()), before);
        // And the machine goes on, the whole tree there to walk.
        run.host.heal();
        run.line(line);
        EXPECT_EQ(run.stableScreen(), whole);
    }
    std::cout << line << ": " << walkSummary(made) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Lines, WalkFaultWalk, ::testing::ValuesIn(Lines),
                         [](const ::testing::TestParamInfo<const char*>& lineInfo) {
                             std::string name;
                             for (const char* at = lineInfo.param; *at; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
                             return name;
                         });

}  // namespace
}  // namespace quorvex::testing
