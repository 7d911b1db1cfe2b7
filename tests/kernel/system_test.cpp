// What a program asks of DOS itself: vectors, the version, names parsed into FCBs, the date
// and time, drives and directories, the country's tables, the last error.
#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

// Calls the system services of INT 21h from a loaded program and checks the registers and memory
// they leave. Input goes in through registers or through text placed in the program's segment, and
// larger answers are read back from buffers there or through the pointers a service returns.
// Services differ in how they report failure, by carry with a code in AX or by FFh in AL or FFFFh
// in AX, so the checks differ too.
class SystemTest : public KernelTest {
  protected:
    void SetUp() override { start(); }
};

TEST_F(SystemTest, VectorsVersionAndTheLastError) {
    dos(0x2560, [](pc::Registers& r) {
        r.ds = 0x1234;
        r.setDx(0x5678);
    });
    // A vector is its offset followed by its segment, so one 32-bit read shows the segment in the
    // high half.
    EXPECT_EQ(memory().read32(0x60 * 4), 0x12345678u);
    pc::Registers vector = dos(0x3560);
    EXPECT_EQ(vector.es, 0x1234);
    EXPECT_EQ(vector.bx(), 0x5678);
    // The major version is in AL and the minor in AH, so 5.0 reads as 0x0005.
    EXPECT_EQ(dos(0x3000).ax(), 0x0005) << "DOS 5.0";
    EXPECT_EQ(dos(0x3306).bx(), 0x0005);
    pc::Registers none = dos(0x7100);
    EXPECT_TRUE(none.carry()) << "a function that is none";
    EXPECT_EQ(none.ax(), 0x7100) << "as a probe for later versions' calls reads it";
    pc::Registers list = dos(0x5200);
    // The word just below the returned ES:BX holds the segment of the first control block, the
    // same one the next line reads.
    EXPECT_EQ(memory().read16(list.es, list.bx() - 2u), 0x0100) << "the first memory block";
    EXPECT_EQ(memory().read8(0x0100, 0), 'M');
    named(0x3D00, "NONE.TXT");
    pc::Registers last = dos(0x5900);
    EXPECT_EQ(last.ax(), 2) << "the last error, not the probe's";
    EXPECT_EQ(last.bh(), 8) << "class: not found";
    EXPECT_EQ(last.ch(), 2) << "locus: a block device";
}

TEST_F(SystemTest, NamesParseIntoFcbs) {
    // `flags` goes in as AL and `al` comes back: 0 for a plain name, 1 for one with wildcards, FFh
    // for a drive that does not exist. `consumed` is how far SI moves: the first text has 2 blanks
    // and 8 characters, so 10. A name too long is cut to eight and three, yet all its 15
    // characters are passed over.
    struct Case {
        const char* text;
        std::uint8_t flags;
        std::uint8_t al;
        std::uint8_t drive;
        const char* name;
        std::size_t consumed;
    } cases[] = {
        {"  file.txt rest", 1, 0x00, 0, "FILE    TXT", 10},
        {"a:*.c", 1, 0x01, 1, "????????C  ", 5},
        {",b:x?z", 1, 0x01, 2, "X?Z        ", 6},
        {"q:name", 1, 0xFF, 17, "NAME       ", 6},
        {"longername.text", 0, 0x00, 0, "LONGERNATEX", 15},
        {"", 0x0E, 0x00, 0, "KEPT    OLD", 0},
    };
    for (const Case& c : cases) {
        std::uint16_t text = put(c.text);
        std::uint16_t fcb = Scratch + 0x100;
        // Filled beforehand so that fields left alone can be seen. Flags 0x0E ask to keep the
        // drive, name and extension that the text does not give, and the empty text gives none.
        memory().writeBytes(psp, fcb, std::string("\0KEPT    OLD", 12));
        pc::Registers parsed =
            dos(static_cast<std::uint16_t>(0x2900 | c.flags), [&](pc::Registers& r) {
                r.setSi(text);
                r.es = psp;
                r.setDi(fcb);
            });
        EXPECT_EQ(parsed.al(), c.al) << c.text;
        EXPECT_EQ(memory().read8(psp, fcb), c.drive) << c.text;
        EXPECT_EQ(bytesAt(fcb + 1u, 11), c.name) << c.text;
        EXPECT_EQ(parsed.si(), text + c.consumed) << c.text;
    }
}

