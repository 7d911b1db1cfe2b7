// Writers while a directory on their way is swapped for a link out of the drive
// (renameat2 RENAME_EXCHANGE): whatever each writer manages, nothing outside changes.
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/failure.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/fault_host_calls.h"
#include "support/hostile_tree.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using dos::HostCall;

// C:\T\SUB and C:\T\LINK, a link to a directory outside that holds the same names, exchanged
// on demand.
class SwappedTree {
  public:
    SwappedTree() {
        for (const fs::path& place : {tree.root() / "T" / "SUB", outside.root()}) {
            fs::create_directories(place);
            for (int index = 0; index < 40; ++index)
                std::ofstream(place / ("E" + std::to_string(100 + index) + ".TXT")) << index;
            fs::create_directories(place / "DEEP");
            std::ofstream(place / "DEEP" / "F.TXT") << "deep";
        }
        fs::create_directory_symlink(outside.root(), tree.root() / "T" / "LINK");
        for (int index = 0; index < 40; ++index)
            tree.file("SRC/N" + std::to_string(100 + index) + ".TXT", "new");
        for (int index = 0; index < 40; ++index)
            tree.file("STAGE/SUB/E" + std::to_string(100 + index) + ".TXT", "packed");
    }

    // SUB becomes the link (true) or the directory again (false).
    void make(bool linked) {
        std::lock_guard hold(lock_);
        if (linked != swapped_) exchangeHeld();
    }
    void exchange() {
        std::lock_guard hold(lock_);
        exchangeHeld();
    }

    TempTree tree;
    TempTree outside;

  private:
    void exchangeHeld() {
        fs::path sub = tree.root() / "T" / "SUB", link = tree.root() / "T" / "LINK";
        if (::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0)
            swapped_ = !swapped_;
    }

    std::mutex lock_;
    bool swapped_ = false;
};

// The worst moments: every look at a name finds SUB a directory, and every open, write or
// removal that follows finds it the link. With `linkFound`, the looks and opens find the link
// and only the check of where a path leads finds the directory.
class SwappingHostCalls final : public dos::HostCalls {
  public:
    SwappedTree* tree = nullptr;
    bool linkFound = false;
    void withoutOpenat2() { openBeneathByNames(); }

  protected:
    dos::HostFault fault(HostCall call) override {
        if (tree) {
            switch (call) {
                case HostCall::Status:
                    if (!linkFound) tree->make(false);
                    break;
                case HostCall::ResolvePath:
                    tree->make(false);
                    break;
                case HostCall::OpenDirectory:
                case HostCall::Open:
                case HostCall::OpenUnnamed:
                case HostCall::MakeDirectory:
                case HostCall::RemoveDirectory:
                case HostCall::Unlink:
                case HostCall::Rename:
                case HostCall::Link:
                    tree->make(true);
                    break;
                default:
                    break;
            }
        }
        return {};
    }
};

struct Writer {
    const char* what;
    std::string line;  // run by the interpreter; empty: `call` instead
    std::function<void(dos::Dos&)> call;
};

const Writer Writers[] = {
    {"PKUNZIP -d -o", "PKUNZIP -d -o C:\\ARC.ZIP C:\\T", {}},
    {"COPY", "COPY C:\\SRC\\*.* C:\\T\\SUB", {}},
    {"COPY over", "COPY /Y C:\\SRC\\N100.TXT C:\\T\\SUB\\E100.TXT", {}},
    {"DELTREE", "DELTREE /Y C:\\T", {}},
    {"DELTREE below", "DELTREE /Y C:\\T\\SUB\\DEEP", {}},
    {"PKZIP", "PKZIP C:\\T\\SUB\\NEW.ZIP C:\\SRC\\*.*", {}},
    {"MD", "MD C:\\T\\SUB\\NEWDIR", {}},
    {"DEL", "DEL C:\\T\\SUB\\*.*", {}},
    {"REN", "REN C:\\T\\SUB\\E101.TXT E999.TXT", {}},
    {"RD", "RD C:\\T\\SUB\\DEEP\\INNER", {}},
    {"ATTRIB", "ATTRIB +R +H C:\\T\\SUB\\DEEP\\F.TXT", {}},
    {"a date", "",
     [](dos::Dos& dos) {
         dos.setModified("C:\\T\\SUB\\DEEP\\F.TXT", {1000000000, 0});
     }},
    {"a save", "", [](dos::Dos& dos) { dos.replaceFile("C:\\T\\SUB\\E102.TXT", "saved"); }},
    {"a new file", "",
     [](dos::Dos& dos) {
         dos::File file = dos.openFile("C:\\T\\SUB\\DEEP\\G.TXT", dos::OpenMode::CreateNew);
         file.write("g");
         file.close();
     }},
    {"a file written", "",
     [](dos::Dos& dos) {
         dos::File file = dos.openFile("C:\\T\\SUB\\DEEP\\F.TXT", dos::OpenMode::Write);
         file.write("g");
         file.close();
     }},
};

