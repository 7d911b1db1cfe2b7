// Loading programs: a .COM file at PSP:0100h, an MZ .EXE file by its header with its
// relocations, the PSP, the environment block and the memory control blocks around them.
#include <string>

#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

// Builds programs as bytes, puts them in the temporary tree and loads them through the kernel,
// then compares the entry registers and the memory with what the header or command tail asks for.
// An ExeLayout holds the header's values and exeFile() turns it into a file; .COM programs are
// given as plain bytes. start() loads PROG.COM and sets psp, while a test that calls kernel->load
// itself must take the PSP from the entry registers, since psp is then not updated. arena() both
// lists the memory blocks and checks the chain as it walks.
std::string word(std::uint16_t value) {
    // Low byte first, as the header and the program's memory hold words: word(0x1234) is the bytes
    // 34 12.
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The defaults describe a small program entered at its image's first byte, with its stack pointer
// at 0x100. Segments here are relative to the load segment, and a relocation is an (offset,
// segment) pair in the order the file stores it.
struct ExeLayout {
    std::string image;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> relocations;
    std::uint16_t minimum = 0x10, maximum = 0xFFFF;
    std::uint16_t ss = 0, sp = 0x100, cs = 0, ip = 0;
    std::uint16_t extraPages = 0;  // pages the header claims beyond the file
};

// An MZ file: a header of two paragraphs or more, its relocation table, then the image.
std::string exeFile(const ExeLayout& layout) {
    // The fixed header is 14 words, 0x1C bytes, and four bytes follow for each relocation. Two
    // relocations make 0x24 bytes, which round up to 3 paragraphs.
    std::size_t headerBytes = 0x1C + 4 * layout.relocations.size();
    auto paragraphs = static_cast<std::uint16_t>(std::max<std::size_t>((headerBytes + 15) / 16, 2));
    std::size_t total = paragraphs * 16u + layout.image.size();
    // The size is stored as the bytes in the last page and the count of 512-byte pages. A
    // 3-paragraph header with an image of 0x40 bytes totals 112: last page 112, pages (112 + 511)
    // / 512 = 1.
    std::string file = "MZ" + word(static_cast<std::uint16_t>(total % 512)) +
                       word(static_cast<std::uint16_t>((total + 511) / 512 + layout.extraPages)) +
                       word(static_cast<std::uint16_t>(layout.relocations.size())) +
                       word(paragraphs) + word(layout.minimum) + word(layout.maximum) +
                       word(layout.ss) + word(layout.sp) + word(0) + word(layout.ip) +
                       word(layout.cs) + word(0x1C) + word(0);
    for (auto [offset, segment] : layout.relocations) file += word(offset) + word(segment);
    // Pads the header to whole paragraphs, because the header's size field counts paragraphs and
    // the image is looked for right there.
    file.resize(paragraphs * 16u, '\0');
    return file + layout.image;
}

// Walks the memory control blocks from the first after the vectors: each "M" but the last
// "Z", the last ending at A000h.
std::vector<std::pair<std::uint16_t, std::uint16_t>> arena(pc::AddressSpace& memory) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks;  // owner, size
    // Kept in 32 bits so that a damaged size carries the sum past A000h, where the last check sees
    // it, instead of wrapping round to a plausible segment.
    std::uint32_t control = 0x0100;
    // The bound ends the walk even if a damaged chain never reaches a "Z".
    for (int count = 0; count < 100; ++count) {
        std::uint8_t kind = memory.read8(static_cast<std::uint16_t>(control), 0);
        EXPECT_TRUE(kind == 'M' || kind == 'Z') << "block at " << std::hex << control;
        std::uint16_t size = memory.read16(static_cast<std::uint16_t>(control), 3);
        blocks.emplace_back(memory.read16(static_cast<std::uint16_t>(control), 1), size);
        // The size leaves out the control block's own paragraph, hence the one added to reach the
        // next.
        control += 1u + size;
        if (kind == 'Z') break;
    }
    EXPECT_EQ(control, 0xA000u);
    return blocks;
}

using LoaderTest = KernelTest;

