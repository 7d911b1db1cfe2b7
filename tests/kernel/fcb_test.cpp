// The FCB file services: a file made, written and read by records, sequentially and at
// random, its size in records, renamed and deleted by pattern, found through an extended FCB.
#include <filesystem>

#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

// Each test fills an FCB in the program's memory, calls a service on it by its function number and
// checks the status in AL, the fields the kernel changed and the host file. Record data passes
// through the DTA, which SetUp sets once, so a write needs its bytes there before the call. The
// FCB carries the state from one call to the next: record size, current record and random record.
class FcbTest : public KernelTest {
  protected:
    static constexpr std::uint16_t Fcb = Scratch + 0x800;
    static constexpr std::uint16_t Dta = Scratch + 0x900;

    void SetUp() override {
        start();
        dos(0x1A00, [&](pc::Registers& r) { r.setDx(Dta); });
    }
    // A blank FCB naming `elevenCharacters` on the current drive.
    void name(std::string_view elevenCharacters, std::uint16_t at = Fcb) {
        // Clearing all 25h bytes also sets the drive to 0, the current one, and the current record
        // to the first.
        memory().writeBytes(psp, at, std::string(0x25, '\0'));
        memory().writeBytes(psp, at + 1u, elevenCharacters);
    }
    std::uint8_t call(std::uint8_t function, std::uint16_t at = Fcb) {
        return dos(static_cast<std::uint16_t>(function << 8),
                   [&](pc::Registers& r) { r.setDx(at); })
            .al();
    }
    // The random record number is a 32-bit field at 21h, written through a linear address.
    void setRandom(std::uint32_t record) {
        memory().write32(pc::AddressSpace::linear(psp, Fcb + 0x21u), record);
    }
};

TEST_F(FcbTest, RecordsWrittenAndReadSequentiallyAndAtRandom) {
    name("DATA    BIN");
    ASSERT_EQ(call(0x16), 0x00) << "create";
    // Has to follow the create or open, since opening sets the record size to 128, as checked
    // further down.
    memory().write16(psp, Fcb + 0x0Eu, 4);  // records of four bytes
    for (std::string record : {"AAAA", "BBBB", "CCCC"}) {
        memory().writeBytes(psp, Dta, record);
        EXPECT_EQ(call(0x15), 0x00);
    }
    // Record 1 of four bytes begins at offset 4, so the write replaces BBBB and leaves its
    // neighbours.
    setRandom(1);
    memory().writeBytes(psp, Dta, "bbbb");
    EXPECT_EQ(call(0x22), 0x00);
    EXPECT_EQ(call(0x10), 0x00);
    EXPECT_EQ(hostBytes(tree.root() / "DATA.BIN"), "AAAAbbbbCCCC");

    name("data    bin");
    ASSERT_EQ(call(0x0F), 0x00);
    EXPECT_EQ(memory().read8(psp, Fcb), 3) << "the drive, C:";
    EXPECT_EQ(memory().read16(psp, Fcb + 0x0Eu), 128);
    EXPECT_EQ(memory().read32(pc::AddressSpace::linear(psp, Fcb + 0x10u)), 12u);
    // Five-byte records cut the 12 bytes into AAAAb, bbbCC and a last CC, which is filled up with
    // zeros and reported as 3.
    memory().write16(psp, Fcb + 0x0Eu, 5);
    EXPECT_EQ(call(0x14), 0x00);
    EXPECT_EQ(bytesAt(Dta, 5), "AAAAb");
    EXPECT_EQ(call(0x14), 0x00);
    EXPECT_EQ(call(0x14), 0x03) << "a short last record";
    EXPECT_EQ(bytesAt(Dta, 5), std::string("CC\0\0\0", 5));
    EXPECT_EQ(call(0x14), 0x01) << "the end";
    setRandom(0);
    // 27h reads CX records from the random record on, here 2 x 5 = 10 bytes, and moves the field
    // forward to 2.
    EXPECT_EQ(dos(0x2700,
                  [&](pc::Registers& r) {
                      r.setDx(Fcb);
                      r.setCx(2);
                  })
                  .cx(),
              2);
    EXPECT_EQ(bytesAt(Dta, 10), "AAAAbbbbCC");
    EXPECT_EQ(memory().read32(pc::AddressSpace::linear(psp, Fcb + 0x21u)), 2u);
    // 23h puts the file's size in records into the random field, rounded up: 12 / 5 gives 3.
    EXPECT_EQ(call(0x23), 0x00);
    EXPECT_EQ(memory().read32(pc::AddressSpace::linear(psp, Fcb + 0x21u)), 3u)
        << "12 bytes: 3 records of 5";
    call(0x10);
}

TEST_F(FcbTest, RenameDeleteAndFindThroughAnExtendedFcb) {
    tree.file("ONE.TXT", "1");
    tree.file("TWO.TXT", "2");
    tree.file("KEEP.DOC", "k");
    name("????????TXT");
    // The new name lies at 11h, and a question mark in it keeps the old character: ONE.TXT becomes
    // ONE.OLD.
    memory().writeBytes(psp, Fcb + 0x11u, "????????OLD");
    EXPECT_EQ(call(0x17), 0x00);
    EXPECT_TRUE(std::filesystem::exists(tree.root() / "ONE.OLD"));
    EXPECT_TRUE(std::filesystem::exists(tree.root() / "TWO.OLD"));

    // An extended FCB has seven bytes in front of the plain one: FFh, five zeros and the
    // attributes to search for. The results get the same header, so a name starts at 7 + 1 = 8 in
    // the DTA.
    std::uint16_t extended = Fcb - 7;
    memory().writeBytes(psp, extended, std::string("\xFF\0\0\0\0\0\x10", 7));
    memory().writeBytes(psp, Fcb, std::string(0x25, '\0'));
    memory().writeBytes(psp, Fcb + 1u, "???????????");
    std::set<std::string> found;
    // 11h begins the search and 12h goes on with it from the same FCB, until a status other than
    // 0.
    for (std::uint8_t status = call(0x11, extended); status == 0; status = call(0x12, extended))
        found.insert(bytesAt(Dta + 8, 11));
    EXPECT_EQ(found,
              (std::set<std::string>{"KEEP    DOC", "ONE     OLD", "PROG    COM", "TWO     OLD"}));
    EXPECT_EQ(memory().read8(psp, Dta), 0xFF) << "found behind an extended header";

    name("*       OLD");
    name("????????OLD");
    EXPECT_EQ(call(0x13), 0x00);
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "ONE.OLD"));
    EXPECT_TRUE(std::filesystem::exists(tree.root() / "KEEP.DOC"));
    name("NONE    TXT");
    EXPECT_EQ(call(0x0F), 0xFF);
    EXPECT_EQ(call(0x13), 0xFF);
}

}  // namespace
}  // namespace quorvex::testing
