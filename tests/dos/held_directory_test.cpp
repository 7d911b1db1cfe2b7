// A directory held open for many files: each file reached through the directory it holds, and
// a change through a link refused by where that directory is, whatever the link names later.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "machine/ascii.h"

#include "dos/dos_fixture.h"
#include "support/fault_walk.h"

namespace quorvex::testing {

namespace fs = std::filesystem;

TEST_F(DosFixture, AHeldDirectoryReadsListedFilesAndNamesNewOnes) {
    tree.file("IN/A.TXT", "alpha");
    tree.directory("OUT");
    std::unique_ptr<dos::HeldDirectory> from = dos().holdDirectory("IN");
    std::unique_ptr<dos::HeldDirectory> into = dos().holdDirectory("OUT");
    dos::DirectoryEntry listed = dos().listDirectory("IN", {.pattern = "A.TXT"}).at(2);
    dos::File source = from->openListed(listed);
    std::unique_ptr<dos::PendingFile> made =
        into->openPendingFile("A.TXT", dos::ExistingFile::Refuse);
    made->file().write(source.read(100));
    EXPECT_FALSE(into->stat("A.TXT", dos::AttributeDetail::Kept));
    made->commit();
    EXPECT_EQ(hostFile(tree.root() / "OUT/A.TXT"), "alpha");
    ASSERT_TRUE(into->stat("A.TXT", dos::AttributeDetail::Kept));
    EXPECT_EQ(into->stat("a.txt", dos::AttributeDetail::Kept)->size, 5u);
    // Never replaced unless asked, nor named with a wildcard.
    EXPECT_EQ(failureOf([&] { into->openPendingFile("A.TXT", dos::ExistingFile::Refuse); }), 58);
    EXPECT_EQ(failureOf([&] { into->openPendingFile("B*.TXT", dos::ExistingFile::Refuse); }), 64);
    std::unique_ptr<dos::PendingFile> late =
        into->openPendingFile("LATE.TXT", dos::ExistingFile::Refuse);
    tree.file("OUT/LATE.TXT", "came meanwhile");
    late->file().write("late");
    EXPECT_EQ(failureOf([&] { late->commit(); }), 58);
    EXPECT_EQ(hostFile(tree.root() / "OUT/LATE.TXT"), "came meanwhile");
    std::unique_ptr<dos::PendingFile> over =
        into->openPendingFile("a.txt", dos::ExistingFile::Replace);
    over->file().write("beta");
    over->commit();
    EXPECT_EQ(hostFile(tree.root() / "OUT/A.TXT"), "beta");
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.root() / "OUT"), {}), 2);
}

TEST_F(DosFixture, AHeldDirectoryNeverOpensAFifoAndRefusesAFileGone) {
    tree.file("IN/A.TXT", "alpha");
    ASSERT_EQ(::mkfifo((tree.root() / "IN/PIPE").c_str(), 0644), 0);
    std::unique_ptr<dos::HeldDirectory> from = dos().holdDirectory("IN");
    std::vector<dos::DirectoryEntry> listed = dos().listDirectory("IN");
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[3].name, "PIPE");
    EXPECT_EQ(failureOf([&] { from->openListed(listed[3]); }), 75);
    fs::remove(tree.root() / "IN/A.TXT");
    EXPECT_EQ(failureOf([&] { from->openListed(listed[2]); }), 53);
}

TEST_F(DosFixture, AHeldDirectoryBehindALinkIsJudgedByWhereItIs) {
    tree.directory("DOCS");
    fs::path outside = other.directory("OUTSIDE");
    fs::create_directory_symlink(outside, tree.root() / "LINK");
    std::unique_ptr<dos::HeldDirectory> held = dos().holdDirectory("LINK");
    // The link now names a directory inside the drive; the one held is still outside.
    fs::remove(tree.root() / "LINK");
    fs::create_directory_symlink(tree.root() / "DOCS", tree.root() / "LINK");
    EXPECT_EQ(failureOf([&] { held->openPendingFile("NEW.TXT", dos::ExistingFile::Refuse); }), 75);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::is_empty(tree.root() / "DOCS"));
    // Held while it leads inside, it is written.
    std::unique_ptr<dos::HeldDirectory> inside = dos().holdDirectory("LINK");
    inside->openPendingFile("NEW.TXT", dos::ExistingFile::Refuse)->commit();
    EXPECT_TRUE(fs::exists(tree.root() / "DOCS/NEW.TXT"));
}

