// Listings that change or run deep while the shell shows them.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvex
