// Pipes between commands and programs, and the filters MORE, FIND and SORT.
#include <filesystem>
#include <set>

#include "interpreter/interpreter_fixture.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Each test starts with files chosen to show the filters at work: lines out of order, mixed case,
// and a batch file whose output needs sorting.
class PipeAndFilterTest : public InterpreterTest {
  protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        tree.file("FRUIT.TXT", "pear\r\nApple\r\nbanana\r\ncherry\r\n");
        // These lines end in a bare LF, unlike those of FRUIT.TXT, so the filters are tried with
        // both endings.
        tree.file("NOTES.TXT", "an apple a day\nkeeps\nthe doctor away\n");
        tree.file("TWO.BAT", "@ECHO zulu\r\n@ECHO alpha\r\n");
    }
    // The line's ERRORLEVEL.
    int runCode(std::string_view line) {
        // The screen starts empty so that rows can be checked from 1, as after a cleared line.
        video().clear();
        video().setCursor(1, 1);
        return commandInterpreterMain(machine(), "/C " + std::string(line));
    }
    // Names are kept without their directories, so two files of the same name count once. It
    // serves to notice a file that a pipe has left on the drive.
    std::set<std::string> files() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(PipeAndFilterTest, EachSideOfAPipeFeedsTheNext) {
    struct Case {
        const char* line;
        // Compared with as many rows from the top; an empty string at the end demands that nothing
        // follows the output.
        std::vector<std::string> rows;
    };
    // For /N the count runs over what the first FIND sends: an empty line, the heading, "an apple
    // a day", then "the doctor away" as number 4. In the /C case "banana" is the one fruit with
    // "an", hence 1.
    const Case cases[] = {
        {"TYPE FRUIT.TXT | SORT", {"Apple", "banana", "cherry", "pear", ""}},
        {"type fruit.txt|sort /r|find /v \"cherry\"", {"pear", "banana", "Apple", ""}},
        {"SORT < FRUIT.TXT | FIND /C \"an\"", {"1", ""}},
        {"ECHO hello world | MORE", {"hello world", ""}},
        {"ECHO \"a | b\"", {"\"a | b\"", ""}},
        {"FIND \"a\" NOTES.TXT | FIND /N \"away\"", {"[4]the doctor away", ""}},
        // A batch file's output, and a second interpreter reading the pipe.
        {"TWO | SORT", {"alpha", "zulu", ""}},
        {"TYPE FRUIT.TXT | COMMAND /C FIND \"ch\"", {"cherry", ""}},
        {"NOSUCH | SORT", {"Bad command or file name", ""}},
        {"TYPE NOWHERE.TXT | SORT", {"File not found", ""}},
        // An explicit redirection of one side wins over the pipe.
        {"ECHO zebra | SORT < FRUIT.TXT", {"Apple", "banana", "cherry", "pear", ""}},
    };
    // Taken before the first case and compared after the last, so a file left by one of the lines
    // shows up at the end.
    std::set<std::string> before = files();
    for (const Case& test : cases) {
        run(test.line);
        EXPECT_EQ(rows(1, static_cast<int>(test.rows.size())), test.rows) << test.line << "\n"
                                                                          << screen();
    }
    EXPECT_EQ(files(), before);  // nothing left behind
}

TEST_F(PipeAndFilterTest, APipeEndsInAFileWrittenOrAppended) {
    // LIST.OUT does not match *.TXT, so the listing cannot contain the file it is being written
    // to.
    run("DIR /B *.TXT | SORT /R > LIST.OUT");
    EXPECT_EQ(hostBytes(tree.root() / "LIST.OUT"), "NOTES.TXT\r\nFRUIT.TXT\r\n");
    // Appending must keep the two names already there; "cherry" is the one line with "ch" and
    // comes after them.
    run("TYPE FRUIT.TXT | FIND \"ch\" >> LIST.OUT");
    EXPECT_EQ(hostBytes(tree.root() / "LIST.OUT"), "NOTES.TXT\r\nFRUIT.TXT\r\ncherry\r\n");
    EXPECT_EQ(row(1), "");
}

