// EXEC: a DOS program started as a child in the same memory, run by setting the registers to
// its entry, and its parent's state back when it ends; other programs (the interpreter, a
// batch file, a host program) through the process; exit codes through 4Dh.
#include <filesystem>

#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

// Starts children through 4B00h and then plays the child by hand: exec() returns the registers as
// EXEC set them, at the child's entry, and a test hands these to the kernel with an ending call.
// When the child ends, the same registers must hold the parent's state again. SetUp has to shrink
// the parent first, or the child would find no memory. Interpreter, batch and host programs are
// already over when exec() returns, so their output and exit code can be checked at once.
class ExecTest : public KernelTest {
  protected:
    // The parameter block takes 14 bytes, offsets 0 to 13, so the tail 20h bytes further on does
    // not touch it.
    static constexpr std::uint16_t Block = Scratch + 0x100;
    static constexpr std::uint16_t Tail = Scratch + 0x120;

    void SetUp() override {
        start();
        // 4Ah cuts the program's own block to 1000h paragraphs, 64 KB, and frees what lies above
        // it for children.
        ASSERT_EQ(errorOf(dos(0x4A00,
                              [&](pc::Registers& r) {
                                  r.es = psp;
                                  r.setBx(0x1000);
                              })),
                  0);
    }
    // 4B00h of `program` with the command tail `tail`, from CS:IP 1234h in the program.
    pc::Registers exec(std::string_view program, std::string_view tail) {
        std::uint16_t name = put(program);
        memory().write8(psp, Tail, static_cast<std::uint8_t>(tail.size()));
        // The count byte leaves out the closing carriage return: " one two" is stored as 08h, its
        // eight characters and 0Dh.
        put(std::string(tail) + "\r", Tail + 1, false);
        // An environment segment of zero asks for a copy of the parent's environment.
        memory().write16(psp, Block, 0);
        for (std::uint16_t field : {2, 6, 10}) {
            // Three far pointers, offset before segment: the tail, then the two default FCBs at
            // 5Ch and 6Ch of the parent's PSP.
            memory().write16(psp, Block + field, field == 2 ? Tail : field == 6 ? 0x5C : 0x6C);
            memory().write16(psp, Block + field + 2u, psp);
        }
        return dos(0x4B00, [&](pc::Registers& r) {
            r.setDx(name);
            r.setBx(Block);
            // IP and BP get values easy to recognise, so a test can tell that the parent's
            // registers really came back.
            r.ip = 0x1234;
            r.setBp(0xBEEF);
        });
    }
    std::uint16_t largestFree() {
        // No block of FFFFh paragraphs can be had, so the call fails and BX tells the size of the
        // largest one free.
        return dos(0x4800, [](pc::Registers& r) { r.setBx(0xFFFF); }).bx();
    }
};

