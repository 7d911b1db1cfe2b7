// Damaged images as a user's tools meet them: DELTREE, CHKDSK and COPY keep what dosfstools'
// checker would keep, and leave a volume it finds sound.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "fat/image_fixture.h"
#include "machine/dos/pending_file.h"
#include "machine/thousands.h"
#include "support/failure_of.h"

namespace quorvex::testing {
namespace {

// The tests here build an image with host tools, spoil it behind the program's back, run DOS
// commands on it and judge the outcome from the host's side as well as from the screen. Tests with
// several cases build the image afresh for each one, so damage from one case can't reach the next.
class DamagedImageTest : public ImageFixture {
  protected:
    // SUB holds C.TXT (700 bytes), D.TXT (100) and DEEP, which holds E.TXT and UP.
    void nestedImage() {
        mkfsImage();
        putDirectory("/SUB");
        putFile("/SUB/C.TXT", patterned(700, 1));
        putFile("/SUB/D.TXT", patterned(100, 2));
        putDirectory("/SUB/DEEP");
        putFile("/SUB/DEEP/E.TXT", "e");
        putDirectory("/SUB/DEEP/UP");
        // This ASSERT proves the starting volume sound, so a later complaint of the checker comes
        // from the test's own changes. It returns from nestedImage alone; the calling test goes
        // on.
        ASSERT_TRUE(checkerFindsNothing());
    }
    // Each raw name is eleven characters, base and extension padded with blanks and without a dot,
    // and the list walks down from the root. The check is EXPECT because ASSERT can't be used in a
    // function that returns a value; after a failure the 0 still reaches the caller.
    std::uint64_t at(const std::vector<std::string>& rawNames) {
        std::uint64_t found = entryAt(rawNames);
        EXPECT_NE(found, 0u);
        return found;
    }
};

TEST_F(DamagedImageTest, DeltreeNeverLeavesTheTreeThroughALoop) {
    struct Case {
        const char* name;
        const char* loopsTo;  // the directory UP leads back to
        const char* removed;
        std::set<std::string> left;
    };
    // What must survive when DEEP is removed. Directories carry a trailing slash in these names,
    // so a file and a directory of one name would not compare equal.
    const std::set<std::string> outside = {"::/SUB/", "::/SUB/C.TXT", "::/SUB/D.TXT"};
    std::set<std::string> withDeep = outside;
    withDeep.insert({"::/SUB/DEEP/", "::/SUB/DEEP/E.TXT"});
    const Case cases[] = {
        {"to the parent", "SUB", "A:\\SUB\\DEEP", outside},
        {"to itself", "DEEP", "A:\\SUB\\DEEP", outside},
        {"the loop itself removed", "SUB", "A:\\SUB\\DEEP\\UP", withDeep},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        nestedImage();
        std::uint32_t sub = clusterAt(at({"SUB        "}));
        std::uint32_t deep = clusterAt(at({"SUB        ", "DEEP       "}));
        std::uint32_t target = std::string(test.loopsTo) == "SUB" ? sub : deep;
        std::uint64_t up = at({"SUB        ", "DEEP       ", "UP         "});
        // This must come before setClusterAt: afterwards clusterAt(up) would give the loop's
        // target, and SUB's or DEEP's own cluster would be freed instead. Without this step UP's
        // old cluster would stay allocated with no entry naming it, and the checker's last look
        // would fail.
        setFat(clusterAt(up), 0);  // UP's own cluster, which nothing names now
        setClusterAt(up, target);
        run(std::string("DELTREE /Y ") + test.removed);
        EXPECT_FALSE(shows("Cannot delete")) << screen();
        EXPECT_EQ(mtoolsTree(), test.left);
        // C.TXT lies outside DEEP, so it must be whole in all three cases, even where UP leads
        // back to SUB and a careless walk would reach it.
        EXPECT_EQ(mtoolsBytes("/SUB/C.TXT"), patterned(700, 1));
        EXPECT_TRUE(checkerFindsNothing());
    }
}

// SUB (cluster 2) holds C.TXT (700 bytes, clusters 3-4) and D.TXT (100, 5); B.TXT (100, 6)
// follows SUB in the root. Each damage is one dosfstools' checker finds (or, for the last few,
// does not): CHKDSK finds the same, and /F leaves a volume the checker finds sound, with every
// file the checker would keep.
TEST_F(DamagedImageTest, ChkdskFindsWhatTheCheckerFindsAndSlashFKeepsWhatItKeeps) {
    using Damage = std::function<void(DamagedImageTest&)>;
    // The helpers return the damage instead of doing it, since the table is built before the image
    // exists. They capture by value because their parameters are gone when the damage runs.
    auto bytesAt = [](std::uint64_t offset, std::string bytes) {
        return [=](DamagedImageTest& t) { t.patch(offset, bytes); };
    };
    auto numberAt = [](std::uint64_t offset, std::uint32_t value, int size) {
        return [=](DamagedImageTest& t) {
            std::string bytes;
            // Low byte first, as FAT stores numbers: 5000 is 0x1388, so four bytes come out as 88
            // 13 00 00.
            for (int index = 0; index < size; ++index)
                bytes += static_cast<char>(value >> (8 * index) & 0xFF);
            t.patch(offset, bytes);
        };
    };
    auto fatEntry = [](std::uint32_t cluster, std::uint32_t value) {
        return [=](DamagedImageTest& t) { t.setFat(cluster, value); };
    };
    // Directory entries are 32 bytes. In the root SUB is first and B.TXT second; in SUB's cluster
    // '.' and '..' come first, so C.TXT starts at 64. Within an entry the attributes are at 11,
    // the first cluster at 26 and the size at 28.
    constexpr std::uint64_t Sub = Data, BTxt = Root + 32, CTxt = Sub + 64;
    // The pieces add up to 32 bytes, one directory slot. Those holding zero bytes are given a
    // length, because a plain literal would end at the first zero.
    const std::string orphan = std::string("\x41\x61\x00", 3) + std::string(8, '\xFF') + "\x0F" +
                               std::string("\x00\x11", 2) + std::string(12, '\xFF') +
                               std::string(2, '\0') + std::string(4, '\xFF');
    // The letter in each pair is the key of the file's contents in the map below. The list is read
    // only for damaged cases, since the loop moves on before it when the volume is sound.
    struct Case {
        const char* name;
        Damage damage;
        std::vector<std::pair<std::string, char>> intact;  // files left whole after /F
        bool damaged = true;
    };
    const std::vector<std::pair<std::string, char>> all = {
        {"/SUB/C.TXT", 'C'}, {"/SUB/D.TXT", 'D'}, {"/B.TXT", 'B'}};
    // For damage to B.TXT itself. Leaving a file out of a list promises nothing about it: it may
    // be gone, cut or kept.
    const std::vector<std::pair<std::string, char>> sub = {{"/SUB/C.TXT", 'C'},
                                                           {"/SUB/D.TXT", 'D'}};
    const std::vector<std::pair<std::string, char>> renamed = {
        {"/SUB/C.TXT", 'C'}, {"/SUB/D.TXT", 'D'}, {"/FILE0000.CHK", 'B'}};
    // The cluster numbers rest on the layout above. The cross-link starts B.TXT at 4, C.TXT's
    // second cluster, so C.TXT must stay whole and B.TXT's own cluster 6 is left unnamed. The
    // reserved value sits in cluster 5, D.TXT's only one, so its 100 bytes survive. First cluster
    // 4000 is past the end because the whole image has only 2,880 sectors of 512 bytes.
    const Case cases[] = {
        {"'.' with another name", bytesAt(Sub, "X          "), all},
        {"'.' leading elsewhere", numberAt(Sub + 26, 7, 2), all},
        {"'..' with another name", bytesAt(Sub + 32, "Y          "), all},
        {"'..' leading elsewhere", numberAt(Sub + 32 + 26, 9, 2), all},
        {"a directory with a size", numberAt(Root + 28, 512, 4), all},
        {"a file with attributes 0x18", bytesAt(BTxt + 11, "\x18"), all},
        {"a file with the directory bit", bytesAt(BTxt + 11, "\x10"), all},
        {"wildcards in a short name", bytesAt(BTxt, "FO?O*   TXT"), renamed},
        {"a dot inside a short name", bytesAt(BTxt, "A.B     TXT"), renamed},
        {"a blank first in a short name", bytesAt(BTxt, " AB     TXT"), renamed},
        {"a '.' in the root", bytesAt(BTxt, ".          "), renamed},
        {"two entries of one name", bytesAt(BTxt, "SUB        "), renamed},
        {"a long name part of no entry", bytesAt(Root + 64, orphan), all},
        {"a lost chain", fatEntry(100, 0xFFF), all},
        {"FAT copies that differ", [](DamagedImageTest& t) { t.setFat(300, 0xFFF, false); }, all},
        {"a chain that loops", fatEntry(3, 3), {{"/SUB/D.TXT", 'D'}, {"/B.TXT", 'B'}}},
        {"a chain into a free cluster", fatEntry(4, 0), {{"/SUB/D.TXT", 'D'}, {"/B.TXT", 'B'}}},
        {"a chain into cluster 1", fatEntry(3, 1), {{"/SUB/D.TXT", 'D'}, {"/B.TXT", 'B'}}},
        {"a chain into a reserved value", fatEntry(5, 0xFF0), all},
        {"a size past the chain", numberAt(BTxt + 28, 5000, 4), sub},
        {"a size short of the chain",
         numberAt(CTxt + 28, 100, 4),
         {{"/SUB/D.TXT", 'D'}, {"/B.TXT", 'B'}}},
        {"an empty file with a chain", numberAt(BTxt + 28, 0, 4), sub},
        {"a size with no chain", numberAt(BTxt + 26, 0, 2), sub},
        {"a first cluster past the volume", numberAt(BTxt + 26, 4000, 2), sub},
        {"a first cluster that is free", numberAt(BTxt + 26, 100, 2), sub},
        {"a cross-link", numberAt(BTxt + 26, 4, 2), sub},
        {"a directory at cluster 0", numberAt(Root + 26, 0, 2), {{"/B.TXT", 'B'}}},
        {"a directory on a file's clusters", numberAt(Root + 26, 6, 2), {}},
        {"a deleted directory", bytesAt(Root, "\xE5"), {{"/B.TXT", 'B'}}},
        {"long names, one of them deleted",
         [](DamagedImageTest& t) {
             t.putFile("/a rather long file name.text", "x");
             t.putFile("/another long name.txt", "y");
             // Deleted long-name slots beside a live long name are ordinary on a sound volume, so
             // CHKDSK must not report them.
             EXPECT_EQ(t.mtools("mdel", "::/another\\ long\\ name.txt").status, 0);
         },
         all, false},
        {"small letters in a short name", bytesAt(BTxt, "bbbb    TXT"), sub, false},
        {"a plus in a short name", bytesAt(BTxt, "B+B     TXT"), sub, false},
        {"a code page letter in a short name", bytesAt(BTxt, "CAF\x90    TXT"), sub, false},
    };
    std::map<char, std::string> original = {
        {'C', patterned(700, 1)}, {'D', patterned(100, 2)}, {'B', patterned(100, 3)}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The order and sizes of these writes give the files clusters 2 to 6. Changing either
        // moves them away from the numbers the table patches.
        mkfsImage();
        putDirectory("/SUB");
        putFile("/SUB/C.TXT", original['C']);
        putFile("/SUB/D.TXT", original['D']);
        putFile("/B.TXT", original['B']);
        test.damage(*this);
        // The checker is asked before CHKDSK, so a case whose damage doesn't have the effect the
        // table claims stops the test here.
        ASSERT_EQ(!checkerFindsNothing(), test.damaged);
        run("CHKDSK A:");
        EXPECT_EQ(shows("Errors found"), test.damaged) << screen();
        if (!test.damaged) continue;
        // Read from the first run's screen, before /F runs. The Y is typed ahead only when lost
        // units were reported, because script.finished() below also fails on an answer nobody
        // asked for.
        bool lost = shows("lost allocation units");
        if (lost) script.type("Y");
        run("CHKDSK A: /F");
        EXPECT_TRUE(script.finished()) << screen();
        EXPECT_TRUE(checkerFindsNothing()) << screen();
        // A second look by CHKDSK itself: its repair must satisfy its own check as well as the
        // checker's.
        run("CHKDSK A:");
        EXPECT_FALSE(shows("Errors found")) << screen();
        for (const auto& [path, which] : test.intact)
            EXPECT_EQ(mtoolsBytes(path), original[which]) << path;
    }
}

TEST_F(DamagedImageTest, AnImageCutShortIsReadAsFarAsItGoesAndNeverWritten) {
    // The first length ends inside the second sector, the second lies beyond SUB's files, and the
    // third keeps just clusters 2 to 4, which are SUB and C.TXT.
    for (std::uint64_t length : {std::uint64_t{1000}, std::uint64_t{100 * 1024}, Data + 3 * 512}) {
        SCOPED_TRACE(length);
        nestedImage();  // SUB at cluster 2, its files after
        std::filesystem::resize_file(image, length);
        // Taken after the cut, so the comparison below covers COPY, MD and CHKDSK /F together.
        std::string before = hostBytes(image);
        tree.file("c/BIG.DAT", patterned(1 << 20, 5));
        run("COPY C:\\BIG.DAT A:\\");
        EXPECT_TRUE(shows("The disk image is shorter than its format: " + withThousands(length) +
                          " of 1,474,560 bytes"))
            << screen();
        EXPECT_TRUE(shows("A:\\BIG.DAT not copied")) << screen();
        EXPECT_TRUE(shows("0 file(s) copied")) << screen();
        run("MD A:\\NEW");
        run("CHKDSK A: /F");
        EXPECT_TRUE(shows("The disk image is shorter than its format: " + withThousands(length) +
                          " of 1,474,560 bytes."))
            << screen();
        EXPECT_EQ(hostBytes(image), before);
        if (length > Data + 512) {  // what lies inside is read
            startDos();
            // '.', '..', C.TXT, D.TXT and DEEP make five.
            EXPECT_EQ(dos().listDirectory("A:\\SUB").size(), 5u);
        }
    }
    // FORMAT of the diskette's size makes it whole again (no size given, it is no diskette).
    script.type("\rCUT\rn");
    // The image still has the loop's last length here. 1440 KiB is 1,474,560 bytes, the size
    // expected below.
    run("FORMAT A: /F:1440 /U");
    EXPECT_TRUE(shows("Format complete.")) << screen();
    EXPECT_EQ(std::filesystem::file_size(image), 1474560u);
    EXPECT_TRUE(checkerFindsNothing());
}

TEST_F(DamagedImageTest, APartitionRunningPastTheImagesEndIsNeverWritten) {
    // A first partition from sector 2048 of 38,912 sectors, in an image cut to 10 MiB.
    std::string path = shellWord(image.string());
    // The partition ends at sector 2048 + 38,912 = 40,960, which is 20 MiB, the file's first size.
    // conv=notrunc keeps dd from cutting the file after the bytes it writes, and the cut to 10 MiB
    // comes last because mformat needs the partition whole. The steps are joined by &&, so a
    // failing one shows in the status.
    HostRun made = hostRun(
        tree.root(),
        "truncate -s 20M " + path +
            " && printf '\\200\\0\\0\\0\\6\\0\\0\\0\\0\\10\\0\\0\\0\\230\\0\\0' | dd of=" + path +
            " bs=1 seek=446 conv=notrunc 2>/dev/null && printf '\\125\\252' | dd of=" + path +
            " bs=1 seek=510 conv=notrunc 2>/dev/null && mformat -i " + path +
            "@@1M -T 38912 -h 16 -s 32 -H 2048 :: && truncate -s 10M " + path);
    ASSERT_EQ(made.status, 0) << made.output;
    std::string before = hostBytes(image);
    tree.file("c/ONE.TXT", "one");
    run("COPY C:\\ONE.TXT A:\\");
    EXPECT_TRUE(shows("0 file(s) copied")) << screen();
    run("CHKDSK A:");
    // The total runs from the image's start to the partition's end, not the partition's own
    // 19,922,944 bytes.
    EXPECT_TRUE(shows("The disk image is shorter than its format: 10,485,760 of 20,971,520 bytes."))
        << screen();
    EXPECT_EQ(hostBytes(image), before);
}

class ImageSpaceTest : public ImageFixture {};

// Files written at once fill the disk in the order they were opened: one opened later never
// leaves an earlier one without room, for its data or for the cluster its directory grows by.
TEST_F(ImageSpaceTest, PendingFilesTakeTheDiskInTheOrderOpened) {
    for (const char* directory : {"A:\\", "A:\\SUB\\"}) {
        std::string shown = std::string(directory) == "A:\\" ? "/" : "/SUB/";
        SCOPED_TRACE(directory);
        mkfsImage();
        putDirectory("/SUB");
        // With '.' and '..' these make 16 entries of 32 bytes, a full cluster of 512, so a further
        // entry makes SUB grow.
        for (int index = 0; index < 14; ++index)  // SUB's cluster holds one entry more
            putFile("/SUB/F" + std::to_string(index) + ".TXT", "f");
        startDos();
        std::string first = std::string(directory) + "FIRST.DAT";
        std::unique_ptr<dos::PendingFile> early =
            dos().openPendingFile(first, dos::ExistingFile::Refuse);
        std::unique_ptr<dos::PendingFile> late =
            dos().openPendingFile(std::string(directory) + "LATE.DAT", dos::ExistingFile::Refuse);
        std::uint64_t free = dos().diskSpace(dos::DriveA).freeBytes;
        // The later file is written first and leaves one cluster, while the earlier one needs two.
        // Order of writing must not count: the earlier commit succeeds and the later one fails.
        late->file().write(patterned(free - 512, 3));  // all but one cluster
        std::string bytes = patterned(1024, 4);        // the disk holds this, with two more
        early->file().write(bytes);
        early->commit();
        EXPECT_EQ(failureOf([&] { late->commit(); }), 25);
        late.reset();
        early.reset();
        EXPECT_EQ(mtoolsBytes(shown + "FIRST.DAT"), bytes);
        EXPECT_TRUE(checkerFindsNothing());
    }
}

TEST_F(ImageSpaceTest, ACopyOfManyFilesFillsTheDisk) {
    mkfsImage();
    for (int index = 1; index <= 150; ++index) {
        char name[16];
        // Zero padding makes name order the same as number order, so the first file without room
        // can be named.
        std::snprintf(name, sizeof name, "c/TEN/t%03d.dat", index);
        tree.file(name, patterned(10240, static_cast<unsigned>(index)));
    }
    run("COPY C:\\TEN\\*.* A:\\");
    // Each file takes 20 clusters: 142 need 2,840 and 143 need 2,860. Of the 2,880 sectors the
    // boot sector, FATs and root directory take 33, leaving 2,847.
    EXPECT_TRUE(shows("Insufficient disk space - A:\\t143.dat not copied")) << screen();
    EXPECT_TRUE(shows("142 file(s) copied")) << screen();
    EXPECT_EQ(mtoolsTree().size(), 142u);
    // Each file has a pattern of its own, so this also shows that the last file to fit didn't get
    // another's contents.
    EXPECT_EQ(mtoolsBytes("/T142.DAT"), patterned(10240, 142));
    EXPECT_TRUE(checkerFindsNothing());
}

}  // namespace
}  // namespace quorvex::testing
