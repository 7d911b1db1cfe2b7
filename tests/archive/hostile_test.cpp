// Hostile and damaged archives: nothing is written outside the target, faults are reported,
// and nothing half-written is left under a real name.
#include <signal.h>
#include <sys/resource.h>
#include <zip.h>

#include <random>

#include "archive/archive_fixture.h"

namespace quorvex::testing {
namespace {

// Builds archives with libzip, or damages good ones at chosen bytes, runs PKUNZIP and PKZIP on
// them, and judges each run by the text on the screen and by the files left on the host. The
// programs see tree.root() as drive C:, so a file put there on the host is what they open, and
// what they write can be read back from there. Answers to questions are queued as keys before the
// run that asks them. Comparing a whole directory, not just the files expected, also finds
// leftovers of a stopped write. WriteLimit lowers the largest file the process may write while one
// run lasts.
struct Entry {
    std::string name;
    std::string bytes;
    bool symbolicLink = false;
};

// An archive with exactly these entry names, made with libzip so no name is cleaned up.
void makeArchive(const std::filesystem::path& path, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT ends only this helper: the failure is recorded, but the calling test goes
    // on.
    ASSERT_NE(zip, nullptr);
    for (const Entry& entry : entries) {
        // libzip keeps a pointer to these bytes and reads them in zip_close, so the entries must
        // stay alive and unchanged until then. The final 0 tells it not to free them.
        zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << entry.name;
        // A link's bytes are the path it points to. The upper 16 bits of the attributes hold the
        // Unix mode, here 0120777: a symbolic link with every permission bit.
        if (entry.symbolicLink)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

TEST_F(ArchiveTest, EntriesThatLeaveTheTargetAreRefusedAndTheRestUnpacked) {
    std::filesystem::path outside = tree.root().parent_path();
    std::string absolute = (tree.root() / "ABS.TXT").string();
    makeArchive(tree.root() / "EVIL.ZIP", {{"../escaped-x", "climb"},
                                           {"sub/../../escaped-y", "climb"},
                                           {absolute, "absolute"},
                                           {"C:\\WIN.INI", "drive"},
                                           {"link", "/etc", true},
                                           {"bell\a\r\nname.txt", "odd"},
                                           {"good/ok.txt", "fine"}});
    tree.directory("T");
    run("Z:\\PKUNZIP -d EVIL.ZIP C:\\T");
    for (std::string name : {"../escaped-x", "sub/../../escaped-y", "link", "C:\\WIN.INI"})
        EXPECT_TRUE(screenShows("Refused " + name)) << name << "\n" << screen();
    EXPECT_FALSE(std::filesystem::exists(outside / "escaped-x"));
    EXPECT_FALSE(std::filesystem::exists(outside / "escaped-y"));
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "escaped-x"));
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "ABS.TXT"));
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "WIN.INI"));
    EXPECT_FALSE(std::filesystem::is_symlink(tree.root() / "T/link"));
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "T/link"));
    EXPECT_EQ(hostBytes(tree.root() / "T/good/ok.txt"), "fine");
    // A name without the UTF-8 flag is in the DOS code page, where these bytes are symbols: no
    // control character reaches the screen or a host name.
    EXPECT_EQ(hostBytes(tree.root() / "T/bell\u2022\u266a\u25d9name.txt"), "odd");
    EXPECT_TRUE(screenShows("Extracting: bell???name.txt")) << screen();
    for (int row = 1; row <= video().rows(); ++row)
        for (int column = 1; column <= video().columns(); ++column)
            EXPECT_GE(video().cell(row, column).character, 32) << row << "," << column;
    // A test reports each entry the unpacking refuses.
    run("Z:\\PKUNZIP -t EVIL.ZIP");
    EXPECT_TRUE(screenShows("OK, but refused: climbs out of the target directory")) << screen();
    EXPECT_TRUE(screenShows("OK, but refused: symbolic links are not unpacked")) << screen();
    EXPECT_TRUE(screenShows("5 error(s) detected in C:\\EVIL.ZIP")) << screen();
    // Without -d the paths are dropped, and the same entries are still refused.
    tree.directory("FLAT");
    run("Z:\\PKUNZIP EVIL.ZIP C:\\FLAT");
    EXPECT_EQ(treeFiles(tree.root() / "FLAT"),
              (std::map<std::string, std::uint64_t>{{"bell\u2022\u266a\u25d9name.txt", 3},
                                                    {"ok.txt", 4}}));
}

