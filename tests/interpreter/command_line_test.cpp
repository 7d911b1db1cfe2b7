/*
 * Checks how a typed line is taken apart, as pure functions on strings. Redirection signs and
 * their files come out first, then the command word is split from its arguments, then the
 * arguments are cut into words. Each step has a table of lines and expected parts, and the command
 * word is matched against the interpreter's own list of internal names.
 */
#include "machine/interpreter/command_line.h"

#include <gtest/gtest.h>

#include "machine/interpreter/internal_commands.h"

namespace quorvex::interpreter {
namespace {

TEST(TakeRedirection, TakesTheSignAndItsFileOut) {
    struct Case {
        std::string line, command, target;
        Redirection::Mode mode;
        std::optional<std::string> input;
    };
    // Only the sign and its file name go; the blanks around them stay, so "ECHO a > X.TXT rest"
    // keeps two before "rest". A sign inside quotes is ordinary text. With no name after it, >
    // still sets the mode with an empty target, and < gives an empty input, which is not the same
    // as no input at all.
    const Case cases[] = {
        {"DIR /o:n /b > LIST.TXT", "DIR /o:n /b ", "LIST.TXT", Redirection::Mode::Create, {}},
        {"ECHO hi>>LOG.TXT", "ECHO hi", "LOG.TXT", Redirection::Mode::Append, {}},
        {"ECHO a > X.TXT rest", "ECHO a  rest", "X.TXT", Redirection::Mode::Create, {}},
        {"ECHO \"a > b\"", "ECHO \"a > b\"", "", Redirection::Mode::None, {}},
        {"DIR", "DIR", "", Redirection::Mode::None, {}},
        {"DIR >", "DIR ", "", Redirection::Mode::Create, {}},
        {"DELTREE X < YES.TXT", "DELTREE X ", "", Redirection::Mode::None, "YES.TXT"},
        {"DELTREE X<IN >OUT", "DELTREE X ", "OUT", Redirection::Mode::Create, "IN"},
        {"SORT <", "SORT ", "", Redirection::Mode::None, ""},
        {"ECHO \"<\"", "ECHO \"<\"", "", Redirection::Mode::None, {}},
    };
    for (const Case& item : cases) {
        SplitLine split = takeRedirection(item.line);
        EXPECT_EQ(split.line, item.command) << item.line;
        EXPECT_EQ(split.redirection.target, item.target) << item.line;
        EXPECT_EQ(split.redirection.mode, item.mode) << item.line;
        EXPECT_EQ(split.input, item.input) << item.line;
    }
}

TEST(SplitCommandWord, FindsInternalNamesRunTogetherWithTheirArguments) {
    struct Case {
        std::string line, name, arguments;
        bool internal;
    };
    // An internal name is split off at a dot, slash or backslash, but not where more letters
    // follow: CDROM.EXE is not CD, and DELTREE is not DEL.
    const Case cases[] = {
        {"DIR /w", "DIR", " /w", true},
        {"dir/w/p", "DIR", "/w/p", true},
        {"  CD..", "CD", "..", true},
        {"cd\\", "CD", "\\", true},
        {"ECHO.", "ECHO", ".", true},
        {"chdir DOCS", "CHDIR", " DOCS", true},
        {"CDROM.EXE x", "CDROM.EXE", " x", false},
        {"DELTREE OLD", "DELTREE", " OLD", false},
        {"Z:\\PKZIP -a X.ZIP", "Z:\\PKZIP", " -a X.ZIP", false},
        {"FORMAT/Q A:", "FORMAT", "/Q A:", false},
    };
    for (const Case& item : cases) {
        CommandWord word = splitCommandWord(item.line, internalCommandNames());
        EXPECT_EQ(word.name, item.name) << item.line;
        EXPECT_EQ(word.arguments, item.arguments) << item.line;
        EXPECT_EQ(word.internal, item.internal) << item.line;
        EXPECT_FALSE(word.driveChange) << item.line;
    }
}

TEST(SplitCommandWord, ALetterAndColonAloneIsADriveChange) {
    for (std::string line : {"a:", " C: ", "z:"}) {
        CommandWord word = splitCommandWord(line, internalCommandNames());
        EXPECT_TRUE(word.driveChange) << line;
        EXPECT_EQ(word.name.size(), 2u) << line;
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(word.name[0]))) << line;
    }
    // More text after the colon makes it a path, and a digit is not a drive letter.
    EXPECT_FALSE(splitCommandWord("C:\\X.BAT", internalCommandNames()).driveChange);
    EXPECT_FALSE(splitCommandWord("1:", internalCommandNames()).driveChange);
}

TEST(SplitArguments, SwitchesStartNewWordsAndQuotesGroupBlanks) {
    struct Case {
        std::string arguments;
        std::vector<std::string> words;
    };
    // A slash starts a new word even without a blank before it, but not inside quotes. Empty
    // quotes give one empty word, while blanks alone give none.
    const Case cases[] = {
        {"/w  *.", {"/w", "*."}},
        {"*.TXT/W/P", {"*.TXT", "/W", "/P"}},
        {"/A:-D /O", {"/A:-D", "/O"}},
        {"\"My Letter.txt\" D:", {"My Letter.txt", "D:"}},
        {"\"a/b\"", {"a/b"}},
        {"   ", {}},
        {"\"\"", {""}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(splitArguments(item.arguments), item.words) << item.arguments;
}

}  // namespace
}  // namespace quorvex::interpreter