TEST_F(LoaderTest, ComFileStandsAtPspOffset100WithItsTailFcbsAndEnvironment) {
    machine->environment().set("PROMPT", "$P$G");
    bootKernel();
    start("A:FIRST.TXT second.*", "\xB4\x4C\xCD\x21");
    EXPECT_EQ(entry.cs, psp);
    EXPECT_EQ(entry.ds, psp);
    EXPECT_EQ(entry.es, psp);
    EXPECT_EQ(entry.ss, psp);
    EXPECT_EQ(entry.ip, 0x100);
    EXPECT_EQ(entry.sp(), 0xFFFE);
    // The zero word is the return address a plain RET pops; it leads to PSP:0000, where the bytes
    // CD 20 are an INT 20h.
    EXPECT_EQ(memory().read16(psp, 0xFFFE), 0) << "a RET ends through PSP:0000";
    EXPECT_EQ(bytesAt(0x100, 4), "\xB4\x4C\xCD\x21");
    EXPECT_EQ(bytesAt(0, 2), "\xCD\x20");
    EXPECT_EQ(bytesAt(0x50, 3), "\xCD\x21\xCB");
    EXPECT_EQ(memory().read16(psp, 0x02), 0xA000) << "the program has the rest of memory";
    // The count takes in the leading blank but not the closing carriage return: 1 + 20 characters
    // = 21, while 22 bytes are compared below.
    EXPECT_EQ(memory().read8(psp, 0x80), 21);
    EXPECT_EQ(bytesAt(0x81, 22), " A:FIRST.TXT second.*\r");
    // Drive 1 is A:, then the name padded to eight and three. The literal is split because the F
    // of FIRST is a hex digit and would be read as part of the \x01 escape.
    EXPECT_EQ(bytesAt(0x5C, 12),
              "\x01"
              "FIRST   TXT");
    // No drive was given, so the drive byte is 0, and the star is spread into question marks. The
    // explicit length keeps the leading zero byte in the string.
    EXPECT_EQ(bytesAt(0x6C, 12), std::string("\0SECOND  ???", 12));
    EXPECT_EQ(entry.ax(), 0x0000) << "both drives exist";
    // The handle table at PSP:18h reads 0, 0, 1, 2, 3 and then FFh for the free handles: the first
    // two share one entry.
    for (int handle = 0; handle < 20; ++handle)
        EXPECT_EQ(memory().read8(psp, 0x18u + handle),
                  handle < 5 ? handle < 2 ? 0 : handle - 1 : 0xFF)
            << "handle " << handle;

    std::uint16_t parent = memory().read16(psp, 0x16);
    EXPECT_NE(parent, psp);
    EXPECT_EQ(memory().read16(parent, 0x16), parent) << "the interpreter is its own parent";
    std::uint16_t environment = memory().read16(psp, 0x2C);
    std::string block = memory().readBytes(environment, 0, 200);
    EXPECT_NE(block.find(std::string("COMSPEC=Z:\\COMMAND.COM\0", 23)), std::string::npos);
    EXPECT_NE(block.find(std::string("PATH=Z:\\\0", 9)), std::string::npos);
    // The zero that ends PROMPT, the zero that ends the list and a word of 1 come to 15 bytes with
    // the string itself, so the program's path starts at end + 15. This needs PROMPT to be the
    // last variable.
    std::size_t end = block.find(std::string("PROMPT=$P$G\0\0\x01\0", 15));
    ASSERT_NE(end, std::string::npos) << "what SET made, then the end of the strings";
    EXPECT_EQ(memory().readString(environment, static_cast<std::uint32_t>(end + 15)),
              "C:\\PROG.COM");

    auto blocks = arena(memory());
    ASSERT_GE(blocks.size(), 4u);
    EXPECT_EQ(blocks.back().first, psp) << "the program's block is the last";
    // The control block is the paragraph just below the PSP and holds the program's name at offset
    // 8, without its extension.
    EXPECT_EQ(memory().readBytes(static_cast<std::uint16_t>(psp - 1), 8, 8),
              std::string("PROG\0\0\0\0", 8));
}

TEST_F(LoaderTest, ComTailAnInvalidDriveAndAnEmptyTail) {
    start("Q:X.TXT");
    // AL answers for the first FCB and AH for the second, which is empty here and so counts as
    // valid.
    EXPECT_EQ(entry.ax(), 0x00FF) << "the first FCB names a drive that does not exist";
    tree.file("TWO.COM", "\xC3");
    bootKernel();
    kernel->load("C:\\TWO.COM", "", entry);
    EXPECT_EQ(memory().read8(entry.cs, 0x80), 0);
    EXPECT_EQ(memory().read8(entry.cs, 0x81), '\r');
}

TEST_F(LoaderTest, ExeImageIsRelocatedAndGetsItsStackEntryAndAllocation) {
    ExeLayout layout;
    layout.image = std::string(0x40, '\x90');
    layout.image.replace(0x10, 2, word(0x0002));  // a far pointer's segment: 2 paragraphs in
    layout.image.replace(0x22, 2, word(0x1234));
    // These reach image bytes 0 * 16 + 0x10 = 0x10 and 2 * 16 + 0x02 = 0x22, the two words placed
    // above.
    layout.relocations = {{0x0010, 0x0000}, {0x0002, 0x0002}};
    layout.cs = 0x0001;
    layout.ip = 0x0004;
    layout.ss = 0x0003;
    layout.sp = 0x0200;
    layout.minimum = 0x20;
    layout.maximum = 0x30;
    tree.file("GAME.EXE", exeFile(layout));
    kernel->load("C:\\GAME.EXE", "", entry);
    std::uint16_t program = entry.ds;
    // The image starts after the PSP, which takes 0x100 bytes or 0x10 paragraphs.
    std::uint16_t base = program + 0x10;
    EXPECT_EQ(entry.es, program);
    EXPECT_EQ(entry.cs, base + 1);
    EXPECT_EQ(entry.ip, 0x0004);
    EXPECT_EQ(entry.ss, base + 3);
    EXPECT_EQ(entry.sp(), 0x0200);
    EXPECT_EQ(memory().read16(base, 0x10), base + 2) << "relocated by the load segment";
    EXPECT_EQ(memory().read16(static_cast<std::uint16_t>(base + 2), 0x02), 0x1234 + base);
    EXPECT_EQ(memory().read16(program, 0x02), program + 0x10 + 4 + 0x30)
        << "the PSP, the image and the maximum extra paragraphs";
}

