// Reading the terminal: an Esc that begins a sequence is held for the rest, even when the rest
// came while the program was busy and the escape delay has long passed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>

#include "frontends/terminal/terminal_input.h"
#include "machine/pc/clock.h"

namespace quorvex::terminal {
namespace {

// A pipe standing in for the terminal on standard input for the length of a test.
class PipeAsTerminal {
  public:
    PipeAsTerminal() {
        EXPECT_EQ(::pipe(ends_), 0);
        savedInput_ = ::dup(STDIN_FILENO);
        ::dup2(ends_[0], STDIN_FILENO);
        EXPECT_EQ(::pipe(wake_), 0);
    }
    ~PipeAsTerminal() {
        ::dup2(savedInput_, STDIN_FILENO);
        for (int descriptor : {savedInput_, ends_[0], ends_[1], wake_[0], wake_[1]})
            ::close(descriptor);
    }
    void send(std::string_view bytes) {
        EXPECT_EQ(::write(ends_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    int wakeDescriptor() const { return wake_[0]; }

  private:
    int ends_[2] = {-1, -1};
    int wake_[2] = {-1, -1};
    int savedInput_ = -1;
};

TEST(TerminalInput, TheRestOfASequenceSentWhileBusyCompletesIt) {
    PipeAsTerminal terminal;
    pc::VirtualClock clock;
    TerminalInput input(clock, TerminalCharset::utf8(), terminal.wakeDescriptor(),
                        [] { return std::optional<InputEvent>{}; });
    terminal.send("\x1b[<0;5;");
    EXPECT_FALSE(input.waitEvent(clock.milliseconds()));  // read, and held for the rest
    clock.advance(1000);                                  // busy for a second
    terminal.send("6M");
    std::optional<InputEvent> event = input.waitEvent(clock.milliseconds());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputEvent::Kind::Press);
    EXPECT_FALSE(input.waitEvent(clock.milliseconds()));
}

TEST(TerminalInput, AnEscWithNothingAfterItIsTheEscKeyOnceTheDelayPassed) {
    PipeAsTerminal terminal;
    pc::VirtualClock clock;
    TerminalInput input(clock, TerminalCharset::utf8(), terminal.wakeDescriptor(),
                        [] { return std::optional<InputEvent>{}; });
    terminal.send("\x1b");
    EXPECT_FALSE(input.waitEvent(clock.milliseconds()));
    clock.advance(1000);
    std::optional<InputEvent> event = input.waitEvent(clock.milliseconds());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputEvent::Kind::Key);
    EXPECT_EQ(event->key, "\x1b");
}

}  // namespace
}  // namespace quorvex::terminal