TEST_F(ArchiveTest, DamagedArchivesAreReported) {
    tree.file("PLAIN.ZIP", "this is no archive at all");
    run("Z:\\PKUNZIP -t PLAIN.ZIP");
    EXPECT_TRUE(screenShows("C:\\PLAIN.ZIP is not a zip file")) << screen();

    std::string stored(5000, 'a');
    makeArchive(tree.root() / "GOOD.ZIP", {{"a.txt", stored}, {"b.txt", "second"}});
    // Opening the archive once proves that it is whole before it is damaged; zip_discard closes it
    // without writing anything.
    zip_t* zip = zip_open((tree.root() / "GOOD.ZIP").c_str(), 0, nullptr);
    ASSERT_NE(zip, nullptr);
    zip_discard(zip);
    std::string bytes = hostBytes(tree.root() / "GOOD.ZIP");

    // A byte of the compressed data changed: the CRC or the data is wrong.
    std::string flipped = bytes;
    // The local header takes 30 bytes and the name a.txt 5, so packed data begins at 35 and offset
    // 40 falls inside it. The headers stay intact, and the fault shows only when the entry is
    // unpacked.
    flipped[40] = static_cast<char>(flipped[40] ^ 0x55);
    tree.file("FLIP.ZIP", flipped);
    run("Z:\\PKUNZIP -t FLIP.ZIP");
    EXPECT_TRUE(screenShows("1 error(s) detected in C:\\FLIP.ZIP")) << screen();
    // The fault in a.txt does not end the test: b.txt, which comes after it, is still checked.
    EXPECT_TRUE(screenShows("b.txt          OK")) << screen();

    // Records damaged: what is wrong is named. The central directory's entries, a.txt first.
    const std::size_t first = bytes.find("PK\x01\x02"),
                      second = bytes.find("PK\x01\x02", first + 4), end = bytes.find("PK\x05\x06");
    ASSERT_NE(end, std::string::npos);
    // Works on a fresh copy each time, so the damages do not add up. It replaces as many bytes as
    // it is given, which leaves every later offset valid.
    auto patched = [&](std::size_t at, std::string_view with) {
        std::string damaged = bytes;
        damaged.replace(at, with.size(), with);
        return damaged;
    };
    // The archive begins with the signature of a.txt's local header, so a search from 4 finds that
    // of b.txt.
    const std::size_t secondLocal = bytes.find("PK\x03\x04", 4);
    struct Damage {
        const char* name;
        std::string bytes;
        const char* said;
    };
    // Offsets count from each record's signature. In a central entry 24 is the unpacked size, 42
    // the offset of the local header and 46 the name; in a local header the name is at 30. The
    // renamed entry is changed in both records, so that they agree and only the duplicate is
    // wrong. For the overlap b.txt is given a.txt's header offset. With the second entry cut out,
    // the end record still counts two.
    const Damage damages[] = {
        {"cut in half", bytes.substr(0, bytes.size() / 2),
         "is cut short: its central directory is missing"},
        {"an entry of the central directory cut out", bytes.substr(0, second) + bytes.substr(end),
         "is damaged: its central directory is cut short"},
        {"a size of 0xFFFFFFFF", patched(first + 24, "\xff\xff\xff\xff"),
         "is damaged: the size of a.txt is missing (FFFFFFFF)"},
        {"two entries of one name",
         patched(secondLocal + 30, "a.txt").replace(second + 46, 5, "a.txt"),
         "is damaged: two entries are named a.txt"},
        {"overlapping entries", patched(second + 42, bytes.substr(first + 42, 4)),
         "is damaged: entries a.txt and b.txt overlap"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        tree.file("BAD.ZIP", damage.bytes);
        run("Z:\\PKUNZIP -t BAD.ZIP");
        EXPECT_TRUE(screenShows(std::string("C:\\BAD.ZIP ") + damage.said)) << screen();
    }

    // A damaged entry is not left behind under its name, the good one is unpacked.
    tree.directory("OUT");
    // The same archive as above, now unpacked for real. The map allows b.txt alone, with the 6
    // bytes of "second", so a temporary file left behind would fail it too.
    run("Z:\\PKUNZIP FLIP.ZIP C:\\OUT");
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "OUT/a.txt")) << screen();
    EXPECT_EQ(treeFiles(tree.root() / "OUT"), (std::map<std::string, std::uint64_t>{{"b.txt", 6}}));
}

