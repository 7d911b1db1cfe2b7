// The machine's waits, its keep-alive, Ctrl+C and the pacing of a running program's output.
#include "machine/machine.h"
#include "machine/programs/registry.h"

#include <gtest/gtest.h>

#include <string>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex {
namespace {

using testing::screenDump;
using testing::TempTree;

const std::string ControlC(1, 3);

// A clock that moves on `step` milliseconds at every look: a machine where work takes time.
class BusyClock final : public pc::Clock {
  public:
    BusyClock(pc::VirtualClock& clock, const int& step) : clock_(clock), step_(step) {}
    std::int64_t milliseconds() const override {
        clock_.advance(step_);
        return clock_.milliseconds();
    }
    double secondsSinceMidnight() const override { return clock_.secondsSinceMidnight(); }

  private:
    pc::VirtualClock& clock_;
    const int& step_;
};

// The script's events on the busy clock; counts the screens shown and the waits that could
// sleep.
class BusyFrontend final : public Frontend {
  public:
    explicit BusyFrontend(ScriptFrontend& script) : script_(script) {}

    pc::Clock& clock() override { return clock_; }
    void present(const pc::VideoMemory& video, const pc::PointerView& pointer) override {
        script_.present(video, pointer);
        presentedAt.push_back(script_.clock().milliseconds());
    }
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override {
        if (!untilMs || *untilMs > script_.clock().milliseconds()) ++sleepingWaits;
        return script_.waitEvent(untilMs);
    }
    void tone(int hertz, int durationMs) override { script_.tone(hertz, durationMs); }
    void bell() override { script_.bell(); }

    int tick = 0;  // how far each look at the clock moves it on
    std::vector<std::int64_t> presentedAt;
    int sleepingWaits = 0;

  private:
    ScriptFrontend& script_;
    BusyClock clock_{script_.virtualClock(), tick};
};

// A paste of `pasteLeft` keys, made one by one as the machine takes them, ahead of the script.
class PasteFrontend final : public Frontend {
  public:
    explicit PasteFrontend(ScriptFrontend& script) : script_(script) {}

    pc::Clock& clock() override { return script_.clock(); }
    void present(const pc::VideoMemory& video, const pc::PointerView& pointer) override {
        script_.present(video, pointer);
    }
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override {
        if (pasteLeft == 0) return script_.waitEvent(untilMs);
        --pasteLeft;
        InputEvent key;
        key.key = "a";
        return key;
    }
    void tone(int hertz, int durationMs) override { script_.tone(hertz, durationMs); }
    void bell() override { script_.bell(); }

    std::size_t pasteLeft = 0;

  private:
    ScriptFrontend& script_;
};

int bells(const ScriptFrontend& script) {
    int count = 0;
    for (const auto& tone : script.tones()) count += tone.hertz == 0;
    return count;
}

// A paste far beyond what any program reads fills the buffer and no more: the keys past it are
// dropped with one beep, and the machine takes keys again once there is room.
TEST(MachineKeyboard, AHugePasteIsHeldOnlyAsFarAsTheBufferGoes) {
    TempTree tree;
    ScriptFrontend script;
    PasteFrontend paste(script);
    Machine machine(paste, dos::defaultDriveConfig(tree.root()), standInPrograms());
    paste.pasteLeft = 1 << 20;
    machine.pump();
    EXPECT_EQ(paste.pasteLeft, 0u);
    EXPECT_EQ(machine.keyboard().size(), pc::KeyboardBuffer::MostKeys);
    EXPECT_EQ(bells(script), 1);
    for (std::size_t key = 0; key < pc::KeyboardBuffer::MostKeys; ++key)
        ASSERT_EQ(machine.pollKey(), "a");
    EXPECT_EQ(machine.pollKey(), "");

    script.key('b', 0);
    EXPECT_EQ(machine.waitKey(), "b");
    paste.pasteLeft = pc::KeyboardBuffer::MostKeys + 1;
    machine.pump();
    EXPECT_EQ(bells(script), 2);  // a new overflow beeps again
}

class MachineTest : public ::testing::Test {
  protected:
    MachineTest() : machine(frontend, dos::defaultDriveConfig(tree.root()), standInPrograms()) {
        machine.video().setMode(pc::VideoMode::Grid80x60);
        machine.dos().setCurrentDrive(dos::DriveC);
    }
    int runInterpreter(const std::string& line) {
        return machine.exec("Z:\\COMMAND.COM", "/C " + line);
    }
    bool screenShows(std::string_view text) {
        return screenDump(machine.video()).find(text) != std::string::npos;
    }
    // Many directories of many files: a DIR /S that takes a while.
    void fillTree() {
        for (int directory = 0; directory < 20; ++directory)
            for (int file = 0; file < 20; ++file)
                tree.file("D" + std::to_string(directory) + "/F" + std::to_string(file) + ".TXT",
                          "x");
    }

