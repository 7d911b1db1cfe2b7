// PKZIP's archives read by the host's unzip, and the host's zip archives read by PKUNZIP.
#include <fstream>
#include <random>
#include <sstream>

#include "archive/archive_fixture.h"

namespace quorvex::testing {
namespace {

// Sends archives both ways between the programs and the host's zip and unzip: one side packs a
// tree of made-up files, the other tests, lists or unpacks it, and names, sizes and bytes are
// compared with the originals. mixedBytes supplies the contents, part random noise and part
// repeated words, so deflate has both hard and easy stretches; the same size and seed give the
// same bytes again. entryMethods turns unzip's listing into a map from name to method, for the
// test of what is stored and what is deflated.
std::string mixedBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes;
    bytes.reserve(size);
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit ";
    while (bytes.size() < size) {
        // About one round in four adds 4096 random bytes, the others 400 scraps of 7 letters, 2800
        // bytes.
        if (random() % 4 == 0) {
            for (int count = 0; count < 4096; ++count) bytes += static_cast<char>(random());
        } else {
            // A scrap starts at 39 at the latest and ends by 46, within the 55 characters of
            // words, so it is always 7 long.
            for (int count = 0; count < 400; ++count) bytes += words.substr(random() % 40, 7);
        }
    }
    // Rounds overshoot: 5000 bytes take two of them, which give at least 5600, and the rest is cut
    // off here.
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
    // The archive goes to OUT, beside SRC and not in it, so it cannot meet itself while packing.
    runIn("\\SRC", "Z:\\PKZIP -rp C:\\OUT\\NEW *.*");
    ASSERT_TRUE(std::filesystem::exists(tree.root() / "OUT/NEW.ZIP")) << screen();
    // The screen shows the name in its own code page: é is 0x82 there.
    EXPECT_TRUE(screenShows("Adding: Nested/caf\x82.txt")) << screen();

    HostRun tested = hostRun(tree.root() / "OUT", "unzip -t NEW.ZIP");
    EXPECT_EQ(tested.status, 0) << tested.output;
    // Names and sizes are read from the tree itself; only .hidden, which PKZIP leaves out, has to
    // be taken away.
    std::map<std::string, std::uint64_t> expected = treeFiles(tree.root() / "SRC");
    expected.erase(".hidden");
    EXPECT_EQ(unzipListing(tree.root() / "OUT/NEW.ZIP"), expected);

