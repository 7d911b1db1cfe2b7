// Memory blocks: 48h, 49h, 4Ah and 58h over the arena, as programs use them (give back what a
// .COM file holds, ask for FFFFh paragraphs to learn the most), and a damaged chain.
#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

// Drives the memory services through INT 21h against a loaded .COM program, whose block takes the
// rest of memory. A test therefore shrinks the block at psp before anything can be allocated. The
// helpers return the registers after the call: AX is the new segment or the error, and BX the
// largest size possible when memory is short.
class MemoryTest : public KernelTest {
  protected:
    void SetUp() override { start(); }
    pc::Registers allocate(std::uint16_t paragraphs) {
        return dos(0x4800, [&](pc::Registers& r) { r.setBx(paragraphs); });
    }
    pc::Registers resize(std::uint16_t segment, std::uint16_t paragraphs) {
        return dos(0x4A00, [&](pc::Registers& r) {
            r.es = segment;
            r.setBx(paragraphs);
        });
    }
    pc::Registers release(std::uint16_t segment) {
        return dos(0x4900, [&](pc::Registers& r) { r.es = segment; });
    }
};

TEST_F(MemoryTest, ComFileGivesBackMemoryThenAllocatesResizesAndFrees) {
    EXPECT_EQ(errorOf(allocate(1)), 8) << "a .COM file holds all memory";
    ASSERT_EQ(errorOf(resize(psp, 0x1000)), 0);
    EXPECT_EQ(memory().read16(psp, 0x02), psp + 0x1000);

    pc::Registers most = allocate(0xFFFF);
    EXPECT_EQ(errorOf(most), 8);
    std::uint16_t free = most.bx();
    // From the end of the shrunk program up to A000h, less one paragraph for the free block's
    // control block.
    EXPECT_EQ(free, 0xA000 - (psp + 0x1000) - 1);

    pc::Registers first = allocate(0x100);
    ASSERT_EQ(errorOf(first), 0);
    EXPECT_EQ(first.ax(), psp + 0x1001) << "the first fit, right after the program";
    EXPECT_EQ(memory().read16(first.ax() - 1u, 1), psp) << "owned by the program";
    pc::Registers second = allocate(0x100);
    ASSERT_EQ(errorOf(second), 0);

    EXPECT_EQ(errorOf(resize(first.ax(), 0x200)), 8) << "the second block is in the way";
    // On failure BX tells how large this block could be, here no more than the 0x100 it already
    // has.
    EXPECT_EQ(resize(first.ax(), 0x200).bx(), 0x100);
    EXPECT_EQ(errorOf(release(second.ax())), 0);
    EXPECT_EQ(errorOf(resize(first.ax(), 0x200)), 0) << "freed, it joins";
    EXPECT_EQ(errorOf(release(first.ax())), 0);
    // The figure matches only if the freed blocks were merged, since a control block left between
    // them would cost a paragraph.
    EXPECT_EQ(allocate(0xFFFF).bx(), free) << "everything joined again";
    EXPECT_EQ(errorOf(release(first.ax() + 1u)), 9) << "no block starts there";
}

TEST_F(MemoryTest, LastFitTakesTheTopAndTheStrategyIsTold) {
    resize(psp, 0x1000);
    ASSERT_EQ(errorOf(dos(0x5801, [](pc::Registers& r) { r.setBx(2); })), 0);
    EXPECT_EQ(dos(0x5800).ax(), 2);
    pc::Registers top = allocate(0x10);
    ASSERT_EQ(errorOf(top), 0);
    // Last fit cuts the block from the top end: it starts at 9FF0h, and its control block at 9FEFh
    // becomes the chain's last.
    EXPECT_EQ(top.ax(), 0xA000 - 0x10);
    EXPECT_EQ(memory().read8(top.ax() - 1u, 0), 'Z');
    EXPECT_EQ(errorOf(dos(0x5801, [](pc::Registers& r) { r.setBx(7); })), 1);
}

TEST_F(MemoryTest, DamagedChainIsErrorSevenNeverACrash) {
    resize(psp, 0x1000);
    pc::Registers block = allocate(0x10);
    memory().write8(block.ax() - 1u, 0, 'X');
    EXPECT_EQ(errorOf(allocate(0x10)), 7);
    EXPECT_EQ(errorOf(release(block.ax())), 7);
    // The mark is made good again so that the size alone is wrong in the next case.
    memory().write8(block.ax() - 1u, 0, 'M');
    memory().write16(block.ax() - 1u, 3, 0xFFFF);  // runs past conventional memory
    EXPECT_EQ(errorOf(allocate(0x10)), 7);
}

}  // namespace
}  // namespace quorvex::testing