// Overwrites a four-byte size, lowest byte first as zip records hold it: 60 becomes 3C 00 00 00.
// Only the first record with the signature is changed, which is enough for an archive of one
// entry.
void patchSize(std::string& bytes, std::string_view signature, std::size_t offset,
               std::uint32_t size) {
    std::size_t at = bytes.find(signature);
    ASSERT_NE(at, std::string::npos);
    for (int index = 0; index < 4; ++index)
        bytes[at + offset + static_cast<std::size_t>(index)] =
            static_cast<char>(size >> (8 * index));
}

// More data than the entry declares: nothing under its name, an old file of the name kept.
TEST_F(ArchiveTest, DataBiggerThanDeclaredIsNotUnpacked) {
    int error = 0;
    std::string content(100, 'z');
    zip_t* zip = zip_open((tree.root() / "BIG.ZIP").c_str(), ZIP_CREATE, &error);
    ASSERT_NE(zip, nullptr);
    zip_int64_t index =
        zip_file_add(zip, "z.txt", zip_source_buffer(zip, content.data(), 100, 0), 0);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    ASSERT_EQ(zip_close(zip), 0);
    // The entry says it holds 60 bytes, its stored data is 100.
    std::string bytes = hostBytes(tree.root() / "BIG.ZIP");
    patchSize(bytes, "PK\x03\x04", 22, 60);
    patchSize(bytes, "PK\x01\x02", 24, 60);
    tree.file("BIG.ZIP", bytes);
    tree.directory("OUT");
    run("Z:\\PKUNZIP BIG.ZIP C:\\OUT");
    EXPECT_TRUE(screenShows("data bigger than declared, not unpacked")) << screen();
    EXPECT_TRUE(namesIn(tree.root() / "OUT").empty());
    tree.file("OUT/z.txt", "old");
    run("Z:\\PKUNZIP -o BIG.ZIP C:\\OUT");
    EXPECT_EQ(hostBytes(tree.root() / "OUT/z.txt"), "old");
    EXPECT_EQ(namesIn(tree.root() / "OUT"), std::set<std::string>{"z.txt"});
    run("Z:\\PKUNZIP -t BIG.ZIP");
    EXPECT_TRUE(screenShows("1 error(s) detected in C:\\BIG.ZIP")) << screen();
}

// A NUL in a stored name ends the name early for every C string: the entry is refused, in
// an unpacking and in a test.
TEST_F(ArchiveTest, ANameWithANulIsRefused) {
    makeArchive(tree.root() / "NUL.ZIP", {{"aXb.txt", "nul"}, {"ok.txt", "fine"}});
    std::string bytes = hostBytes(tree.root() / "NUL.ZIP");
    for (std::size_t at = 0; (at = bytes.find("aXb.txt", at)) != std::string::npos; ++at)
        bytes[at + 1] = '\0';
    tree.file("NUL.ZIP", bytes);
    tree.directory("OUT");
    run("Z:\\PKUNZIP NUL.ZIP C:\\OUT");
    EXPECT_TRUE(screenShows("has a NUL in its name")) << screen();
    EXPECT_EQ(namesIn(tree.root() / "OUT"), std::set<std::string>{"ok.txt"}) << screen();
    run("Z:\\PKUNZIP -t NUL.ZIP");
    EXPECT_TRUE(screenShows("OK, but refused: has a NUL in its name")) << screen();
    EXPECT_TRUE(screenShows("1 error(s) detected in C:\\NUL.ZIP")) << screen();
}

