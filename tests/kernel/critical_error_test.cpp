// The critical error: a call on the empty diskette drive A: asks "Abort, Retry, Fail?" through
// DOS's own handler, or the program's where it hooked INT 24h, and does what the answer says.
#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

// These tests open files on the empty drive A: so that a DOS call runs into INT 24h, then check
// both the screen and what the call returned. The keys are queued before the call, because the
// question is asked and answered inside it. One test leaves the question to DOS, one answers it in
// a hooked handler, and one has the hook pass it on to the kernel.
class CriticalErrorTest : public KernelTest {
  protected:
    void SetUp() override { start(); }
};

TEST_F(CriticalErrorTest, DosOwnHandlerAsksAndEachAnswerIsDone) {
    // R tries the drive again and finds it still empty, so the question appears twice before F
    // fails the call with 53h.
    script.key('r', 10).key('f', 10);
    pc::Registers failed = named(0x3D00, "A:\\FILE.TXT");
    EXPECT_EQ(errorOf(failed), 0x53);
    const char* rows[] = {"", "Not ready reading drive A", "Abort, Retry, Fail?R",
                          "", "Not ready reading drive A", "Abort, Retry, Fail?F"};
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(trimmedRow(machine->video(), row), rows[row - 1]) << screen();
    EXPECT_FALSE(runner->ended);

    // The x is none of the three answers, so the a after it has to be what ends the program.
    script.key('x', 10).key('a', 10);
    named(0x3C00, "A:\\NEW.TXT");
    EXPECT_TRUE(shows("Not ready writing drive A"));
    ASSERT_TRUE(runner->ended) << "Abort ends the program";
    EXPECT_EQ(runner->ended->second, Termination::CriticalError);
}

TEST_F(CriticalErrorTest, ProgramsOwnHandlerIsAskedWithTheDriveAndTheError) {
    pc::Registers asked;
    runner->hook(0x24, [&](pc::Registers& r) {
        asked = r;
        r.setAl(3);  // fail
    });
    std::uint16_t name = put("A:\\FILE.TXT");
    pc::Registers failed = dos(0x4300, [&](pc::Registers& r) { r.setDx(name); });
    EXPECT_EQ(errorOf(failed), 0x53);
    // Bit 7 clear means a disk error and bit 0 clear a read, so the mask 81h must leave nothing.
    EXPECT_EQ(asked.ah() & 0x81, 0x00) << "a disk error, reading";
    EXPECT_EQ(asked.al(), 0) << "drive A:";
    EXPECT_EQ(asked.di() & 0xFF, 0x02) << "not ready";
    EXPECT_FALSE(shows("Abort")) << "DOS's own question is not asked";
    EXPECT_EQ(runner->calls[0x24], 1);
}

TEST_F(CriticalErrorTest, HandlerThatChainsToDosAsksAsDosDoes) {
    runner->hook(0x24, [&](pc::Registers& r) { kernel->interrupt(0x24, r); });
    script.key('f', 10);
    std::uint16_t name = put("A:\\");
    EXPECT_EQ(errorOf(dos(0x3B00, [&](pc::Registers& r) { r.setDx(name); })), 0x53);
    EXPECT_TRUE(shows("Abort, Retry, Fail?F"));
}

}  // namespace
}  // namespace quorvex::testing
