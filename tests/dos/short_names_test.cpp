/*
 * Checks how host file names are turned into unique 8.3 names, and which names already count as
 * legal. The function under test takes a whole directory's names at once and returns the short
 * names in input order, because numbers depend on which other names are present. Single names come
 * first, then collisions, then independence from the order of the input.
 */
#include "machine/dos/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace quorvex::dos {
namespace {

// With no other name to collide with, a generated name here gets the number 1.
std::string shortNameOf(const std::string& hostName) {
    return assignShortNames({hostName})[0];
}

TEST(ShortNames, SingleNames) {
    struct Case {
        const char* hostName;
        const char* shortName;
    };
    // A name that has to be altered, beyond being capitalised, gets a number even when nothing
    // collides: "x:y" becomes X_Y~1. Spaces and leading dots are dropped, the last dot starts the
    // extension, and a base with nothing left becomes "_".
    const Case cases[] = {
        {"thisisatest", "THISIS~1"},
        {"alain.knaff", "ALAIN~1.KNA"},
        {"hot+cold", "HOT_CO~1"},
        {"readme.txt", "README.TXT"},
        {"ReadMe.Txt", "README.TXT"},
        {"A", "A"},
        {"my file.txt", "MYFILE~1.TXT"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {".profile", "PROFIL~1"},
        {".config.json", "CONFIG~1.JSO"},
        {"a,b;c=d[e]", "A_B_C_~1"},
        // Letters of code page 437 take their capitals there; a name they fit stays itself.
        {"caf\xc3\xa9.txt", "CAF\xc3\x89.TXT"},                    // café.txt: CAFÉ.TXT
        {"M\xc3\xa4rz", "M\xc3\x84RZ"},                            // März: MÄRZ
        {"R\xc3\xa9sum\xc3\xa9.txt", "R\xc3\x89SUM\xc3\x89.TXT"},  // RÉSUMÉ.TXT
        {"cr\xc3\xa8me.txt", "CREME~1.TXT"},  // è has no capital there: a plain E, numbered
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc.txt",
         "\xc3\x84\xc3\x96\xc3\x9c\xc3\x84\xc3\x96\xc3\x9c~1.TXT"},  // cut by characters
        {"\xe2\x82\xac.txt", "_~1.TXT"},       // the euro sign is not in the code page
        {"\xe6\x97\xa5\xe6\x9c\xac", "__~1"},  // two three-byte characters
        {"bad\xff.txt", "BAD_~1.TXT"},         // a stray byte
        {"name.", "NAME~1"},
        {"  .txt", "_~1.TXT"},
        {"x:y", "X_Y~1"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortNameOf(c.hostName), c.shortName) << c.hostName;
}

// Lengths count characters, not bytes: the eight umlauts take sixteen bytes and still fit.
// Lower-case ASCII is legal, but a lower-case é is not.
TEST(ShortNames, LegalNames) {
    for (const char* name :
         {"README.TXT", "readme.txt", "A", "12345678.123", "~$&.{}", "X.Y",
          "\xc3\x84\xc3\x96\xc3\x9c\xc3\x84\xc3\x96\xc3\x9c\xc3\x84\xc3\x96.\xc3\x89"})
        EXPECT_TRUE(isLegalShortName(name)) << name;
    for (const char* name :
         {"", ".", "..", "123456789", "A.1234", "A.B.C", ".A", "A.", "A B", "A+B", "caf\xc3\xa9"})
        EXPECT_FALSE(isLegalShortName(name)) << name;
}

TEST(ShortNames, NamesAlikeButForCaseGetNumbers) {
    // The all-capitals spelling sorts first and keeps the plain name.
    std::vector<std::string> shortNames =
        assignShortNames({"readme.txt", "README.TXT", "ReadMe.txt"});
    // Results are read by input position, while numbers follow byte order: "ReadMe.txt" sorts
    // before "readme.txt" and so gets ~1.
    EXPECT_EQ(shortNames[1], "README.TXT");
    EXPECT_EQ(shortNames[2], "README~1.TXT");
    EXPECT_EQ(shortNames[0], "README~2.TXT");
}

TEST(ShortNames, LegalNamesAreNotTakenByGeneratedOnes) {
    // "thisis~1" is a legal name of its own; the long name must step around it.
    std::vector<std::string> shortNames = assignShortNames({"thisisatest", "thisis~1"});
    // Byte order puts "thisisatest" first, since 'a' is below '~', so legal names must be placed
    // before any number is given out.
    EXPECT_EQ(shortNames[1], "THISIS~1");
    EXPECT_EQ(shortNames[0], "THISIS~2");
}

TEST(ShortNames, MoreThanNineCollisionsShrinkTheBase) {
    std::vector<std::string> hostNames;
    // Starting at 1000 keeps every number four digits long, so byte order equals index order and
    // index 9 gets number 10.
    for (int index = 0; index < 120; ++index)
        hostNames.push_back("longdocument" + std::to_string(1000 + index) + ".text");
    std::vector<std::string> shortNames = assignShortNames(hostNames);
    EXPECT_EQ(shortNames[0], "LONGDO~1.TEX");
    EXPECT_EQ(shortNames[8], "LONGDO~9.TEX");
    // The base gives up a letter for each added digit, keeping base, tilde and number within eight
    // characters.
    EXPECT_EQ(shortNames[9], "LONGD~10.TEX");
    EXPECT_EQ(shortNames[99], "LONG~100.TEX");
    std::set<std::string> unique(shortNames.begin(), shortNames.end());
    EXPECT_EQ(unique.size(), shortNames.size());
    for (const std::string& name : shortNames) {
        EXPECT_TRUE(isLegalShortName(name)) << name;
        // This also fails when there is no dot, as npos is far above 8.
        EXPECT_LE(name.find('.'), 8u) << name;
    }
}

TEST(ShortNames, DoNotDependOnHostOrder) {
    std::vector<std::string> hostNames = {
        "Budget 2024.xlsx", "budget 2024.xlsx", "budget-2023.xlsx", "BUDGET~1.XLS",
        "notes.md",         "Notes.MD",         "a very long name", "a very long name.bak"};
    std::vector<std::string> expected = assignShortNames(hostNames);
    // A fixed seed lets a failing order be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::size_t> order(hostNames.size());
        for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<std::string> shuffled;
        for (std::size_t index : order) shuffled.push_back(hostNames[index]);
        std::vector<std::string> shortNames = assignShortNames(shuffled);
        // order[index] is the position the shuffled name had in the original list, which leads
        // back to its expected short name.
        for (std::size_t index = 0; index < order.size(); ++index)
            EXPECT_EQ(shortNames[index], expected[order[index]]) << shuffled[index];
    }
    // Every order could agree on the same duplicate, so uniqueness is checked separately.
    std::set<std::string> unique(expected.begin(), expected.end());
    EXPECT_EQ(unique.size(), expected.size());
}

}  // namespace
}  // namespace quorvex::dos