TEST_F(ArchiveTest, OverwriteAsksOnceForEachFileOrForAll) {
    makeArchive(tree.root() / "SET.ZIP",
                {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}, {"d.txt", "new d"}});
    tree.file("T/a.txt", "old a");
    tree.file("T/b.txt", "old b");
    tree.file("T/c.txt", "old c");
    tree.file("T/d.txt", "old d");
    // N keeps a, y takes b, A takes c and d without asking again.
    for (const char* key : {"N", "y", "A"}) machine().keyboard().push(key);
    // SET is given without its extension, and SET.ZIP is found.
    run("Z:\\PKUNZIP SET C:\\T");
    // The key pressed is echoed after the question, hence the N at the end.
    EXPECT_TRUE(screenShows("Overwrite C:\\T\\a.txt (Y/N/A)? N")) << screen();
    EXPECT_FALSE(screenShows("Overwrite C:\\T\\d.txt")) << screen();
    EXPECT_EQ(hostBytes(tree.root() / "T/a.txt"), "old a");
    EXPECT_EQ(hostBytes(tree.root() / "T/b.txt"), "new b");
    EXPECT_EQ(hostBytes(tree.root() / "T/c.txt"), "new c");
    EXPECT_EQ(hostBytes(tree.root() / "T/d.txt"), "new d");
    EXPECT_EQ(treeFiles(tree.root() / "T").size(), 4u);  // no temporary file left
}

TEST_F(ArchiveTest, AnExistingArchiveIsUpdatedNotReplaced) {
    tree.file("a.txt", "first a");
    tree.file("b.txt", "b");
    run("Z:\\PKZIP OLD a.txt b.txt");
    tree.file("a.txt", "second a, longer");
    tree.file("c.txt", "c");
    run("Z:\\PKZIP OLD a.txt c.txt");
    EXPECT_TRUE(screenShows("Updating ZIP: C:\\OLD.ZIP")) << screen();
    // b.txt was not named in the second run and must still be there. The 16 is the length of
    // "second a, longer", so a.txt was replaced and not added a second time.
    EXPECT_EQ(unzipListing(tree.root() / "OLD.ZIP"),
              (std::map<std::string, std::uint64_t>{{"a.txt", 16}, {"b.txt", 1}, {"c.txt", 1}}));
    EXPECT_EQ(hostRun(tree.root(), "unzip -p OLD.ZIP a.txt").output, "second a, longer");

    // A name that matches nothing changes nothing, and says so.
    std::string before = hostBytes(tree.root() / "OLD.ZIP");
    run("Z:\\PKZIP OLD *.XYZ");
    EXPECT_TRUE(screenShows("No file(s) found for *.XYZ")) << screen();
    // Every byte is compared, so even rewriting the archive with the same entries could be
    // noticed.
    EXPECT_EQ(hostBytes(tree.root() / "OLD.ZIP"), before);
    // An archive that is not one is never overwritten.
    tree.file("JUNK.ZIP", "junk");
    run("Z:\\PKZIP JUNK a.txt");
    EXPECT_EQ(hostBytes(tree.root() / "JUNK.ZIP"), "junk");
    EXPECT_TRUE(screenShows("not a zip file")) << screen();
}

TEST_F(ArchiveTest, OptionsRunTogetherAndArchivePatterns) {
    tree.file("SRC/one.txt", "1");
    tree.file("SRC/sub/two.txt", "22");
    run("CD SRC");
    run("Z:\\PKZIP -rp C:\\A1 *.*");
    // Without -p the path is dropped: A2 holds two.txt where A1 holds sub/two.txt, so both can be
    // unpacked into ALL side by side.
    run("Z:\\PKZIP C:\\A2 sub\\two.txt");
    run("CD \\");
    tree.directory("ALL");
    // One run unpacks every archive the pattern matches.
    run("Z:\\PKUNZIP -d C:\\A*.ZIP C:\\ALL");
    EXPECT_EQ(
        treeFiles(tree.root() / "ALL"),
        (std::map<std::string, std::uint64_t>{{"one.txt", 1}, {"sub/two.txt", 2}, {"two.txt", 2}}))
        << screen();
    // Three letters run together after one dash. The listing names the entries but has no CRC-32
    // column.
    run("Z:\\PKUNZIP -vbd A1");
    EXPECT_TRUE(screenShows("sub/two.txt")) << screen();
    EXPECT_FALSE(screenShows("CRC-32")) << screen();
    run("Z:\\PKUNZIP -x A1");
    EXPECT_TRUE(screenShows("Unknown option -x")) << screen();
}

