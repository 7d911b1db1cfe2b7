// Find first and next: the DTA's entries by pattern and attributes, searches that interleave,
// and the end of a search.
#include <set>

#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

// Runs searches with 4Eh and 4Fh over a small tree made before the program starts. A search keeps
// its place in the DTA that was current when it began, and the next call reads it from there, so
// useDta() decides which search goes on. names() drives one search to its end and checks that it
// ends with error 12h; the other tests make the calls singly to look at the DTA between them.
class FindTest : public KernelTest {
  protected:
    static constexpr std::uint16_t FirstDta = Scratch + 0x600;
    static constexpr std::uint16_t SecondDta = Scratch + 0x700;

    void SetUp() override {
        tree.file("ALPHA.TXT", "12345");
        tree.file("BETA.TXT", "");
        tree.file("GAMMA.DOC", "x");
        tree.file("README", "r");
        // The leading dot makes this a hidden file for DOS, so only a search with attribute 02h
        // finds it.
        tree.file(".secret", "s");
        tree.directory("SUB");
        tree.file("SUB/INNER.TXT", "in");
        start();
    }
    void useDta(std::uint16_t offset) {
        dos(0x1A00, [&](pc::Registers& r) { r.setDx(offset); });
    }
    std::string foundName(std::uint16_t dta) { return memory().readString(psp, dta + 0x1Eu); }
    // Every name a search finds.
    std::set<std::string> names(std::string_view pattern, std::uint16_t attributes) {
        useDta(FirstDta);
        // A set, so that the order in which the host lists its files does not matter.
        std::set<std::string> found;
        std::uint16_t at = put(pattern);
        pc::Registers result = dos(0x4E00, [&](pc::Registers& r) {
            r.setDx(at);
            r.setCx(attributes);
        });
        // A first call that finds nothing sets carry as well, so the loop is skipped and the set
        // stays empty.
        while (!result.carry()) {
            found.insert(foundName(FirstDta));
            result = dos(0x4F00);
        }
        EXPECT_EQ(result.ax(), 0x12) << "ends with no more files";
        return found;
    }
};

TEST_F(FindTest, PatternsAndAttributesChooseTheEntries) {
    using Names = std::set<std::string>;
    // Attributes of 0 leave out .secret and SUB; PROG.COM is there besides the files made in
    // SetUp.
    EXPECT_EQ(names("*.*", 0), (Names{"ALPHA.TXT", "BETA.TXT", "GAMMA.DOC", "PROG.COM", "README"}));
    EXPECT_EQ(names("*.TXT", 0), (Names{"ALPHA.TXT", "BETA.TXT"}));
    EXPECT_EQ(names("?ETA.*", 0), (Names{"BETA.TXT"}));
    EXPECT_EQ(names("*", 0), (Names{"README"})) << "no extension";
    EXPECT_TRUE(names("*.*", 0x10).contains("SUB"));
    // The five plain files and .secret; SUB would need 10h.
    EXPECT_EQ(names("*.*", 0x02).size(), 6u) << "the hidden file too";
    EXPECT_EQ(names("SUB\\*.*", 0x10), (Names{".", "..", "INNER.TXT"}));
    EXPECT_EQ(names("C:\\SUB\\I*.TXT", 0), (Names{"INNER.TXT"}));
}

TEST_F(FindTest, DtaHoldsTheEntrysFacts) {
    useDta(FirstDta);
    std::uint16_t at = put("ALPHA.TXT");
    ASSERT_EQ(errorOf(dos(0x4E00,
                          [&](pc::Registers& r) {
                              r.setDx(at);
                              r.setCx(0);
                          })),
              0);
    EXPECT_EQ(memory().read8(psp, FirstDta + 0x15u), 0x20) << "archive";
    EXPECT_EQ(memory().read32(pc::AddressSpace::linear(psp, FirstDta + 0x1Au)), 5u);
    // The top seven bits of the date are the years since 1980, so 40 is 2020.
    EXPECT_GE(memory().read16(psp, FirstDta + 0x18u) >> 9, 40) << "a date after 2020";
    EXPECT_EQ(bytesAt(FirstDta + 0x1Eu, 10), std::string("ALPHA.TXT\0", 10));
    pc::Registers told = dos(0x2F00);
    EXPECT_EQ(told.es, psp);
    EXPECT_EQ(told.bx(), FirstDta);
}

TEST_F(FindTest, TwoSearchesInterleaveEachInItsOwnDta) {
    std::uint16_t texts = put("*.TXT");
    // Put at an offset of its own, so that the first pattern stays whole in memory.
    std::uint16_t all = put("SUB\\*.*", Scratch + 0x40);
    useDta(FirstDta);
    dos(0x4E00, [&](pc::Registers& r) {
        r.setDx(texts);
        r.setCx(0);
    });
    useDta(SecondDta);
    dos(0x4E00, [&](pc::Registers& r) {
        r.setDx(all);
        r.setCx(0);
    });
    // With attributes of 0 the entries . and .. are passed over, so the only file in SUB comes
    // first.
    EXPECT_EQ(foundName(SecondDta), "INNER.TXT");
    useDta(FirstDta);
    EXPECT_EQ(foundName(FirstDta), "ALPHA.TXT");
    ASSERT_EQ(errorOf(dos(0x4F00)), 0);
    EXPECT_EQ(foundName(FirstDta), "BETA.TXT");
    useDta(SecondDta);
    // SUB had one match, so its search is over, although the other search moved on in between.
    EXPECT_EQ(errorOf(dos(0x4F00)), 0x12);
}

TEST_F(FindTest, NothingFoundAndAPathThatIsNotThere) {
    EXPECT_TRUE(names("*.XYZ", 0).empty());
    std::uint16_t at = put("NOWHERE\\*.*");
    // A missing directory is error 3, unlike a pattern without a match, which is 12h.
    EXPECT_EQ(errorOf(dos(0x4E00,
                          [&](pc::Registers& r) {
                              r.setDx(at);
                              r.setCx(0);
                          })),
              3);
    // Fills the 15h bytes in which a search keeps its place with values no search put there; the
    // next call must end and not follow them.
    memory().writeBytes(psp, FirstDta, std::string(0x15, '\xEE'));
    useDta(FirstDta);
    EXPECT_EQ(errorOf(dos(0x4F00)), 0x12) << "a DTA a search never filled";
}

}  // namespace
}  // namespace quorvex::testing