TEST_F(SystemTest, TimeIsTheClocksAndSettingItKeepsToTheMachine) {
    pc::Registers time = dos(0x2C00);
    EXPECT_EQ(time.ch(), 9) << "the script's clock starts at 9:00";
    EXPECT_EQ(time.cl(), 0);
    EXPECT_EQ(dos(0x2D00,
                  [](pc::Registers& r) {
                      r.setCx(0x170F);  // 23:15
                      r.setDx(0x0000);
                  })
                  .al(),
              0);
    // Compares hours and minutes alone; the seconds are in DX.
    EXPECT_EQ(dos(0x2C00).cx(), 0x170F);
    EXPECT_EQ(dos(0x2D00, [](pc::Registers& r) { r.setCx(0x1900); }).al(), 0xFF) << "hour 25";
    pc::Registers date = dos(0x2A00);
    EXPECT_GE(date.cx(), 2020);
    EXPECT_EQ(dos(0x2B00,
                  [](pc::Registers& r) {
                      r.setCx(1999);
                      // Month in DH and day in DL: 0x0C1F is 31 December.
                      r.setDx(0x0C1F);
                  })
                  .al(),
              0);
    pc::Registers set = dos(0x2A00);
    EXPECT_EQ(set.cx(), 1999);
    EXPECT_EQ(set.dx(), 0x0C1F);
    // Days of the week count from Sunday as 0.
    EXPECT_EQ(set.al(), 5) << "a Friday";
    EXPECT_EQ(dos(0x2B00,
                  [](pc::Registers& r) {
                      r.setCx(2001);
                      r.setDx(0x021E);
                  })
                  .al(),
              0xFF)
        << "30 February";
}

TEST_F(SystemTest, DrivesAndDirectories) {
    tree.directory("DOCS/OLD");
    EXPECT_EQ(dos(0x1900).al(), 2);
    // This service and 19h count drives from 0 for A:, so 25 is Z:. The answer in AL is a number
    // of drives, 26, and not the drive chosen.
    EXPECT_EQ(dos(0x0E19, [](pc::Registers& r) { r.setDl(25); }).al(), 26);
    EXPECT_EQ(dos(0x1900).al(), 25);
    // Back to C:, because the directory named next has no drive letter and is taken on the current
    // drive.
    dos(0x0E00, [](pc::Registers& r) { r.setDl(2); });
    EXPECT_EQ(errorOf(named(0x3B00, "DOCS\\OLD")), 0);
    std::uint16_t buffer = Scratch + 0x200;
    dos(0x4700, [&](pc::Registers& r) {
        // Here drives count from 1, with 0 for the current one, so C: is 3 and the 17 used below
        // is Q:.
        r.setDl(3);
        r.setSi(buffer);
    });
    EXPECT_EQ(memory().readString(psp, buffer), "DOCS\\OLD");
    EXPECT_EQ(errorOf(dos(0x4700,
                          [&](pc::Registers& r) {
                              r.setDl(17);
                              r.setSi(buffer);
                          })),
              0x0F);
    pc::Registers space = dos(0x3600, [](pc::Registers& r) { r.setDl(3); });
    EXPECT_NE(space.ax(), 0xFFFF);
    EXPECT_EQ(space.cx(), 512);
    EXPECT_GT(space.dx(), 0);
    EXPECT_EQ(dos(0x3600, [](pc::Registers& r) { r.setDl(17); }).ax(), 0xFFFF);
    pc::Registers allocation = dos(0x1C00, [](pc::Registers& r) { r.setDl(3); });
    EXPECT_EQ(allocation.cx(), 512);
    // DS:BX points at the media byte; the call changes DS, so the returned one must be used.
    EXPECT_EQ(memory().read8(allocation.ds, allocation.bx()), 0xF8) << "a fixed disk";
    EXPECT_EQ(dos(0x1C00, [](pc::Registers& r) { r.setDl(17); }).al(), 0xFF);
    EXPECT_EQ(dos(0x4408, [](pc::Registers& r) { r.setBl(1); }).ax(), 0) << "A: is removable";
    EXPECT_EQ(dos(0x4408, [](pc::Registers& r) { r.setBl(3); }).ax(), 1);
}

TEST_F(SystemTest, CountryAndCodePage) {
    EXPECT_EQ(dos(0x6601).bx(), 437);
    std::uint16_t info = Scratch + 0x300;
    EXPECT_EQ(dos(0x3800, [&](pc::Registers& r) { r.setDx(info); }).bx(), 1);
    EXPECT_EQ(memory().read8(psp, info + 2u), '$');
    // The currency text at offset 2 has five bytes, which puts the thousands separator at 7.
    EXPECT_EQ(memory().read8(psp, info + 7u), ',');
    std::uint16_t text = put("abc\x87\x81z");
    dos(0x6522, [&](pc::Registers& r) { r.setDx(text); });
    // Capitals are made in place by code page 437: 87h becomes 80h and 81h becomes 9Ah.
    EXPECT_EQ(memory().readString(psp, text), "ABC\x80\x9AZ");
    pc::Registers table = dos(0x6502, [&](pc::Registers& r) {
        r.es = psp;
        r.setDi(info);
        // Five bytes are one for the table's id and four for a far pointer, hence the offset read
        // at 1 and the segment at 3.
        r.setCx(5);
    });
    EXPECT_FALSE(table.carry());
    std::uint16_t segment = memory().read16(psp, info + 3u);
    std::uint16_t offset = memory().read16(psp, info + 1u);
    EXPECT_EQ(memory().read16(segment, offset), 0x80);
    // After the length word of 0x80 comes one byte for each character from 80h up, so 87h is found
    // at 2 + 7 = 9.
    EXPECT_EQ(memory().read8(segment, offset + 2u + (0x87 - 0x80)), 0x80) << "c cedilla's capital";
}

}  // namespace
}  // namespace quorvex::testing
