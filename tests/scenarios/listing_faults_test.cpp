// Listings that change or run deep while the shell shows them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "scenario.h"

namespace quorvex {
namespace {

using testing::Scenario;

// A directory made behind the shell's back that sorts first never takes the short name the
// panel shows: the click opens the directory that was drawn there.
TEST(ListingFaults, AShortNameOnThePanelOpensTheDirectoryItWasShownFor) {
    Scenario scenario;
    scenario.c.file("Long Dir B/b only.txt");
    scenario.frontend.whenRowShows(3, "[LONGDI~1]", [&] { scenario.c.file("Long Dir A/a.txt"); });
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);  // [LONGDI~1], as drawn before Long Dir A was made
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_NE(scenario.row(1).find("C:\\LONGDI~1"), std::string::npos) << scenario.dump();
    EXPECT_NE(scenario.row(3).find("BONLY~1.TXT"), std::string::npos) << scenario.dump();
}

// Eight levels of directories whose path would not fit DOS's current directory: the click on
// the eighth lists the seventh again, whole and clickable, and the way up still works.
TEST(ListingFaults, ADirectoryTooDeepToEnterListsTheSameDirectoryAgain) {
    Scenario scenario;
    std::string deep;
    for (char level = 'A'; level <= 'H'; ++level) deep += std::string(8, level) + "/";
    scenario.c.file(deep + "LEAF.TXT");
    scenario.clickDrive('C');
    // In each level: [ PREV DIR ] [ ROOT DIR ] [next]; at the root only [AAAAAAAA].
    scenario.clickCell(3, 1);
    for (int level = 1; level < 7; ++level) scenario.clickCell(3, 3);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    std::string seventh = scenario.dump();
    EXPECT_EQ(scenario.row(3), " [ PREV DIR ] [ ROOT DIR ] [HHHHHHHH]") << seventh;

    Scenario again;
    again.c.file(deep + "LEAF.TXT");
    again.clickDrive('C');
    again.clickCell(3, 1);
    for (int level = 1; level < 7; ++level) again.clickCell(3, 3);
    again.clickCell(3, 3);  // [HHHHHHHH]: one level too deep
    ASSERT_EQ(again.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(again.row(1), scenario.row(1)) << again.dump();
    EXPECT_EQ(again.row(3), " [ PREV DIR ] [ ROOT DIR ] [HHHHHHHH]") << again.dump();
    EXPECT_EQ(again.state().actionRow, scenario.state().actionRow);

    Scenario up;
    up.c.file(deep + "LEAF.TXT");
    up.clickDrive('C');
    up.clickCell(3, 1);
    for (int level = 1; level < 7; ++level) up.clickCell(3, 3);
    up.clickCell(3, 3);
    up.clickCell(3, 1);  // [ PREV DIR ]
    ASSERT_EQ(up.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(up.row(3), " [ PREV DIR ] [ ROOT DIR ] [GGGGGGGG]") << up.dump();
}

// A directory whose path is longer than the header's old 31 columns: the panel names it whole,
// its entries stay clickable, and COPY takes the file from it, not from a directory whose
// path is the first 31 characters of it.
TEST(ListingFaults, ALongDirectoryPathIsReadWholeAndCopiedFrom) {
    Scenario scenario;
    scenario.c.file("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/X.TXT", "from the deep directory");
    scenario.c.file("AAAAAAAA/BBBBBBBB/CCCCCCCC/D/X.TXT", "from its cut name");
    scenario.d.directory("BACK");
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);                                           // [AAAAAAAA]
    for (int level = 1; level <= 3; ++level) scenario.clickCell(3, 3);  // ... [DDDDDDDD]
    scenario.clickCell(3, 1);                                           // X.TXT
    scenario.clickCommand(1, 5);                                        // COPY
    scenario.clickDrive('D');
    scenario.script.click(5, 1);    // D:\ itself
    scenario.script.click(30, 30);  // the click prompt
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);

    const std::string header =
        std::string(19, ' ') + "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD 3 FILES/DIRECTORIES.";
    const std::string entries = " X.TXT        [ PREV DIR ] [ ROOT DIR ]";
    bool shown = false;
    for (const std::string& screen : scenario.frontend.screensAtWaits())
        shown = shown || (screen.find("1 |" + header + "\n") != std::string::npos &&
                          screen.find("3 |" + entries + "\n") != std::string::npos);
    EXPECT_TRUE(shown) << scenario.frontend.screensAtWaits().at(5);
    std::ifstream copied(scenario.d.root() / "X.TXT");
    std::string content;
    std::getline(copied, content);
    EXPECT_EQ(content, "from the deep directory") << scenario.dump();
}

// 400 files scroll the listing past its header. Each too-many listing asks again, never
// reading a name row as the directory, until a filter fits; Esc or a right click goes back.
TEST(ListingFaults, EveryTooManyListingAsksAgainUntilAFilterFitsOrTheUserGoesBack) {
    const std::string prompt = "TOO MANY FILES! Enter search like *.EXE or * for Directories.";
    auto fill = [](Scenario& scenario) {
        for (int number = 1; number <= 400; ++number)
            scenario.c.file("file_number_" + std::to_string(1000 + number).substr(1) + ".txt");
        scenario.c.file("a.exe");
        scenario.clickDrive('C');
    };
    Scenario fits;
    fill(fits);
    fits.script.type("*\r").type("*\r").type("*.EXE\r");
    ASSERT_EQ(fits.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(fits.row(1), std::string(19, ' ') + "C:\\ 1 FILES/DIRECTORIES.") << fits.dump();
    EXPECT_NE(fits.row(3).find("A.EXE"), std::string::npos) << fits.dump();

    struct Back {
        const char* name;
        std::function<void(Scenario&)> give;
    };
    const Back backs[] = {
        {"Esc", [](Scenario& s) { s.script.key(27); }},
        {"a right click", [](Scenario& s) { s.script.click(30, 30, 2); }},
        {"Esc at the second prompt", [](Scenario& s) { s.script.type("*\r").key(27); }},
    };
    // In the chooser too: a filter still too many asks again; Esc there leaves the chooser for
    // the drive screen.
    auto choose = [](Scenario& chooser) {
        chooser.c.file("A.TXT");
        for (int number = 1; number <= 300; ++number)
            chooser.d.directory("D" + std::to_string(number));
        chooser.clickDrive('C');
        chooser.clickCell(3, 1);
        chooser.clickCommand(1, 5);  // COPY
        chooser.clickDrive('D');
        chooser.script.type("D*\r");
    };
    Scenario again;
    choose(again);
    ASSERT_EQ(again.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(again.row(again.machine().video().cursorRow()), prompt) << again.dump();
    Scenario chooser;
    choose(chooser);
    chooser.script.key(27);
    ASSERT_EQ(chooser.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(chooser.findRow(prompt), 0) << chooser.dump();
    EXPECT_NE(chooser.findRow("CURRENT WORKING DIRECTORY"), 0) << chooser.dump();
    EXPECT_FALSE(chooser.state().targetMode);

    for (const Back& back : backs) {
        Scenario scenario;
        fill(scenario);
        back.give(scenario);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << back.name;
        EXPECT_EQ(scenario.findRow(prompt), 0) << back.name << "\n" << scenario.dump();
        EXPECT_NE(scenario.findRow("SELECT THE DRIVE:-"), 0) << back.name;
    }
}

// A directory the user may not search (0600) or read (0300): root may do both, so the shell
// runs as nobody, in a child. Entering it is refused as a change of directory is, and the
// same directory is listed again: no word of a refusal is taken for a name.
void enterAsNobody(mode_t mode) {
    constexpr uid_t Nobody = 65534;
    Scenario scenario;
    scenario.c.file("NOX/INSIDE.TXT", "inside");
    scenario.c.file("PLAIN.TXT", "plain");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scenario.c.root()))
        if (::chown(entry.path().c_str(), Nobody, Nobody) != 0) std::_Exit(2);
    if (::chown(scenario.c.root().c_str(), Nobody, Nobody) != 0 ||
        ::chmod((scenario.c.root() / "NOX").c_str(), mode) != 0 || ::setegid(Nobody) != 0 ||
        ::seteuid(Nobody) != 0)
        std::_Exit(2);
    scenario.clickDrive('C');
    scenario.clickCell(3, 2);  // PLAIN.TXT, [NOX]
    bool waiting = scenario.run() == Scenario::Outcome::WaitingForInput;
    bool listedAgain = scenario.row(1).find("C:\\ 2 FILES/DIRECTORIES.") != std::string::npos &&
                       scenario.row(3).find("[NOX]") != std::string::npos &&
                       scenario.row(3).find("PLAIN.TXT") != std::string::npos;
    std::fprintf(stderr, "%s", scenario.dump().c_str());
    std::_Exit(waiting && listedAgain ? 0 : 1);
}

TEST(ListingFaultsDeathTest, ADirectoryThatCannotBeSearchedOrReadIsNotEntered) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become nobody";
    EXPECT_EXIT(enterAsNobody(0600), ::testing::ExitedWithCode(0), "") << "no search right";
    EXPECT_EXIT(enterAsNobody(0300), ::testing::ExitedWithCode(0), "") << "no read right";
}

}  // namespace
}  // namespace quorvex
