/*
 * Checks the interpreter's pure text helpers by comparing returned strings and values with
 * literals: batch-line expansion, prompt codes, and path splitting and joining. No machine or disk
 * is set up; batch variables come from an in-memory map, and each test stands alone.
 */
#include <gtest/gtest.h>

#include <map>

#include "machine/interpreter/batch_expansion.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/prompt.h"

namespace quorvex::interpreter {
namespace {

// Looks names up exactly as spelled and answers an unset one with an empty string, which is why
// "%UNSET%x" expands to "x".
class FixedVariables final : public BatchVariables {
  public:
    std::string value(std::string_view name) const override {
        auto found = values.find(std::string(name));
        return found == values.end() ? "" : found->second;
    }
    std::map<std::string, std::string> values{{"PATH", "Z:\\"}};
};

TEST(ExpandBatchLine, ParametersPercentAndVariables) {
    std::vector<std::string> parameters = {"C:\\GO.BAT", "ONE", "TWO"};
    FixedVariables variables;
    // An unpaired percent sign is dropped while its neighbours stay, so "50% off" becomes "50
    // off"; a doubled one yields a single sign.
    const std::pair<std::string, std::string> cases[] = {
        {"ECHO %1 and %2", "ECHO ONE and TWO"},
        {"ECHO %0", "ECHO C:\\GO.BAT"},
        {"ECHO [%3]", "ECHO []"},
        {"ECHO 100%%", "ECHO 100%"},
        {"SET P=%PATH%;C:\\", "SET P=Z:\\;C:\\"},
        {"ECHO %UNSET%x", "ECHO x"},
        {"ECHO 50% off", "ECHO 50 off"},
        {"ECHO end%", "ECHO end"},
    };
    for (const auto& [line, expanded] : cases)
        EXPECT_EQ(expandBatchLine(line, parameters, 0, variables), expanded) << line;

    // A shift of 1 moves every number up one place: %0 reads parameters[1], %1 reads
    // parameters[2], and %2 falls past the end and leaves just the space before it.
    EXPECT_EQ(expandBatchLine("%0 %1 %2", parameters, 1, variables), "ONE TWO ");
}

TEST(ExpandPrompt, Codes) {
    EXPECT_EQ(expandPrompt("$P$G", "C:\\DOCS"), "C:\\DOCS>");
    EXPECT_EQ(expandPrompt("$n$g", "C:\\DOCS"), "C>");
    EXPECT_EQ(expandPrompt("[$p]$_$$ $Q$L$B", "A:\\"), "[A:\\]\r\n$ =<|");
    // A dollar sign with no code after it is kept.
    EXPECT_EQ(expandPrompt("$", "A:\\"), "$");
}

TEST(PathText, DotEntriesAndJoins) {
    for (std::string pattern : {"*.*", "*", "*.", "????????.???"})
        EXPECT_TRUE(dotEntryMatches(pattern)) << pattern;
    for (std::string pattern : {"*.TXT", "A*", "A*.*", "*.?X"})
        EXPECT_FALSE(dotEntryMatches(pattern)) << pattern;
    EXPECT_EQ(joinPath("C:\\", "DOCS"), "C:\\DOCS");
    EXPECT_EQ(joinPath("C:\\DOCS", "A"), "C:\\DOCS\\A");
    // A bare drive stays drive-relative here, whereas pathInDirectory below puts in the backslash
    // and gives "C:\\A".
    EXPECT_EQ(joinPath("C:", "A"), "C:A");
    EXPECT_EQ(joinPath("", "A"), "A");
    EXPECT_EQ(pathInDirectory("C:\\DOCS", "A"), "C:\\DOCS\\A");
    EXPECT_EQ(pathInDirectory("C:\\", "A"), "C:\\A");
    EXPECT_EQ(pathInDirectory("C:", "A"), "C:\\A");
    EXPECT_EQ(pathInDirectory("", "A"), "\\A");
    // A root keeps its backslash and a bare drive its colon, so the directory part still names the
    // same place.
    const std::pair<std::string, std::string> parts[] = {{"C:\\DOCS\\A.TXT", "C:\\DOCS"},
                                                         {"\\A", "\\"},
                                                         {"C:\\A", "C:\\"},
                                                         {"C:A", "C:"},
                                                         {"A", ""}};
    for (const auto& [path, directory] : parts) EXPECT_EQ(directoryPart(path), directory) << path;
    EXPECT_EQ(lastPart("C:\\DOCS\\A.TXT"), "A.TXT");
    EXPECT_EQ(lastPart("C:A"), "A");
    EXPECT_EQ(driveNamedIn("a:\\x", 2), 0);
    // With no drive in the text, the second argument comes back as the default.
    EXPECT_EQ(driveNamedIn("X", 2), 2);
}

}  // namespace
}  // namespace quorvex::interpreter