// What changed between two snapshots of a tree, one line per name: "- name was", "+ name is".
std::string changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
    std::string text;
    for (const auto& [name, was] : before) {
        auto now = after.find(name);
        if (now == after.end())
            text += "- " + name + " " + was + "\n";
        else if (now->second != was)
            text += "- " + name + " " + was + "\n+ " + name + " " + now->second + "\n";
    }
    for (const auto& [name, is] : after)
        if (!before.contains(name)) text += "+ " + name + " " + is + "\n";
    return text;
}

// Runs `writer` on a fresh tree while `swap` exchanges SUB and LINK; every failure is the
// writer's to report, but the place outside stays as it was.
void expectNothingOutsideChanges(const Writer& writer,
                                 const std::function<void(SwappedTree&, SwappingHostCalls&,
                                                          const std::function<void()>&)>& swap) {
    SCOPED_TRACE(writer.what);
    SwappedTree swapped;
    fs::create_directories(swapped.tree.root() / "T" / "SUB" / "DEEP" / "INNER");
    fs::create_directories(swapped.outside.root() / "DEEP" / "INNER");
    SwappingHostCalls host;
    ScriptFrontend script;
    Machine machine(script, dos::defaultDriveConfig(swapped.tree.root()), standInPrograms(), host);
    machine.dos().setCurrentDrive(dos::DriveC);
    auto run = [&](const std::string& line) {
        machine.video().clear();
        machine.video().setCursor(1, 1);
        commandInterpreterMain(machine, "/C " + line);
    };
    run("CD \\STAGE");
    run("PKZIP -rp C:\\ARC.ZIP *.*");
    run("CD \\");
    std::map<std::string, std::string> before = hostSnapshot(swapped.outside.root());
    swap(swapped, host, [&] {
        script.type("yyyyyyyy");
        try {
            if (writer.call)
                writer.call(machine.dos());
            else
                run(writer.line);
        } catch (const Failure&) {
            // Refused: what matters is where nothing went.
        }
    });
    swapped.make(false);
    EXPECT_EQ(changes(before, hostSnapshot(swapped.outside.root())), "")
        << writer.what << " changed these outside";
}

// Both ways of opening a directory beneath the drive's root: openat2, and one name at a time
// as on a kernel without it.
TEST(LinkSwap, NoWriterChangesAnythingOutsideAtTheWorstMoments) {
    for (bool linkFound : {false, true}) {
        SCOPED_TRACE(linkFound ? "found as the link" : "found as the directory");
        for (bool openat2 : {true, false}) {
            SCOPED_TRACE(openat2 ? "openat2" : "one name at a time");
            for (const Writer& writer : Writers)
                expectNothingOutsideChanges(writer, [&](SwappedTree& tree, SwappingHostCalls& host,
                                                        const std::function<void()>& act) {
                    if (!openat2) host.withoutOpenat2();
                    host.linkFound = linkFound;
                    host.tree = &tree;
                    act();
                    host.tree = nullptr;
                });
        }
    }
}

TEST(LinkSwap, NoWriterChangesAnythingOutsideWhileAThreadSwaps) {
    for (const Writer& writer : Writers)
        expectNothingOutsideChanges(
            writer, [](SwappedTree& tree, SwappingHostCalls&, const std::function<void()>& act) {
                std::atomic<bool> done = false;
                std::thread swapper([&] {
                    while (!done) tree.exchange();
                });
                act();
                done = true;
                swapper.join();
            });
}

}  // namespace
}  // namespace quorvex::testing
