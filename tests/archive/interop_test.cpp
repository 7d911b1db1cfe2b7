// PKZIP's archives read by the host's unzip, and the host's zip archives read by PKUNZIP.
#include <random>

#include "archive/archive_fixture.h"

namespace quorvex::testing {
namespace {

std::string mixedBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes;
    bytes.reserve(size);
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit ";
    while (bytes.size() < size) {
        if (random() % 4 == 0) {
            for (int count = 0; count < 4096; ++count) bytes += static_cast<char>(random());
        } else {
            for (int count = 0; count < 400; ++count) bytes += words.substr(random() % 40, 7);
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST_F(ArchiveTest, UnzipReadsWhatPkzipPacked) {
    tree.file("SRC/report.txt", mixedBytes(70000, 1));
    tree.file("SRC/empty.dat", "");
    tree.file("SRC/Nested/deeper/long file name.text", mixedBytes(5000, 2));
    tree.file("SRC/Nested/café.txt", "non-ASCII name");
    tree.file("SRC/big.bin", mixedBytes(100u << 20, 3));
    tree.file("SRC/.hidden", "left out");
    tree.directory("OUT");
    runIn("\\SRC", "Z:\\PKZIP -rp C:\\OUT\\NEW *.*");
    ASSERT_TRUE(std::filesystem::exists(tree.root() / "OUT/NEW.ZIP")) << screen();
    // The screen shows the name in its own code page: é is 0x82 there.
    EXPECT_TRUE(screenShows("Adding: Nested/caf\x82.txt")) << screen();

    HostRun tested = hostRun(tree.root() / "OUT", "unzip -t NEW.ZIP");
    EXPECT_EQ(tested.status, 0) << tested.output;
    std::map<std::string, std::uint64_t> expected = treeFiles(tree.root() / "SRC");
    expected.erase(".hidden");
    EXPECT_EQ(unzipListing(tree.root() / "OUT/NEW.ZIP"), expected);

    // Unpacked by the host, every byte is back.
    HostRun unpacked = hostRun(tree.root() / "OUT", "unzip -q NEW.ZIP -d back");
    EXPECT_EQ(unpacked.status, 0) << unpacked.output;
    EXPECT_EQ(hostBytes(tree.root() / "OUT/back/big.bin"), hostBytes(tree.root() / "SRC/big.bin"));
    EXPECT_EQ(hostBytes(tree.root() / "OUT/back/Nested/café.txt"), "non-ASCII name");
}

TEST_F(ArchiveTest, PkunzipTestsListsAndUnpacksWhatZipPacked) {
    tree.file("SRC/a.txt", mixedBytes(30000, 4));
    tree.file("SRC/sub/b.bin", mixedBytes(300000, 5));
    tree.file("SRC/sub/empty", "");
    HostRun zipped = hostRun(tree.root() / "SRC", "zip -qr ../HOST.ZIP .");
    ASSERT_EQ(zipped.status, 0) << zipped.output;

    run("Z:\\PKUNZIP -t HOST.ZIP");
    EXPECT_TRUE(screenShows("No errors detected in C:\\HOST.ZIP")) << screen();
    run("Z:\\PKUNZIP -v HOST");
    EXPECT_TRUE(screenShows("sub/b.bin")) << screen();
    EXPECT_TRUE(screenShows("300000")) << screen();

    tree.directory("BACK");
    run("Z:\\PKUNZIP -d HOST.ZIP C:\\BACK");
    EXPECT_EQ(hostBytes(tree.root() / "BACK/a.txt"), hostBytes(tree.root() / "SRC/a.txt"));
    EXPECT_EQ(hostBytes(tree.root() / "BACK/sub/b.bin"), hostBytes(tree.root() / "SRC/sub/b.bin"));
    EXPECT_TRUE(std::filesystem::exists(tree.root() / "BACK/sub/empty"));
}

}  // namespace
}  // namespace quorvex::testing
