// EDIT's save with each of its host calls failed in turn, with each errno that call can give:
// the file holds its old bytes or its new ones in full, no temporary file is left beside it,
// a save that did not happen says so and keeps the text, the save tried again works, and
// leaving then asks nothing. Interrupted calls and short writes are no failures at all.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "support/fault_walk.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

constexpr char Escape = 27, CtrlS = 19, F2 = 60;
constexpr int MessageRow = 25;

std::string manyLines() {
    std::string text;
    for (int line = 1; line <= 200; ++line) text += "line " + std::to_string(line) + "\r\n";
    return text;
}

// The file before and after the text is typed at the start; none before: a new file.
struct Edit {
    const char* name;
    std::optional<std::string> before;
    std::string typed;
    std::string after;
};

const Edit Edits[] = {
    {"an existing file", manyLines(), "X", "X" + manyLines()},
    {"a new file", std::nullopt, "new text", "new text"},
};

// One editing session over a fresh tree: the text typed, F2 (the save walked), Ctrl+S (the
// save tried again on a healed host), Esc. `atSave` arms the host just before F2.
struct EditRun {
    const Edit& edit;
    const int save, saveAgain, leave;  // the events' numbers
    TempTree tree;
    ScriptFrontend script;
    RecordingFrontend recorder{script};
    FaultHostCalls host;
    std::unique_ptr<Machine> machine;

    // What the faulted save left, looked at just before Ctrl+S.
    std::optional<std::string> bytesAfterSave;
    std::set<std::string> namesAfterSave;
    std::size_t saveCalls = 0;
    bool ended = false;  // the editor left and the line ended

    EditRun(const Edit& toMake, const std::function<void(FaultHostCalls&)>& atSave)
        : edit(toMake),
          save(static_cast<int>(toMake.typed.size())),
          saveAgain(save + 1),
          leave(save + 2) {
        tree.directory("DOCS");
        if (edit.before) tree.file("DOCS/A.TXT", *edit.before);
        machine = std::make_unique<Machine>(recorder, dos::defaultDriveConfig(tree.root()),
                                            standInPrograms(), host);
        recorder.watch(machine->video());
        machine->dos().setCurrentDrive(dos::DriveC);
        for (char character : edit.typed) script.key(character);
        script.key(pc::extendedKey(F2)).key(CtrlS).key(Escape);
        recorder.before(save, [&] { atSave(host); });
        recorder.before(saveAgain, [&] {
            saveCalls = host.calls.size();
            host.heal();
            bytesAfterSave = hostFile(file());
            namesAfterSave = namesIn(tree.root() / "DOCS");
        });
        try {
            commandInterpreterMain(*machine, "/C EDIT DOCS\\A.TXT");
            ended = script.finished();
        } catch (const ScriptExhausted&) {
            ended = false;  // waiting still, at a question
        }
    }

    fs::path file() const { return tree.root() / "DOCS" / "A.TXT"; }
    std::string message(int event) { return trimmedRow(recorder.screenAt(event), MessageRow); }

    // What is wrong with the session: nothing, or each thing.
    std::string problems() {
        std::string found;
        std::string said = message(saveAgain);
        bool notSaved =
            said.starts_with(" Not saved: ") && said.ends_with("The text is kept here.");
        if (bytesAfterSave != edit.before && bytesAfterSave != edit.after)
            found += "the file is neither old nor new\n";
        if (bytesAfterSave != edit.after && !notSaved) found += "a save not made is not reported\n";
        if (!notSaved && !said.starts_with(" Saved ")) found += "the save says nothing clear\n";
        std::set<std::string> onlyTheFile{"A.TXT"};
        if (namesAfterSave != (bytesAfterSave ? onlyTheFile : std::set<std::string>{}))
            found += "a temporary is left\n";
        if (hostFile(file()) != edit.after) found += "the save tried again did not save\n";
        if (!message(leave).starts_with(" Saved ")) found += "the save again says nothing\n";
        if (namesIn(tree.root() / "DOCS") != onlyTheFile)
            found += "a temporary is left after saving again\n";
        if (!ended) found += "leaving did not end the editor\n";
        return found;
    }
    std::string screens() {
        return screenDump(recorder.screenAt(saveAgain)) + screenDump(recorder.screenAt(leave));
    }
};

TEST(EditSaveFaultWalk, EveryHostCallOfTheSaveFailedWithEachErrno) {
    for (const Edit& edit : Edits) {
        SCOPED_TRACE(edit.name);
        std::vector<dos::HostCall> made;
        {
            EditRun clean(edit, [](FaultHostCalls& host) { host.failCall(-1, 0); });
            ASSERT_EQ(clean.bytesAfterSave, edit.after);
            ASSERT_EQ(clean.problems(), "") << clean.screens();
            made.assign(clean.host.calls.begin(),
                        clean.host.calls.begin() + static_cast<std::ptrdiff_t>(clean.saveCalls));
        }
        ASSERT_GT(made.size(), 5u);
        for (const InjectedFault& fault : faultsOver(made)) {
            SCOPED_TRACE(fault.text());
            EditRun run(edit, [&](FaultHostCalls& host) {
                host.failCall(static_cast<int>(fault.index), fault.error);
            });
            EXPECT_EQ(run.problems(), "") << run.screens();
        }
        std::cout << "EDIT save of " << edit.name << ": " << walkSummary(made) << "\n";
    }
}

TEST(EditSaveFaultWalk, InterruptedCallsAndShortWritesSaveInFull) {
    for (const Edit& edit : Edits) {
        for (bool shortWrites : {false, true}) {
            SCOPED_TRACE(std::string(edit.name) + (shortWrites ? ", short writes" : ", EINTR"));
            EditRun run(edit, [&](FaultHostCalls& host) {
                if (shortWrites)
                    host.shortTransfers(7);
                else
                    host.interruptEach(true);
            });
            EXPECT_EQ(run.bytesAfterSave, edit.after);
            EXPECT_TRUE(run.message(run.saveAgain).starts_with(" Saved "))
                << run.message(run.saveAgain);
            EXPECT_EQ(run.problems(), "") << run.screens();
        }
    }
}

}  // namespace
}  // namespace quorvex::testing
