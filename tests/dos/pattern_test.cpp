/*
 * Checks wildcard matching and wildcard renaming of DOS names against tables of pattern, name and
 * expected result. Matching and renaming both work on base and extension as separate fields. A
 * mismatch prints its pattern and name, and the loop goes on to the next case.
 */
#include "machine/dos/pattern.h"

#include <gtest/gtest.h>

namespace quorvex::dos {
namespace {

TEST(Pattern, Matches) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "DOCS", true},
        {"*", "README.TXT", true},
        {"*", "DOCS", true},
        {"*.", "DOCS", true},
        {"*.", "README.TXT", false},
        {"*.TXT", "README.TXT", true},
        {"*.TXT", "README.TX", false},
        {"*.TXT", "README", false},
        {"A?C.T*", "ABC.TXT", true},
        {"A?C.T*", "AC.TXT", false},
        {"A?C.T*", "ABC.T", true},
        {"A?C.T*", "ABBC.TXT", false},
        {"A?C.T*", "ABC.DOC", false},
        {"AB?.*", "AB.TXT", true},
        {"AB??", "AB", true},
        {"AB??", "ABCDE", false},
        {"A*Z.TXT", "ABC.TXT", true},
        {"readme.txt", "README.TXT", true},
        {"README.TXT", "readme.txt", true},
        {"README", "README", true},
        {"README", "README.TXT", false},
        {"README.*", "README", true},
        {"?.?", "A.B", true},
        {"?.?", "AB.C", false},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*.?", "FILE", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(Pattern, Wildcards) {
    EXPECT_TRUE(hasWildcards("*.TXT"));
    EXPECT_TRUE(hasWildcards("A?"));
    EXPECT_FALSE(hasWildcards("C:\\DOCS\\A.TXT"));
}

}  // namespace
}  // namespace quorvex::dos

namespace quorvex::dos {
namespace {

TEST(Pattern, RenamesEachFieldByThePattern) {
    struct Case {
        const char* pattern;
        const char* name;
        const char* renamed;
    };
    const Case cases[] = {
        {"*.BAK", "T001.DAT", "T001.BAK"},
        {"*.old", "T001.BAK", "T001.OLD"},
        {"*", "README.TXT", "README.TXT"},
        {"*.*", "DOCS", "DOCS"},
        {"??X*", "REPORT.TXT", "REXORT"},
        {"??X*.*", "REPORT.TXT", "REXORT.TXT"},
        {"A?????????.T", "BCDEFGHIJ.XYZ", "ACDEFGHI.T"},
        {"*.", "README.TXT", "README"},
        {"NEW?.*", "AB.C", "NEW.C"},
        {"X*.T?T", "FILE.DOC", "XILE.TOT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renamedByPattern(c.pattern, c.name), c.renamed) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace quorvex::dos