// The host refuses writes past a size, as a full disk does.
class WriteLimit {
  public:
    // SIGXFSZ would end the process at the first write past the limit; ignored, it lets that write
    // fail with an error the program can report. Only the soft limit is lowered, since an ordinary
    // process could not raise the hard one again.
    explicit WriteLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first: with the signal's default restored before it, a write past the
    // limit in between would end the process.
    ~WriteLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_DFL);
    }
    // A copy would put the limit back when it is destroyed, while the original still needs it
    // lowered.
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

  private:
    rlimit saved_{};
};

TEST_F(ArchiveTest, AFullDiskStopsTheExtractionAndLeavesNoHalfFile) {
    // 1 MiB, sixteen times the 64 KiB limit set below.
    std::string large(1 << 20, 'x');
    for (std::size_t index = 0; index < large.size(); index += 7)
        large[index] = static_cast<char>(index);
    makeArchive(tree.root() / "FULL.ZIP",
                {{"small.txt", "fits"}, {"large.bin", large}, {"after.txt", "never"}});
    tree.file("T/large.bin", "the old one");
    tree.directory("T");
    // Answers the question about large.bin, the only entry whose file is already there.
    machine().keyboard().push("y");
    {
        // The limit holds for the whole process, so the block ends it right after the run, before
        // the results are looked at.
        WriteLimit limit(64 * 1024);
        run("Z:\\PKUNZIP FULL.ZIP C:\\T");
    }
    EXPECT_TRUE(screenShows("Disk full or write error in C:\\T, extraction stopped")) << screen();
    EXPECT_EQ(hostBytes(tree.root() / "T/small.txt"), "fits");
    // The old file survives although overwriting it was agreed to: new bytes may take its name
    // only once they are complete.
    EXPECT_EQ(hostBytes(tree.root() / "T/large.bin"), "the old one");
    // after.txt would fit under the limit, but the first failed write ends the run.
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "T/after.txt"));
    EXPECT_EQ(treeFiles(tree.root() / "T").size(), 2u) << "a temporary file was left";
}

TEST_F(ArchiveTest, AFullDiskLeavesTheArchiveAsItWas) {
    tree.file("a.txt", "a");
    run("Z:\\PKZIP OLD a.txt");
    std::string before = hostBytes(tree.root() / "OLD.ZIP");
    // Random bytes do not deflate, so the new archive needs about 1 MiB and must hit the 256 KiB
    // limit. The fixed seed gives the same bytes in each run.
    std::mt19937 random(3);
    std::string noise(1 << 20, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    tree.file("noise.bin", noise);
    {
        WriteLimit limit(256 * 1024);
        run("Z:\\PKZIP OLD noise.bin");
    }
    EXPECT_TRUE(screenShows("C:\\OLD.ZIP not written")) << screen();
    EXPECT_EQ(hostBytes(tree.root() / "OLD.ZIP"), before);
    // The three are a.txt, noise.bin and OLD.ZIP.
    EXPECT_EQ(treeFiles(tree.root()).size(), 3u) << "a temporary file was left";
}

TEST_F(ArchiveTest, PkzipFollowsNoLinkToADirectory) {
    tree.file("OUTSIDE/secret.txt", "not to be packed");
    tree.file("SRC/own.txt", "packed");
    std::filesystem::create_directory_symlink(tree.root() / "OUTSIDE", tree.root() / "SRC/link");
    // This link leads back to the directory it is in; followed, it would offer own.txt again at
    // each level down.
    std::filesystem::create_directory_symlink(tree.root() / "SRC", tree.root() / "SRC/loop");
    runIn("\\SRC", "Z:\\PKZIP -rp C:\\LINKS *.*");
    EXPECT_EQ(unzipListing(tree.root() / "LINKS.ZIP"),
              (std::map<std::string, std::uint64_t>{{"own.txt", 6}}))
        << screen();
}

}  // namespace
}  // namespace quorvex::testing