TEST_F(LoaderTest, RelocationOutsideTheProgramsBlockChangesNoOneElsesMemory) {
    ExeLayout layout;
    // The image is 2 paragraphs, and with the maximum of 0x10 the block ends 0x12 paragraphs past
    // the load segment. That is where the first relocation below points.
    layout.image = std::string(0x20, '\x90');
    layout.maximum = 0x10;
    // The first word of the block after the program's (its control block), and far beyond.
    layout.relocations = {{0x0000, 0x0012}, {0x0000, 0x7000}, {0x0010, 0x0000}};
    tree.file("BAD.EXE", exeFile(layout));
    kernel->load("C:\\BAD.EXE", "", entry);
    std::uint16_t base = entry.ds + 0x10;
    EXPECT_EQ(memory().read16(base, 0x10), 0x9090 + base) << "the one inside is applied";
    EXPECT_EQ(memory().read16(base + 0x7000u, 0), 0);
    // The list is not needed: the walk's own expectations fail if the neighbour's mark or size was
    // changed.
    arena(memory());
}

TEST_F(LoaderTest, ExeHeaderThatClaimsMoreThanTheFileLoadsWhatItHolds) {
    ExeLayout layout;
    layout.image = std::string("\xB8\x00\x4C\xCD\x21", 5);
    // The file is 32 + 5 = 37 bytes, yet the header now gives 41 pages with 37 bytes in the last,
    // or 40 * 512 + 37 = 20517.
    layout.extraPages = 40;
    tree.file("BIG.EXE", exeFile(layout));
    kernel->load("C:\\BIG.EXE", "", entry);
    EXPECT_EQ(memory().readBytes(entry.cs, 0, 5), layout.image);
}

TEST_F(LoaderTest, WindowsProgramRunsItsDosStub) {
    ExeLayout layout;
    layout.image =
        "\x0E\x1F\xBA\x0E\x00\xB4\x09\xCD\x21\xB8\x01\x4C\xCD\x21"
        "This program cannot be run in DOS mode.$";
    layout.image.resize(0x80, '\0');
    std::string file = exeFile(layout);
    file.replace(0x3C, 4, word(0x80) + word(0));
    file += "PE" + std::string(2, '\0');
    tree.file("WIN.EXE", file);
    kernel->load("C:\\WIN.EXE", "", entry);
    // The stub's code is 14 bytes long. The header field written at file offset 3Ch falls at image
    // offset 1Ch, in the message text, so it does not disturb this comparison.
    EXPECT_EQ(memory().readBytes(entry.cs, entry.ip, 14), layout.image.substr(0, 14));
}

TEST_F(LoaderTest, RefusesAComFileTooLargeForASegmentAndAMissingFile) {
    // One byte too many: a segment's 0x10000 less the PSP's 0x100 leaves 0xFF00.
    tree.file("HUGE.COM", std::string(0xFF01, '\x90'));
    EXPECT_THROW(kernel->load("C:\\HUGE.COM", "", entry), Failure);
    try {
        kernel->load("C:\\NONE.COM", "", entry);
        FAIL() << "loaded a missing file";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::FileNotFound);
    }
}

TEST_F(LoaderTest, DivideErrorSaysSoOnTheScreenAndEndsTheProgram) {
    start();
    KeptOutput kept;
    // With standard output redirected, text on the screen and none in `kept` shows that the
    // message does not go through the program's own output.
    dos::Process::Redirection redirection(*machine, &kept, nullptr);
    pc::Registers registers = entry;
    kernel->interrupt(0x00, registers);
    EXPECT_TRUE(shows("Divide overflow"));
    EXPECT_EQ(kept.text_, "");
    ASSERT_TRUE(runner->ended);
}

TEST_F(LoaderTest, ProgramEndsThroughIntTwentyAnd4Ch) {
    start();
    pc::Registers registers = entry;
    kernel->interrupt(0x20, registers);
    ASSERT_TRUE(runner->ended);
    EXPECT_EQ(runner->ended->first, 0);
    // A fresh kernel comes with a fresh runner whose `ended` is empty, so the second ending cannot
    // be mistaken for the first.
    bootKernel();
    start();
    dos(0x4C07);
    EXPECT_EQ(runner->ended->first, 7);
    EXPECT_EQ(runner->ended->second, Termination::Normal);
}

}  // namespace
}  // namespace quorvex::testing
