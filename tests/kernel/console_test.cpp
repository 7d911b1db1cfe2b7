// The console services: output to standard output, keys from standard input (the keyboard or
// the redirected input), line input with its editing, and Ctrl+C as DOS meets it.
#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

class ConsoleTest : public KernelTest {
  protected:
    void SetUp() override { start(); }
};

// Input the interpreter's redirection gives.
class TextInput final : public InputSource {
  public:
    explicit TextInput(std::string text) : text_(std::move(text)) {}
    // At the end of the text each further call gives nullopt again, which is how a reader learns
    // that the input is over.
    std::optional<char> read() override {
        if (at_ >= text_.size()) return std::nullopt;
        return text_[at_++];
    }

  private:
    std::string text_;
    std::size_t at_ = 0;
};

TEST_F(ConsoleTest, OutputGoesToStandardOutput) {
    std::uint16_t text = put("Hello$ not this");
    // Function 09h prints up to the dollar sign, so " not this" stays unseen.
    dos(0x0900, [&](pc::Registers& r) { r.setDx(text); });
    dos(0x0200, [](pc::Registers& r) { r.setDl('!'); });
    EXPECT_EQ(trimmedRow(machine->video(), 1), "Hello!");
    KeptOutput kept;
    // Output goes to kept while this object lives. It is declared after kept and so is destroyed
    // before it.
    dos::Process::Redirection redirection(*machine, &kept, nullptr);
    dos(0x0900, [&](pc::Registers& r) { r.setDx(text); });
    // Function 06h prints the character in DL unless that is FFh, which asks for input instead.
    dos(0x0602, [](pc::Registers& r) { r.setDl('?'); });
    EXPECT_EQ(kept.text_, "Hello?");
}

TEST_F(ConsoleTest, KeysOneByOneAndExtendedKeysAsZeroThenTheirScanCode) {
    script.key('a', 10).key(pc::extendedKey(0x48), 10).key('b', 10);
    pc::Registers first = dos(0x0100);
    EXPECT_EQ(first.al(), 'a');
    EXPECT_EQ(trimmedRow(machine->video(), 1), "a") << "01h echoes";
    // The arrow key takes two calls, zero first and then its scan code. A program that read just
    // once would take the 48h for the letter H at its next call.
    EXPECT_EQ(dos(0x0800).al(), 0);
    EXPECT_EQ(dos(0x0800).al(), 0x48);
    EXPECT_EQ(dos(0x0700).al(), 'b');
    EXPECT_EQ(trimmedRow(machine->video(), 1), "a") << "07h and 08h do not";
    // With FFh in DL the call does not wait: the zero flag set means that no key was there.
    pc::Registers none = dos(0x06FF, [](pc::Registers& r) { r.setDl(0xFF); });
    EXPECT_TRUE(none.zero());
    EXPECT_EQ(dos(0x0B00).al(), 0x00);
    machine->keyboard().push("z");
    // FFh says that a key is waiting but does not take it, so the next call still gets the z.
    EXPECT_EQ(dos(0x0B00).al(), 0xFF);
    pc::Registers some = dos(0x06FF, [](pc::Registers& r) { r.setDl(0xFF); });
    EXPECT_FALSE(some.zero());
    EXPECT_EQ(some.al(), 'z');
}

TEST_F(ConsoleTest, PollingForAKeySleepsBetweenLooks) {
    script.key('q', 2000);
    // The key comes due after a while on the script's clock, so each empty look has to let that
    // clock move. The limit of 1000 turns an endless loop into a failed test.
    int polls = 0;
    while (dos(0x0B00).al() == 0) ASSERT_LT(++polls, 1000) << "the clock never moved on";
    EXPECT_EQ(dos(0x0800).al(), 'q');
}

TEST_F(ConsoleTest, LineInputEditsEchoesAndKeepsToTheBuffer) {
    script.type("abc\bd\r", 10).type("toolong\r", 10);
    // The first byte is the size of the buffer counting the CR, so 6 leaves room for five
    // characters. DOS puts the count in the second byte and the text after it.
    std::uint16_t buffer = put(std::string("\x06", 1), Scratch, false);
    dos(0x0A00, [&](pc::Registers& r) { r.setDx(buffer); });
    // The backspace takes the c away before d is typed, so the count is 3; the CR is stored but
    // not counted.
    EXPECT_EQ(bytesAt(Scratch + 1, 5),
              "\x03"
              "abd\r");
    EXPECT_EQ(trimmedRow(machine->video(), 1), "abd");
    dos(0x0A00, [&](pc::Registers& r) { r.setDx(buffer); });
    EXPECT_EQ(bytesAt(Scratch + 1, 7),
              "\x05"
              "toolo\r")
        << "room for five and the CR";
}