TEST_F(ExecTest, ChildRunsFromItsEntryAndItsParentGoesOnWhenItEnds) {
    tree.file("CHILD.COM", "\xB8\x2A\x4C\xCD\x21");
    std::uint16_t before = largestFree();
    std::uint16_t file = create("KEPT.TXT");
    pc::Registers child = exec("CHILD.COM", " one two");
    ASSERT_EQ(errorOf(child), 0);
    std::uint16_t childPsp = child.cs;
    EXPECT_NE(childPsp, psp);
    EXPECT_EQ(child.ip, 0x100);
    EXPECT_EQ(memory().readBytes(childPsp, 0x100, 5), "\xB8\x2A\x4C\xCD\x21");
    EXPECT_EQ(memory().read16(childPsp, 0x16), psp) << "its parent";
    EXPECT_EQ(memory().readBytes(childPsp, 0x80, 10), "\x08 one two\r");
    // The handle table starts at 18h of the PSP with one byte for each handle; equal bytes mean
    // both handles lead to the same open file.
    EXPECT_EQ(memory().read8(childPsp, 0x18u + file), memory().read8(psp, 0x18u + file))
        << "the parent's files are inherited";
    std::string environment = memory().readBytes(memory().read16(childPsp, 0x2C), 0, 300);
    EXPECT_NE(environment.find("C:\\CHILD.COM"), std::string::npos);
    EXPECT_EQ(dos(0x6200, [&](pc::Registers& r) { r.cs = childPsp; }).bx(), childPsp);

    pc::Registers back = child;
    // The ending call is made on a copy of the child's registers, function 4Ch with exit code 2Ah,
    // and the kernel must turn that copy into the parent's.
    back.setAx(0x4C2A);
    kernel->interrupt(0x21, back);
    EXPECT_FALSE(runner->ended) << "only the child ended";
    EXPECT_EQ(back.cs, psp);
    EXPECT_EQ(back.ip, 0x1234);
    EXPECT_EQ(back.bp(), 0xBEEF);
    EXPECT_EQ(back.ss, psp);
    EXPECT_FALSE(back.carry());
    EXPECT_EQ(dos(0x6200).bx(), psp);
    // AH tells how the child ended, 0 for a normal end, and AL its exit code. Asking clears it, so
    // the second call gets zero.
    EXPECT_EQ(dos(0x4D00).ax(), 0x002A);
    EXPECT_EQ(dos(0x4D00).ax(), 0x0000) << "told once";
    EXPECT_EQ(largestFree(), before) << "the child's memory is back";
    // The child's end closed its inherited handles; the parent's own must still write to the file.
    write(file, "still open");
    close(file);
    EXPECT_EQ(hostBytes(tree.root() / "KEPT.TXT"), "still open");
}

TEST_F(ExecTest, ChildEndedByIntTwentyOrStayingResident) {
    tree.file("CHILD.COM", "\xC3");
    std::uint16_t before = largestFree();
    pc::Registers child = exec("CHILD.COM", "");
    kernel->interrupt(0x20, child);
    EXPECT_EQ(child.ip, 0x1234);
    EXPECT_EQ(dos(0x4D00).ax(), 0x0000);

    EXPECT_EQ(largestFree(), before);

    child = exec("CHILD.COM", "");
    std::uint16_t resident = child.cs;
    // 31h stays resident with exit code 5 and keeps DX paragraphs, 20h of them. 4Dh then gives
    // 0305h: way of ending 3, code 5.
    child.setAx(0x3105);
    child.setDx(0x20);
    kernel->interrupt(0x21, child);
    EXPECT_EQ(dos(0x4D00).ax(), 0x0305);
    // The memory control block is the paragraph just before the block it describes, with the owner
    // at offset 1 and the size in paragraphs at 3.
    EXPECT_EQ(memory().read16(resident - 1u, 3), 0x20) << "its PSP's block stays, cut down";
    EXPECT_EQ(memory().read16(resident - 1u, 1), resident);
    EXPECT_LT(largestFree(), before);
}

TEST_F(ExecTest, ChildsBreakHandlerChainingToDosEndsOnlyTheChild) {
    tree.file("CHILD.COM", "\xC3");
    pc::Registers child = exec("CHILD.COM", "");
    runner->hook(0x23, [&](pc::Registers& r) { kernel->interrupt(0x23, r); });
    // The break is only noted here; the character output call below is where it is taken up and
    // INT 23h raised.
    kernel->noteBreak();
    child.setAx(0x0200);
    child.setDx('x');
    kernel->interrupt(0x21, child);
    EXPECT_EQ(child.cs, psp) << "the parent goes on";
    EXPECT_EQ(child.ip, 0x1234);
    EXPECT_EQ(dos(0x4D00).ax(), 0x0100) << "ended by Ctrl+C";
    EXPECT_FALSE(runner->ended);

    // The parent's own critical error handler, later, is asked and its answer done.
    runner->hook(0x24, [](pc::Registers& r) { r.setAl(3); });
    EXPECT_EQ(errorOf(named(0x3D00, "A:\\X.TXT")), 0x53);
    EXPECT_FALSE(runner->ended);
}