TEST_F(DosFixture, AHeldDirectoryMakesDirectoriesAndHoldsThemInTurn) {
    tree.directory("OUT");
    tree.file("OUT/PLAIN.TXT", "a file");
    fs::path outside = other.directory("OUTSIDE");
    fs::create_directory_symlink(outside, tree.root() / "OUT/AWAY");
    std::unique_ptr<dos::HeldDirectory> out = dos().holdDirectory("OUT");
    out->makeDirectory("Sub");
    EXPECT_TRUE(fs::is_directory(tree.root() / "OUT/Sub"));
    EXPECT_TRUE(dos().stat("OUT\\SUB")->attributes.directory);
    EXPECT_EQ(failureOf([&] { out->makeDirectory("SUB"); }), 75);
    EXPECT_EQ(failureOf([&] { out->makeDirectory("A*B"); }), 76);
    EXPECT_EQ(failureOf([&] { out->holdDirectory("PLAIN.TXT"); }), 76);
    EXPECT_EQ(failureOf([&] { out->holdDirectory("MISSING"); }), 76);

    std::unique_ptr<dos::HeldDirectory> sub = out->holdDirectory("sub");
    sub->openPendingFile("F.TXT", dos::ExistingFile::Refuse)->commit();
    EXPECT_TRUE(fs::exists(tree.root() / "OUT/Sub/F.TXT"));
    // A file another program put there meanwhile is neither replaced nor missed.
    tree.file("OUT/Sub/OTHER.TXT", "theirs");
    EXPECT_EQ(
        failureOf([&] { sub->openPendingFile("OTHER.TXT", dos::ExistingFile::Refuse)->commit(); }),
        58);
    EXPECT_EQ(hostFile(tree.root() / "OUT/Sub/OTHER.TXT"), "theirs");
    std::vector<std::string> names;
    for (const dos::DirectoryEntry& entry : dos().listDirectory("OUT\\SUB"))
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "F.TXT", "OTHER.TXT"}));
    // Held through a link that leads off the drive, nothing is made there.
    EXPECT_EQ(failureOf([&] {
                  out->holdDirectory("AWAY")->openPendingFile("NEW.TXT", dos::ExistingFile::Refuse);
              }),
              75);
    EXPECT_TRUE(fs::is_empty(outside));
}

// Thousands of files made in one directory: their names are kept as if read, every one found
// by either of its names, and listed once when the directory is read again.
TEST_F(DosFixture, ManyFilesMadeInADirectoryAreFoundAndListedAsRead) {
    tree.directory("OUT");
    tree.file("OUT/Old Long Name.txt", "old");
    tree.file("OUT/mmm.txt", "old");  // the short names made sort before it and after it
    ASSERT_EQ(dos().listDirectory("OUT").size(), 4u);  // read, then patched as files come
    std::unique_ptr<dos::HeldDirectory> out = dos().holdDirectory("OUT");
    constexpr int Count = 6000;
    for (int index = 0; index < Count; ++index) {
        std::string name = (index % 2 ? "zz long " : "aa long ") + std::to_string(index) + ".txt";
        out->openPendingFile(name, dos::ExistingFile::Refuse)->commit();
    }
    for (int index : {0, 1, 4097, 5999}) {
        std::string name = (index % 2 ? "zz long " : "aa long ") + std::to_string(index) + ".txt";
        std::optional<dos::DirectoryEntry> found = dos().stat("OUT\\" + name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->longName, name);
        std::optional<dos::DirectoryEntry> byShortName = dos().stat("OUT\\" + found->name);
        ASSERT_TRUE(byShortName) << found->name;
        EXPECT_EQ(byShortName->longName, name) << found->name;
        EXPECT_TRUE(dos().stat("OUT\\" + upperCase(name))) << name;
    }
    EXPECT_EQ(dos().stat("OUT\\OLDLON~1.TXT")->longName, "Old Long Name.txt");
    // A listing reads the directory afresh (it changed a moment ago): the same names.
    std::vector<dos::DirectoryEntry> listed = dos().listDirectory("OUT");
    ASSERT_EQ(listed.size(), Count + 4u);
    std::set<std::string> shortNames;
    for (const dos::DirectoryEntry& entry : listed) shortNames.insert(entry.name);
    EXPECT_EQ(shortNames.size(), listed.size());
    EXPECT_EQ(failureOf([&] { out->openPendingFile("AA LONG 12.TXT", dos::ExistingFile::Refuse); }),
              58);
}

}  // namespace quorvex::testing