TEST_F(ConsoleTest, RedirectedInputReachesHandleZeroAndTheLineInput) {
    TextInput input("first line\r\nsecond\r\n");
    dos::Process::Redirection redirection(*machine, nullptr, &input);
    std::uint16_t buffer = put(std::string("\x40", 1), Scratch, false);
    dos(0x0A00, [&](pc::Registers& r) { r.setDx(buffer); });
    EXPECT_EQ(memory().readString(psp, Scratch + 2, '\r'), "first line");
    // The line input stopped at the CR, so the LF after it is still unread and comes first here.
    // Both ways of reading draw on the same input and lose nothing between them.
    EXPECT_EQ(read(0, 3), "\nse");
    EXPECT_EQ(read(0, 100), "cond\r\n");
    EXPECT_EQ(read(0, 100), "") << "the end of the input";
    // Bit 7 of the device information marks a character device; it must be clear while handle 0 is
    // redirected.
    EXPECT_EQ(dos(0x4400, [](pc::Registers& r) { r.setBx(0); }).dx() & 0x80, 0);
}

TEST_F(ConsoleTest, CookedReadOfTheKeyboardTakesALine) {
    script.type("dir\r", 10);
    // The whole line is taken at once and what does not fit in this read is kept: the second read
    // gives the remaining r and then CR LF, although just Enter was typed.
    EXPECT_EQ(read(0, 2), "di");
    EXPECT_EQ(read(0, 10), "r\r\n");
}

// Ctrl+C needs a running program: a stand-in whose main runs the test's steps.
class BreakTest : public KernelTest {
  protected:
    // Static because runSteps is a plain function without an object to hold the steps; inProgram
    // has to set them before it starts the program.
    static inline std::function<void()> steps;
    static int runSteps(dos::Process&, std::string_view) {
        steps();
        return 0;
    }
    BreakTest() {
        // The program has to be in the list before makeMachine, which builds the machine.
        programs.push_back({"STEPS.COM", runSteps});
        makeMachine();
    }
    void inProgram(std::function<void()> body) {
        steps = std::move(body);
        machine->exec("Z:\\STEPS.COM", "");
    }
};

TEST_F(BreakTest, ControlCAtAConsoleCallEndsTheProgramThroughDosOwnHandler) {
    start();
    script.key('\x03', 10);
    inProgram([&] { dos(0x0800); });
    EXPECT_TRUE(shows("^C"));
    // Stops the test here if the program did not end, since the next line reads the value.
    ASSERT_TRUE(runner->ended);
    EXPECT_EQ(runner->ended->second, Termination::ControlC);
}

TEST_F(BreakTest, ProgramsOwnHandlerThatReturnsHasTheCallMadeAgain) {
    start();
    int handled = 0;
    // The handler returns, so the call is made once more: the first key is used up by the break,
    // and the second try gets the k.
    runner->hook(0x23, [&](pc::Registers&) { ++handled; });
    script.key('\x03', 10).key('k', 10);
    pc::Registers got;
    inProgram([&] { got = dos(0x0100); });
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(runner->ended);
    EXPECT_EQ(got.al(), 'k');
}

TEST_F(BreakTest, BreakOffWaitsForAConsoleCallBreakOnTakesAnyCall) {
    start();
    // The break is noted before the program starts, so it is already pending at the first call.
    kernel->noteBreak();
    inProgram([&] {
        dos(0x3000);
        EXPECT_FALSE(runner->ended) << "BREAK OFF: not at a version call";
        // Writing a character is a console call, so the pending break takes effect here even with
        // BREAK OFF.
        dos(0x0200, [](pc::Registers& r) { r.setDl('x'); });
    });
    ASSERT_TRUE(runner->ended);
    // The first half left an ended program behind, so the kernel is started anew for the case with
    // BREAK ON.
    bootKernel();
    start();
    dos(0x3301, [](pc::Registers& r) { r.setDl(1); });
    EXPECT_EQ(dos(0x3300).dl(), 1);
    kernel->noteBreak();
    // The same version call that let the break wait above now ends the program.
    inProgram([&] { dos(0x3000); });
    EXPECT_TRUE(runner->ended) << "BREAK ON";
}

}  // namespace
}  // namespace quorvex::testing
