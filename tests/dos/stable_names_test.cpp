// A short name on the screen means the host file it meant when it was drawn, for the whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// From one start to the next the same files keep their short names, whatever order they were
// made in (and so whatever order the host lists them in), and whichever of them a start looks
// at first: a name looked up alone before its directory is listed, a filtered listing.
TEST(StableShortNames, TheSameFilesGetTheSameShortNamesAtEveryStart) {
    std::vector<std::string> files = {"Report 2024 final.txt", "Report 2023.txt",
                                      "report 2024 draft.txt", "Report 2024 final copy.txt"};
    // Enough alike names that their numbers run past two digits, made out of order.
    for (int number = 400; number >= 1; number -= 7)
        files.push_back("file_number_" + std::to_string(1000 + number).substr(1) + ".txt");
    for (int number = 1; number <= 400; ++number)
        if ((400 - number) % 7 != 0)
            files.push_back("file_number_" + std::to_string(1000 + number).substr(1) + ".txt");
    auto start = [](const std::vector<std::string>& madeInOrder, const std::string& first) {
        TempTree tree;
        for (const std::string& name : madeInOrder) tree.file(name, name);
        dos::Dos dos(dos::defaultDriveConfig(tree.root()), {"COMMAND.COM"});
        dos.setCurrentDrive(dos::DriveC);
        if (first == "alone") {
            dos.stat(madeInOrder.back());
        } else if (!first.empty()) {
            dos::ListOptions options;
            options.pattern = first;
            dos.listDirectory("C:\\", options);
        }
        std::map<std::string, std::string> shortNames;
        for (const auto& entry : dos.listDirectory("C:\\")) shortNames[entry.longName] = entry.name;
        return shortNames;
    };
    const std::map<std::string, std::string> expected = start(files, "");
    EXPECT_EQ(expected.at("Report 2023.txt"), "REPORT~1.TXT");
    std::vector<std::string> reversed(files.rbegin(), files.rend());
    for (const char* first : {"", "alone", "*.TXT", "REPORT~2.TXT", "R*", "FILE~130.TXT"}) {
        EXPECT_EQ(start(reversed, first), expected) << "looked at first: " << first;
        EXPECT_EQ(start(files, first), expected) << "looked at first: " << first;
    }
}

}  // namespace
}  // namespace quorvex::testing