TEST_F(PipeAndFilterTest, FindShowsCountsAndNumbersAndSetsErrorlevel) {
    struct Case {
        const char* line;
        // In these cases 0 means that some line was shown or counted, 1 that none was, and 2 that
        // the command itself could not be carried out.
        int code;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"FIND \"apple\" FRUIT.TXT NOTES.TXT",
         0,
         {"", "---------- FRUIT.TXT", "", "---------- NOTES.TXT", "an apple a day", ""}},
        {"FIND /I \"APPLE\" FRUIT.TXT", 0, {"", "---------- FRUIT.TXT", "Apple", ""}},
        {"FIND /C /I \"A\" *.TXT",
         0,
         {"", "---------- FRUIT.TXT: 3", "", "---------- NOTES.TXT: 2"}},
        {"FIND /V /N \"e\" FRUIT.TXT", 0, {"", "---------- FRUIT.TXT", "[3]banana", ""}},
        {"FIND \"say \"\"hi\"\"\" NOTES.TXT", 1, {"", "---------- NOTES.TXT", ""}},
        {"FIND \"kiwi\" < FRUIT.TXT", 1, {""}},
        {"FIND \"x\" GONE.TXT", 2, {"File not found - GONE.TXT"}},
        {"FIND apple FRUIT.TXT", 2, {"FIND: Parameter format not correct"}},
        {"FIND /Q \"a\"", 2, {"FIND: Invalid switch"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(runCode(test.line), test.code) << test.line;
        EXPECT_EQ(rows(1, static_cast<int>(test.rows.size())), test.rows) << test.line << "\n"
                                                                          << screen();
    }
}

TEST_F(PipeAndFilterTest, SortOrdersAsCodePage437SortsAndFromAColumn) {
    // e acute (130) sorts with E, before F; a-umlaut (132) with A; lower and upper case alike.
    tree.file("WORDS.TXT", "fig\r\n\x82t\x82\r\nEgg\r\n\x84xe\r\nbee\r\nAnt\r\n");
    // The accented letters take the rank of their plain ones and the next letter decides: "Ant"
    // goes before \x84xe because n precedes x, and "Egg" before \x82t\x82 because g precedes t.
    run("SORT WORDS.TXT");
    EXPECT_EQ(rows(1, 6),
              (std::vector<std::string>{"Ant", "\x84xe", "bee", "Egg", "\x82t\x82", "fig"}))
        << screen();
    tree.file("TABLE.TXT", "1 zulu\r\n2 alpha\r\n3 mike\r\n");
    // Comparing starts at the third character, so zulu, alpha and mike decide. Compared from the
    // first, the digits would leave the lines as they are.
    run("SORT /+3 < TABLE.TXT");
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"2 alpha", "3 mike", "1 zulu"}));
    run("SORT /R /+3 TABLE.TXT > SORTED.TXT");
    EXPECT_EQ(hostBytes(tree.root() / "SORTED.TXT"), "1 zulu\r\n3 mike\r\n2 alpha\r\n");
    run("SORT /X");
    EXPECT_EQ(row(1), "Invalid switch - /X");
}

TEST_F(PipeAndFilterTest, MoreWaitsForAKeyAfterEachScreen) {
    std::string text;
    // Seventy lines are more than one screen holds and fewer than two, so there is exactly one
    // pause to answer.
    for (int line = 1; line <= 70; ++line) text += "line " + std::to_string(line) + "\r\n";
    tree.file("LONG.TXT", text);
    script.key(' ', 200);
    run("TYPE LONG.TXT | MORE");
    // 59 lines, the pause on the last row, then the rest scrolled up under it.
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(row(video().rows() - 1), "line 70") << screen();
    EXPECT_FALSE(screenShows("-- More --")) << screen();
    // Ctrl+C at the pause ends it, the rest unshown.
    script.key('\x03', 200);
    run("MORE LONG.TXT");
    EXPECT_EQ(row(59), "line 59") << screen();
    EXPECT_FALSE(screenShows("line 60"));
    // In an interpreter started by exec, Ctrl+C at the pause ends the line with ^C, and the
    // file between the two sides is gone with it.
    std::set<std::string> before = files();
    // Done by hand because exec is called directly here, without the helper that runs the other
    // lines.
    video().clear();
    video().setCursor(1, 1);
    script.key('\x03', 200);
    machine().exec("Z:\\COMMAND.COM", "/C TYPE LONG.TXT | MORE");
    EXPECT_TRUE(screenShows("-- More --^C")) << screen();
    EXPECT_FALSE(screenShows("line 60"));
    EXPECT_EQ(files(), before);
    // The text fits on one screen, so no pause comes and no key is queued for one.
    run("MORE < NOTES.TXT");
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"an apple a day", "keeps", "the doctor away"}));
}

}  // namespace
}  // namespace quorvex::testing
