// A short name on the screen means the host file it meant when it was drawn, for the whole run.
#include <gtest/gtest.h>

#include <filesystem>

#include "dos/dos_fixture.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(DosFixture, AShortNameKeepsItsFileWhileNamesComeAndGo) {
    tree.file("Long Dir B/in b.txt");
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"LONGDI~1"}));
    // A newcomer that sorts first takes the next number, not the one on the screen.
    tree.file("Long Dir A/in a.txt");
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"LONGDI~1", "LONGDI~2"}));
    dos().changeDirectory("LONGDI~1");
    EXPECT_EQ(dos().hostPath("."), tree.root() / "Long Dir B");
    dos().changeDirectory("\\");
    // A name that is gone frees nothing: its short name names nothing rather than another file.
    fs::remove_all(tree.root() / "Long Dir B");
    tree.directory("Long Dir C");
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"LONGDI~2", "LONGDI~3"}));
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("LONGDI~1"); }), 76);
    EXPECT_EQ(dos().stat("LONGDI~3")->longName, "Long Dir C");
    // A long name that comes back has its short name back.
    tree.directory("Long Dir B");
    EXPECT_EQ(dos().stat("Long Dir B")->name, "LONGDI~1");
}

TEST_F(DosFixture, ANameSeenFirstKeepsItsPlainShortName) {
    tree.file("notes.txt", "old");
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"NOTES.TXT"}));
    // "NOTES.TXT" sorts before "notes.txt", but the name on the screen keeps its meaning.
    tree.file("NOTES.TXT", "new");
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"NOTES.TXT", "NOTES~1.TXT"}));
    EXPECT_EQ(dos().stat("NOTES.TXT")->longName, "notes.txt");
    EXPECT_EQ(dos().stat("NOTES~1.TXT")->longName, "NOTES.TXT");
    // A legal name whose short name went to a generated one earlier steps around it.
    tree.file("report for may.doc");
    EXPECT_EQ(dos().stat("report for may.doc")->name, "REPORT~1.DOC");
    tree.file("report~1.doc");
    EXPECT_EQ(dos().stat("report~1.doc")->name, "REPORT~2.DOC");
    EXPECT_EQ(dos().stat("REPORT~1.DOC")->longName, "report for may.doc");
}

}  // namespace
}  // namespace quorvex::testing