    // Unpacked by the host, every byte is back.
    HostRun unpacked = hostRun(tree.root() / "OUT", "unzip -q NEW.ZIP -d back");
    EXPECT_EQ(unpacked.status, 0) << unpacked.output;
    EXPECT_EQ(hostBytes(tree.root() / "OUT/back/big.bin"), hostBytes(tree.root() / "SRC/big.bin"));
    EXPECT_EQ(hostBytes(tree.root() / "OUT/back/Nested/café.txt"), "non-ASCII name");
}

// A directory typed in any case, or by its short name, is stored under its own name, as the
// files below it are, so that it unpacks beside the original and not as a second directory.
TEST_F(ArchiveTest, TypedDirectoriesAreStoredUnderTheirOwnNames) {
    tree.file("Src/Deep Dir/f.txt", "f");
    runIn("\\", "Z:\\PKZIP -rp C:\\T src\\deepdi~1\\*.*");
    EXPECT_EQ(unzipListing(tree.root() / "T.ZIP"),
              (std::map<std::string, std::uint64_t>{{"Src/Deep Dir/f.txt", 1}}))
        << screen();
}

// The method of each entry as `unzip -Z` names it ("stor", "defX", ...), by name.
std::map<std::string, std::string> entryMethods(const std::filesystem::path& archive) {
    std::map<std::string, std::string> methods;
    // The quotes let the path hold spaces, but not a single quote.
    std::istringstream lines(
        hostRun(archive.parent_path(), "unzip -Z '" + archive.string() + "'").output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string mode, version, system, size, kind, method, date, time, name;
        // Lines with fewer than nine words are passed over. A name with spaces would be kept only
        // up to its first one.
        if (!(fields >> mode >> version >> system >> size >> kind >> method >> date >> time >>
              name))
            continue;
        // An entry's line starts with a mode of ten characters, such as "-rw-r--r--". The heading
        // "Zip file size: ... number of entries: 4" also has nine words, but starts with "Zip" and
        // is dropped here.
        if (mode.size() == 10) methods[name] = method;
    }
    return methods;
}

// What deflate would make bigger is stored, as the host's zip does; the rest is deflated.
TEST_F(ArchiveTest, PkzipStoresWhatDeflateCannotShrink) {
    std::mt19937 random(7);
    std::string noise(100000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    tree.file("SRC/NOISE.BIN", noise);
    tree.file("SRC/TINY.TXT", "ab");
    tree.file("SRC/TEXT.TXT", mixedBytes(5000, 6));
    tree.file("SRC/EMPTY.TXT", "");
    runIn("\\SRC", "Z:\\PKZIP C:\\NEW *.*");
    EXPECT_TRUE(screenShows("Adding: NOISE.BIN      Storing (0%), done.")) << screen();

    // Deflate would turn the two bytes of TINY.TXT into four: 3 bits of block header, 8 for each
    // letter and 7 for the end make 26 bits. An empty file has nothing to shrink.
    std::map<std::string, std::string> expected = {
        {"NOISE.BIN", "stor"}, {"TINY.TXT", "stor"}, {"EMPTY.TXT", "stor"}};
    std::map<std::string, std::string> methods = entryMethods(tree.root() / "NEW.ZIP");
    // The name unzip gives deflate varies with the level used, so the test asks only that it is
    // not "stor". The entry is then removed, and the others can be compared as a whole map.
    EXPECT_NE(methods["TEXT.TXT"], "stor");
    methods.erase("TEXT.TXT");
    EXPECT_EQ(methods, expected);
    HostRun tested = hostRun(tree.root(), "unzip -t NEW.ZIP");
    EXPECT_EQ(tested.status, 0) << tested.output;
    run("Z:\\PKUNZIP -t C:\\NEW.ZIP");
    EXPECT_TRUE(screenShows("No errors detected in C:\\NEW.ZIP")) << screen();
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
    // An empty file has no bytes to compare, so what counts is that it was made.
    EXPECT_TRUE(std::filesystem::exists(tree.root() / "BACK/sub/empty"));
}

// Large enough to be unpacked on every core, in more directories than are held open at once,
// each back in the one it left from; an entry damaged is left out and the rest unpacked.
TEST_F(ArchiveTest, PkunzipUnpacksALargeArchiveIntoManyDirectories) {
    std::map<std::string, std::string> files;
    // 12 directories with 3 below each make 36, and 72 files: f1 and f4 share s1, for example.
    // Sizes run from 20000 to 170000, and directory * 10 + file gives each file its own seed.
    for (int directory = 0; directory < 12; ++directory)
        for (int file = 0; file < 6; ++file)
            files["d" + std::to_string(directory) + "/s" + std::to_string(file % 3) + "/f" +
                  std::to_string(file) + ".bin"] =
                mixedBytes(20000 + 30000 * file, static_cast<unsigned>(directory * 10 + file));
    files["top/large.bin"] = mixedBytes(3u << 20, 99);
    std::mt19937 random(7);
    std::string noise(5u << 20, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    files["top/noise.bin"] = noise;
    for (const auto& [name, bytes] : files) tree.file("SRC/" + name, bytes);
    HostRun zipped = hostRun(tree.root() / "SRC", "zip -qr ../HOST.ZIP .");
    ASSERT_EQ(zipped.status, 0) << zipped.output;
    // Bytes of d3/s1/f1.bin's packed data changed: found by the name in the header before it.
    std::string archive = hostBytes(tree.root() / "HOST.ZIP");
    // Local headers come before the central directory, so the first match is the name in front of
    // the packed data.
    std::size_t damaged = archive.find("d3/s1/f1.bin");
    ASSERT_NE(damaged, std::string::npos);
    // 200 bytes on is past the 12 of the name and the extra field, inside the packed data. XOR
    // with a value other than zero changes each of the 40 bytes.
    for (std::size_t at = damaged + 200; at < damaged + 240; ++at) archive[at] ^= 0x5a;
    {
        // The block closes the stream, so the changed archive is fully written before PKUNZIP
        // opens it.
        std::ofstream out(tree.root() / "HOST.ZIP", std::ios::binary | std::ios::trunc);
        out << archive;
    }

    tree.directory("BACK");
    run("Z:\\PKUNZIP -d HOST.ZIP C:\\BACK");
    EXPECT_TRUE(screenShows("not unpacked")) << screen();
    for (const auto& [name, bytes] : files) {
        std::filesystem::path unpacked = tree.root() / "BACK" / name;
        if (name == "d3/s1/f1.bin") {
            EXPECT_FALSE(std::filesystem::exists(unpacked));
            continue;
        }
        // Compared inside EXPECT_TRUE, so a failure prints the name and not megabytes of contents.
        EXPECT_TRUE(hostBytes(unpacked) == bytes) << name;
    }
    // 74 files were packed and one is left out, so 73 must be there, with no temporary file among
    // them.
    EXPECT_EQ(treeFiles(tree.root() / "BACK").size(), files.size() - 1);
    EXPECT_GT(archive.size(), 5u << 20);  // unpacked on every core
}

}  // namespace
}  // namespace quorvex::testing