TEST_F(ExecTest, ParentThatGaveBackItsEnvironmentPassesAnEmptyOne) {
    tree.file("CHILD.COM", "\xC3");
    // A zero at 2Ch of the PSP is how a program shows that it has no environment any more.
    memory().write16(psp, 0x2C, 0);
    pc::Registers child = exec("CHILD.COM", "");
    ASSERT_EQ(errorOf(child), 0);
    std::uint16_t environment = memory().read16(child.cs, 0x2C);
    // Two zeros for an environment without strings, the word 0001h, then the program's path of 12
    // characters and its zero: 2 + 2 + 13 = 17 bytes.
    EXPECT_EQ(memory().readBytes(environment, 0, 17), std::string("\0\0\x01\0C:\\CHILD.COM\0", 17));
}

TEST_F(ExecTest, ChildPspOfTheProgramsOwnSharesItsHandles) {
    std::uint16_t file = create("SHARED.TXT");
    std::uint16_t segment = psp + 0x800;
    // 55h builds a child PSP at DX, stores SI as its top of memory at 02h, and makes it the
    // current one.
    dos(0x5500, [&](pc::Registers& r) {
        r.setDx(segment);
        r.setSi(segment + 0x100);
    });
    EXPECT_EQ(dos(0x6200).bx(), segment);
    EXPECT_EQ(memory().read16(segment, 0x16), psp);
    EXPECT_EQ(memory().read16(segment, 0x02), segment + 0x100);
    EXPECT_EQ(memory().read16(segment, 0x2C), memory().read16(psp, 0x2C)) << "the same environment";
    write(file, "through the copy");
    close(file);
    // 50h makes the first PSP current again. Its handle is still open although the copy's was
    // closed, and the shared position puts the second text after the first.
    dos(0x5000, [&](pc::Registers& r) { r.setBx(psp); });
    write(file, " and the original");
    close(file);
    EXPECT_EQ(hostBytes(tree.root() / "SHARED.TXT"), "through the copy and the original");
}

TEST_F(ExecTest, FailuresOfExec) {
    EXPECT_EQ(errorOf(exec("NONE.COM", "")), 2);
    tree.file("CHILD.COM", "\xC3");
    std::uint16_t most = largestFree();
    // Taking the largest free block leaves too little for the child, so EXEC answers 8, not enough
    // memory.
    dos(0x4800, [&](pc::Registers& r) { r.setBx(most); });
    EXPECT_EQ(errorOf(exec("CHILD.COM", "")), 8);
    EXPECT_EQ(errorOf(dos(0x4B05)), 1);
    tree.file("SCRIPT.COM", "#!/bin/sh\nexit 0\n");  // a host script without the execute bit
    EXPECT_EQ(errorOf(exec("SCRIPT.COM", "")), 0x0B);
}

TEST_F(ExecTest, InterpreterBatchFilesAndHostProgramsRunThroughTheProcess) {
    ASSERT_EQ(errorOf(exec("Z:\\COMMAND.COM", " /C ECHO made> OUT.TXT")), 0);
    EXPECT_EQ(hostBytes(tree.root() / "OUT.TXT"), "made\r\n");
    tree.file("GO.BAT", "ECHO %1> BAT.TXT\r\n");
    ASSERT_EQ(errorOf(exec("GO.BAT", " word")), 0);
    EXPECT_EQ(hostBytes(tree.root() / "BAT.TXT"), "word\r\n");
    std::filesystem::path hostScript = tree.file("RUN3.COM", "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(hostScript, std::filesystem::perms::owner_all);
    ASSERT_EQ(errorOf(exec("RUN3.COM", "")), 0);
    EXPECT_EQ(dos(0x4D00).ax(), 0x0003);
}

TEST_F(ExecTest, OverlayLoadsTheImageAtTheSegmentGiven) {
    tree.file("OVL.BIN", "overlay bytes");
    std::uint16_t name = put("OVL.BIN");
    std::uint16_t segment = psp + 0x800;
    // For an overlay the block holds just two words, the segment to load at and the relocation
    // factor; no PSP is made and nothing is started.
    memory().write16(psp, Block, segment);
    memory().write16(psp, Block + 2, segment);
    ASSERT_EQ(errorOf(dos(0x4B03,
                          [&](pc::Registers& r) {
                              r.setDx(name);
                              r.setBx(Block);
                          })),
              0);
    EXPECT_EQ(memory().readBytes(segment, 0, 13), "overlay bytes");
}

}  // namespace
}  // namespace quorvex::testing
