// Files and directories PKZIP may not read: root reads everything, so the packing runs as
// nobody, in a child; the archive it leaves is looked at here.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "archive/archive_fixture.h"

namespace quorvex::testing {
namespace {

constexpr uid_t Nobody = 65534;

class UnreadableDeathTest : public ArchiveTest {
  protected:
    // The tree made nobody's, then `mode` given to each name of `closed`.
    void closeTo(mode_t mode, std::initializer_list<const char*> closed) {
        ASSERT_EQ(::chown(tree.root().c_str(), Nobody, Nobody), 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root()))
            ASSERT_EQ(::chown(entry.path().c_str(), Nobody, Nobody), 0);
        for (const char* name : closed) ASSERT_EQ(::chmod((tree.root() / name).c_str(), mode), 0);
    }
    // Runs `line` as nobody; exits 0 when every text of `shown` is on the screen and none
    // of `notShown`.
    void runAsNobody(const std::string& line, std::initializer_list<const char*> shown,
                     std::initializer_list<const char*> notShown) {
        if (::setegid(Nobody) != 0 || ::seteuid(Nobody) != 0) std::_Exit(2);
        run(line);
        bool right = true;
        for (const char* text : shown) right = right && screenShows(text);
        for (const char* text : notShown) right = right && !screenShows(text);
        std::fprintf(stderr, "%s", screen().c_str());
        std::_Exit(right ? 0 : 1);
    }
};

TEST_F(UnreadableDeathTest, PkzipLeavesOutWhatItCannotReadWithAWarningAndCountsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become nobody";
    tree.file("A.TXT", "alpha");
    tree.file("CLOSED.TXT", "closed");
    tree.file("SUB/B.TXT", "beta");
    tree.file("SHUT/C.TXT", "gamma");
    tree.file("NOSEARCH/D.TXT", "delta");
    closeTo(0, {"CLOSED.TXT", "SHUT"});
    ASSERT_EQ(::chmod((tree.root() / "NOSEARCH").c_str(), 0600), 0);
    EXPECT_EXIT(runAsNobody("PKZIP -rp C:\\OUT.ZIP *.*",
                            {"Warning! CLOSED.TXT cannot be read, left out",
                             "Warning! SHUT/ cannot be read, left out",
                             "Warning! NOSEARCH/ cannot be read, left out",
                             "2 file(s) packed, 3 left out: they could not be read"},
                            {"No file(s) found", "not written"}),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(unzipListing(tree.root() / "OUT.ZIP"),
              (std::map<std::string, std::uint64_t>{{"A.TXT", 5}, {"SUB/B.TXT", 4}}));
}

}  // namespace
}  // namespace quorvex::testing