    TempTree tree;
    ScriptFrontend script;
    BusyFrontend frontend{script};
    Machine machine;
};

TEST_F(MachineTest, AWaitSleepsUntilTheNextEventOrItsDeadline) {
    script.key('a', 600000);
    machine.waitForInput(std::int64_t{1000});
    EXPECT_EQ(script.clock().milliseconds(), 1000);
    EXPECT_TRUE(machine.keyboard().empty());
    machine.waitForInput();
    EXPECT_EQ(script.clock().milliseconds(), 600000);
    EXPECT_EQ(machine.pollKey(), "a");
    // Ten minutes asleep took one wait on the front end, not a poll every few milliseconds.
    EXPECT_LE(frontend.sleepingWaits, 2);
}

TEST_F(MachineTest, InputAlreadyWaitingEndsAWaitAtOnce) {
    machine.keyboard().push("a");
    script.key('b', 5000);
    machine.waitForInput();
    EXPECT_EQ(script.clock().milliseconds(), 0);
    machine.keyboard().clear();
    machine.mouse().press(pc::button::Left);
    machine.mouse().release(pc::button::Left);
    machine.waitForInput();  // the press no query has seen yet
    EXPECT_EQ(script.clock().milliseconds(), 0);
    EXPECT_EQ(machine.queryMouse().buttons, pc::button::Left);
}

TEST_F(MachineTest, KeyPollsAndMouseQueriesNeverWait) {
    script.key('a', 5000);
    EXPECT_EQ(machine.pollKey(), "");
    EXPECT_EQ(machine.queryMouse().buttons, 0);
    EXPECT_EQ(script.clock().milliseconds(), 0);
}

TEST_F(MachineTest, ControlCWithNoProgramRunningEndsTheShellAsACloseDoes) {
    script.key(ControlC, 10);
    EXPECT_THROW(machine.waitKey(), FrontendClosed);
}

TEST_F(MachineTest, ControlCStopsARunningListingAndTheInterpreterSaysSo) {
    fillTree();
    frontend.tick = 1;
    script.key(ControlC, 20);
    EXPECT_EQ(runInterpreter("DIR /S"), 0);
    EXPECT_TRUE(screenShows("^C")) << screenDump(machine.video());
    EXPECT_FALSE(screenShows("Total files listed:"));
    // The break is spent: the next program runs to its end.
    EXPECT_EQ(runInterpreter("DIR /S"), 0);
    EXPECT_TRUE(screenShows("Total files listed:"));
}

TEST_F(MachineTest, ControlCStopsATreeWalkThatShowsNothing) {
    fillTree();
    frontend.tick = 10;  // each directory takes a while to read
    script.key(ControlC, 100);
    runInterpreter("DIR /S *.NONE");
    EXPECT_TRUE(screenShows("^C")) << screenDump(machine.video());
}

TEST_F(MachineTest, ControlBreakStopsABatchFileWithTheLineItWasOn) {
    fillTree();
    tree.file("LONG.BAT", "@ECHO OFF\r\nDIR /S\r\nECHO AFTER THE LISTING\r\n");
    frontend.tick = 1;
    InputEvent breakKey;
    breakKey.kind = InputEvent::Kind::Break;
    script.add(20, breakKey);
    runInterpreter("LONG");
    EXPECT_TRUE(screenShows("^C"));
    EXPECT_FALSE(screenShows("AFTER THE LISTING"));
}

TEST_F(MachineTest, ControlCAtTheInterpretersPromptDropsTheLineTyped) {
    script.type("DIR").key(ControlC, 50).type("VER\rEXIT\r");
    machine.exec("Z:\\COMMAND.COM", "");
    EXPECT_TRUE(screenShows("DIR^C"));
    EXPECT_FALSE(screenShows("Directory of"));
    EXPECT_TRUE(screenShows("Version"));
}

TEST_F(MachineTest, ControlCAtThePromptStopsARunningDirAndThePromptComesBack) {
    fillTree();
    frontend.tick = 1;
    script.type("DIR /S\r").key(ControlC, 20).type("VER\rEXIT\r");
    machine.exec("Z:\\COMMAND.COM", "");
    EXPECT_TRUE(screenShows("^C")) << screenDump(machine.video());
    EXPECT_FALSE(screenShows("Total files listed:"));
    EXPECT_TRUE(screenShows("C:\\>VER"));
    EXPECT_TRUE(screenShows("Version"));
    EXPECT_TRUE(script.finished());
}

TEST_F(MachineTest, AKeepAliveLetsACloseThroughWhileAProgramWorks) {
    fillTree();
    frontend.tick = 1;
    script.close(20);
    EXPECT_THROW(runInterpreter("DIR /S"), FrontendClosed);
    EXPECT_FALSE(machine.programRunning());
}

TEST_F(MachineTest, ARunningProgramsOutputIsShownPacedByTime) {
    // One line without an end, far longer than the screen: no line end paces it.
    tree.file("LONG.TXT", std::string(200000, 'x'));
    frontend.tick = 1;
    runInterpreter("TYPE LONG.TXT");
    std::int64_t ran = script.clock().milliseconds();
    const std::vector<std::int64_t>& shown = frontend.presentedAt;
    ASSERT_GE(shown.size(), 3u) << "over " << ran << " ms";
    // While it writes, never more often than the pace, nor much less often; the last screen
    // the moment it ends, without waiting for the pace.
    for (std::size_t index = 1; index + 1 < shown.size(); ++index) {
        EXPECT_GE(shown[index] - shown[index - 1], 30) << index;
        EXPECT_LE(shown[index] - shown[index - 1], 60) << index;
    }
    EXPECT_LE(ran - shown.back(), 5);
    EXPECT_LT(shown.back() - shown[shown.size() - 2], 60);
}

TEST_F(MachineTest, ExecGivesTheProgramsExitCodeAndTheInterpreterKeepsIt) {
    EXPECT_EQ(machine.exec("Z:\\PKUNZIP.EXE", "NOSUCH.ZIP"), 1);
    // The interpreter's /C gives the ERRORLEVEL of the last program it ran.
    EXPECT_EQ(runInterpreter("PKUNZIP NOSUCH.ZIP"), 1);
    EXPECT_EQ(runInterpreter("VER"), 0);
    EXPECT_FALSE(machine.programRunning());
}

}  // namespace
}  // namespace quorvex
